/*
 * Ties one button's controller to the single shared OBS Studio connector and turns the
 * connection's state and the controller's mirror into JSON replies for the button's key face and
 * settings page. The constructor attaches to the connector, creating it under the write lock if
 * none exists, and takes an object id. The destructor detaches, and the last controller shuts the
 * connector down. Requests get the message id objectId * 1000 + code, pass canSend and an
 * empty-name check, and go out through the connector. Replies are indented JSON sent by
 * SendBackData to the face, the page or both.
 */
#include "plugins/OBS/COBSController.h"

#include "plugins/OBS/COBSConnector.h"
#include "plugins/streaming/ControllerProtocol.h"

#include <QDebug>
#include <QJsonDocument>
#include <QWriteLocker>

using namespace ControllerProtocol;

namespace QrvPluginObsStudio {

QMap<QString, int> OBSSourceTypeList;

namespace {
// Requests to OBS Studio and replies to the views both use this indented UTF-8 form.
QString indented(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}
} // namespace

COBSController::COBSController(QObject *parent, const QJsonObject *buttonInfo)
    : StreamButtonController(parent)
{
    // With no button info, uuid stays empty and buttonType stays 0, so no per-type branch below
    // matches.
    if (buttonInfo) {
        uuid = buttonInfo->value(QStringLiteral("uuid")).toString();
        buttonType = buttonInfo->value(QStringLiteral("type")).toInt(0);
    }
    connect(this, &COBSController::eventProc_SourceRename, this, &COBSController::on_eventSourceRename);
    connect(this, &COBSController::eventProc_SceneRename, this, &COBSController::on_eventSceneRename);

    const auto attach = [this] {
        connect(g_ObsConnector, &COBSConnector::onOpen, this, &COBSController::onOpened);
        connect(g_ObsConnector, &COBSConnector::onClose, this, &COBSController::onClosed);
        // Parsed once by the connector for every controller.
        connect(g_ObsConnector, &COBSConnector::onRxObject, this, &COBSController::onMessageObject);
    };
    // The first check is made without the lock. The second, under the write lock, keeps two
    // controllers built at once from each creating a connector.
    if (g_ObsConnector) {
        attach();
    } else {
        QWriteLocker lock(&g_ObsConnectorLock);
        if (!g_ObsConnector)
            g_ObsConnector = new COBSConnector(nullptr);
        attach();
    }
    // The id goes into every message id this controller sends; the header says ids start at 2 and
    // are never reused.
    objectId = g_ObsConnector->getObjId();
    connect(g_ObsConnector, &COBSConnector::NotifyObsAuthenticationFail, this,
        &COBSController::onObsAuthenticationStateChanged);
}

COBSController::~COBSController()
{
    if (!g_ObsConnector)
        return;
    COBSConnector *connector = g_ObsConnector;
    // All connector signals to this object are cut first, so a controller being destroyed gets no
    // more messages.
    disconnect(connector, nullptr, this, nullptr);
    // A result of 0 means no controller uses the connector any more. Clearing the global lets a
    // later controller create a fresh one.
    if (connector->deleteObj() == 0) {
        g_ObsConnector = nullptr;
        // A view may go while the connector is still inside one of its own signals:
        // shut it now, delete it once control is back in the event loop.
        connector->beDeleted();
        connector->DisconnectToObs();
        connector->deleteLater();
    }
}

void COBSController::beDeleted()
{
    beingDeleted = true;
}

void COBSController::ReconnectToObs()
{
    ConnectToObs();
}

void COBSController::ConnectToObs()
{
    // Acts only while the connection is marked broken and the controller is not being deleted.
    if (!connectionBroken || beingDeleted)
        return;
    // During initial setup the view hears onOpen once, followed by the connection state, even
    // before OBS Studio is reached.
    if (initialSetupPending && !onOpenAnnounced) {
        onOpenAnnounced = true;
        SendBackData(TargetBoth, { { kReply, kOBSonOpen } });
        replyObsConnectionBreak_items(TargetBoth, connectionBroken);
    }
    if (!g_ObsConnector)
        return;
    // This first look is taken without the lock. When the socket is open, only a connector past
    // the password question runs onOpened here.
    obsConnected = g_ObsConnector->bIsConnected();
    connectionBroken = !obsConnected;
    // Open but still at the password question: the connector's onOpen follows the login.
    if (obsConnected) {
        if (g_ObsConnector->bIsReady())
            onOpened();
        return;
    }
    bool ready = false;
    {
        // The state is re-read under the lock, and bIsConnectionInProcess keeps a second
        // controller from starting a parallel attempt.
        QWriteLocker lock(&g_ObsConnectorLock);
        obsConnected = g_ObsConnector->bIsConnected();
        connectionBroken = !obsConnected;
        ready = obsConnected && g_ObsConnector->bIsReady();
        if (!obsConnected && !g_ObsConnector->bIsConnectionInProcess())
            g_ObsConnector->ConnectToObs();
    }
    // Run outside the lock: the opening queries may lead back here.
    if (ready)
        onOpened();
}

void COBSController::onOpened()
{
    obsConnected = true;
    connectionBroken = false;
    // During initial setup ConnectToObs announces the opening. Otherwise this is a reopening: the
    // views are told here and the lists are marked for refresh.
    if (!initialSetupPending) {
        SendBackData(TargetBoth, { { kReply, kOBSonOpen } });
        replyObsConnectionBreak_items(TargetBoth, connectionBroken);
        // OBS Studio may have changed while it was away: the page's lists are read again
        // (now when unlocked, or when the page is shown next).
        refreshOnActivate = true;
        reopenRefreshPending = true;
    }
    // Only audio buttons ask for the source types.
    if (buttonType == ButtonAudio)
        sendObsRequest(nullptr, QStringLiteral("GetSourceTypesList"), QString::number(ObsGetSourceTypesList));
    // Each query carries its code in the message id, so its answer can be matched whatever order
    // it arrives in.
    sendObsRequest(nullptr, QStringLiteral("ListSceneCollections"), QString::number(ObsListSceneCollections));
    sendObsRequest(nullptr, QStringLiteral("GetCurrentSceneCollection"), QString::number(ObsGetCurrentSceneCollection));
    sendObsRequest(nullptr, QStringLiteral("GetCurrentScene"), QString::number(ObsGetCurrentScene));
    sendObsRequest(nullptr, QStringLiteral("GetStreamingStatus"), QString::number(ObsGetStreamingStatus));
}

void COBSController::onClosed()
{
    obsConnected = false;
    // The record and stream states go back to 4, the value the fields start with, so the record
    // and stream faces show off.
    recordState = reportedRecordState = streamState = reportedStreamState = 4;
    connectionBroken = true;
    // Nothing armed before the loss may fire on an unrelated answer after reconnection.
    setSceneAfterSwitch = false;
    sourceToggleNamedPending = false;
    muteToggleNamedPending = false;
    replyObsConnectionBreak_items(TargetBoth, connectionBroken);
}

bool COBSController::canSend() const
{
    // Needs both this controller's own flag and a connector that is past authentication; an open
    // socket alone is not enough.
    return !connectionBroken && g_ObsConnector && g_ObsConnector->bIsReady();
}

bool COBSController::sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &code)
{
    // The socket is ignored: everything goes through the shared connector. An empty type or a code
    // below 1 is refused, and a non-numeric code converts to 0.
    Q_UNUSED(socket)
    if (requestType.isEmpty() || code.toInt() < 1)
        return false;
    return sendFullRequest({ { kRequestType, requestType } }, code.toInt());
}

