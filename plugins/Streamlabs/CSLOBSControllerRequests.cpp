// The views' requests: list and state queries answered from the mirror, and the button
// operations.
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QJsonDocument>

namespace QrvPluginSlobs {

namespace {
QString text(const QJsonObject &object, const char *key)
{
    // A missing or non-string member gives an empty string.
    return object.value(QLatin1String(key)).toString();
}

QJsonObject reply(const char *kind)
{
    // This creates an answer object holding only its kind; callers insert the rest.
    return QJsonObject { { QStringLiteral("reply"), QLatin1String(kind) } };
}

// This is a linear scan that compares each element's "name" exactly.
bool listHasName(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &value : list)
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return true;
    return false;
}

QString firstName(const QJsonArray &list)
{
    // An empty list gives an empty name.
    return list.isEmpty() ? QString() : list.first().toObject().value(QStringLiteral("name")).toString();
}

// The requested name when the list has it, else the list's first entry.
QString chosenName(const QJsonArray &list, const QString &requested, bool noneRequested)
{
    // Example: with names A and B, a request for "B" gives B, while a request for "C" gives A.
    // noneRequested always gives the first entry.
    if (!noneRequested && listHasName(list, requested))
        return requested;
    return firstName(list);
}
} // namespace

void CSLOBSController::SendRequest(const QString &request)
{
    // Invalid JSON, or a top-level array, parses to an empty object, and the request is dropped.
    const QJsonObject object = QJsonDocument::fromJson(request.toUtf8()).object();
    if (object.isEmpty())
        return;
    // One request may carry several keys, handled in this order. A RunWidgetButton that returns
    // false stops the rest, so UpdateWidgetButton and ActiveSetup are skipped.
    if (object.contains(QStringLiteral("request-type")))
        answerQuery(object);
    if (object.contains(QStringLiteral("CreateWidgetButton")))
        createWidgetButton(object);
    if (object.contains(QStringLiteral("RunWidgetButton")) && !runWidgetButton(object))
        return;
    if (object.contains(QStringLiteral("UpdateWidgetButton")))
        updateWidgetButton(object);
    if (object.contains(QStringLiteral("ActiveSetup")))
        activeSetup();
}

// Queries ----------------------------------------------------------------------------------

