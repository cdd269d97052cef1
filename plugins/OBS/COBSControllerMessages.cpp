// The controller's handling of OBS Studio's answers and events, and the rename tracking.
#include "plugins/OBS/COBSController.h"

#include "plugins/OBS/COBSConnector.h"
#include "plugins/streaming/ControllerProtocol.h"

#include <QJsonDocument>
#include <QThread>

using namespace ControllerProtocol;

namespace QrvPluginObsStudio {

namespace {
// Extra pause, in ms, taken after a file change has shown up and before dependent lists or states
// are read again.
constexpr int kSettleMs = 100;

// Audio capture kinds whose creation and removal an Audio button follows. They exist
// only in OBS Studio for Windows; kept as the one list to change when that matters.
const QStringList &followedAudioKinds()
{
    // Consulted only when an unlocked Audio button sees SourceCreated or SourceDestroyed. Other
    // kinds do not trigger an audio list reread.
    static const QStringList kKinds { QStringLiteral("wasapi_input_capture"), QStringLiteral("wasapi_output_capture") };
    return kKinds;
}

// Compares each entry's "name" field. Entries that are not objects read as empty names.
bool listHasName(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &entry : list)
        if (entry.toObject().value(QStringLiteral("name")).toString() == name)
            return true;
    return false;
}

// The file shows the rename: the old name is gone and the new one is there.
std::function<bool(const QJsonArray &)> renamed(const QString &oldName, const QString &newName)
{
    // The names are captured by value, so the predicate outlives the caller's strings. A file that
    // still holds the old name, or does not yet hold the new one, fails the test and makes
    // waitForFile read again.
    return [oldName, newName](
               const QJsonArray &list) { return !listHasName(list, oldName) && listHasName(list, newName); };
}
} // namespace

// A message id carries objectId * 1000 + request code. Example: with objectId 3, "3012" gives 12,
// while "4012" gives -1 because it belongs to another controller. A non-numeric id converts to 0.
// Request codes must stay below 1000 for this split to work.
int COBSController::decoderMsgId(const QString &messageId) const
{
    const int id = messageId.toInt();
    if (id / 1000 == objectId)
        return id % 1000;
    return -1;
}

// Text that is not a JSON object parses to an empty object, which onMessageObject ignores.
void COBSController::onMessage(const QString &message)
{
    onMessageObject(QJsonDocument::fromJson(message.toUtf8()).object());
}

void COBSController::onMessageObject(const QJsonObject &object)
{
    if (object.isEmpty())
        return;
    // A "status" key marks the answer to a request, and an "update-type" key marks an event. An
    // object with both is handled as an answer only.
    if (object.contains(QStringLiteral("status"))) {
        const int code = decoderMsgId(object.value(QStringLiteral("message-id")).toString());
        if (code == -1)
            return;
        // An empty status is ignored. Any status other than "ok" goes to handleErrorAnswer.
        const QString status = object.value(QStringLiteral("status")).toString();
        if (status.isEmpty())
            return;
        if (status == QLatin1String("ok"))
            handleAnswer(code, object);
        else
            handleErrorAnswer(code);
        return;
    }
    if (object.contains(QStringLiteral("update-type")))
        handleEvent(object.value(QStringLiteral("update-type")).toString(), object);
}

