/*
 * Holds the names both sides of the streaming button protocol use, as compile-time QLatin1String
 * constants, so a view and a controller build and read the same JSON keys and values. A request
 * names either a query or a button operation; a reply names its kind under "reply" and carries the
 * fields listed last. ButtonType values identify the sending view, and ReplyTarget says which
 * views a reply is for.
 */
#pragma once

#include "device/Latin1Text.h"

// The JSON texts between a streaming button's views (key face, settings page) and its
// controller: requests carry a query ("request-type") or one button operation whose value
// is the sender's ButtonType; replies carry "reply" naming their kind. Shared by the OBS
// Studio and the Streamlabs OBS controllers.
namespace ControllerProtocol {

// A view's type: 1 to 5 for key faces, the same kinds + 5 for their settings pages.
enum ButtonType {
    // Key faces take 1 to 5 in the order scene, record, stream, source, audio.
    ButtonScene = 1,
    ButtonRecord = 2,
    ButtonStream = 3,
    ButtonSource = 4,
    ButtonAudio = 5,
    // Each settings page is its face plus kSetupOffset: SetupSource 9 = ButtonSource 4 + 5.
    SetupScene = 6,
    SetupRecord = 7,
    SetupStream = 8,
    SetupSource = 9,
    SetupAudio = 10,
};
// Subtracting this from a settings page's type gives its face's type, and adding it goes the other
// way.
constexpr int kSetupOffset = 5;

// Where a reply goes.
enum ReplyTarget {
    // TargetBoth's value 3 is distinct from the two single targets.
    TargetIconButton = 1,
    TargetSetup = 2,
    TargetBoth = 3,
};

// Request keys.
constexpr QLatin1String kRequestType = latin1Text("request-type");
// Keys a request may carry besides its type: the names it concerns, the widget's identifiers and a
// payload object.
constexpr QLatin1String kMessageId = latin1Text("message-id");
constexpr QLatin1String kCollectionName = latin1Text("CollectionName");
constexpr QLatin1String kSceneName = latin1Text("SceneName");
constexpr QLatin1String kSourceName = latin1Text("SourceName");
constexpr QLatin1String kAudioName = latin1Text("AudioName");
constexpr QLatin1String kUuid = latin1Text("UUID");
constexpr QLatin1String kWidgetUuid = latin1Text("WidgetUuid");
constexpr QLatin1String kPayload = latin1Text("payload");

// Queries.
constexpr QLatin1String kGetSceneCollectionList = latin1Text("GetSceneCollectionList");
constexpr QLatin1String kGetSceneList = latin1Text("GetSceneList");
constexpr QLatin1String kGetSourceList = latin1Text("GetSourceList");
constexpr QLatin1String kGetAudioList = latin1Text("GetAudioList");
constexpr QLatin1String kGetRecordButtonState = latin1Text("GetRecordButtonState");
constexpr QLatin1String kGetStreamButtonState = latin1Text("GetStreamButtonState");
constexpr QLatin1String kGetScene2Lists = latin1Text("GetScene2Lists");
constexpr QLatin1String kGetAudio2Lists = latin1Text("GetAudio2Lists");
constexpr QLatin1String kGetSource3Lists = latin1Text("GetSource3Lists");

// Button operations.
constexpr QLatin1String kCreateWidgetButton = latin1Text("CreateWidgetButton");
constexpr QLatin1String kRunWidgetButton = latin1Text("RunWidgetButton");
constexpr QLatin1String kUpdateWidgetButton = latin1Text("UpdateWidgetButton");
constexpr QLatin1String kActiveSetup = latin1Text("ActiveSetup");

// Payload keys of "CreateWidgetButton" and "RunWidgetButton".
constexpr QLatin1String kSceneInfoCollection = latin1Text("SceneButtonInfo_CollectionName");
constexpr QLatin1String kSceneInfoScene = latin1Text("SceneButtonInfo_SceneName");
constexpr QLatin1String kSourceInfoCollection = latin1Text("SourceButtonInfo_CollectionName");
constexpr QLatin1String kSourceInfoScene = latin1Text("SourceButtonInfo_SceneName");
constexpr QLatin1String kSourceInfoSource = latin1Text("SourceButtonInfo_SourceName");
constexpr QLatin1String kAudioInfoCollection = latin1Text("AudioButtonInfo_CollectionName");
constexpr QLatin1String kAudioInfoSource = latin1Text("AudioButtonInfo_SourceName");

// Replies.
constexpr QLatin1String kReply = latin1Text("reply");
constexpr QLatin1String kOBSonOpen = latin1Text("OBSonOpen");
constexpr QLatin1String kObsConnectionState = latin1Text("ObsConnectionState");
constexpr QLatin1String kButtonSceneState = latin1Text("ButtonSceneState");
constexpr QLatin1String kButtonRecordState = latin1Text("ButtonRecordState");
constexpr QLatin1String kButtonStreamState = latin1Text("ButtonStreamState");
constexpr QLatin1String kButtonSourceState = latin1Text("ButtonSourceState");
constexpr QLatin1String kButtonAudioState = latin1Text("ButtonAudioState");
// The suffix tells which settings page's list has changed: the scene setup or the source setup.
constexpr QLatin1String kSceneListChangedSceneSetup = latin1Text("ObsSceneListChanged_SceneSetup");
constexpr QLatin1String kSceneListChangedSourceSetup = latin1Text("ObsSceneListChanged_SourceSetup");
constexpr QLatin1String kSourceListChanged = latin1Text("ObsSourceListChanged");
constexpr QLatin1String kAudioListChanged = latin1Text("ObsAudioListChanged");
constexpr QLatin1String kEventSceneRename = latin1Text("EventSceneRename");
constexpr QLatin1String kEventSourceRename = latin1Text("EventSourceRename");
// Reply kinds with these names, used as they stand.
constexpr QLatin1String kGaRunSource = latin1Text("GA_RunSource_OnOff");
constexpr QLatin1String kGaRunAudio = latin1Text("GA_RunAudio_OnOff");
// Only the Streamlabs OBS controller sends these.
constexpr QLatin1String kCollectionListChangedSceneSetup = latin1Text("ObsCollectionListChanged_SceneSetup");
// Same suffix scheme as the scene-list kinds, extended to the audio setup.
constexpr QLatin1String kCollectionListChangedSourceSetup = latin1Text("ObsCollectionListChanged_SourceSetup");
constexpr QLatin1String kCollectionListChangedAudioSetup = latin1Text("ObsCollectionListChanged_AudioSetup");
constexpr QLatin1String kEventCollectionRename = latin1Text("EventCollectionRename");

// Reply fields.
constexpr QLatin1String kConnectionState = latin1Text("ConnectionState");
constexpr QLatin1String kAuthenticationFailState = latin1Text("AuthenticationFailState");
constexpr QLatin1String kCollectionList = latin1Text("CollectionList");
constexpr QLatin1String kSceneList = latin1Text("SceneList");
constexpr QLatin1String kSourceList = latin1Text("SourceList");
constexpr QLatin1String kAudioList = latin1Text("AudioList");
constexpr QLatin1String kError = latin1Text("error");
// In a list reply: the collection's scene-collection file could not be read, so its lists
// say nothing about which names exist (true only when it applies).
constexpr QLatin1String kListsUnreadable = latin1Text("ListsUnreadable");
// One state field per button kind, matching the reply kinds ButtonSceneState to ButtonAudioState.
constexpr QLatin1String kSceneButtonState = latin1Text("SceneButtonState");
constexpr QLatin1String kRecordButtonState = latin1Text("RecordButtonState");
constexpr QLatin1String kStreamButtonState = latin1Text("StreamButtonState");
constexpr QLatin1String kSourceButtonState = latin1Text("SourceButtonState");
constexpr QLatin1String kAudioButtonState = latin1Text("AudioButtonState");
constexpr QLatin1String kEnabled = latin1Text("Enabled");
constexpr QLatin1String kState = latin1Text("State");
// Old and new name pairs for scenes, sources and collections.
constexpr QLatin1String kOldSceneName = latin1Text("oldSceneName");
constexpr QLatin1String kNewSceneName = latin1Text("newSceneName");
constexpr QLatin1String kOldSourceName = latin1Text("oldSourceName");
constexpr QLatin1String kNewSourceName = latin1Text("newSourceName");
constexpr QLatin1String kOldCollectionName = latin1Text("oldCollectionName");
constexpr QLatin1String kNewCollectionName = latin1Text("newCollectionName");

} // namespace ControllerProtocol