void CSLOBSController::answerQuery(const QJsonObject &request)
{
    // Only value() on the maps: operator[] would add a phantom collection.
    const QString type = text(request, "request-type");
    const QString collection = text(request, "CollectionName");
    const QString scene = text(request, "SceneName");
    bool known = false;
    // A collection counts as known only when arrCollectionList has it under "sc-name"; the maps
    // are not consulted.
    for (const QJsonValue &value : qAsConst(arrCollectionList))
        if (value.toObject().value(QStringLiteral("sc-name")).toString() == collection)
            known = true;

    if (type == QLatin1String("GetSceneCollectionList")) {
        QJsonArray list;
        // The answer lists mapSceneList's keys in QMap's sorted order, not the order of
        // arrCollectionList.
        for (auto it = mapSceneList.constBegin(); it != mapSceneList.constEnd(); ++it)
            list.append(QJsonObject { { QStringLiteral("sc-name"), it.key() } });
        QJsonObject answer = reply("GetSceneCollectionList");
        answer.insert(QStringLiteral("CollectionList"), list);
        SendBackData(C_SETUP_EVENT, answer);
    } else if (type == QLatin1String("GetSceneList")) {
        QJsonObject answer = reply("GetSceneList");
        answer.insert(QStringLiteral("SceneList"),
            collection.isEmpty() || !known ? QJsonArray() : mapSceneList.value(collection));
        markUnreadable(answer, collection);
        SendBackData(C_SETUP_EVENT, answer);
    } else if (type == QLatin1String("GetSourceList")) {
        QJsonObject answer = reply("GetSourceList");
        // The collection is checked first, so an unknown collection reports that error even when
        // the scene is also missing.
        if (!known)
            answer.insert(QStringLiteral("error"), QStringLiteral("CollectionName"));
        else if (!listHasName(mapSceneList.value(collection), scene))
            answer.insert(QStringLiteral("error"), QStringLiteral("SceneName"));
        else
            answer.insert(QStringLiteral("SourceList"), mapSceneItemList.value(collection + QLatin1Char('.') + scene));
        // An unreadable file lists no scene at all: its error says nothing about the scene.
        markUnreadable(answer, collection);
        SendBackData(C_SETUP_EVENT, answer);
    } else if (type == QLatin1String("GetAudioList")) {
        QJsonObject answer = reply("GetAudioList");
        if (!known)
            answer.insert(QStringLiteral("error"), QStringLiteral("CollectionName"));
        else
            answer.insert(QStringLiteral("AudioList"), mapAudioSourceList.value(collection));
        markUnreadable(answer, collection);
        SendBackData(C_SETUP_EVENT, answer);
    } else if (type == QLatin1String("GetRecordButtonState")) {
        if (nType == 2) {
            QJsonObject answer = reply("ButtonRecordState");
            // Unlike replyRecordButtonState, this answer carries no UUID, but it records the sent
            // state in the same way.
            answer.insert(QStringLiteral("RecordButtonState"), nRecordState == 2 || nRecordState == 3);
            nRecordStateSent = nRecordState;
            SendBackData(C_ICON_EVENT, answer);
        }
    } else if (type == QLatin1String("GetStreamButtonState")) {
        if (nType == 3) {
            QJsonObject answer = reply("ButtonStreamState");
            answer.insert(QStringLiteral("StreamButtonState"), nStreamState == 2 || nStreamState == 3);
            nStreamStateSent = nStreamState;
            SendBackData(C_ICON_EVENT, answer);
        }
    } else if (type == QLatin1String("GetScene2Lists") || type == QLatin1String("GetAudio2Lists")
        || type == QLatin1String("GetSource3Lists")) {
        const bool audio = type == QLatin1String("GetAudio2Lists");
        const bool source = type == QLatin1String("GetSource3Lists");
        // Audio lists come from mapAudioSourceList and the other two kinds from mapSceneList. The
        // source kind also reads mapSceneItemList below.
        const QMap<QString, QJsonArray> &collections = audio ? mapAudioSourceList : mapSceneList;
        const QString second = audio ? text(request, "AudioName") : scene;
        const QString sourceName = text(request, "SourceName");
        // When all requested names are empty, each level falls back to its first entry. When any
        // one is given, each level keeps its own name if its list has it, or falls back on its
        // own.
        const bool noneRequested = collection.isEmpty() && second.isEmpty() && (!source || sourceName.isEmpty());

        QJsonArray collectionList;
        for (auto it = collections.constBegin(); it != collections.constEnd(); ++it)
            collectionList.append(QJsonObject { { QStringLiteral("name"), it.key() } });
        QString chosenCollection;
        if (!collections.isEmpty())
            chosenCollection = !noneRequested && collections.contains(collection) ? collection : collections.firstKey();
        const QJsonArray secondList = collections.value(chosenCollection);
        const QString chosenSecond = chosenName(secondList, second, noneRequested);

        QJsonObject answer = reply(audio ? "GetAudio2Lists" : source ? "GetSource3Lists" : "GetScene2Lists");
        answer.insert(QStringLiteral("CollectionList"), collectionList);
        answer.insert(audio ? QStringLiteral("AudioList") : QStringLiteral("SceneList"), secondList);
        answer.insert(QStringLiteral("CollectionName"), chosenCollection);
        answer.insert(audio ? QStringLiteral("AudioName") : QStringLiteral("SceneName"), chosenSecond);
        if (source) {
            // Sources are read for the chosen collection and scene, not the requested ones, so the
            // three lists always belong together.
            const QJsonArray sources = mapSceneItemList.value(chosenCollection + QLatin1Char('.') + chosenSecond);
            answer.insert(QStringLiteral("SourceList"), sources);
            answer.insert(QStringLiteral("SourceName"), chosenName(sources, sourceName, noneRequested));
        }
        markUnreadable(answer, chosenCollection);
        SendBackData(C_SETUP_EVENT, answer);
    }
}

// Button operations -----------------------------------------------------------------------