bool COBSController::sendFullRequest(QJsonObject request, int code)
{
    // The id is a non-empty number text, so it never trips the empty-string check below.
    request.insert(kMessageId, encodeMsgId(code));
    if (!canSend())
        return false;
    // A request naming nothing (a new button, a collection not yet known) would ask OBS
    // Studio about an item called "": it is not sent.
    for (auto it = request.constBegin(); it != request.constEnd(); ++it) {
        // Only top-level string values are checked; numbers, booleans and nested objects or arrays
        // pass as they are.
        if (it.value().isString() && it.value().toString().isEmpty()) {
            qDebug().noquote() << "[COBSController] not sent, no" << it.key() << "yet:"
                               << request.value(kRequestType).toString();
            return false;
        }
    }
    // A true result means the text was handed to the connector, not that OBS Studio answered it.
    g_ObsConnector->sendObsRequest(indented(request));
    return true;
}

bool COBSController::askItemProperties(const QString &scene, const QString &item)
{
    return sendFullRequest(
        { { kRequestType, "GetSceneItemProperties" }, { "scene-name", scene }, { "item", item } },
        ObsGetSceneItemProperties);
}

bool COBSController::askMute(const QString &source)
{
    return sendFullRequest({ { kRequestType, "GetMute" }, { "source", source } }, ObsGetMute);
}