void COBSController::handleAnswer(int code, const QJsonObject &answer)
{
    switch (code) {
    case ObsGetCurrentSceneCollection:
        onCollectionAnswer(answer);
        break;
    case ObsListSceneCollections:
        onCollectionListAnswer(answer);
        break;
    case ObsGetSceneItemProperties: {
        const bool visible = answer.value(QStringLiteral("visible")).toBool(false);
        // Asks about an item chosen before may still be answered after another was chosen (a
        // page filling its lists picks their first entries on the way): an answer counts only
        // for the item it names. obs-websocket names it; an answer without a name is taken.
        const QString named = answer.value(QStringLiteral("name")).toString();
        // With no toggle waiting, this answer is a plain state query and only updates what the
        // Source button shows.
        if (!sourceTogglePending && !sourceToggleNamedPending) {
            if (!named.isEmpty() && named != stateItem)
                break;
            itemVisible = visible;
            itemEnabled = true;
            replySourceButtonState();
            break;
        }
        // A named toggle takes precedence over the button's configured scene and item.
        const QString scene = sourceToggleNamedPending ? sourceToggleScene : sourceButtonScene;
        const QString item = sourceToggleNamedPending ? sourceToggleItem : sourceButtonSource;
        if (!named.isEmpty() && named != item)
            break; // the toggle waits for its own item's state
        // Both flags are cleared before sending, so a second answer for the same query cannot
        // toggle the item again.
        sourceTogglePending = sourceToggleNamedPending = false;
        // The request asks for the inverse of the reported visibility: an item answered as visible
        // is set hidden, and the other way round.
        const bool written = sendFullRequest({ { kRequestType, "SetSceneItemProperties" }, { "scene-name", scene },
                                                 { "item", item }, { "visible", !visible } },
            ObsSetSceneItemProperties);
        // Only a toggle that really went out counts as a run.
        if (written)
            SendBackData(TargetIconButton, { { kReply, kGaRunSource }, { kState, !visible } });
        break;
    }
    case ObsGetCurrentScene: {
        const QString name = answer.value(QStringLiteral("name")).toString();
        // The button is told only when the scene really differs from the one last known.
        if (name != obsCurrentScene) {
            obsCurrentScene = name;
            replySceneButtonState();
        }
        // During a rename check this is the answer to the GetCurrentScene asked in
        // onCollectionAnswer. The scene is stored before emitting, since on_eventSourceRename
        // reads sourceRenameScene.
        if (renameCheckPending) {
            sourceRenameScene = name;
            emit eventProc_SourceRename();
        }
        // Ends the locked scene refresh that onCollectionAnswer or onScenesChanged started by
        // asking for the current scene.
        lockedSceneRefresh = false;
        break;
    }
    case ObsGetSceneList:
        onSceneListAnswer(answer);
        break;
    case ObsGetSourceTypesList: {
        OBSSourceTypeList.clear();
        for (const QJsonValue &value : answer.value(QStringLiteral("types")).toArray()) {
            const QJsonObject type = value.toObject();
            const QJsonObject caps = type.value(QStringLiteral("caps")).toObject();
            // Example: a type with audio and video gives 3, audio only gives 1, video only gives
            // 2. readAudioSourceList tests bit 1.
            const int bits = (caps.value(QStringLiteral("hasAudio")).toBool() ? 1 : 0)
                + (caps.value(QStringLiteral("hasVideo")).toBool() ? 2 : 0);
            OBSSourceTypeList.insert(type.value(QStringLiteral("typeId")).toString(), bits);
        }
        // Resumes the audio list rebuild that updateAllCollectionAudioSourceList deferred while
        // the types were unknown.
        if (audioListsAwaitTypes) {
            audioListsAwaitTypes = false;
            updateAllCollectionAudioSourceList();
        }
        if (onOpenAnnounced)
            sendSettingsRefresh(ButtonAudio);
        break;
    }
    case ObsGetMute: {
        const bool muted = answer.value(QStringLiteral("muted")).toBool(false);
        // A plain query: the source name is taken from the answer itself, and is empty if the
        // answer has none.
        if (!muteTogglePending && !muteToggleNamedPending) {
            stateAudioSource = answer.value(QStringLiteral("name")).toString();
            sourceMuted = muted;
            muteEnabled = true;
            replyAudioButtonState();
            break;
        }
        const QString source = muteToggleNamedPending ? muteToggleSource : audioButtonSource;
        // Cleared before sending so a repeated answer does not toggle the mute twice. The request
        // asks for the inverse of the reported mute state.
        muteTogglePending = muteToggleNamedPending = false;
        const bool written
            = sendFullRequest({ { kRequestType, "SetMute" }, { "source", source }, { "mute", !muted } }, ObsSetMute);
        if (written)
            SendBackData(TargetIconButton, { { kReply, kGaRunAudio }, { kState, !muted } });
        break;
    }
    case ObsGetStreamingStatus: {
        const bool recording = answer.value(QStringLiteral("recording")).toBool(false);
        const bool streaming = answer.value(QStringLiteral("streaming")).toBool(false);
        // The values follow the numbering in handleEvent, where index + 1 of
        // Starting/Started/Stopping/Stopped gives 2 for started and 4 for stopped. The reply here
        // goes straight to the button and does not update reportedRecordState.
        recordState = recording ? 2 : 4;
        if (buttonType == ButtonRecord)
            SendBackData(TargetIconButton, { { kReply, kButtonRecordState }, { kRecordButtonState, recording } });
        streamState = streaming ? 2 : 4;
        if (buttonType == ButtonStream)
            SendBackData(TargetIconButton, { { kReply, kButtonStreamState }, { kStreamButtonState, streaming } });
        break;
    }
    default:
        break;
    }
}