void CSLOBSController::createWidgetButton(const QJsonObject &request)
{
    // A missing "CreateWidgetButton" value reads as 0 and falls to default. Types 1 to 5 send the
    // connection state to the face; types 6 to 10 send it only to the settings page.
    const int type = request.value(QStringLiteral("CreateWidgetButton")).toInt();
    const QString uuid = text(request, "UUID");
    const QJsonObject payload = request.value(QStringLiteral("payload")).toObject();
    switch (type) {
    case 1:
        SceneButtonInfo
            = { uuid, text(payload, "SceneButtonInfo_CollectionName"), text(payload, "SceneButtonInfo_SceneName") };
        replyObsConnectionBreak_items(C_ICON_EVENT, bIsConnectionBreak);
        replySceneButtonState();
        break;
    case 2:
        replyObsConnectionBreak_items(C_ICON_EVENT, bIsConnectionBreak);
        replyRecordButtonState();
        break;
    case 3:
        replyObsConnectionBreak_items(C_ICON_EVENT, bIsConnectionBreak);
        replyStreamButtonState();
        break;
    case 4:
        SourceButtonInfo = { uuid, text(payload, "SourceButtonInfo_CollectionName"),
            text(payload, "SourceButtonInfo_SceneName"), text(payload, "SourceButtonInfo_SourceName") };
        replyObsConnectionBreak_items(C_ICON_EVENT, bIsConnectionBreak);
        // A source chosen outside the current collection is shown as off and disabled at once.
        // Inside the current collection, nothing more is sent here.
        if (SourceButtonInfo.CollectionName != strCurrentCollection) {
            QJsonObject answer = reply("ButtonSourceState");
            answer.insert(QStringLiteral("UUID"), uuid);
            answer.insert(QStringLiteral("SourceButtonState"), false);
            answer.insert(QStringLiteral("Enabled"), false);
            SendBackData(C_ICON_EVENT, answer);
        }
        break;
    case 5:
        AudioButtonInfo
            = { uuid, text(payload, "AudioButtonInfo_CollectionName"), text(payload, "AudioButtonInfo_SourceName") };
        replyObsConnectionBreak_items(C_ICON_EVENT, bIsConnectionBreak);
        if (AudioButtonInfo.CollectionName != strCurrentCollection) {
            QJsonObject answer = reply("ButtonAudioState");
            answer.insert(QStringLiteral("UUID"), uuid);
            answer.insert(QStringLiteral("AudioButtonState"), false);
            answer.insert(QStringLiteral("Enabled"), false);
            SendBackData(C_ICON_EVENT, answer);
        } else if (!AudioButtonInfo.SourceName.isEmpty()) {
            // The state keys are set before the request, so replyAudioButtonState matches this
            // choice when the state is known.
            strStateCollection = strCurrentCollection;
            strStateAudioSource = AudioButtonInfo.SourceName;
            requestAudioState(AudioButtonInfo.SourceName);
        }
        break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        replyObsConnectionBreak_items(C_SETUP_EVENT, bIsConnectionBreak);
        break;
    default:
        break;
    }
}

bool CSLOBSController::requestAudioState(const QString &audioSource)
{
    // Without an id in part 2, nothing is sent and the result is false. Otherwise the result is
    // sendSLObsRequest's.
    const QString id = part(audioSource, 2);
    if (id.isEmpty())
        return false;
    return sendSLObsRequest(QStringLiteral("getModel"), 23, audioSourceResource(id), {});
}

// Asks for the stored source choice's item; true when a request went out.
bool CSLOBSController::readSourceItemState()
{
    // The state keys are set even when the request does not go out below.
    strStateCollection = strCurrentCollection;
    strStateScene = SourceButtonInfo.SceneName;
    strStateSource = SourceButtonInfo.SourceName;
    const QString sceneId = part(strStateScene, 2);
    const QString sourceId = part(strStateSource, 2);
    const QString itemId = part(strStateSource, 3);
    // The scene id, the source id and the item id, read from part 3, are all needed for the
    // request.
    if (sceneId.isEmpty() || sourceId.isEmpty() || itemId.isEmpty())
        return false;
    return sendSLObsRequest(QStringLiteral("getModel"), 20, sceneItemResource(sceneId, itemId, sourceId), {});
}

bool CSLOBSController::runWidgetButton(const QJsonObject &request)
{
    // Returning false ends SendRequest's handling of the whole request.
    const int type = request.value(QStringLiteral("RunWidgetButton")).toInt();
    const QJsonObject payload = request.value(QStringLiteral("payload")).toObject();
    switch (type) {
    case 1: {
        const QString collection = text(payload, "SceneButtonInfo_CollectionName");
        strSceneSwitchTarget = text(payload, "SceneButtonInfo_SceneName");
        if (collection.isEmpty() || strSceneSwitchTarget.isEmpty())
            return false;
        // In the current collection the scene is made active directly. A missing scene id sends
        // nothing, but the call still returns true.
        if (collection == strCurrentCollection) {
            const QString sceneId = part(strSceneSwitchTarget, 2);
            if (!sceneId.isEmpty())
                sendSLObsRequest(QStringLiteral("makeSceneActive"), 13, QStringLiteral("ScenesService"), { sceneId });
        } else {
            const QString collectionId = part(collection, 2);
            // Only a load that went out may switch the scene, and only for its own collection.
            if (!collectionId.isEmpty()
                && sendSLObsRequest(
                    QStringLiteral("load"), 7, QStringLiteral("SceneCollectionsService"), { collectionId })) {
                bSceneSwitchPending = true;
                strSceneSwitchCollection = collection;
            }
        }
        break;
    }
    case 2:
        on_pushButton_StartStopRecording_clicked();
        break;
    case 3:
        on_pushButton_StartStopStreaming_clicked();
        break;
    case 4: {
        // The payload's collection, not the stored choice, decides whether the toggle may run.
        if (text(payload, "SourceButtonInfo_CollectionName") != strCurrentCollection)
            return false;
        bool sent = false;
        if (!SourceButtonInfo.CollectionName.isEmpty() && !SourceButtonInfo.SceneName.isEmpty()
            && !SourceButtonInfo.SourceName.isEmpty())
            sent = readSourceItemState();
        // The flag makes the next answer act; without a request out it would act on a stranger.
        if (sent)
            bSourceTogglePending = true;
        break;
    }
    case 5: {
        if (text(payload, "AudioButtonInfo_CollectionName") != strCurrentCollection)
            return false;
        const QString audioSource = text(payload, "AudioButtonInfo_SourceName");
        // The audio toggle uses the payload's source, not AudioButtonInfo, and the pending flag is
        // set only when the state request went out.
        if (!audioSource.isEmpty() && requestAudioState(audioSource))
            bAudioTogglePending = true;
        break;
    }
    default:
        break;
    }
    return true;
}

