// Source, scene and scene-item events: the active collection's lists kept in step, the
// states of the Source and Audio faces, and renames noticed on the way. Every event goes on
// with the next line of the read, whatever the controller.
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QDebug>
#include <QJsonDocument>

namespace QrvPluginSlobs {

namespace {
// Returns the string under key, or an empty string when the key is missing or its value is not a
// JSON string.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Builds a compact GetScene2Lists request for the button's collection and scene, always with
// message-id "91".
QString sceneListRequest(const CSLOBSController::SceneInfo &button)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject { { QStringLiteral("request-type"), QStringLiteral("GetScene2Lists") },
                          { QStringLiteral("message-id"), QStringLiteral("91") },
                          { QStringLiteral("CollectionName"), button.CollectionName },
                          { QStringLiteral("SceneName"), button.SceneName } })
            .toJson(QJsonDocument::Compact));
}
} // namespace

// The name of the active collection's scene with this id; "" when there is none.
QString CSLOBSController::sceneOfItemEvent(const QString &sceneId) const
{
    // A collection with no stored list yields an empty array, so the loop does not run and the
    // result is "". Otherwise sceneId is matched against part(…, 2) of each stored scene entry,
    // and the first match wins.
    for (const QJsonValue &value : mapSceneList.value(strCurrentCollection)) {
        const QString scene = value.toObject().value(QStringLiteral("name")).toString();
        if (part(scene, 2) == sceneId)
            return scene;
    }
    return QString();
}

