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

QJsonObject PluginVidorraScenes::uiPayload(const QString &title, const QString &titleOff, const QString &scene,
    const QString &image, const QString &offImage) const
{
    const QJsonObject payload {
        { QStringLiteral("uuid"), m_id },
        { QStringLiteral("lblPluginImageBarHotkey"),
            QCoreApplication::translate("PluginVidorraScenes", "LAB_PLUGIN_HOTKEY") },
        { QStringLiteral("lblPluginImageBarHotkeySize"), QStringLiteral("1 x 1") },
        { QStringLiteral("lblPluginTitle"), QCoreApplication::translate("PluginVidorraScenes", "LAB_PLUGIN_TITLE") },
        { QStringLiteral("lblPluginVidorraScenes"),
            QCoreApplication::translate("PluginVidorraScenes", "LAB_PLUGIN_SCENE") },
        { QStringLiteral("txtEditPluginTitle"), title },
        { QStringLiteral("lblPluginImageText"), title },
        { QStringLiteral("Icon_lblPluginImageText"), title },
        { QStringLiteral("txtEditPluginTitleOff"), titleOff },
        { QStringLiteral("lblPluginImageTextOff"), titleOff },
        { QStringLiteral("Icon_lblPluginImageTextOff"), titleOff },
        { QStringLiteral("cbScenesList"), scene },
        { QStringLiteral("Icon_lblPluginImagePath"), image },
        { QStringLiteral("Icon_lblPluginImagePathOff"), offImage },
    };
    return { { QStringLiteral("payload"), payload } };
}

bool PluginVidorraScenes::init(const QString &id)
{
    m_id = id;
    if (m_page)
        m_page->setInstanceId(id);
    const QJsonObject ui = uiPayload(kTitle, kTitle, QString(), kOnImage, kOffImage);
    qDebug() << "[2.defult parameter:]" << ui;
    if (!m_face || !m_page)
        return false;
    m_face->showWidgetIconUi(ui);
    m_page->showWidgetUi(ui);
    wireBase();
    connect(m_page, &WidgetPluginVidorra_Scenes::callbackToSaveProfile, this, &PluginVidorraScenes::saveProfile);
    connect(m_page, &WidgetPluginVidorra_Scenes::imageDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setImage);
    connect(
        m_page, &WidgetPluginVidorra_Scenes::imageOffDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setOffImage);
    connect(m_page, &WidgetPluginVidorra_Scenes::titleDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setTitle);
    connect(
        m_page, &WidgetPluginVidorra_Scenes::titleOffDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setTitleOff);
    connect(
        m_page, &WidgetPluginVidorra_Scenes::sceneNameDidChange, m_face, &WidgetIconPluginVidorra_Scenes::setSceneName);
    connect(m_face, &WidgetIconPluginVidorra_Scenes::scenesListDidChange, m_page,
        &WidgetPluginVidorra_Scenes::setScenesList);
    if (m_analytics) {
        m_face->SetDelegateGAPtr(m_analytics);
        m_page->SetDelegateGAPtr(m_analytics);
    }
    return true;
}

void PluginVidorraScenes::applySettings(const QJsonObject &inner)
{
    const QJsonObject p = inner.value(QStringLiteral("payload")).toObject();
    const auto titleOf = [&p](const char *key) {
        return p.contains(QLatin1String(key)) ? p.value(QLatin1String(key)).toString() : kTitle;
    };
    const auto imageOf = [&p](const char *key, const QString &fallback) {
        const QString path = p.value(QLatin1String(key)).toString();
        return path.isEmpty() ? fallback : path;
    };
    const QJsonObject ui
        = uiPayload(titleOf("TitleText"), titleOf("TitleTextOff"), p.value(QStringLiteral("SceneName")).toString(),
            imageOf("ImagePathOn", kOnImage), imageOf("ImagePathOff", kOffImage));
    if (m_face)
        m_face->showWidgetIconUi(ui);
    if (m_page)
        m_page->showWidgetUi(ui);
    settingsArrived(inner);
}

void PluginVidorraScenes::exeAction()
{
    if (m_face)
        m_face->exeAction();
}