void COBSController::handleErrorAnswer(int code)
{
    // Only failed GetMute and GetSceneItemProperties answers are handled. The button's configured
    // names are shown as muted or hidden and disabled, any pending toggle is dropped, and a
    // refresh is marked for the next activation. Other failures are ignored.
    if (code == ObsGetMute) {
        muteTogglePending = muteToggleNamedPending = false;
        stateCollection = audioButtonCollection;
        stateAudioSource = audioButtonSource;
        sourceMuted = true;
        muteEnabled = false;
        replyAudioButtonState();
        refreshOnActivate = true;
    } else if (code == ObsGetSceneItemProperties) {
        sourceTogglePending = sourceToggleNamedPending = false;
        stateCollection = sourceButtonCollection;
        stateScene = sourceButtonScene;
        stateItem = sourceButtonSource;
        itemVisible = false;
        itemEnabled = false;
        replySourceButtonState();
        refreshOnActivate = true;
    }
}

void COBSController::onCollectionAnswer(const QJsonObject &answer)
{
    const QString c = answer.value(QStringLiteral("sc-name")).toString();
    if (c != obsCurrentCollection) {
        // The first collection list is answered before the current collection is known, so a
        // Source or Audio key was told "not enabled" then: tell it again once it is known.
        const bool firstKnown = obsCurrentCollection.isEmpty() && !c.isEmpty();
        obsCurrentCollection = c;
        replySceneButtonState();
        // During initial setup the list answer replies for the Source button itself, so only later
        // first answers repeat the file-based states here.
        if (firstKnown && !initialSetupPending) {
            replySourceButtonStateFrJsonFile();
            replyAudioButtonStateFrJsonFile();
        }
    }
    // The scene can only be set once the switch of collection has been answered, so the stored
    // scene is sent now, once.
    if (setSceneAfterSwitch) {
        sendFullRequest(
            { { kRequestType, "SetCurrentScene" }, { "scene-name", sceneToSetAfterSwitch } }, ObsSetCurrentScene);
        setSceneAfterSwitch = false;
    }
    // sceneRenameCollection is set before emitting because the scene rename handling reads the
    // file of that collection. The flag itself is cleared there, not here.
    if (sceneRenamePending) {
        sceneRenameCollection = c;
        emit eventProc_SceneRename();
    }
    // Second step of the rename check: the collection is known, so the current scene is asked for
    // next. That answer stores it and emits eventProc_SourceRename.
    if (renameCheckPending) {
        sourceRenameCollection = c;
        sendObsRequest(nullptr, QStringLiteral("GetCurrentScene"), QString::number(ObsGetCurrentScene));
    }
    // Each pending refresh was set by onCollectionChange and fires once. The page gets the new
    // lists first, then the button its state.
    if (sceneRefreshPending) {
        sceneRefreshPending = false;
        sendSettingsRefresh(ButtonScene);
        replySceneButtonState();
    }
    if (sourceRefreshPending) {
        sourceRefreshPending = false;
        sendSettingsRefresh(ButtonSource);
        replySourceButtonStateFrJsonFile();
    }
    if (audioRefreshPending) {
        audioRefreshPending = false;
        sendSettingsRefresh(ButtonAudio);
        replyAudioButtonStateFrJsonFile();
    }
    // On the button's collection the current scene is asked for, and that answer clears the flag.
    // On any other collection the state is replied at once and the flag cleared here.
    if (lockedSceneRefresh) {
        if (c == sceneButtonCollection) {
            sendObsRequest(nullptr, QStringLiteral("GetCurrentScene"), QString::number(ObsGetCurrentScene));
        } else {
            replySceneButtonState();
            lockedSceneRefresh = false;
        }
    }
    if (lockedSourceRefresh) {
        replySourceButtonStateFrJsonFile();
        lockedSourceRefresh = false;
    }
    // Cleared first so the mute query below runs once. Off the button's collection the configured
    // source is shown as muted and disabled.
    if (lockedAudioRefresh) {
        lockedAudioRefresh = false;
        if (c == audioButtonCollection) {
            sendGetMuteForButton();
        } else {
            stateCollection = audioButtonCollection;
            stateAudioSource = audioButtonSource;
            sourceMuted = true;
            muteEnabled = false;
            replyAudioButtonState();
        }
    }
}