void CSLOBSController::updateWidgetButton(const QJsonObject &request)
{
    const int type = request.value(QStringLiteral("UpdateWidgetButton")).toInt();
    const QString widgetUuid = text(request, "WidgetUuid");
    const QJsonObject payload = request.value(QStringLiteral("payload")).toObject();
    switch (type) {
    case 1:
    case 6:
        // Update types 1 and 6 share handling, as do 4 and 9, and 5 and 10. The UUID comes from
        // "WidgetUuid", not "UUID".
        SceneButtonInfo = { widgetUuid, text(payload, "CollectionName"), text(payload, "SceneName") };
        replySceneButtonState();
        break;
    case 4:
    case 9:
        SourceButtonInfo
            = { widgetUuid, text(payload, "CollectionName"), text(payload, "SceneName"), text(payload, "SourceName") };
        if (SourceButtonInfo.CollectionName == strCurrentCollection) {
            if (!SourceButtonInfo.CollectionName.isEmpty() && !SourceButtonInfo.SceneName.isEmpty()
                && !SourceButtonInfo.SourceName.isEmpty())
                readSourceItemState();
        } else {
            replySourceElsewhere();
        }
        break;
    case 5:
    case 10:
        // The payload's "AudioName" is stored as the button's SourceName.
        AudioButtonInfo = { widgetUuid, text(payload, "CollectionName"), text(payload, "AudioName") };
        if (AudioButtonInfo.CollectionName == strCurrentCollection) {
            if (!AudioButtonInfo.SourceName.isEmpty()) {
                requestAudioHere();
            }
        } else {
            replyAudioElsewhere();
        }
        break;
    default:
        break;
    }
}

void CSLOBSController::activeSetup()
{
    // This runs once per missed update; the flag is cleared before the replies are sent.
    if (!bHasMissedUpdate)
        return;
    bHasMissedUpdate = false;
    replyObsConnectionBreak_items(C_SETUP_EVENT, bIsConnectionBreak);
    runListRequest();
}

// The list request of this controller's button, answered to the settings page.
void CSLOBSController::runListRequest()
{
    // This builds the same query the settings page would send, with the button's stored choice, so
    // the lists come back with that choice selected when it still exists. answerQuery never reads
    // the message-id.
    QJsonObject query;
    switch (nType) {
    case 1:
        query = { { QStringLiteral("request-type"), QStringLiteral("GetScene2Lists") },
            { QStringLiteral("message-id"), QStringLiteral("91") },
            { QStringLiteral("CollectionName"), SceneButtonInfo.CollectionName },
            { QStringLiteral("SceneName"), SceneButtonInfo.SceneName } };
        break;
    case 4:
        query = { { QStringLiteral("request-type"), QStringLiteral("GetSource3Lists") },
            { QStringLiteral("message-id"), QStringLiteral("92") },
            { QStringLiteral("CollectionName"), SourceButtonInfo.CollectionName },
            { QStringLiteral("SceneName"), SourceButtonInfo.SceneName },
            { QStringLiteral("SourceName"), SourceButtonInfo.SourceName } };
        break;
    case 5:
        query = { { QStringLiteral("request-type"), QStringLiteral("GetAudio2Lists") },
            { QStringLiteral("message-id"), QStringLiteral("93") },
            { QStringLiteral("CollectionName"), AudioButtonInfo.CollectionName },
            { QStringLiteral("AudioName"), AudioButtonInfo.SourceName } };
        break;
    default:
        return;
    }
    // The query goes through SendRequest, so the answer reaches the settings page via answerQuery.
    SendRequest(QString::fromUtf8(QJsonDocument(query).toJson(QJsonDocument::Compact)));
}

void CSLOBSController::on_pushButton_StartStopRecording_clicked()
{
    // The result of the request is not checked, and the face's state is not changed here.
    sendSLObsRequest(QStringLiteral("toggleRecording"), 5, QStringLiteral("StreamingService"), {});
}

void CSLOBSController::on_pushButton_StartStopStreaming_clicked()
{
    sendSLObsRequest(QStringLiteral("toggleStreaming"), 4, QStringLiteral("StreamingService"), {});
}

} // namespace QrvPluginSlobs
