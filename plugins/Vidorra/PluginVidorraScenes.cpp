/*
 * Drives the scene-switch button for the recorder application. The public constructor creates a
 * face and a page and passes them to the private one, which keeps typed pointers to both. init
 * registers the default UI payload with the base class and then wires the page's edits to the face
 * and the face's scene list back to the page. applySettings rebuilds the payload from stored
 * settings and falls back to the defaults for missing titles and images.
 */
#include "plugins/Vidorra/PluginVidorraScenes.h"

#include <QCoreApplication>
#include <QDebug>

namespace {
const QString kTitle = QStringLiteral("Scene");
const QString kOnImage = QStringLiteral(":/images/mainpage_btn_vd4_scenes_on.gif");
const QString kOffImage = QStringLiteral(":/images/mainpage_btn_vd4_scenes_off.png");
} // namespace

PluginVidorraScenes::PluginVidorraScenes(QObject *parent)
    : PluginVidorraScenes(new WidgetIconPluginVidorra_Scenes, new WidgetPluginVidorra_Scenes)
{
    Q_UNUSED(parent) // created without a parent, whatever the host passes
}

PluginVidorraScenes::PluginVidorraScenes(WidgetIconPluginVidorra_Scenes *face, WidgetPluginVidorra_Scenes *page)
    : VidorraPluginBase(face, page, kTitle)
    , m_face(face)
    , m_page(page)
{
}

PluginVidorraScenes::~PluginVidorraScenes() = default;

// The payload holds the common on-look, the off-look, a translated label and the chosen scene,
// wrapped under a single "payload" key.
QJsonObject PluginVidorraScenes::uiPayload(const QString &title, const QString &titleOff, const QString &scene,
    const QString &image, const QString &offImage) const
{
    QJsonObject payload = commonUi("PluginVidorraScenes", title, image);
    addOffLook(payload, titleOff, offImage);
    payload.insert(QStringLiteral("lblPluginVidorraScenes"),
        QCoreApplication::translate("PluginVidorraScenes", "LAB_PLUGIN_SCENE"));
    payload.insert(QStringLiteral("cbScenesList"), scene);
    return { { QStringLiteral("payload"), payload } };
}

bool PluginVidorraScenes::init(const QString &id)
{
    // If the base initialisation fails, false is returned before any signal is connected, so the
    // face and page stay unlinked.
    if (!initBase(id, [this] { return uiPayload(kTitle, kTitle, QString(), kOnImage, kOffImage); }))
        return false;
    connect(m_page, &WidgetPluginVidorra_Scenes::callbackToSaveProfile, this, &PluginVidorraScenes::saveProfile);
    // The page is the editor and the face mirrors it: each title, image and scene change on the
    // page is applied to the face.
    connect(m_page, &WidgetPluginVidorra_Scenes::imageDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setImage);
    connect(
        m_page, &WidgetPluginVidorra_Scenes::imageOffDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setOffImage);
    connect(m_page, &WidgetPluginVidorra_Scenes::titleDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setTitle);
    connect(
        m_page, &WidgetPluginVidorra_Scenes::titleOffDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setTitleOff);
    connect(
        m_page, &WidgetPluginVidorra_Scenes::sceneNameDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setSceneName);
    // In the other direction, the scene list the face receives fills the page's chooser.
    connect(m_face, &WidgetIconPluginVidorra_Scenes::scenesListDidChange, m_page,
        &WidgetPluginVidorra_Scenes::setScenesList);
    return true;
}

void PluginVidorraScenes::applySettings(const QJsonObject &inner)
{
    const QJsonObject p = inner.value(QStringLiteral("payload")).toObject();
    // SceneName has no fallback, so a missing key gives an empty scene. The titles and images fall
    // back to kTitle, kOnImage and kOffImage.
    settingsArrived(inner,
        uiPayload(titleOr(p, "TitleText", kTitle), titleOr(p, "TitleTextOff", kTitle),
            p.value(QStringLiteral("SceneName")).toString(), pathOr(p, "ImagePathOn", kOnImage),
            pathOr(p, "ImagePathOff", kOffImage)));
}