// The list is stored in every case. While locked outside initial setup nothing else happens, and
// the caches are rebuilt later.
void COBSController::onCollectionListAnswer(const QJsonObject &answer)
{
    collectionList = answer.value(QStringLiteral("scene-collections")).toArray();
    if (locked && !initialSetupPending)
        return;
    // The collection answer arrives after this function returns and acts on the pending refresh
    // flags. The caches it may need are rebuilt right below.
    sendObsRequest(nullptr, QStringLiteral("GetCurrentSceneCollection"), QString::number(ObsGetCurrentSceneCollection));
    updateAllSceneList();
    // The order is needed: readAudioSourceList uses the scene and source caches for the current
    // collection, so the audio lists are rebuilt last.
    if (buttonType == ButtonSource || buttonType == ButtonAudio)
        updateAllSceneSourceList();
    if (buttonType == ButtonAudio)
        updateAllCollectionAudioSourceList();
    if (initialSetupPending) {
        initialSetupPending = false;
        if (onOpenAnnounced) {
            replyObsConnectionBreak_items(TargetBoth, connectionBroken);
            if (buttonType == ButtonAudio) {
                // With the types still unknown, the rebuild above requested them, and that answer
                // sends the Audio page refresh because onOpenAnnounced is set.
                if (!OBSSourceTypeList.isEmpty())
                    sendSettingsRefresh(ButtonAudio);
            } else if (buttonType == ButtonSource) {
                sendSettingsRefresh(ButtonSource);
                replySourceButtonStateFrJsonFile();
            } else if (buttonType == ButtonScene) {
                sendSettingsRefresh(ButtonScene);
                replySceneButtonState();
            }
            emit eventInitCompleted();
        } else {
            SendBackData(TargetBoth, { { kReply, kOBSonOpen } });
        }
    } else if (buttonType == ButtonScene || buttonType == ButtonSource || buttonType == ButtonAudio) {
        SendBackData(TargetSetup, { { kReply, kGetSceneCollectionList }, { kCollectionList, collectionList } });
        if (reopenRefreshPending) {
            reopenRefreshPending = false;
            refreshOnActivate = false;
            sendSettingsRefresh(buttonType);
        }
    }
}

void COBSController::onSceneListAnswer(const QJsonObject &answer)
{
    // A scene list asked for on TransitionBegin goes straight to the setup pages for the current
    // collection, without rebuilding any cache.
    if (sceneListForSetup) {
        sceneListForSetup = false;
        const QJsonArray scenes = answer.value(QStringLiteral("scenes")).toArray();
        replyObsEvent_SceneListChanged_SceneSetup(obsCurrentCollection, scenes);
        replyObsEvent_SceneListChanged_SourceSetup(obsCurrentCollection, scenes);
        return;
    }
    updateAllSceneList();
    if (buttonType == ButtonSource || buttonType == ButtonAudio)
        updateAllSceneSourceList();
    if (buttonType == ButtonAudio)
        updateAllCollectionAudioSourceList();
    // Asked in every rebuild so the Scene button's state follows; the answer replies only when the
    // scene changed.
    sendObsRequest(nullptr, QStringLiteral("GetCurrentScene"), QString::number(ObsGetCurrentScene));
    if (buttonType == ButtonScene && obsCurrentCollection == sceneButtonCollection) {
        sendSettingsRefresh(ButtonScene);
        replySceneButtonState();
    } else if (buttonType == ButtonSource && obsCurrentCollection == sourceButtonCollection) {
        sendSettingsRefresh(ButtonSource);
        replySourceButtonStateFrJsonFile();
    } else if (buttonType == ButtonAudio && obsCurrentCollection == audioButtonCollection) {
        if (!OBSSourceTypeList.isEmpty())
            sendSettingsRefresh(ButtonAudio);
    }
}

void COBSController::sendGetMuteForButton()
{
    // askMute sends the query first, and the state fields are set after it. A plain query's answer
    // then replaces stateAudioSource with the name it carries.
    askMute(audioButtonSource);
    stateCollection = obsCurrentCollection;
    stateAudioSource = audioButtonSource;
}

