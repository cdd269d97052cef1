// The controller's handling of its views' requests.
#include "plugins/OBS/COBSController.h"

#include "plugins/OBS/COBSConnector.h"
#include "plugins/streaming/ControllerProtocol.h"

#include <QDebug>
#include <QJsonDocument>

using namespace ControllerProtocol;

namespace QrvPluginObsStudio {

namespace {
// Yields an empty string when the entry is not an object or has no "name" key, so such entries
// never match a non-empty name.
QString nameOf(const QJsonValue &entry)
{
    return entry.toObject().value(QStringLiteral("name")).toString();
}

// Linear scan that stops at the first entry whose "name" equals name; an empty list gives false.
bool listHasName(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &entry : list)
        if (nameOf(entry) == name)
            return true;
    return false;
}

// Empty string for an empty list, so callers can pass the result straight on as a selection.
QString firstName(const QJsonArray &list)
{
    return list.isEmpty() ? QString() : nameOf(list.first());
}

// Checks the "sc-name" key, not "name", and tests collectionList rather than the cached maps, so a
// collection counts only when it is listed there.
bool collectionListed(const QJsonArray &collections, const QString &name)
{
    for (const QJsonValue &entry : collections)
        if (entry.toObject().value(QStringLiteral("sc-name")).toString() == name)
            return true;
    return false;
}

// Turns the map's keys into one-field objects: keys "A" and "B" with key "name" give
// [{"name":"A"},{"name":"B"}]; QMap iterates in sorted key order, so the list comes out sorted.
QJsonArray keyList(const QMap<QString, QJsonArray> &map, const char *key)
{
    QJsonArray out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.append(QJsonObject { { QLatin1String(key), it.key() } });
    return out;
}

// The collection to show: the named one when cached, else the first (empty when none).
QString pickCollection(const QMap<QString, QJsonArray> &map, const QString &wanted)
{
    if (map.contains(wanted))
        return wanted;
    // Example: with cached keys "A" and "B", wanted "B" returns "B" and wanted "C" returns "A",
    // the smallest key.
    return map.isEmpty() ? QString() : map.firstKey();
}

// Keeps the wanted name only when the list holds it, else the list's first name; wanted "Cam"
// against [{"name":"Intro"}] gives "Intro".
QString pickName(const QJsonArray &list, const QString &wanted)
{
    return listHasName(list, wanted) ? wanted : firstName(list);
}
} // namespace

// Text that is not a JSON object, or is an empty object, is dropped. One request may carry both a
// query and an operation key: the query is answered first, then only the first operation key
// found, in the order create, run, update, activate setup, is handled.
void COBSController::SendRequest(const QString &request)
{
    const QJsonObject object = QJsonDocument::fromJson(request.toUtf8()).object();
    if (object.isEmpty())
        return;
    if (object.contains(kRequestType))
        queryReply(object);
    for (const QLatin1String &op : { kCreateWidgetButton, kRunWidgetButton, kUpdateWidgetButton, kActiveSetup }) {
        if (object.contains(op)) {
            operation(op, object);
            break;
        }
    }
}

