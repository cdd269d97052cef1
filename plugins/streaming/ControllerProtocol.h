#pragma once

#include <QLatin1String>

// The JSON texts between a streaming button's views (key face, settings page) and its
// controller: requests carry a query ("request-type") or one button operation whose value
// is the sender's ButtonType; replies carry "reply" naming their kind. Shared by the OBS
// Studio and the Streamlabs OBS controllers.
namespace ControllerProtocol {

// A view's type: 1 to 5 for key faces, the same kinds + 5 for their settings pages.
enum ButtonType {
    ButtonScene = 1,
    ButtonRecord = 2,
    ButtonStream = 3,
    ButtonSource = 4,
    ButtonAudio = 5,
    SetupScene = 6,
    SetupRecord = 7,
    SetupStream = 8,
    SetupSource = 9,
    SetupAudio = 10,
};
constexpr int kSetupOffset = 5;

// Where a reply goes.
enum ReplyTarget {
    TargetIconButton = 1,
    TargetSetup = 2,
    TargetBoth = 3,
};

// Request keys.
constexpr QLatin1String kRequestType("request-type");
constexpr QLatin1String kMessageId("message-id");
constexpr QLatin1String kCollectionName("CollectionName");
constexpr QLatin1String kSceneName("SceneName");
constexpr QLatin1String kSourceName("SourceName");
constexpr QLatin1String kAudioName("AudioName");
constexpr QLatin1String kUuid("UUID");
constexpr QLatin1String kWidgetUuid("WidgetUuid");
constexpr QLatin1String kPayload("payload");

// Queries.
constexpr QLatin1String kGetSceneCollectionList("GetSceneCollectionList");
constexpr QLatin1String kGetSceneList("GetSceneList");
constexpr QLatin1String kGetSourceList("GetSourceList");
constexpr QLatin1String kGetAudioList("GetAudioList");
constexpr QLatin1String kGetRecordButtonState("GetRecordButtonState");
constexpr QLatin1String kGetStreamButtonState("GetStreamButtonState");
constexpr QLatin1String kGetScene2Lists("GetScene2Lists");
constexpr QLatin1String kGetAudio2Lists("GetAudio2Lists");
constexpr QLatin1String kGetSource3Lists("GetSource3Lists");

// Button operations.
constexpr QLatin1String kCreateWidgetButton("CreateWidgetButton");
constexpr QLatin1String kRunWidgetButton("RunWidgetButton");
constexpr QLatin1String kUpdateWidgetButton("UpdateWidgetButton");
constexpr QLatin1String kActiveSetup("ActiveSetup");

// Payload keys of "CreateWidgetButton" and "RunWidgetButton".
constexpr QLatin1String kSceneInfoCollection("SceneButtonInfo_CollectionName");
constexpr QLatin1String kSceneInfoScene("SceneButtonInfo_SceneName");
constexpr QLatin1String kSourceInfoCollection("SourceButtonInfo_CollectionName");
constexpr QLatin1String kSourceInfoScene("SourceButtonInfo_SceneName");
constexpr QLatin1String kSourceInfoSource("SourceButtonInfo_SourceName");
constexpr QLatin1String kAudioInfoCollection("AudioButtonInfo_CollectionName");
constexpr QLatin1String kAudioInfoSource("AudioButtonInfo_SourceName");

// Replies.
constexpr QLatin1String kReply("reply");
constexpr QLatin1String kOBSonOpen("OBSonOpen");
constexpr QLatin1String kObsConnectionState("ObsConnectionState");
constexpr QLatin1String kButtonSceneState("ButtonSceneState");
constexpr QLatin1String kButtonRecordState("ButtonRecordState");
constexpr QLatin1String kButtonStreamState("ButtonStreamState");
constexpr QLatin1String kButtonSourceState("ButtonSourceState");
constexpr QLatin1String kButtonAudioState("ButtonAudioState");
constexpr QLatin1String kSceneListChangedSceneSetup("ObsSceneListChanged_SceneSetup");
constexpr QLatin1String kSceneListChangedSourceSetup("ObsSceneListChanged_SourceSetup");
constexpr QLatin1String kSourceListChanged("ObsSourceListChanged");
constexpr QLatin1String kAudioListChanged("ObsAudioListChanged");
constexpr QLatin1String kEventSceneRename("EventSceneRename");
constexpr QLatin1String kEventSourceRename("EventSourceRename");
constexpr QLatin1String kGaRunSource("GA_RunSource_OnOff");
constexpr QLatin1String kGaRunAudio("GA_RunAudio_OnOff");
// Only the Streamlabs OBS controller sends these.
constexpr QLatin1String kCollectionListChangedSceneSetup("ObsCollectionListChanged_SceneSetup");
constexpr QLatin1String kCollectionListChangedSourceSetup("ObsCollectionListChanged_SourceSetup");
constexpr QLatin1String kCollectionListChangedAudioSetup("ObsCollectionListChanged_AudioSetup");
constexpr QLatin1String kEventCollectionRename("EventCollectionRename");

// Reply fields.
constexpr QLatin1String kConnectionState("ConnectionState");
constexpr QLatin1String kAuthenticationFailState("AuthenticationFailState");
constexpr QLatin1String kCollectionList("CollectionList");
constexpr QLatin1String kSceneList("SceneList");
constexpr QLatin1String kSourceList("SourceList");
constexpr QLatin1String kAudioList("AudioList");
constexpr QLatin1String kError("error");
// In a list reply: the collection's scene-collection file could not be read, so its lists
// say nothing about which names exist (true only when it applies).
constexpr QLatin1String kListsUnreadable("ListsUnreadable");
constexpr QLatin1String kSceneButtonState("SceneButtonState");
constexpr QLatin1String kRecordButtonState("RecordButtonState");
constexpr QLatin1String kStreamButtonState("StreamButtonState");
constexpr QLatin1String kSourceButtonState("SourceButtonState");
constexpr QLatin1String kAudioButtonState("AudioButtonState");
constexpr QLatin1String kEnabled("Enabled");
constexpr QLatin1String kState("State");
constexpr QLatin1String kOldSceneName("oldSceneName");
constexpr QLatin1String kNewSceneName("newSceneName");
constexpr QLatin1String kOldSourceName("oldSourceName");
constexpr QLatin1String kNewSourceName("newSourceName");
constexpr QLatin1String kOldCollectionName("oldCollectionName");
constexpr QLatin1String kNewCollectionName("newCollectionName");

} // namespace ControllerProtocol