void COBSController::handleEvent(const QString &type, const QJsonObject &event)
{
    const bool listButton = buttonType == ButtonScene || buttonType == ButtonSource || buttonType == ButtonAudio;
    // Both collection events take the same refresh path, and only buttons that show lists react.
    if (type == QLatin1String("SceneCollectionChanged") || type == QLatin1String("SceneCollectionListChanged")) {
        if (listButton)
            onCollectionChange();
    } else if (type == QLatin1String("SwitchScenes")) {
        const QString scene = event.value(QStringLiteral("scene-name")).toString();
        // Only Scene buttons follow switches, and only when the scene differs from the one last
        // known.
        if (buttonType == ButtonScene && scene != obsCurrentScene) {
            obsCurrentScene = scene;
            replySceneButtonState();
        }
    } else if (type == QLatin1String("ScenesChanged")) {
        if (listButton || locked)
            onScenesChanged();
    } else if (type == QLatin1String("TransitionBegin")) {
        // Unlocked, the scene list is asked for the setup pages, and onSceneListAnswer sends it
        // straight there. Locked, only a refresh on the next activation is marked.
        if (buttonType == ButtonScene || buttonType == ButtonSource) {
            if (locked) {
                refreshOnActivate = true;
            } else {
                sceneListForSetup = true;
                sendObsRequest(nullptr, QStringLiteral("GetSceneList"), QString::number(ObsGetSceneList));
            }
        }
    } else if (type.startsWith(QLatin1String("Recording"))) {
        static const QStringList kStates { QStringLiteral("RecordingStarting"), QStringLiteral("RecordingStarted"),
            QStringLiteral("RecordingStopping"), QStringLiteral("RecordingStopped") };
        // Starting gives 1, Started 2, Stopping 3, Stopped 4. Any other "Recording..." event gives
        // indexOf -1, so 0, and is ignored.
        const int state = kStates.indexOf(type) + 1;
        if (state > 0 && buttonType == ButtonRecord)
            setRecordState(state);
    } else if (type == QLatin1String("StreamStatus")) {
        // This branch must come before the generic "Stream" prefix. StreamStatus also starts with
        // "Stream" and is not in that list, so it would otherwise be dropped.
        if (buttonType == ButtonRecord)
            setRecordState(event.value(QStringLiteral("recording")).toBool() ? 2 : 4);
        else if (buttonType == ButtonStream)
            setStreamState(event.value(QStringLiteral("streaming")).toBool() ? 2 : 4);
    } else if (type.startsWith(QLatin1String("Stream"))) {
        static const QStringList kStates { QStringLiteral("StreamStarting"), QStringLiteral("StreamStarted"),
            QStringLiteral("StreamStopping"), QStringLiteral("StreamStopped") };
        // The same numbering as the recording states, here for StreamStarting to StreamStopped.
        const int state = kStates.indexOf(type) + 1;
        if (state > 0 && buttonType == ButtonStream)
            setStreamState(state);
    } else if (type == QLatin1String("SceneItemVisibilityChanged")) {
        if (buttonType == ButtonSource) {
            // Any visibility change is recorded as the current state, whichever scene or item it
            // concerns.
            stateCollection = obsCurrentCollection;
            stateScene = event.value(QStringLiteral("scene-name")).toString();
            stateItem = event.value(QStringLiteral("item-name")).toString();
            itemVisible = event.value(QStringLiteral("item-visible")).toBool();
            itemEnabled = true;
            replySourceButtonState();
        }
    } else if (type == QLatin1String("SceneItemAdded") || type == QLatin1String("SceneItemRemoved")) {
        if (buttonType != ButtonSource && buttonType != ButtonAudio)
            return;
        const bool added = type == QLatin1String("SceneItemAdded");
        // Unlocked, the event is followed by waiting for the file and refreshing the lists.
        if (!locked) {
            onItemsChanged(added, event.value(QStringLiteral("scene-name")).toString(),
                event.value(QStringLiteral("item-name")).toString());
            return;
        }
        // Locked, an addition only marks a refresh for the next activation. A removal on the
        // button's collection also rereads the button's state, the Source case after a kSettleMs
        // pause.
        refreshOnActivate = true;
        if (added)
            return;
        if (buttonType == ButtonSource && obsCurrentCollection == sourceButtonCollection) {
            QThread::msleep(kSettleMs);
            replySourceButtonStateFrJsonFile();
        } else if (buttonType == ButtonAudio && obsCurrentCollection == audioButtonCollection) {
            sendGetMuteForButton();
        }
    } else if (type == QLatin1String("SourceRenamed")) {
        if (!listButton)
            return;
        // The rename check: which rename this is shows in the order of what follows.
        renamePreviousName = event.value(QStringLiteral("previousName")).toString();
        renameNewName = event.value(QStringLiteral("newName")).toString();
        // Locked, only a rename of one of the button's own names goes on. A Source button counts
        // both its item and its scene. Any other rename only marks a refresh.
        if (locked) {
            bool concerns = false;
            if (buttonType == ButtonAudio)
                concerns = renamePreviousName == audioButtonSource;
            else if (buttonType == ButtonSource)
                concerns = renamePreviousName == sourceButtonSource || renamePreviousName == sourceButtonScene;
            else
                concerns = renamePreviousName == sceneButtonScene;
            if (!concerns) {
                refreshOnActivate = true;
                return;
            }
        }
        renameCheckPending = true;
        sendObsRequest(
            nullptr, QStringLiteral("GetCurrentSceneCollection"), QString::number(ObsGetCurrentSceneCollection));
    } else if (type == QLatin1String("SourceCreated") || type == QLatin1String("SourceDestroyed")) {
        if (buttonType != ButtonAudio)
            return;
        const bool created = type == QLatin1String("SourceCreated");
        // Locked, a destroyed source on the button's collection makes the mute state be asked
        // again.
        if (locked) {
            refreshOnActivate = true;
            if (!created && obsCurrentCollection == audioButtonCollection)
                sendGetMuteForButton();
            return;
        }
        // Unlocked, only the followed capture kinds make the audio list be reread.
        if (followedAudioKinds().contains(event.value(QStringLiteral("sourceKind")).toString()))
            onAudioSourceChanged(created, event.value(QStringLiteral("sourceName")).toString());
    } else if (type == QLatin1String("SourceMuteStateChanged")) {
        if (buttonType == ButtonAudio) {
            stateCollection = obsCurrentCollection;
            stateAudioSource = event.value(QStringLiteral("sourceName")).toString();
            // Recorded as the current state for any source, not only the button's own.
            sourceMuted = event.value(QStringLiteral("muted")).toBool();
            muteEnabled = true;
            replyAudioButtonState();
        }
    }
}