// List replies echo the request type under kReply and go to TargetSetup at the end; button-state
// queries answer TargetIconButton instead and return early; an unknown type gets no reply at all.
void COBSController::queryReply(const QJsonObject &request)
{
    const QString type = request.value(kRequestType).toString();
    const QString c = request.value(kCollectionName).toString();
    const QString s = request.value(kSceneName).toString();
    QJsonObject reply { { kReply, type } };

    if (type == kGetSceneCollectionList) {
        // Collection names go out under "sc-name" here, unlike the two- and three-list replies
        // below, which use "name".
        reply.insert(kCollectionList, keyList(sceneListByCollection, "sc-name"));
    } else if (type == kGetSceneList) {
        QJsonArray scenes;
        // Scenes come back only for a collection that is both named and in collectionList;
        // otherwise the reply carries an empty kSceneList rather than an error.
        if (!c.isEmpty() && collectionListed(collectionList, c))
            scenes = sceneListByCollection.value(c);
        reply.insert(kSceneList, scenes);
        markUnreadable(reply, c);
    } else if (type == kGetSourceList) {
        // Checked in order: an unlisted collection reports "CollectionName" before the scene is
        // looked at; sources are read from sourceListByScene under "collection.scene", e.g.
        // "Main.Intro".
        if (!collectionListed(collectionList, c))
            reply.insert(kError, QStringLiteral("CollectionName"));
        else if (!listHasName(sceneListByCollection.value(c), s))
            reply.insert(kError, QStringLiteral("SceneName"));
        else
            reply.insert(kSourceList, sourceListByScene.value(c + QLatin1Char('.') + s));
        // An unreadable file lists no scene at all: its error says nothing about the scene.
        markUnreadable(reply, c);
    } else if (type == kGetAudioList) {
        if (!collectionListed(collectionList, c))
            reply.insert(kError, QStringLiteral("CollectionName"));
        else
            reply.insert(kAudioList, audioListByCollection.value(c));
        markUnreadable(reply, c);
    } else if (type == kGetRecordButtonState) {
        // Answered only when this controller's buttonType is the record button; the state sent is
        // true when recordState is 2 or 3, and no TargetSetup reply follows.
        if (buttonType == ButtonRecord)
            SendBackData(TargetIconButton,
                { { kReply, kButtonRecordState }, { kRecordButtonState, recordState == 2 || recordState == 3 } });
        return;
    } else if (type == kGetStreamButtonState) {
        // Same as the record query, for streamState and the stream button.
        if (buttonType == ButtonStream)
            SendBackData(TargetIconButton,
                { { kReply, kButtonStreamState }, { kStreamButtonState, streamState == 2 || streamState == 3 } });
        return;
    } else if (type == kGetScene2Lists) {
        QString collection = c;
        QString scene = s;
        // Only when both names are missing does the reply fall back to what OBS Studio reports as
        // current; a single given name is kept and resolved by the picks below.
        if (collection.isEmpty() && scene.isEmpty()) {
            collection = obsCurrentCollection;
            scene = obsCurrentScene;
        }
        // The selected collection, not the asked one, drives the scene list and is echoed back:
        // asking for an uncached "X" with cached "A" and "B" returns collection "A", its scenes,
        // and its first scene unless the asked scene is among them.
        const QString selected = pickCollection(sceneListByCollection, collection);
        const QJsonArray scenes = sceneListByCollection.value(selected);
        reply.insert(kCollectionList, keyList(sceneListByCollection, "name"));
        reply.insert(kSceneList, scenes);
        reply.insert(kCollectionName, selected);
        reply.insert(kSceneName, pickName(scenes, scene));
        markUnreadable(reply, selected);
    } else if (type == kGetAudio2Lists) {
        const QString a = request.value(kAudioName).toString();
        // Unlike the scene query there is no fallback to the current collection: a missing or
        // uncached name just picks the first cached audio collection.
        const QString selected = pickCollection(audioListByCollection, c);
        const QJsonArray audio = audioListByCollection.value(selected);
        reply.insert(kCollectionList, keyList(audioListByCollection, "name"));
        reply.insert(kAudioList, audio);
        reply.insert(kCollectionName, selected);
        reply.insert(kAudioName, pickName(audio, a));
        markUnreadable(reply, selected);
    } else if (type == kGetSource3Lists) {
        const QString i = request.value(kSourceName).toString();
        // With all three names empty the reply takes the first collection, its first scene and
        // that scene's first source; otherwise each level keeps the asked name when the list above
        // it holds that name.
        const bool allEmpty = c.isEmpty() && s.isEmpty() && i.isEmpty();
        const QString selected = pickCollection(sceneListByCollection, allEmpty ? QString() : c);
        const QJsonArray scenes = sceneListByCollection.value(selected);
        const QString scene = allEmpty ? firstName(scenes) : pickName(scenes, s);
        // Sources are looked up under the selected collection and the resolved scene joined by
        // '.'.
        const QJsonArray sources = sourceListByScene.value(selected + QLatin1Char('.') + scene);
        reply.insert(kCollectionList, keyList(sceneListByCollection, "name"));
        reply.insert(kSceneList, scenes);
        reply.insert(kSourceList, sources);
        reply.insert(kCollectionName, selected);
        reply.insert(kSceneName, scene);
        reply.insert(kSourceName, allEmpty ? firstName(sources) : pickName(sources, i));
        markUnreadable(reply, selected);
    } else {
        return;
    }
    // Reached by every list query; the reply built above goes to the setup view.
    SendBackData(TargetSetup, reply);
}