bool COBSController::sourceChoiceCurrent() const
{
    // An empty button collection fails at once, even when OBS Studio's current collection is empty
    // too.
    return !sourceButtonCollection.isEmpty() && sourceButtonCollection == obsCurrentCollection
        && !sourceButtonScene.isEmpty() && !sourceButtonSource.isEmpty();
}

bool COBSController::audioChoiceCurrent() const
{
    return !audioButtonCollection.isEmpty() && audioButtonCollection == obsCurrentCollection
        && !audioButtonSource.isEmpty();
}

QString COBSController::encodeMsgId(int code) const
{
    // Example: objectId 2 with ObsGetSceneItemProperties (31) gives "2031". This keeps ids of
    // different controllers apart while codes stay below 1000.
    return QString::number(objectId * 1000 + code);
}

void COBSController::SendBackData(int target, const QJsonObject &reply)
{
    const QString text = indented(reply);
    if (target == TargetIconButton || target == TargetBoth)
        emit eventSentToIconButton(text);
    if (target == TargetSetup || target == TargetBoth)
        emit eventSentToSetup(text);
}

void COBSController::replyObsConnectionBreak_items(int target, bool broken)
{
    // The broken argument is ignored. Connection and authentication-failure state are re-read from
    // the connector when one exists; without one, connectionBroken keeps its value and failed is
    // false.
    Q_UNUSED(broken)
    bool failed = false;
    if (g_ObsConnector) {
        connectionBroken = !g_ObsConnector->bIsConnected();
        failed = g_ObsConnector->bIsAuthticationFail();
    }
    const QJsonObject reply { { kReply, kObsConnectionState }, { kConnectionState, connectionBroken },
        { kAuthenticationFailState, failed } };
    // Both pending flags start true, so the first state reply goes to each view whatever the
    // target is. Each flag is then cleared.
    if (target == TargetIconButton || target == TargetBoth || faceStatePending) {
        faceStatePending = false;
        SendBackData(TargetIconButton, reply);
    }
    if (target == TargetSetup || target == TargetBoth || setupStatePending) {
        setupStatePending = false;
        SendBackData(TargetSetup, reply);
    }
}

void COBSController::replySceneButtonState()
{
    if (buttonType != ButtonScene)
        return;
    // The face is on only when both the button's collection and its scene match OBS Studio's
    // current ones.
    SendBackData(TargetIconButton,
        { { kReply, kButtonSceneState },
            { kSceneButtonState,
                sceneButtonCollection == obsCurrentCollection && sceneButtonScene == obsCurrentScene } });
}

void COBSController::replySourceButtonState()
{
    // When the reported state concerns another item, nothing is sent at all, not an off state.
    if (sourceButtonCollection != stateCollection || sourceButtonScene != stateScene || sourceButtonSource != stateItem)
        return;
    SendBackData(TargetIconButton,
        { { kReply, kButtonSourceState }, { kUuid, sourceButtonUuid }, { kSourceButtonState, itemVisible },
            { kEnabled, itemEnabled } });
}