void COBSController::onCollectionChange()
{
    // Locked, both requests are sent. The collection answer acts on the locked flag set here. The
    // list answer stores the list and returns, since the button is locked.
    if (locked) {
        refreshOnActivate = true;
        if (buttonType == ButtonScene)
            lockedSceneRefresh = true;
        else if (buttonType == ButtonSource)
            lockedSourceRefresh = true;
        else
            lockedAudioRefresh = true;
        sendObsRequest(
            nullptr, QStringLiteral("GetCurrentSceneCollection"), QString::number(ObsGetCurrentSceneCollection));
        sendObsRequest(nullptr, QStringLiteral("ListSceneCollections"), QString::number(ObsListSceneCollections));
        return;
    }
    // A refresh is already under way; it will read the collection current at its answer.
    if (sceneRefreshPending || sourceRefreshPending || audioRefreshPending)
        return;
    // Only one flag is set, matching the button type. The collection answer that follows the list
    // answer carries out the refresh.
    if (buttonType == ButtonScene)
        sceneRefreshPending = true;
    else if (buttonType == ButtonSource)
        sourceRefreshPending = true;
    else
        audioRefreshPending = true;
    sendObsRequest(nullptr, QStringLiteral("ListSceneCollections"), QString::number(ObsListSceneCollections));
}

