// Following collections, scenes and sources that get new names in Streamlabs OBS: the mirror
// and the button's choice hold display names, which a rename makes stale.
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QDebug>

namespace QrvPluginSlobs {

namespace {
// The list with every `member` equal to `from` replaced by `to`; each element keeps that
// one member only.
QJsonArray renamed(const QJsonArray &list, const QString &member, const QString &from, const QString &to)
{
    QJsonArray out;
    for (const QJsonValue &value : list) {
        const QString text = value.toObject().value(member).toString();
        out.append(QJsonObject { { member, text == from ? to : text } });
    }
    return out;
}

// Moves the list stored under `from` to `to`. take() removes `from` and gives an empty array when
// it is absent, so `to` is always written, even with an empty list. Any list already under `to` is
// replaced. When `from` equals `to`, the entry is put back unchanged.
void moveEntry(QMap<QString, QJsonArray> &map, const QString &from, const QString &to)
{
    const QJsonArray list = map.take(from);
    map.insert(to, list);
}

// Name and id of a name-id or scene-item text: what a source's own rename changes.
QString head(const QString &text)
{
    // Joins parts 1 and 2 with a newline and drops any part 3. This lets a scene-item text be
    // compared with a rename's old name-id text; the item part is rebuilt separately below.
    return CSLOBSController::part(text, 1) + QLatin1Char('\n') + CSLOBSController::part(text, 2);
}

// Returns true for the first entry whose part 2 equals `id` but whose part 1 differs from `name`,
// and copies that part 1 to *former. Example: an entry with parts "Main" and "7", checked with
// name "Live" and id "7", gives true and "Main". When no entry matches, it returns false and
// leaves *former as it was.
bool formerName(const QJsonArray &list, const QString &member, const QString &name, const QString &id, QString *former)
{
    for (const QJsonValue &value : list) {
        const QString text = value.toObject().value(member).toString();
        if (CSLOBSController::part(text, 2) == id && CSLOBSController::part(text, 1) != name) {
            *former = CSLOBSController::part(text, 1);
            return true;
        }
    }
    return false;
}

quint16 pack(bool first, bool second)
{
    // Bit 0 holds `first` and bit 1 holds `second`: pack(true, false) is 1, pack(false, true) is
    // 2, and both true gives 3. They are read back with & 1 and & 2.
    return quint16((first ? 1 : 0) | (second ? 2 : 0));
}
} // namespace

// Checks the collection list's "sc-name" texts for the given id under another name. `former` may
// be null; otherwise it receives the old name, or an empty string when there is no rename.
bool CSLOBSController::IsSlobsCollectionRename(QString name, QString id, QString *former)
{
    QString found;
    // value(), never operator[]: a lookup must not add a collection.
    const bool renamedCollection = formerName(arrCollectionList, QStringLiteral("sc-name"), name, id, &found);
    if (former)
        *former = found;
    return renamedCollection;
}

bool CSLOBSController::IsSlobsSourceRename(QString name, QString id, QString *former)
{
    // The list checked depends on the button type. Audio (5) uses the current collection's audio
    // sources. Scene (1) uses its scenes. Source (4) uses the items keyed "collection.scene" for
    // the current scene. Any other type keeps an empty list, so the result is false.
    QJsonArray list;
    if (nType == 5)
        list = mapAudioSourceList.value(strCurrentCollection);
    else if (nType == 1)
        list = mapSceneList.value(strCurrentCollection);
    else if (nType == 4)
        list = mapSceneItemList.value(strCurrentCollection + QLatin1Char('.') + strCurrentScene);
    QString found;
    const bool renamedSource = formerName(list, QStringLiteral("name"), name, id, &found);
    if (former)
        *former = found;
    return renamedSource;
}

void CSLOBSController::updateAllCollectionListEx_SLOBS_CollectionRename()
{
    // The collection list is renamed before the active collection and active scene are requested
    // again, so it already holds the new name when those requests go out.
    arrCollectionList
        = renamed(arrCollectionList, QStringLiteral("sc-name"), strOldCollectionName, strNewCollectionName);
    sendSLObsRequest(QStringLiteral("activeCollection"), 8, QStringLiteral("SceneCollectionsService"), {});
    sendSLObsRequest(QStringLiteral("activeScene"), 14, QStringLiteral("ScenesService"), {});
}

void CSLOBSController::updateAllSceneSourceListEx_SLOBS_CollectionRename()
{
    // Scenes are read under the new collection name, so mapSceneList must already have been moved.
    // Each item list is rekeyed; for example, "Old.Intro" becomes "New.Intro".
    const QJsonArray scenes = mapSceneList.value(strNewCollectionName);
    for (const QJsonValue &scene : scenes) {
        const QString text = scene.toObject().value(QStringLiteral("name")).toString();
        moveEntry(mapSceneItemList, strOldCollectionName + QLatin1Char('.') + text,
            strNewCollectionName + QLatin1Char('.') + text);
    }
}

void CSLOBSController::on_eventCollectionRename()
{
    qDebug().noquote() << "[MSG][on_eventCollectionRename] entry";
    // The old and new names are copied once here, so every step below uses the same pair.
    const QString from = strOldCollectionName;
    const QString to = strNewCollectionName;
    // The button's two flags are saved into bits 0 and 1 before any list update, so they can be
    // restored after the replies.
    if (nType == 5)
        nAudioStateBackup = pack(bAudioMuted, bAudioEnabled);
    else if (nType == 4)
        nSourceStateBackup = pack(bSourceVisible, bSourceEnabled);
    // This runs first so that `list` below already carries the new collection name.
    updateAllCollectionListEx_SLOBS_CollectionRename();
    if (nType == 1 || nType == 4) {
        // Only scene and source buttons keep scene lists. The scene list must move before the item
        // keys, because updateAllSceneSourceListEx_SLOBS_CollectionRename looks the scenes up
        // under the new name.
        moveEntry(mapSceneList, from, to);
        if (nType == 4)
            updateAllSceneSourceListEx_SLOBS_CollectionRename();
    }
    if (nType == 5)
        moveEntry(mapAudioSourceList, from, to);
    const QJsonArray list = arrCollectionList;
    const QJsonObject renameReply { { QStringLiteral("reply"), QStringLiteral("EventCollectionRename") },
        { QStringLiteral("oldCollectionName"), from }, { QStringLiteral("newCollectionName"), to } };
    // Each face event is the shared rename reply plus the UUID of the button being told.
    auto tellFace = [&](const QString &uuid) {
        QJsonObject reply = renameReply;
        reply.insert(QStringLiteral("UUID"), uuid);
        SendBackData(C_ICON_EVENT, reply);
    };
    if (nType == 1) {
        // The choice is copied before the settings page is told. The face gets the event, and the
        // stored collection name is changed, only when the button had chosen the renamed
        // collection.
        const SceneInfo button = SceneButtonInfo;
        replyObsEvent_CollectionListChanged_SceneSetup(list);
        if (button.CollectionName == from) {
            tellFace(button.UUID);
            SceneButtonInfo.CollectionName = to;
            qDebug().noquote() << "[MSG][on_eventCollectionRename] SendBackData(C_ICON_EVENT), new collection name="
                    + SceneButtonInfo.CollectionName;
        }
    } else if (nType == 4) {
        const SourceInfo button = SourceButtonInfo;
        replyObsEvent_CollectionListChanged_SourceSetup(list);
        if (button.CollectionName == from) {
            tellFace(button.UUID);
            SourceButtonInfo.CollectionName = to;
        }
        // The state as it was when the rename began, whatever the views did meanwhile.
        bSourceVisible = nSourceStateBackup & 1;
        bSourceEnabled = nSourceStateBackup & 2;
        // The state keys are set to the possibly renamed choice so that replySourceButtonState's
        // equality check passes and the restored flags are sent.
        strStateCollection = SourceButtonInfo.CollectionName;
        strStateScene = SourceButtonInfo.SceneName;
        strStateSource = SourceButtonInfo.SourceName;
        replySourceButtonState();
    } else if (nType == 5) {
        const AudioInfo button = AudioButtonInfo;
        replyObsEvent_CollectionListChanged_AudioSetup(list);
        if (button.CollectionName == from) {
            tellFace(button.UUID);
            AudioButtonInfo.CollectionName = to;
            qDebug().noquote() << "[MSG][on_eventCollectionRename] SendBackData(C_ICON_EVENT), new collection name="
                    + AudioButtonInfo.CollectionName;
        }
        bAudioMuted = nAudioStateBackup & 1;
        bAudioEnabled = nAudioStateBackup & 2;
        // The same as for sources: the keys match AudioButtonInfo, so replyAudioButtonState sends
        // the restored mute and enabled flags.
        strStateCollection = AudioButtonInfo.CollectionName;
        strStateAudioSource = AudioButtonInfo.SourceName;
        replyAudioButtonState();
    }
}

void CSLOBSController::on_eventSceneRename()
{
    // The pending flag is cleared first, and the rename's three fields are copied before any
    // reply.
    bSceneRenamePending = false;
    const QString collection = strSceneRenameCollection;
    const QString from = strSceneRenameOld;
    const QString to = strSceneRenameNew;
    // Scenes are renamed by exact "name" equality. If the collection was not in the map, value()
    // gives an empty list and the insert adds an empty entry for it.
    const QJsonArray scenes = renamed(mapSceneList.value(collection), QStringLiteral("name"), from, to);
    mapSceneList.insert(collection, scenes);
    const QJsonObject renameReply { { QStringLiteral("reply"), QStringLiteral("EventSceneRename") },
        { QStringLiteral("oldSceneName"), from }, { QStringLiteral("newSceneName"), to } };
    if (nType == 4) {
        // Only source buttons keep item lists, and those lists are keyed by scene name, so the
        // list moves from "collection.old" to "collection.new".
        moveEntry(mapSceneItemList, collection + QLatin1Char('.') + from, collection + QLatin1Char('.') + to);
        const SourceInfo button = SourceButtonInfo;
        // The settings page gets the new scene list only when the button's collection is the one
        // holding the renamed scene.
        if (button.CollectionName == collection)
            replyObsEvent_SceneListChanged_SourceSetup(collection, scenes);
        // The face is told, and the stored scene name changed, only when the button had chosen
        // exactly the old scene.
        if (button.CollectionName == collection && button.SceneName == from) {
            QJsonObject reply = renameReply;
            reply.insert(QStringLiteral("UUID"), button.UUID);
            SendBackData(C_ICON_EVENT, reply);
            SourceButtonInfo.SceneName = to;
        }
    } else if (nType == 1) {
        const SceneInfo button = SceneButtonInfo;
        if (button.CollectionName == collection)
            replyObsEvent_SceneListChanged_SceneSetup(collection, scenes);
        if (button.CollectionName == collection && button.SceneName == from) {
            QJsonObject reply = renameReply;
            reply.insert(QStringLiteral("UUID"), button.UUID);
            SendBackData(C_ICON_EVENT, reply);
            SceneButtonInfo.SceneName = to;
        }
    }
}

void CSLOBSController::on_eventSourceRename()
{
    if (nType == 1)
        return;
    qDebug().noquote() << "[MSG][on_eventSourceRename] entry";
    bSourceRenamePending = false;
    qDebug().noquote() << "[MSG][on_eventSourceRename] entry..SLOBS";
    const QString collection = RenameInfo.CollectionName;
    const QString scene = RenameInfo.SceneName;
    const QString from = RenameInfo.OldName;
    const QString to = RenameInfo.NewName;
    if (nType == 5) {
        const QJsonArray audio = renamed(mapAudioSourceList.value(collection), QStringLiteral("name"), from, to);
        mapAudioSourceList.insert(collection, audio);
        const AudioInfo button = AudioButtonInfo;
        // `uses` is worked out from a copy taken before any reply, and audio sources are compared
        // by their whole name text.
        const bool uses = button.CollectionName == collection && button.SourceName == from;
        if (uses)
            qDebug().noquote() << "[MSG][on_eventSourceRename] bFoundOldButtonAudio=ture";
        if (button.CollectionName == collection) {
            replyObsEvent_AudioListChanged(collection, audio);
            qDebug().noquote() << "[MSG][on_eventSourceRename] replyObsEvent_AudioListChanged()";
        }
        if (uses) {
            SendBackData(C_ICON_EVENT,
                QJsonObject { { QStringLiteral("reply"), QStringLiteral("EventSourceRename") },
                    { QStringLiteral("UUID"), button.UUID }, { QStringLiteral("oldSourceName"), from },
                    { QStringLiteral("newSourceName"), to } });
            AudioButtonInfo.SourceName = to;
            qDebug().noquote() << "[MSG][on_eventSourceRename] SendBackData(C_ICON_EVENT), new audio name="
                    + AudioButtonInfo.SourceName;
        }
        return;
    }
    if (nType != 4)
        return;
    // Every scene of the collection is walked, because one source can appear as an item in several
    // scenes. An item whose parts 1 and 2 match `from` keeps its own part 3. Example: from
    // "Cam\n5" and to "Webcam\n5", with an item whose part 3 is "12", gives "Webcam\n5" + "\n" +
    // "12".
    const QJsonArray scenes = mapSceneList.value(collection);
    for (const QJsonValue &value : scenes) {
        const QString key = collection + QLatin1Char('.') + value.toObject().value(QStringLiteral("name")).toString();
        QJsonArray items;
        for (const QJsonValue &item : mapSceneItemList.value(key)) {
            const QString text = item.toObject().value(QStringLiteral("name")).toString();
            items.append(QJsonObject {
                { QStringLiteral("name"), head(text) == from ? to + QLatin1Char('\n') + part(text, 3) : text } });
        }
        mapSceneItemList.insert(key, items);
    }
    // The rename's own scene is read after the rewrite, so the settings page gets the renamed
    // entries.
    const QJsonArray items = mapSceneItemList.value(collection + QLatin1Char('.') + scene);
    const SourceInfo button = SourceButtonInfo;
    const bool inScene = button.CollectionName == collection && button.SceneName == scene;
    const bool uses = inScene && head(button.SourceName) == from;
    if (uses) {
        // The old and new names are widened with the button's item part, so the face and
        // SourceButtonInfo.SourceName keep full three-part item texts.
        RenameInfo.OldName = from + QLatin1Char('\n') + part(button.SourceName, 3);
        RenameInfo.NewName = to + QLatin1Char('\n') + part(button.SourceName, 3);
    }
    // The settings page hears of the change only when the button shows the same collection and
    // scene as the rename.
    if (inScene)
        replyObsEvent_SourceListChanged(collection, scene, items);
    if (uses) {
        SendBackData(C_ICON_EVENT,
            QJsonObject { { QStringLiteral("reply"), QStringLiteral("EventSourceRename") },
                { QStringLiteral("UUID"), button.UUID }, { QStringLiteral("oldSourceName"), RenameInfo.OldName },
                { QStringLiteral("newSourceName"), RenameInfo.NewName } });
        SourceButtonInfo.SourceName = RenameInfo.NewName;
    }
}

} // namespace QrvPluginSlobs