void CSLOBSController::handleSourceEvent(int number, const QJsonObject &data)
{
    // Types 2 and 3 ignore the added, removed and updated source events (cases 3, 4 and 5) but
    // still take the scene-item and active-scene events.
    const bool record = nType == 2 || nType == 3;
    switch (number) {
    case 3: {
        if (record)
            return;
        // The updated "name, newline, id" string is stored as both the audio and the scene state
        // before the rename check. A plain update therefore refreshes these states too.
        strStateCollection = strCurrentCollection;
        const QString name = text(data, "name");
        const QString id = text(data, "id");
        const QString updated = name + QLatin1Char('\n') + id;
        strStateAudioSource = updated;
        strStateScene = updated;
        QString former;
        // On a rename, IsSlobsSourceRename fills former with the old name, which is then rebuilt
        // into the same "name, newline, id" form.
        const bool rename = IsSlobsSourceRename(name, id, &former);
        qDebug().noquote() << "[MSG][Event] bIsRename=" + QString(rename ? "true" : "false");
        if (rename) {
            // A scene rename is only recorded here: the old and new strings and the pending flag
            // are set, and the active collection is requested with id 8. The return skips the
            // audio branch below.
            if (IsSlobsSceneSource(id)) {
                qDebug().noquote() << "[SLOBS][Event-CSOURCESSERVICE_SOURCEUPDATE]: Rename-scene case. new=" + name
                        + ",old=" + former;
                strSceneRenameOld = former + QLatin1Char('\n') + id;
                strSceneRenameNew = updated;
                bSceneRenamePending = true;
                sendSLObsRequest(QStringLiteral("activeCollection"), 8, QStringLiteral("SceneCollectionsService"), {});
                return;
            }
            // Only non-audio sources get the general-case log. Audio renames go straight on to the
            // type check.
            if (!IsSlobsAudioSource(id))
                qDebug().noquote() << "[SLOBS][Event-CSOURCESSERVICE_SOURCEUPDATE]: Rename-general case. new=" + name
                        + ",old=" + former;
            // Only types 4 and 5 queue a non-scene rename. For every other type the rename ends at
            // the return below, with nothing but logs.
            if (nType == 4 || nType == 5) {
                qDebug().noquote() << "[SLOBS][Event-CSOURCESSERVICE_SOURCEUPDATE]: Rename-audio case. new=" + name
                        + ",old=" + former;
                RenameInfo.OldName = former + QLatin1Char('\n') + id;
                RenameInfo.NewName = updated;
                bSourceRenamePending = true;
                sendSLObsRequest(QStringLiteral("activeCollection"), 8, QStringLiteral("SceneCollectionsService"), {});
            }
            return;
        }
        // Only type 5 reads mute state from a plain update. A missing "muted" key reads as false,
        // so the face shows unmuted.
        if (nType == 5) {
            bAudioMuted = data.value(QStringLiteral("muted")).toBool();
            bAudioEnabled = true;
            replyAudioButtonState();
        }
        return;
    }
    case 4: {
        if (record)
            return;
        strStateCollection = strCurrentCollection;
        const QString id = text(data, "id");
        // For example, name "Cam" and id "x" give "Cam", newline, "x". This is the form the scene
        // list stores and the form that case 5 removes by.
        const QString added = text(data, "name") + QLatin1Char('\n') + id;
        bAddedSourceIsAudio = IsSlobsAudioSource(id);
        bAddedSourceIsScene = IsSlobsSceneSource(id);
        if (bAddedSourceIsScene) {
            QJsonArray scenes = mapSceneList.value(strCurrentCollection);
            scenes.append(QJsonObject { { QStringLiteral("name"), added } });
            mapSceneList.insert(strCurrentCollection, scenes);
            // Type 4 returns here after the item request, so a scene source that is also audio
            // gets no AudioService refresh.
            if (nType == 4) {
                strStateScene = added;
                requestItems(id, true);
                return;
            }
            // While locked, the change is only flagged. The return also skips the audio refresh
            // below.
            if (bIsLock) {
                bHasMissedUpdate = true;
                return;
            }
            // The Scene face is refreshed only when its button points at the active collection.
            if (nType == 1 && SceneButtonInfo.CollectionName == strCurrentCollection) {
                SendRequest(sceneListRequest(SceneButtonInfo));
                replySceneButtonState();
            }
        }
        if (bAddedSourceIsAudio)
            sendSLObsRequest(QStringLiteral("getSources"), 24, QStringLiteral("AudioService"), {});
        return;
    }
    case 5: {
        if (record)
            return;
        strStateCollection = strCurrentCollection;
        const QString id = text(data, "id");
        const QString removed = text(data, "name") + QLatin1Char('\n') + id;
        bRemovedSourceIsAudio = IsSlobsAudioSource(id);
        if (IsSlobsSceneSource(id)) {
            QJsonArray kept;
            // Entries are dropped by exact string match, so every duplicate of the removed scene
            // goes at once.
            for (const QJsonValue &value : mapSceneList.value(strCurrentCollection))
                if (value.toObject().value(QStringLiteral("name")).toString() != removed)
                    kept.append(value);
            mapSceneList.insert(strCurrentCollection, kept);
            if (nType == 4) {
                strStateScene = removed;
                requestItems(part(strCurrentScene, 2), false); // left out before a scene is known
                return;
            }
        }
        // Unlike case 4, the audio refresh happens here before the lock check, so it is sent even
        // while locked.
        if (bRemovedSourceIsAudio)
            sendSLObsRequest(QStringLiteral("getSources"), 24, QStringLiteral("AudioService"), {});
        // This lock and refresh step runs for every removed source, not only scenes.
        if (bIsLock) {
            bHasMissedUpdate = true;
        } else if (nType == 1 && SceneButtonInfo.CollectionName == strCurrentCollection) {
            // The active scene (request id 14) is requested before the list request and the face
            // reply.
            sendSLObsRequest(QStringLiteral("activeScene"), 14, QStringLiteral("ScenesService"), {});
            SendRequest(sceneListRequest(SceneButtonInfo));
            replySceneButtonState();
        }
        return;
    }
    case 6: {
        if (nType != 4)
            return;
        strStateCollection = strCurrentCollection;
        // An unknown sceneId leaves the scene state empty, yet the face reply is still sent.
        strStateScene = sceneOfItemEvent(text(data, "sceneId"));
        strStateSource = text(data, "name") + QLatin1Char('\n') + text(data, "sourceId") + QLatin1Char('\n')
            + text(data, "sceneItemId");
        // A missing "visible" key reads as false.
        bSourceVisible = data.value(QStringLiteral("visible")).toBool();
        bSourceEnabled = true;
        replySourceButtonState();
        return;
    }
    case 7: {
        qDebug().noquote() << "SLOBS Event::ScenesService.itemAdded.";
        if (nType != 4)
            return;
        const QString scene = sceneOfItemEvent(text(data, "sceneId"));
        // Items of an unknown scene are dropped rather than stored under an empty scene name.
        if (scene.isEmpty())
            return;
        // For example, collection "Main" and scene "Live", newline, "ab" give the key "Main.Live",
        // newline, "ab".
        const QString key = strCurrentCollection + QLatin1Char('.') + scene;
        QJsonArray items = mapSceneItemList.value(key);
        items.append(QJsonObject { { QStringLiteral("name"),
            text(data, "name") + QLatin1Char('\n') + text(data, "sourceId") + QLatin1Char('\n')
                + text(data, "sceneItemId") } });
        mapSceneItemList.insert(key, items);
        // While locked, the list is still updated but only the missed-update flag is set.
        // Otherwise the list goes out only when the Source button watches this very scene.
        if (bIsLock)
            bHasMissedUpdate = true;
        else if (SourceButtonInfo.CollectionName == strCurrentCollection && SourceButtonInfo.SceneName == scene)
            replyObsEvent_SourceListChanged(strCurrentCollection, scene, items);
        return;
    }
    case 8: {
        qDebug().noquote() << "SLOBS Event::ScenesService.itemRemoved.";
        if (nType != 4)
            return;
        const QString scene = sceneOfItemEvent(text(data, "sceneId"));
        if (scene.isEmpty())
            return;
        const QString key = strCurrentCollection + QLatin1Char('.') + scene;
        const QString sourceId = text(data, "sourceId");
        const QString itemId = text(data, "sceneItemId");
        QJsonArray kept;
        QString removed;
        bool found = false;
        for (const QJsonValue &value : mapSceneItemList.value(key)) {
            const QString item = value.toObject().value(QStringLiteral("name")).toString();
            // An item matches on both its source id (part 2) and its item id (part 3). Every match
            // is dropped, and removed keeps the last one.
            if (part(item, 2) == sourceId && part(item, 3) == itemId) {
                removed = item;
                found = true;
            } else {
                kept.append(value);
            }
        }
        // When nothing matched, the map is left as it was and no reply is sent.
        if (!found)
            return;
        mapSceneItemList.insert(key, kept);
        const bool buttonsScene
            = SourceButtonInfo.CollectionName == strCurrentCollection && SourceButtonInfo.SceneName == scene;
        if (bIsLock) {
            bHasMissedUpdate = true;
            // Even under lock, the face is told at once when its own source was removed.
            if (buttonsScene && SourceButtonInfo.SourceName == removed) {
                replySourceElsewhere();
            }
        } else if (buttonsScene) {
            replyObsEvent_SourceListChanged(strCurrentCollection, scene, kept);
        }
        return;
    }
    case 9: {
        // Only types 1 and 4 track the active scene. The reply is sent only on a change, so a
        // repeated event stays silent.
        if (nType != 1 && nType != 4)
            return;
        const QString scene = text(data, "name") + QLatin1Char('\n') + text(data, "id");
        if (scene != strCurrentScene) {
            strCurrentScene = scene;
            replySceneButtonState();
        }
        return;
    }
    // Any other event number is ignored.
    default:
        return;
    }
}

} // namespace QrvPluginSlobs