void COBSController::replySourceButtonStateFrJsonFile()
{
    if (buttonType != ButtonSource)
        return;
    bool state = false;
    bool enabled = false;
    // When the choice is incomplete or names another collection, the face gets off and disabled;
    // otherwise the state comes from the collection file.
    if (sourceChoiceCurrent()) {
        state = GetSourceStateFrJsonFile(sourceButtonCollection, sourceButtonScene, sourceButtonSource);
        enabled = true;
    }
    SendBackData(TargetIconButton,
        { { kReply, kButtonSourceState }, { kUuid, sourceButtonUuid }, { kSourceButtonState, state },
            { kEnabled, enabled } });
}

void COBSController::replyAudioButtonState()
{
    // The face shows on while the source is not muted.
    if (audioButtonCollection != stateCollection || audioButtonSource != stateAudioSource)
        return;
    SendBackData(TargetIconButton,
        { { kReply, kButtonAudioState }, { kUuid, audioButtonUuid }, { kAudioButtonState, !sourceMuted },
            { kEnabled, muteEnabled } });
}

void COBSController::replyAudioButtonStateFrJsonFile()
{
    if (buttonType != ButtonAudio)
        return;
    bool state = false;
    bool enabled = false;
    if (audioChoiceCurrent()) {
        // Negated as in replyAudioButtonState, so a false value from the file shows the face as
        // on.
        state = !GetAudioStateFrJsonFile(audioButtonCollection, audioButtonSource);
        enabled = true;
    }
    SendBackData(TargetIconButton,
        { { kReply, kButtonAudioState }, { kUuid, audioButtonUuid }, { kAudioButtonState, state },
            { kEnabled, enabled } });
}

void COBSController::replyRecordButtonState()
{
    if (buttonType != ButtonRecord)
        return;
    // Only state values 2 and 3 show on; the reset value 4 shows off.
    SendBackData(TargetIconButton,
        { { kReply, kButtonRecordState }, { kUuid, uuid },
            { kRecordButtonState, recordState == 2 || recordState == 3 } });
}

void COBSController::replyStreamButtonState()
{
    if (buttonType != ButtonStream)
        return;
    SendBackData(TargetIconButton,
        { { kReply, kButtonStreamState }, { kUuid, uuid },
            { kStreamButtonState, streamState == 2 || streamState == 3 } });
}

void COBSController::replyObsEvent_SceneListChanged_SceneSetup(const QString &collection, const QJsonArray &scenes)
{
    if (buttonType != ButtonScene)
        return;
    SendBackData(TargetSetup,
        { { kReply, kSceneListChangedSceneSetup }, { kCollectionName, collection }, { kSceneList, scenes } });
}

void COBSController::replyObsEvent_SceneListChanged_SourceSetup(const QString &collection, const QJsonArray &scenes)
{
    // It carries the same scene list as the scene-page reply, but with the source page's reply
    // kind, and it goes out only for source buttons.
    if (buttonType != ButtonSource)
        return;
    SendBackData(TargetSetup,
        { { kReply, kSceneListChangedSourceSetup }, { kCollectionName, collection }, { kSceneList, scenes } });
}

void COBSController::replyObsEvent_SourceListChanged(
    const QString &collection, const QString &scene, const QJsonArray &sources)
{
    if (buttonType != ButtonSource)
        return;
    SendBackData(TargetSetup,
        { { kReply, kSourceListChanged }, { kCollectionName, collection }, { kSceneName, scene },
            { kSourceList, sources } });
}

void COBSController::replyObsEvent_AudioListChanged(const QString &collection, const QJsonArray &audio)
{
    if (buttonType != ButtonAudio)
        return;
    SendBackData(
        TargetSetup, { { kReply, kAudioListChanged }, { kCollectionName, collection }, { kAudioList, audio } });
}

} // namespace QrvPluginObsStudio
