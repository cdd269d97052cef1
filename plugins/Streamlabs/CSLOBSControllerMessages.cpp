// What the controller does with Streamlabs OBS's answers and events.
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QDebug>
#include <QJsonDocument>

namespace QrvPluginSlobs {

namespace {
QString text(const QJsonObject &object, const char *key)
{
    // A missing key or a value that is not a string gives "".
    return object.value(QLatin1String(key)).toString();
}

QString nameId(const QString &name, const QString &id)
{
    // This builds the name-id text read back by part and idOf. nameId("Main", "c1") gives
    // "Main\nc1"; part(…, 1) returns "Main" and part(…, 2) returns "c1".
    return name + QLatin1Char('\n') + id;
}
} // namespace

// Answers ----------------------------------------------------------------------------------

void CSLOBSController::handleResponse(int id, const QJsonObject &message)
{
    // A failed getItems still uses up the oldest queued request, so the next answer is filed under
    // its own key. Answers are assumed to arrive in request order.
    if (id == 19 && !m_itemsRequests.isEmpty() && message.contains(QStringLiteral("error"))) {
        m_itemsRequests.removeFirst();
    }
    if (message.contains(QStringLiteral("error"))) {
        // A refusal says nothing about the mirror; only the action waiting for it is off.
        qDebug().noquote()
            << "[SLOBS][onTcpRead] error answer to id" << id
            << QString::fromUtf8(
                   QJsonDocument(message.value(QStringLiteral("error")).toObject()).toJson(QJsonDocument::Compact));
        // Otherwise the next id-20 state answer would be turned into a setVisibility instead of a
        // face update. Id 23 is the same for setMuted.
        if (id == 20)
            bSourceTogglePending = false;
        if (id == 23)
            bAudioTogglePending = false;
        return;
    }
    // A missing result is undefined, so toObject and toArray give empty values and the handlers
    // see no entries.
    const QJsonValue result = message.value(QStringLiteral("result"));
    switch (id) {
    case 3:
        onAnswerStatus(result.toObject());
        break;
    case 6:
        onAnswerCollections(result.toArray());
        break;
    case 8:
        onAnswerActiveCollection(result.toObject());
        break;
    case 14:
        onAnswerActiveScene(result.toObject());
        break;
    case 19:
        onAnswerItems(result.toArray());
        break;
    case 20:
        onAnswerSceneItem(result.toObject());
        break;
    case 23:
        onAnswerAudioSource(result.toObject());
        break;
    case 24:
        onAnswerAudioSources(result.toArray());
        break;
    default:
        break;
    }
}

void CSLOBSController::onAnswerStatus(const QJsonObject &result)
{
    // A missing status is "", which counts as off.
    const QString recording = text(result, "recordingStatus");
    const QString streaming = text(result, "streamingStatus");
    if (nType == 2) {
        // Both "recording" and "stopping" count as on (2); any other status is off (4). For
        // streaming, "live", "ending" and "reconnecting" count as on.
        const bool on = recording == QLatin1String("recording") || recording == QLatin1String("stopping");
        nRecordState = on ? 2 : 4;
        qDebug().noquote() << (on ? "[SLOBS][onTcpRead][Record] recording" : "[SLOBS][onTcpRead][Record] NOT record!");
        // The sent copy matches, so a status event with the same value in handleEvent sends
        // nothing.
        nRecordStateSent = nRecordState;
        SendBackData(C_ICON_EVENT,
            QJsonObject { { QStringLiteral("reply"), QStringLiteral("ButtonRecordState") },
                { QStringLiteral("RecordButtonState"), on } });
    } else if (nType == 3) {
        const bool on = streaming == QLatin1String("live") || streaming == QLatin1String("ending")
            || streaming == QLatin1String("reconnecting");
        nStreamState = on ? 2 : 4;
        qDebug().noquote() << (on ? "[SLOBS][onTcpRead][Stream] streaming" : "[SLOBS][onTcpRead][Stream] NOT stream!");
        nStreamStateSent = nStreamState;
        SendBackData(C_ICON_EVENT,
            QJsonObject { { QStringLiteral("reply"), QStringLiteral("ButtonStreamState") },
                { QStringLiteral("StreamButtonState"), on } });
    }
}

void CSLOBSController::onAnswerCollections(const QJsonArray &result)
{
    arrCollectionList = QJsonArray();
    for (const QJsonValue &value : result) {
        const QJsonObject collection = value.toObject();
        // {"name":"Main","id":"c1"} becomes {"sc-name":"Main\nc1"}; the list is rebuilt from
        // scratch on every answer.
        arrCollectionList.append(
            QJsonObject { { QStringLiteral("sc-name"), nameId(text(collection, "name"), text(collection, "id")) } });
    }
    // Asking again lets onAnswerActiveCollection handle the list-change flags that collection
    // events set before they requested this list.
    sendSLObsRequest(QStringLiteral("activeCollection"), 8, QStringLiteral("SceneCollectionsService"), {});
    updateAllSceneList();
    if (nType == 4 || nType == 5)
        updateAllSceneSourceList();
    if (nType == 5)
        updateAllCollectionAudioSourceList();
    // The first list ends start-up: the views get the break state, the lists, the face's state,
    // and then eventInitCompleted.
    if (bIsInitialising) {
        bIsInitialising = false;
        replyObsConnectionBreak_items(C_BOTH_EVENT, bIsConnectionBreak);
        runListRequest();
        if (nType == 1)
            replySceneButtonState();
        else if (nType == 4)
            replySourceButtonStateFrJsonFile();
        emit eventInitCompleted();
    } else if (!bIsLock && (nType == 1 || nType == 4 || nType == 5)) {
        SendBackData(C_SETUP_EVENT,
            QJsonObject { { QStringLiteral("reply"), QStringLiteral("GetSceneCollectionList") },
                { QStringLiteral("CollectionList"), arrCollectionList } });
    }
}

void CSLOBSController::onAnswerActiveCollection(const QJsonObject &result)
{
    const QString active = nameId(text(result, "name"), text(result, "id"));
    // The scene face is refreshed only when the active collection actually changes.
    if (active != strCurrentCollection) {
        strCurrentCollection = active;
        replySceneButtonState();
    }
    if (bSceneRenamePending) {
        strSceneRenameCollection = active;
        emit eventProc_SceneRename();
    }
    // A source rename first learns the collection here, then the scene through activeScene (14),
    // and onAnswerActiveScene emits the signal.
    if (bSourceRenamePending) {
        RenameInfo.CollectionName = active;
        sendSLObsRequest(QStringLiteral("activeScene"), 14, QStringLiteral("ScenesService"), {});
    }
    // A list change a page of the kind waits for: the lists again and the face's state, or,
    // while locked, a note that an update was missed (and nothing further now).
    auto listsChanged = [this](bool &pending, void (CSLOBSController::*reply)()) {
        if (!pending)
            return true;
        pending = false;
        if (bIsLock) {
            bHasMissedUpdate = true;
            return false;
        }
        runListRequest();
        (this->*reply)();
        return true;
    };
    // The || chain stops at the first locked page, so the source and audio flags after it stay set
    // for a later activeCollection answer.
    if (!listsChanged(bCollectionListChangedScene, &CSLOBSController::replySceneButtonState)
        || !listsChanged(bCollectionListChangedSource, &CSLOBSController::replySourceButtonStateFrJsonFile)
        || !listsChanged(bCollectionListChangedAudio, &CSLOBSController::replyAudioButtonStateFrJsonFile))
        return;
    // An unresolved face is asked for its state when its collection is active and its names are
    // known. Otherwise it is shown as off.
    if (bAudioStateUnresolved) {
        if (AudioButtonInfo.CollectionName == strCurrentCollection) {
            if (!AudioButtonInfo.CollectionName.isEmpty() && !AudioButtonInfo.SourceName.isEmpty()) {
                requestAudioHere();
            }
        } else {
            replyAudioElsewhere();
        }
    }
    if (bSourceStateUnresolved) {
        if (SourceButtonInfo.CollectionName == strCurrentCollection) {
            if (!SourceButtonInfo.CollectionName.isEmpty() && !SourceButtonInfo.SceneName.isEmpty()
                && !SourceButtonInfo.SourceName.isEmpty())
                readSourceItemState();
        } else {
            replySourceElsewhere();
        }
    }
}

void CSLOBSController::onAnswerActiveScene(const QJsonObject &result)
{
    const QString active = nameId(text(result, "name"), text(result, "id"));
    // As with the collection, the scene face is refreshed only on a real change.
    if (active != strCurrentScene) {
        strCurrentScene = active;
        replySceneButtonState();
    }
    if (bSourceRenamePending) {
        // The rename takes its scene from the button record, not from the active scene just
        // reported.
        RenameInfo.SceneName = SourceButtonInfo.SceneName;
        emit eventProc_SourceRename();
    }
}

void CSLOBSController::requestItems(const QString &sceneId, bool addedScene)
{
    if (sceneId.isEmpty())
        return; // no scene known yet: nothing to ask for
    // The key is fixed at send time. Collection "Main\nc1" and scene "S\ns1" give
    // "Main\nc1.S\ns1", so later changes to the current scene do not move the answer.
    const QString key = addedScene ? strStateCollection + QLatin1Char('.') + strStateScene
                                   : strCurrentCollection + QLatin1Char('.') + strCurrentScene;
    // A request is queued only if it was sent, which keeps the queue in step with the answers that
    // will arrive.
    if (sendSLObsRequest(QStringLiteral("getItems"), 19, sceneResource(sceneId), {}))
        m_itemsRequests.append(ItemsRequest { addedScene, key });
}

void CSLOBSController::onAnswerItems(const QJsonArray &result)
{
    QJsonArray items;
    for (const QJsonValue &value : result) {
        const QJsonObject item = value.toObject();
        // Each item becomes three lines: name, sourceId and sceneItemId.
        items.append(QJsonObject { { QStringLiteral("name"),
            text(item, "name") + QLatin1Char('\n') + text(item, "sourceId") + QLatin1Char('\n')
                + text(item, "sceneItemId") } });
    }
    // Each answer goes where its own request pointed, not where the last addition left a flag.
    ItemsRequest request;
    if (!m_itemsRequests.isEmpty()) {
        request = m_itemsRequests.takeFirst();
    } else {
        // With nothing queued, the addition flag picks the key, as the code did before requests
        // carried their own key.
        request.addedScene = bAddedSourceIsScene;
        request.key = bAddedSourceIsScene ? strStateCollection + QLatin1Char('.') + strStateScene
                                          : strCurrentCollection + QLatin1Char('.') + strCurrentScene;
    }
    if (!request.addedScene) {
        mapSceneItemList.insert(request.key, items);
        return;
    }
    // Only the source type (4) keeps lists for scenes named by an addition.
    if (nType != 4)
        return;
    mapSceneItemList.insert(request.key, items);
    // If the addition's collection is the source face's collection, the views get fresh lists and
    // the face's state.
    if (strStateCollection == SourceButtonInfo.CollectionName) {
        runListRequest();
        replySourceButtonStateFrJsonFile();
    }
}

void CSLOBSController::onAnswerSceneItem(const QJsonObject &result)
{
    const bool visible = result.value(QStringLiteral("visible")).toBool();
    // A pending press turns this state answer into a setVisibility with the opposite value, aimed
    // at the item the answer names.
    if (bSourceTogglePending) {
        bSourceTogglePending = false;
        sendSLObsRequest(QStringLiteral("setVisibility"), 21,
            sceneItemResource(text(result, "sceneId"), text(result, "sceneItemId"), text(result, "sourceId")),
            { !visible });
        return;
    }
    strStateCollection = SourceButtonInfo.CollectionName;
    strStateScene = SourceButtonInfo.SceneName;
    strStateSource = SourceButtonInfo.SourceName;
    // The face is enabled only when its collection is active, and shows visible only if it is also
    // enabled.
    const bool active = SourceButtonInfo.CollectionName == strCurrentCollection;
    bSourceEnabled = active;
    bSourceVisible = active && visible;
    replySourceButtonState();
}

void CSLOBSController::onAnswerAudioSource(const QJsonObject &result)
{
    const bool muted = result.value(QStringLiteral("muted")).toBool();
    // A pending press turns the answer into setMuted with the opposite value.
    if (bAudioTogglePending) {
        bAudioTogglePending = false;
        sendSLObsRequest(QStringLiteral("setMuted"), 22, audioSourceResource(text(result, "sourceId")), { !muted });
        return;
    }
    strStateAudioSource = nameId(text(result, "name"), text(result, "sourceId"));
    bAudioMuted = muted;
    bAudioEnabled = true;
    replyAudioButtonState();
}

void CSLOBSController::onAnswerAudioSources(const QJsonArray &result)
{
    QJsonArray list;
    for (const QJsonValue &value : result) {
        const QJsonObject source = value.toObject();
        list.append(QJsonObject { { QStringLiteral("name"), nameId(text(source, "name"), text(source, "sourceId")) } });
    }
    // Only a pending addition or removal uses this list; any other answer to id 24 is dropped.
    if (bAddedSourceIsAudio) {
        mapAudioSourceList.insert(strStateCollection, list);
        bAddedSourceIsAudio = false;
        if (bIsLock)
            bHasMissedUpdate = true;
        else
            replyObsEvent_AudioListChanged(strStateCollection, list);
    } else if (bRemovedSourceIsAudio) {
        mapAudioSourceList.insert(strStateCollection, list);
        bRemovedSourceIsAudio = false;
        if (bIsLock)
            bHasMissedUpdate = true;
        else if (strStateCollection == AudioButtonInfo.CollectionName)
            runListRequest();
    }
}

// Events -----------------------------------------------------------------------------------

void CSLOBSController::handleEvent(const QJsonObject &message)
{
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    if (result.value(QStringLiteral("_type")).toString() != QLatin1String("EVENT"))
        return;
    // An unknown resourceId maps to 0, which falls to default and is ignored, since 0 is outside
    // 3..9.
    const int number = mapEventNumber.value(result.value(QStringLiteral("resourceId")).toString());
    const QJsonValue dataValue = result.value(QStringLiteral("data"));
    const QJsonObject data = dataValue.toObject();
    switch (number) {
    case 1:
        if (nType == 2) {
            // The event's data is a bare status string here. Only "recording" counts as on, so
            // "stopping" reads as off.
            nRecordState = dataValue.toString() == QLatin1String("recording") ? 2 : 4;
            if (nRecordState != nRecordStateSent)
                replyRecordButtonState(); // stores what it sent
        }
        break;
    case 2:
        if (nType == 3) {
            nStreamState = dataValue.toString() == QLatin1String("live") ? 2 : 4;
            if (nStreamState != nStreamStateSent)
                replyStreamButtonState();
        }
        break;
    case 12: {
        if (nType == 2 || nType == 3)
            break;
        const QString name = text(data, "name");
        const QString id = text(data, "id");
        const QString updated = nameId(name, id);
        // An update that names the collection just added is the tail of that addition, not a
        // rename.
        if (updated == strAddedCollection) {
            strAddedCollection.clear();
            break;
        }
        QString former;
        // A rename is recognised only when the id is already known under another name. The old and
        // new name-id texts are stored before the signal is emitted.
        if (IsSlobsCollectionRename(name, id, &former)) {
            strOldCollectionName = nameId(former, id);
            strNewCollectionName = updated;
            emit eventProc_CollectionRename();
        }
        strAddedCollection.clear();
        break;
    }
    case 13:
    case 14:
        if (number == 13) {
            qDebug().noquote() << "SLOBS Event::SceneCollectionsService.collectionAdded.";
            strAddedCollection = nameId(text(data, "name"), text(data, "id"));
        } else {
            qDebug().noquote() << "SLOBS Event::SceneCollectionsService.collectionRemoved.";
        }
        // This marks which page is waiting for the list change. The flag is consumed after the
        // collections (6) and activeCollection (8) answers arrive.
        if (nType == 5)
            bCollectionListChangedAudio = true;
        else if (nType == 4)
            bCollectionListChangedSource = true;
        else if (nType == 1)
            bCollectionListChangedScene = true;
        sendSLObsRequest(QStringLiteral("collections"), 6, QStringLiteral("SceneCollectionsService"), {});
        break;
    case 15:
        onEventCollectionSwitched(nameId(text(data, "name"), text(data, "id")));
        break;
    default:
        // Numbers 3 to 9 are the source and item events; other numbers do nothing.
        if (number >= 3 && number <= 9)
            handleSourceEvent(number, data);
        break;
    }
}

void CSLOBSController::requestAudioHere()
{
    // The audio state will be read against the active collection, under the button's source name.
    strStateCollection = strCurrentCollection;
    strStateAudioSource = AudioButtonInfo.SourceName;
    requestAudioState(AudioButtonInfo.SourceName);
}

void CSLOBSController::replyAudioElsewhere()
{
    strStateCollection = AudioButtonInfo.CollectionName;
    strStateAudioSource = AudioButtonInfo.SourceName;
    // A face whose collection is not active is shown muted and disabled, so a press promises
    // nothing.
    bAudioMuted = true;
    bAudioEnabled = false;
    replyAudioButtonState();
}

void CSLOBSController::replySourceElsewhere()
{
    strStateCollection = SourceButtonInfo.CollectionName;
    strStateScene = SourceButtonInfo.SceneName;
    strStateSource = SourceButtonInfo.SourceName;
    bSourceVisible = false;
    bSourceEnabled = false;
    replySourceButtonState();
}

void CSLOBSController::onEventCollectionSwitched(const QString &collection)
{
    // A repeated switch to the already active collection changes nothing.
    if (collection == strCurrentCollection)
        return;
    strCurrentCollection = collection;
    if (nType == 5) {
        if (AudioButtonInfo.CollectionName == strCurrentCollection) {
            requestAudioHere();
        } else {
            replyAudioElsewhere();
        }
    } else if (nType == 4) {
        // A face left enabled after its collection went would promise a press that does nothing.
        if (SourceButtonInfo.CollectionName == strCurrentCollection) {
            if (!SourceButtonInfo.SceneName.isEmpty() && !SourceButtonInfo.SourceName.isEmpty())
                readSourceItemState();
        } else {
            replySourceElsewhere();
        }
    } else if (nType == 1) {
        // Only the collection our own "load" asked for completes the waiting scene switch.
        if (bSceneSwitchPending && collection == strSceneSwitchCollection) {
            bSceneSwitchPending = false;
            strSceneSwitchCollection.clear();
            // The target is a name-id text, so its second line is the scene id. "Scene\ns9" gives
            // "s9", and an empty id sends nothing.
            const QString sceneId = part(strSceneSwitchTarget, 2);
            if (!sceneId.isEmpty())
                sendSLObsRequest(QStringLiteral("makeSceneActive"), 13, QStringLiteral("ScenesService"), { sceneId });
        } else {
            // Otherwise the scene face is refreshed for the newly active collection.
            replySceneButtonState();
        }
    }
}

} // namespace QrvPluginSlobs
