/*
 * Drives the scene key's face. showWidgetIconUi loads titles, pictures and the stored scene from
 * the payload, and with the link up it sets the scene name and asks for the scene list. A key
 * press sends a MultiMode request and then a SetCurrentScene request for m_sceneName. recorderText
 * reads each recorder message: an "ok" status updates m_currentScene and goes on through
 * scenesListDidChange, a reply with message-id "2" lights the key, and a SwitchScenes update
 * relights it by name and asks for the list again. applyLook ties the on or off look to the key
 * light level.
 */
#include "plugins/Vidorra/WidgetIconPluginVidorra_Scenes.h"

#include "plugins/Vidorra/VidorraCommon.h"

#include <QJsonDocument>
#include <QLabel>

WidgetIconPluginVidorra_Scenes::WidgetIconPluginVidorra_Scenes(QWidget *parent)
    : VidorraKeyFace(RecorderLink::Face::Scene, QStringLiteral("WidgetIconPluginVidorra_Scenes"), true, parent)
{
}

WidgetIconPluginVidorra_Scenes::~WidgetIconPluginVidorra_Scenes() = default;

void WidgetIconPluginVidorra_Scenes::showWidgetIconUi(const QJsonObject &ui)
{
    const QJsonObject p = ui.value(QStringLiteral("payload")).toObject();
    setInstanceId(p.value(QStringLiteral("uuid")).toString());
    lblPluginImageText->setText(p.value(QStringLiteral("Icon_lblPluginImageText")).toString());
    lblPluginImageTextOff->setText(p.value(QStringLiteral("Icon_lblPluginImageTextOff")).toString());
    m_imagePath = p.value(QStringLiteral("Icon_lblPluginImagePath")).toString();
    m_offImagePath = p.value(QStringLiteral("Icon_lblPluginImagePathOff")).toString();
    Vidorra::showImage(imgPluginImage, m_imagePath);
    Vidorra::showImage(imgPluginImageOff, m_offImagePath);
    // Until the recorder answers, the stored scene stands in for its current one.
    m_currentScene = p.value(QStringLiteral("cbScenesList")).toString();
    setImageClick(QLatin1String(Vidorra::kOverlayMask));
    scheduleColourRefresh();
    // Only with the link up: setSceneName lights the key only when connected anyway, and the scene
    // list is asked for over the socket.
    if (isConnected()) {
        setSceneName(m_currentScene);
        updateScenesList();
    }
}

void WidgetIconPluginVidorra_Scenes::updateScenesList()
{
    // Id "3" marks the list request; recorderText treats only id "2" specially, so the list reply
    // is handled by its "ok" status alone.
    sendRequestToApp(socket(), QStringLiteral("GetSceneList"), QStringLiteral("3"));
}

void WidgetIconPluginVidorra_Scenes::exeAction()
{
    // Offline the press does nothing at all, not even the usage report.
    if (!isConnected())
        return;
    sendRequestToApp(socket(), QStringLiteral("MultiMode"), QStringLiteral("11"));
    // Sent after MultiMode; its id "2" is what recorderText answers by lighting the key, whatever
    // scene the reply names.
    sendRequestToAppSetScene(socket(), QStringLiteral("SetCurrentScene"), QStringLiteral("2"));
    report(QStringLiteral("ExecuteWidget"), QStringLiteral("PluginVidorra"), QStringLiteral("Scene"), 0);
}

bool WidgetIconPluginVidorra_Scenes::sendRequestToAppSetScene(
    QWebSocket *socket, const QString &requestType, const QString &messageId)
{
    // Asks for m_sceneName, which only setSceneName sets; before that it is empty.
    return link().sendRequestToAppSetScene(socket, requestType, messageId, m_sceneName);
}

QJsonObject WidgetIconPluginVidorra_Scenes::getJsonFromQString(const QString &text) const
{
    return RecorderLink::getJsonFromQString(text);
}

void WidgetIconPluginVidorra_Scenes::setTitle(const QString &title)
{
    lblPluginImageText->setText(title);
}

void WidgetIconPluginVidorra_Scenes::setTitleOff(const QString &title)
{
    lblPluginImageTextOff->setText(title);
}

void WidgetIconPluginVidorra_Scenes::setImage(const QString &path)
{
    m_imagePath = path;
    Vidorra::showImage(imgPluginImage, path);
    scheduleColourRefresh();
}

void WidgetIconPluginVidorra_Scenes::setOffImage(const QString &path)
{
    m_offImagePath = path;
    Vidorra::showImage(imgPluginImageOff, path);
    scheduleColourRefresh();
}

void WidgetIconPluginVidorra_Scenes::setSceneName(const QString &name)
{
    m_sceneName = name;
    // On only with the link up and the chosen scene current: e.g. current "Main", name "Main" and
    // link up give the on look and light 100; no colour refresh is scheduled here.
    applyLook(isConnected() && m_currentScene == name, false);
}

void WidgetIconPluginVidorra_Scenes::linkStateChanged(bool up)
{
    // Shows the on look while the link is up and the off look while it is down, leaving the key
    // light and m_currentScene as they were.
    showLook(up);
}

void WidgetIconPluginVidorra_Scenes::recorderText(const QString &text)
{
    QJsonObject message = getJsonFromQString(text);
    // An "ok" reply names the recorder's current scene, so the look follows it and the message
    // goes on to listeners by reference.
    if (message.value(QStringLiteral("status")).toString() == QLatin1String("ok")) {
        m_currentScene = message.value(QStringLiteral("current-scene")).toString();
        applyLook(m_currentScene == m_sceneName, true);
        emit scenesListDidChange(message);
    }
    // Checked after the status branch and before update types: a message with any message-id never
    // reaches the SwitchScenes case.
    if (message.contains(QStringLiteral("message-id"))) {
        if (message.value(QStringLiteral("message-id")).toString() == QLatin1String("2"))
            applyLook(true, true);
    } else if (message.value(QStringLiteral("update-type")).toString() == QLatin1String("SwitchScenes")) {
        // Lights by the switched-to name, e.g. "Intro" against m_sceneName "Main" gives off and
        // light 0; m_currentScene is left as it was.
        applyLook(message.value(QStringLiteral("scene-name")).toString() == m_sceneName, true);
        updateScenesList();
    }
}

void WidgetIconPluginVidorra_Scenes::applyLook(bool on, bool refreshColour)
{
    showLook(on);
    // The light goes by instanceId, 100 when on and 0 when off, so setInstanceId from
    // showWidgetIconUi must have run for the right key to change.
    hubClient().updateFunctionKeyLedLevel(instanceId(), on ? 100 : 0);
    if (refreshColour)
        scheduleColourRefresh();
}
