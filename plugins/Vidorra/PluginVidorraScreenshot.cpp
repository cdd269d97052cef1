/*
 * Drives the snapshot button for the recorder application. The public constructor creates a face
 * and a page for the private one. init registers a default payload with the base class and
 * forwards the page's title and image edits to the face. applySettings rebuilds the payload from
 * stored settings, falling back to kTitle and kImage.
 */
#include "plugins/Vidorra/PluginVidorraScreenshot.h"

#include "cloud/DelegateGoogleAnalytics.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
const QString kTitle = QStringLiteral("ScreenShot");
const QString kImage = QStringLiteral(":/images/mainpage_btn_vd4_screenshot.png");
} // namespace

PluginVidorraScreenshot::PluginVidorraScreenshot(QObject *parent)
    : PluginVidorraScreenshot(new WidgetIconPluginVidorra_ScreenShot, new WidgetPluginVidorra_ScreenShot)
{
    Q_UNUSED(parent) // created without a parent, whatever the host passes
}

PluginVidorraScreenshot::PluginVidorraScreenshot(
    WidgetIconPluginVidorra_ScreenShot *face, WidgetPluginVidorra_ScreenShot *page)
    : VidorraPluginBase(face, page, kTitle)
    , m_face(face)
    , m_page(page)
{
}

PluginVidorraScreenshot::~PluginVidorraScreenshot() = default;

QJsonObject PluginVidorraScreenshot::uiPayload(const QString &title, const QString &image) const
{
    // Unlike the scene button, there is no off-look and no extra field, only the common title and
    // image.
    return { { QStringLiteral("payload"), commonUi("PluginVidorraScreenshot", title, image) } };
}

bool PluginVidorraScreenshot::init(const QString &id)
{
    // A failed base initialisation returns false before the page and face are connected.
    if (!initBase(id, [this] { return uiPayload(kTitle, kImage); }))
        return false;
    connect(
        m_page, &WidgetPluginVidorra_ScreenShot::imageDidChange, m_face, &WidgetIconPluginVidorra_ScreenShot::setImage);
    connect(
        m_page, &WidgetPluginVidorra_ScreenShot::titleDidChange, m_face, &WidgetIconPluginVidorra_ScreenShot::setTitle);
    return true;
}

// Missing TitleText or ImagePath values fall back to kTitle and kImage.
void PluginVidorraScreenshot::applySettings(const QJsonObject &inner)
{
    const QJsonObject p = inner.value(QStringLiteral("payload")).toObject();
    settingsArrived(inner, uiPayload(titleOr(p, "TitleText", kTitle), pathOr(p, "ImagePath", kImage)));
}