// t is the operation key's integer value (0 when absent or not a number) and picks the button or
// setup kind; the names for create, run and update come from the payload object.
void COBSController::operation(const QString &op, const QJsonObject &request)
{
    const QString requestUuid = request.value(kUuid).toString();
    const int t = request.value(op).toInt(0);
    const QJsonObject payload = request.value(kPayload).toObject();
    const auto text = [&payload](QLatin1String key) { return payload.value(key).toString(); };

    if (op == kCreateWidgetButton) {
        // Icon-button kinds store their uuid and names, report the connection state, then their
        // current state to TargetIconButton; setup kinds only report the connection state to
        // TargetSetup.
        switch (t) {
        case ButtonScene:
            sceneButtonUuid = requestUuid;
            sceneButtonCollection = text(kSceneInfoCollection);
            sceneButtonScene = text(kSceneInfoScene);
            replyObsConnectionBreak_items(TargetIconButton, connectionBroken);
            replySceneButtonState();
            break;
        case ButtonRecord:
            replyObsConnectionBreak_items(TargetIconButton, connectionBroken);
            replyRecordButtonState();
            break;
        case ButtonStream:
            replyObsConnectionBreak_items(TargetIconButton, connectionBroken);
            replyStreamButtonState();
            break;
        case ButtonSource:
            sourceButtonUuid = requestUuid;
            sourceButtonCollection = text(kSourceInfoCollection);
            sourceButtonScene = text(kSourceInfoScene);
            sourceButtonSource = text(kSourceInfoSource);
            replyObsConnectionBreak_items(TargetIconButton, connectionBroken);
            // Names not known yet (a new button, the collection not yet reported): nothing to
            // ask OBS Studio about, the key waits disabled.
            if (!sourceChoiceCurrent()) {
                SendBackData(TargetIconButton,
                    { { kReply, kButtonSourceState }, { kUuid, requestUuid }, { kSourceButtonState, false },
                        { kEnabled, false } });
            } else {
                // The state fields record the collection, scene and item the properties request is
                // about, before the request is sent; the collection stored is the one OBS Studio
                // reports as current.
                stateCollection = obsCurrentCollection;
                stateScene = sourceButtonScene;
                stateItem = sourceButtonSource;
                askItemProperties(sourceButtonScene, sourceButtonSource);
            }
            break;
        case ButtonAudio:
            audioButtonUuid = requestUuid;
            audioButtonCollection = text(kAudioInfoCollection);
            audioButtonSource = text(kAudioInfoSource);
            replyObsConnectionBreak_items(TargetIconButton, connectionBroken);
            // Same pattern as the source button: a disabled reply when the choice is not current,
            // else record the target and ask for the mute state.
            if (!audioChoiceCurrent()) {
                SendBackData(TargetIconButton,
                    { { kReply, kButtonAudioState }, { kUuid, requestUuid }, { kAudioButtonState, false },
                        { kEnabled, false } });
            } else {
                stateCollection = obsCurrentCollection;
                stateAudioSource = audioButtonSource;
                askMute(audioButtonSource);
            }
            break;
        case SetupScene:
        case SetupRecord:
        case SetupStream:
        case SetupSource:
        case SetupAudio:
            replyObsConnectionBreak_items(TargetSetup, connectionBroken);
            break;
        default:
            break;
        }
        return;
    }

    if (op == kRunWidgetButton) {
        // The flags below arm the second half of a run; they are set only when the first
        // request really went out, else a later unrelated answer would complete it.
        switch (t) {
        case ButtonScene: {
            sceneToSetAfterSwitch = text(kSceneInfoScene);
            const QString c = text(kSceneInfoCollection);
            if (c.isEmpty() || sceneToSetAfterSwitch.isEmpty())
                break;
            // A different collection needs a switch first, with the scene set only afterwards
            // through setSceneAfterSwitch; within the current collection the scene is set at once
            // and no flag is armed.
            if (c != obsCurrentCollection) {
                if (sendFullRequest({ { kRequestType, "SetCurrentSceneCollection" }, { "sc-name", c } },
                        ObsSetCurrentSceneCollection))
                    setSceneAfterSwitch = true;
            } else {
                sendFullRequest({ { kRequestType, "SetCurrentScene" }, { "scene-name", sceneToSetAfterSwitch } },
                    ObsSetCurrentScene);
            }
            break;
        }
        case ButtonRecord:
            // Record and stream runs go through the same handlers as the start/stop buttons,
            // including their state guard.
            on_pushButton_StartStopRecording_clicked();
            break;
        case ButtonStream:
            on_pushButton_StartStopStreaming_clicked();
            break;
        case ButtonSource: {
            const QString c = text(kSourceInfoCollection);
            // Runs only for the collection OBS Studio reports as current; a button saved for
            // another collection does nothing.
            if (c.isEmpty() || c != obsCurrentCollection)
                break;
            stateCollection = c;
            stateScene = text(kSourceInfoScene);
            stateItem = text(kSourceInfoSource);
            // The run keeps its own target: a visibility event before the answer rewrites
            // the reported state, never what this run toggles.
            if (askItemProperties(stateScene, stateItem)) {
                sourceToggleScene = stateScene;
                sourceToggleItem = stateItem;
                sourceToggleNamedPending = true;
            }
            break;
        }
        case ButtonAudio: {
            const QString c = text(kAudioInfoCollection);
            // muteToggleSource is set before the collection check, so it changes even when the run
            // stops there.
            muteToggleSource = text(kAudioInfoSource);
            if (c.isEmpty() || c != obsCurrentCollection)
                break;
            if (askMute(muteToggleSource))
                muteToggleNamedPending = true;
            break;
        }
        default:
            break;
        }
        return;
    }

    if (op == kUpdateWidgetButton) {
        // Update takes the uuid from kWidgetUuid, not kUuid, and treats each setup kind like its
        // button kind, so both share one set of stored names.
        const QString widgetUuid = request.value(kWidgetUuid).toString();
        if (t == ButtonScene || t == SetupScene) {
            sceneButtonUuid = widgetUuid;
            sceneButtonCollection = text(kCollectionName);
            sceneButtonScene = text(kSceneName);
            replySceneButtonState();
        } else if (t == ButtonSource || t == SetupSource) {
            sourceButtonUuid = widgetUuid;
            sourceButtonCollection = text(kCollectionName);
            sourceButtonScene = text(kSceneName);
            sourceButtonSource = text(kSourceName);
            // When the choice is not current nothing is asked of OBS Studio: the state is reset
            // locally to hidden and disabled and reported at once.
            if (!sourceChoiceCurrent()) {
                stateCollection = sourceButtonCollection;
                stateScene = sourceButtonScene;
                stateItem = sourceButtonSource;
                itemVisible = false;
                itemEnabled = false;
                replySourceButtonState();
            } else {
                stateCollection = obsCurrentCollection;
                stateScene = sourceButtonScene;
                stateItem = sourceButtonSource;
                askItemProperties(sourceButtonScene, sourceButtonSource);
            }
        } else if (t == ButtonAudio || t == SetupAudio) {
            audioButtonUuid = widgetUuid;
            audioButtonCollection = text(kCollectionName);
            audioButtonSource = text(kAudioName);
            // Likewise for audio: a choice that is not current is reported muted and disabled
            // without a request.
            if (!audioChoiceCurrent()) {
                stateCollection = audioButtonCollection;
                stateAudioSource = audioButtonSource;
                sourceMuted = true;
                muteEnabled = false;
                replyAudioButtonState();
            } else {
                stateCollection = obsCurrentCollection;
                stateAudioSource = audioButtonSource;
                askMute(audioButtonSource);
            }
        }
        return;
    }

    if (op == kActiveSetup) {
        // One-shot: the flag is cleared before refreshing, so only the first activation after it
        // is set does the work and later ones return here.
        if (!refreshOnActivate)
            return;
        refreshOnActivate = false;
        replyObsConnectionBreak_items(TargetSetup, connectionBroken);
        // Scene lists are refreshed for every button type, source lists also for source and audio
        // buttons, audio lists only for audio buttons; the settings refresh for this controller's
        // buttonType is sent last.
        updateAllSceneList();
        if (buttonType == ButtonSource || buttonType == ButtonAudio)
            updateAllSceneSourceList();
        if (buttonType == ButtonAudio)
            updateAllCollectionAudioSourceList();
        sendSettingsRefresh(buttonType);
    }
}

