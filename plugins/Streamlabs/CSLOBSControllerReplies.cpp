// The controller's replies to its key face and settings page.
#include "plugins/Streamlabs/CSLOBSController.h"

#include <QJsonDocument>

namespace QrvPluginSlobs {

namespace {
// Every reply object carries its kind under this key.
const QString kReplyKey = QStringLiteral("reply");
}

// The reply is serialised as indented JSON. C_ICON_EVENT goes to the key face, C_SETUP_EVENT to
// the settings page, and C_BOTH_EVENT to both. Any other target emits nothing.
void CSLOBSController::SendBackData(int target, const QJsonObject &reply)
{
    const QString text = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
    if (target == C_ICON_EVENT || target == C_BOTH_EVENT)
        emit eventSentToIconButton(text);
    if (target == C_SETUP_EVENT || target == C_BOTH_EVENT)
        emit eventSentToSetup(text);
}

void CSLOBSController::replyObsConnectionBreak_items(int target, bool connectionBreak)
{
    const QJsonObject reply { { kReplyKey, QStringLiteral("ObsConnectionState") },
        { QStringLiteral("ConnectionState"), connectionBreak } };
    // Only a reply to both views records the state, stored as 0 or 1.
    if (target == C_BOTH_EVENT)
        m_bothConnectionState = int(connectionBreak);
    // A view whose pending flag is set also gets the reply, even when it is not the target, and
    // the flag is cleared once the reply is sent.
    if (target == C_ICON_EVENT || target == C_BOTH_EVENT || bFaceConnectionStatePending) {
        bFaceConnectionStatePending = false;
        SendBackData(C_ICON_EVENT, reply);
    }
    if (target == C_SETUP_EVENT || target == C_BOTH_EVENT || bSetupConnectionStatePending) {
        bSetupConnectionStatePending = false;
        SendBackData(C_SETUP_EVENT, reply);
    }
}

void CSLOBSController::replySceneButtonState()
{
    if (nType != 1)
        return;
    // An unset choice is never the active scene, even before the active one is known.
    const bool on = !SceneButtonInfo.CollectionName.isEmpty() && !SceneButtonInfo.SceneName.isEmpty()
        && SceneButtonInfo.CollectionName == strCurrentCollection && SceneButtonInfo.SceneName == strCurrentScene;
    SendBackData(C_ICON_EVENT,
        QJsonObject { { kReplyKey, QStringLiteral("ButtonSceneState") }, { QStringLiteral("SceneButtonState"), on } });
}

void CSLOBSController::replySourceButtonState()
{
    if (nType != 4)
        return;
    // State is sent only when the button's choice is the source whose state was last read.
    // Otherwise nothing is sent, but the unresolved flag below is still updated.
    if (SourceButtonInfo.CollectionName == strStateCollection && SourceButtonInfo.SceneName == strStateScene
        && SourceButtonInfo.SourceName == strStateSource) {
        SendBackData(C_ICON_EVENT,
            QJsonObject { { kReplyKey, QStringLiteral("ButtonSourceState") },
                { QStringLiteral("UUID"), SourceButtonInfo.UUID },
                { QStringLiteral("SourceButtonState"), bSourceVisible },
                { QStringLiteral("Enabled"), bSourceEnabled } });
    }
    // The flag is true exactly when no current scene is known.
    bSourceStateUnresolved = strCurrentScene.isEmpty();
}

void CSLOBSController::replyAudioButtonState()
{
    // The face shows "on" for an audio source that is not muted, which is the inverse of
    // bAudioMuted.
    if (AudioButtonInfo.CollectionName == strStateCollection && AudioButtonInfo.SourceName == strStateAudioSource) {
        SendBackData(C_ICON_EVENT,
            QJsonObject { { kReplyKey, QStringLiteral("ButtonAudioState") },
                { QStringLiteral("UUID"), AudioButtonInfo.UUID }, { QStringLiteral("AudioButtonState"), !bAudioMuted },
                { QStringLiteral("Enabled"), bAudioEnabled } });
    }
    // As with sources, the state counts as unresolved while no current scene is known.
    bAudioStateUnresolved = strCurrentScene.isEmpty();
}

void CSLOBSController::replyRecordButtonState()
{
    if (nType != 2)
        return;
    nRecordStateSent = nRecordState; // what the face shows now
    // The face shows "on" for record states 2 and 3 and "off" for any other value.
    SendBackData(C_ICON_EVENT,
        QJsonObject { { kReplyKey, QStringLiteral("ButtonRecordState") }, { QStringLiteral("UUID"), strUuid },
            { QStringLiteral("RecordButtonState"), nRecordState == 2 || nRecordState == 3 } });
}

void CSLOBSController::replyStreamButtonState()
{
    if (nType != 3)
        return;
    // The same rule as for recording: stream states 2 and 3 show as "on".
    nStreamStateSent = nStreamState;
    SendBackData(C_ICON_EVENT,
        QJsonObject { { kReplyKey, QStringLiteral("ButtonStreamState") }, { QStringLiteral("UUID"), strUuid },
            { QStringLiteral("StreamButtonState"), nStreamState == 2 || nStreamState == 3 } });
}

void CSLOBSController::replyObsEvent_CollectionListChanged_SceneSetup(const QJsonArray &collections)
{
    // Each of the three collection-list replies goes only to a button of its own type; other types
    // send nothing.
    if (nType == 1)
        SendBackData(C_SETUP_EVENT,
            QJsonObject { { kReplyKey, QStringLiteral("ObsCollectionListChanged_SceneSetup") },
                { QStringLiteral("CollectionList"), collections } });
}

void CSLOBSController::replyObsEvent_CollectionListChanged_SourceSetup(const QJsonArray &collections)
{
    if (nType == 4)
        SendBackData(C_SETUP_EVENT,
            QJsonObject { { kReplyKey, QStringLiteral("ObsCollectionListChanged_SourceSetup") },
                { QStringLiteral("CollectionList"), collections } });
}

void CSLOBSController::replyObsEvent_CollectionListChanged_AudioSetup(const QJsonArray &collections)
{
    if (nType == 5)
        SendBackData(C_SETUP_EVENT,
            QJsonObject { { kReplyKey, QStringLiteral("ObsCollectionListChanged_AudioSetup") },
                { QStringLiteral("CollectionList"), collections } });
}

void CSLOBSController::replyObsEvent_SceneListChanged_SceneSetup(const QString &collection, const QJsonArray &scenes)
{
    if (nType != 1)
        return;
    // The reply is passed to markUnreadable with its collection before it is sent, as are the
    // other list replies below.
    QJsonObject reply { { kReplyKey, QStringLiteral("ObsSceneListChanged_SceneSetup") },
        { QStringLiteral("CollectionName"), collection }, { QStringLiteral("SceneList"), scenes } };
    markUnreadable(reply, collection);
    SendBackData(C_SETUP_EVENT, reply);
}

void CSLOBSController::replyObsEvent_SceneListChanged_SourceSetup(const QString &collection, const QJsonArray &scenes)
{
    if (nType != 4)
        return;
    QJsonObject reply { { kReplyKey, QStringLiteral("ObsSceneListChanged_SourceSetup") },
        { QStringLiteral("CollectionName"), collection }, { QStringLiteral("SceneList"), scenes } };
    markUnreadable(reply, collection);
    SendBackData(C_SETUP_EVENT, reply);
}

void CSLOBSController::replyObsEvent_SourceListChanged(
    const QString &collection, const QString &scene, const QJsonArray &sources)
{
    if (nType != 4)
        return;
    QJsonObject reply { { kReplyKey, QStringLiteral("ObsSourceListChanged") },
        { QStringLiteral("CollectionName"), collection }, { QStringLiteral("SceneName"), scene },
        { QStringLiteral("SourceList"), sources } };
    markUnreadable(reply, collection);
    SendBackData(C_SETUP_EVENT, reply);
}

void CSLOBSController::replyObsEvent_AudioListChanged(const QString &collection, const QJsonArray &audio)
{
    if (nType != 5)
        return;
    QJsonObject reply { { kReplyKey, QStringLiteral("ObsAudioListChanged") },
        { QStringLiteral("CollectionName"), collection }, { QStringLiteral("AudioList"), audio } };
    markUnreadable(reply, collection);
    SendBackData(C_SETUP_EVENT, reply);
}

} // namespace QrvPluginSlobs
