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
    const QJsonObject payload {
        { QStringLiteral("uuid"), m_id },
        { QStringLiteral("lblPluginImageBarHotkey"),
            QCoreApplication::translate("PluginVidorraScreenshot", "LAB_PLUGIN_HOTKEY") },
        { QStringLiteral("lblPluginImageBarHotkeySize"), QStringLiteral("1 x 1") },
        { QStringLiteral("lblPluginTitle"),
            QCoreApplication::translate("PluginVidorraScreenshot", "LAB_PLUGIN_TITLE") },
        { QStringLiteral("txtEditPluginTitle"), title },
        { QStringLiteral("lblPluginImageText"), title },
        { QStringLiteral("Icon_lblPluginImageText"), title },
        { QStringLiteral("Icon_lblPluginImagePath"), image },
    };
    return { { QStringLiteral("payload"), payload } };
}

bool PluginVidorraScreenshot::init(const QString &id)
{
    m_id = id;
    if (m_page)
        m_page->setInstanceId(id);
    const QJsonObject ui = uiPayload(kTitle, kImage);
    qDebug() << "[2.defult parameter:]" << ui;
    if (!m_face || !m_page)
        return false;
    m_face->showWidgetIconUi(ui);
    m_page->showWidgetUi(ui);
    wireBase();
    connect(
        m_page, &WidgetPluginVidorra_ScreenShot::imageDidChange, m_face, &WidgetIconPluginVidorra_ScreenShot::setImage);
    connect(
        m_page, &WidgetPluginVidorra_ScreenShot::titleDidChange, m_face, &WidgetIconPluginVidorra_ScreenShot::setTitle);
    if (m_analytics) {
        m_face->SetDelegateGAPtr(m_analytics);
        m_page->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

void PluginVidorraScreenshot::applySettings(const QJsonObject &inner)
{
    const QJsonObject p = inner.value(QStringLiteral("payload")).toObject();
    const QString title
        = p.contains(QStringLiteral("TitleText")) ? p.value(QStringLiteral("TitleText")).toString() : kTitle;
    QString image = p.value(QStringLiteral("ImagePath")).toString();
    if (image.isEmpty())
        image = kImage;
    const QJsonObject ui = uiPayload(title, image);
    if (m_face)
        m_face->showWidgetIconUi(ui);
    if (m_page)
        m_page->showWidgetUi(ui);
    settingsArrived(inner);
}

void PluginVidorraScreenshot::exeAction()
{
    if (m_face)
        m_face->exeAction();
}