void COBSController::onScenesChanged()
{
    // Turns a pending rename check into a scene rename. The GetCurrentSceneCollection asked on
    // SourceRenamed is still unanswered; its answer sees sceneRenamePending and, with
    // renameCheckPending now false, emits the scene rename instead of asking for the scene.
    const auto confirmSceneRename = [this] {
        sceneRenamePending = true;
        renameCheckPending = false;
        sceneRenameOldName = renamePreviousName;
        sceneRenameNewName = renameNewName;
    };
    // Unlocked without a rename check, the scene list is asked for, and onSceneListAnswer rebuilds
    // the caches from the files.
    if (!locked) {
        if (renameCheckPending)
            confirmSceneRename();
        else
            sendObsRequest(nullptr, QStringLiteral("GetSceneList"), QString::number(ObsGetSceneList));
        return;
    }
    // Locked, the check counts as a scene rename only when the old name is the button's own scene.
    // Otherwise the check is dropped and a general refresh follows.
    if ((buttonType == ButtonScene || buttonType == ButtonSource) && renameCheckPending) {
        renameCheckPending = false;
        const QString chosen = buttonType == ButtonScene ? sceneButtonScene : sourceButtonScene;
        if (renamePreviousName == chosen) {
            confirmSceneRename();
            return;
        }
    }
    refreshOnActivate = true;
    if (buttonType == ButtonAudio) {
        if (obsCurrentCollection == audioButtonCollection)
            sendGetMuteForButton();
    } else if (buttonType == ButtonSource) {
        if (obsCurrentCollection == sourceButtonCollection)
            replySourceButtonStateFrJsonFile();
    } else if (buttonType == ButtonScene) {
        lockedSceneRefresh = true;
        sendObsRequest(nullptr, QStringLiteral("GetCurrentScene"), QString::number(ObsGetCurrentScene));
    }
}

void COBSController::onItemsChanged(bool added, const QString &scene, const QString &item)
{
    // The collection is copied once, so every read while waiting looks at the same file.
    const QString collection = obsCurrentCollection;
    QJsonArray items;
    // The test passes once the item's presence matches the event: present after an addition, gone
    // after a removal. If that never shows within the retries, nothing is updated or sent.
    const bool shown = waitForFile([&](QJsonArray *list) { readSceneSourceList(collection, scene, list); },
        [&](const QJsonArray &list) { return listHasName(list, item) == added; }, &items);
    if (!shown)
        return;
    updateAllSceneSourceList();
    // The extra pause is taken only after an addition, before the audio lists are reread.
    if (added)
        QThread::msleep(kSettleMs);
    QJsonArray audio;
    if (buttonType == ButtonAudio) {
        updateAllCollectionAudioSourceList();
        readAudioSourceList(obsCurrentCollection, &audio);
    }
    // The list sent is the one read while waiting, and it goes out only when it is the button's
    // own scene on its collection.
    if (buttonType == ButtonSource && obsCurrentCollection == sourceButtonCollection && scene == sourceButtonScene)
        replyObsEvent_SourceListChanged(obsCurrentCollection, scene, items);
    if (buttonType == ButtonAudio && obsCurrentCollection == audioButtonCollection)
        replyObsEvent_AudioListChanged(obsCurrentCollection, audio);
}

void COBSController::onAudioSourceChanged(bool created, const QString &name)
{
    const QString collection = obsCurrentCollection;
    QJsonArray audio;
    // The test passes once the audio list shows the change: the name is present after a creation
    // and absent after a removal.
    const bool shown = waitForFile([&](QJsonArray *list) { readAudioSourceList(collection, list); },
        [&](const QJsonArray &list) { return listHasName(list, name) == created; }, &audio);
    if (!shown)
        return;
    updateAllCollectionAudioSourceList();
    replyObsEvent_AudioListChanged(obsCurrentCollection, audio);
}

void COBSController::setRecordState(int state)
{
    // recordState is always stored, but the button is told only on a change. Example: two
    // StreamStatus events with recording true give 2 and 2, so only one reply.
    recordState = state;
    if (state != reportedRecordState) {
        reportedRecordState = state;
        replyRecordButtonState();
    }
}

void COBSController::setStreamState(int state)
{
    // The same rule as setRecordState, for the stream state.
    streamState = state;
    if (state != reportedStreamState) {
        reportedStreamState = state;
        replyStreamButtonState();
    }
}