// Loops a query back through SendRequest as JSON text, so queryReply answers it like a view's own
// request and the reply goes to TargetSetup; it carries this controller's stored names, e.g.
// sceneButtonCollection and sceneButtonScene for a scene button, and kinds other than scene,
// source and audio send nothing.
void COBSController::sendSettingsRefresh(int kind)
{
    QJsonObject request;
    switch (kind) {
    case ButtonScene:
        request = { { kRequestType, kGetScene2Lists }, { kMessageId, "91" }, { kCollectionName, sceneButtonCollection },
            { kSceneName, sceneButtonScene } };
        break;
    case ButtonSource:
        request
            = { { kRequestType, kGetSource3Lists }, { kMessageId, "92" }, { kCollectionName, sourceButtonCollection },
                  { kSceneName, sourceButtonScene }, { kSourceName, sourceButtonSource } };
        break;
    case ButtonAudio:
        request = { { kRequestType, kGetAudio2Lists }, { kMessageId, "93" }, { kCollectionName, audioButtonCollection },
            { kAudioName, audioButtonSource } };
        break;
    default:
        return;
    }
    SendRequest(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)));
}

void COBSController::setLock()
{
    locked = true;
}

void COBSController::setUnlock()
{
    locked = false;
}

void COBSController::setWebsocketPortNumber(int port)
{
    // Forwarded only when g_ObsConnector exists; otherwise the port is dropped without notice.
    if (g_ObsConnector)
        g_ObsConnector->setWebsocketPortNumber(port);
}