void COBSController::on_eventSceneRename()
{
    // Cleared first so a later collection answer does not emit the rename again.
    sceneRenamePending = false;
    QJsonArray scenes;
    // Reads the scene order of the renamed collection until the old name is gone and the new one
    // is there.
    const bool shown = waitForFile([this](QJsonArray *list) { readSceneList(sceneRenameCollection, list); },
        renamed(sceneRenameOldName, sceneRenameNewName), &scenes);
    if (!shown)
        return;
    // Rebuilt only after the file shows the rename, so the cached scene list already holds the new
    // name.
    updateAllSceneList();
    // The button follows the new name before its settings page sees the new list: the page
    // then finds the button's scene in it, by its new name.
    if (buttonType == ButtonSource) {
        updateAllSceneSourceList();
        if (sourceButtonCollection == sceneRenameCollection) {
            if (sourceButtonScene == sceneRenameOldName) {
                sourceButtonScene = sceneRenameNewName;
                SendBackData(TargetIconButton,
                    { { kReply, kEventSceneRename }, { kUuid, sourceButtonUuid }, { kOldSceneName, sceneRenameOldName },
                        { kNewSceneName, sceneRenameNewName } });
            }
            replyObsEvent_SceneListChanged_SourceSetup(sceneRenameCollection, scenes);
        }
    } else if (buttonType == ButtonScene && sceneButtonCollection == sceneRenameCollection) {
        // The page's list is sent whether or not the button's own scene was the one renamed, as
        // long as the collection matches.
        if (sceneButtonScene == renamePreviousName) {
            sceneButtonScene = sceneRenameNewName;
            SendBackData(TargetIconButton,
                { { kReply, kEventSceneRename }, { kUuid, sceneButtonUuid }, { kOldSceneName, sceneRenameOldName },
                    { kNewSceneName, sceneRenameNewName } });
        }
        replyObsEvent_SceneListChanged_SceneSetup(sceneRenameCollection, scenes);
    }
}

void COBSController::on_eventSourceRename()
{
    // A Scene button keeps its check pending: a late ScenesChanged then still counts as a
    // scene rename.
    if (buttonType == ButtonScene)
        return;
    // Ends the check for Source and Audio buttons. The scene that was current when the check ran
    // is the first place searched.
    renameCheckPending = false;
    // Acts only when the button is on the renamed collection. The button learns its new name
    // before the page gets the new list.
    const auto audioFollows = [this](const QJsonArray &audio) {
        if (audioButtonCollection != sourceRenameCollection)
            return;
        // The button first, then its page's list (see the scene rename).
        if (audioButtonSource == renamePreviousName) {
            audioButtonSource = renameNewName;
            SendBackData(TargetIconButton,
                { { kReply, kEventSourceRename }, { kUuid, audioButtonUuid }, { kOldSourceName, renamePreviousName },
                    { kNewSourceName, renameNewName } });
        }
        replyObsEvent_AudioListChanged(sourceRenameCollection, audio);
    };
    QJsonArray items;
    const bool shown = waitForFile(
        [this](QJsonArray *list) { readSceneSourceList(sourceRenameCollection, sourceRenameScene, list); },
        renamed(renamePreviousName, renameNewName), &items);
    // Found among the scene's items: the caches are rebuilt, and after a pause the audio list is
    // reread for Audio buttons.
    if (shown) {
        QJsonArray audio;
        if (buttonType == ButtonSource || buttonType == ButtonAudio) {
            updateAllSceneSourceList();
            QThread::msleep(kSettleMs);
            if (buttonType == ButtonAudio) {
                updateAllCollectionAudioSourceList();
                readAudioSourceList(sourceRenameCollection, &audio);
            }
        }
        // The Source button follows only when the rename happened in its own scene of its own
        // collection.
        if (buttonType == ButtonSource && sourceButtonCollection == sourceRenameCollection
            && sourceButtonScene == sourceRenameScene) {
            if (sourceButtonSource == renamePreviousName) {
                sourceButtonSource = renameNewName;
                SendBackData(TargetIconButton,
                    { { kReply, kEventSourceRename }, { kUuid, sourceButtonUuid },
                        { kOldSourceName, renamePreviousName }, { kNewSourceName, renameNewName } });
            }
            replyObsEvent_SourceListChanged(sourceRenameCollection, sourceRenameScene, items);
        }
        if (buttonType == ButtonAudio)
            audioFollows(audio);
        return;
    }
    // The name was not found among the current scene's items. Only Audio buttons search further,
    // since only they list sources outside scenes.
    if (buttonType != ButtonAudio)
        return;
    // A global audio source is no item of the current scene: look among the collection's
    // audio sources instead.
    QJsonArray audio;
    const bool audioShown = waitForFile([this](QJsonArray *list) { readAudioSourceList(sourceRenameCollection, list); },
        renamed(renamePreviousName, renameNewName), &audio);
    if (!audioShown)
        return;
    // Rebuilt only once the audio list shows the rename. If it never does, the button keeps its
    // old name.
    updateAllCollectionAudioSourceList();
    audioFollows(audio);
}

} // namespace QrvPluginObsStudio