void COBSController::setWebsocketPassword(const QString &password, bool isFinal)
{
    // Same guard; isFinal is passed through unchanged.
    if (g_ObsConnector)
        g_ObsConnector->setWebsocketPassword(password, isFinal);
}

void COBSController::onObsAuthenticationStateChanged(bool failed)
{
    // Logs the new state, then forwards the same flag through NotifyObsAuthenticationFail.
    qDebug().noquote()
        << QStringLiteral(
               "[MSG][COBSController::onObsAuthenticationStateChanged] Authentication State changed!..bIsFail=")
            + (failed ? QStringLiteral("true") : QStringLiteral("false"));
    emit NotifyObsAuthenticationFail(failed);
}

void COBSController::on_pushButton_StartStopRecording_clicked()
{
    // A click while recordState is 1 or 3 is ignored; otherwise the request goes out with
    // ObsStartStopRecording's number, as text, as its third argument.
    if (recordState == 1 || recordState == 3)
        return;
    sendObsRequest(nullptr, QStringLiteral("StartStopRecording"), QString::number(ObsStartStopRecording));
}

void COBSController::on_pushButton_StartStopStreaming_clicked()
{
    // Same guard as recording, checked against streamState.
    if (streamState == 1 || streamState == 3)
        return;
    sendObsRequest(nullptr, QStringLiteral("StartStopStreaming"), QString::number(ObsStartStopStreaming));
}

} // namespace QrvPluginObsStudio
