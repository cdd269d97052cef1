/*
 * Gathers the program's shared constant texts, one namespace per protocol or purpose, plus the
 * KdApp folder functions that KdStrings.cpp defines. Each text is a QLatin1String made by
 * latin1Text, so using one costs no run-time construction. The integers among them are numbers
 * that some protocols carry. The same word often appears as separate constants in several
 * namespaces (kSuccess, kError, kId, kPayload), so editing one copy affects only code that names
 * that namespace.
 */
#pragma once

// Process-wide constant texts: protocol words, keys, identifiers, default settings and
// application constants. The texts are constexpr so that no static initialiser anywhere
// can see one before it is built; they convert implicitly to QString.

#include "device/Latin1Text.h"

#include <QString>

// Application constants. The folders are looked up on each call so that tests (and
// users) can move them with XDG_CONFIG_HOME / XDG_DATA_HOME or QStandardPaths' test mode.
namespace KdApp {
// The product's display name; also the name of the settings folder.
constexpr QLatin1String kProductName = latin1Text("Quorvex Orvel");
// The product family name.
constexpr QLatin1String kProductFamilyName = latin1Text("Quorvex Brevio Orvel");
// commonSettingPath appends this text straight onto appConfigFolder() and relies on that folder's
// trailing slash; a leading slash here would double the separator.
constexpr QLatin1String kCommonSettingFileName = latin1Text("CommonSetting.plist");
// Driver installers of the other platforms, on the vendor's download storage.
constexpr QLatin1String kWindowsDriverInstallerUrl
    = latin1Text("https://download.quorvex.com/web_release_www/KD520/KD520_Win10_Drv_V1.0.64.11_Installer.bin");
constexpr QLatin1String kMacDriverInstallerUrl
    = latin1Text("https://download.quorvex.com/web_release_www/KD520/KD520_Mac_Drv_V0.0.2_Installer.bin");

// Usage statistics: the property id and the collector used unless the analytics
// configuration names others, and the console's name in the system-facts report.
constexpr QLatin1String kAnalyticsTrackId = latin1Text("UA-57151580-2");
constexpr QLatin1String kAnalyticsCollectorUrl = latin1Text("http://www.google-analytics.com/collect");
// A separate constant from kProductName and kProductFamilyName, so renaming the product leaves
// this report name as it is.
constexpr QLatin1String kAnalyticsDeviceName = latin1Text("Quorvex Orvel KD-520");

// The desktop client's identity at the cloud account service, unless the configuration
// names another. Public by nature: every installed copy carries it.
constexpr QLatin1String kCloudClientId = latin1Text("Tq3mZb7LpXe2NcH8jRd4WfK6sGy1AoV9uEh5BnMx");
// Written as two adjacent string literals, which the compiler joins into one before latin1Text
// sees it, so the text has no break at the seam.
constexpr QLatin1String kCloudClientSecret
    = latin1Text("a7c3e9f1b5d2a8c4e6f0b3d7a1c9e5f2b8d4a6c0e3f7b1d5a9c2e8f4b6d0a3c7e1f9"
                 "b5d8a2c6e4f1b7d3a9c1e5f8b2d6a4c0");

// The user's home as an absolute folder, even when HOME is unset or relative: files
// must never land in whatever folder the program was started from.
QString userHomeFolder();
// The per-user settings folder: "<config home>/Quorvex Orvel/" (with the trailing "/").
QString appConfigFolder();
// The settings file inside it.
QString commonSettingPath();
// The per-user data folder: "<data home>/Quorvex Orvel/" (with the trailing "/").
QString appDataFolder();
// Where the stand-in virtual audio driver is installed; present means installed.
QString virtualDriverPath();
} // namespace KdApp

// Names of the console's mixes.
namespace KdMixerName {
// Four mix names kept with their spaces and capitals; kChatMic is the only one without the Mix
// suffix. A lookup keyed on them must use the whole text.
constexpr QLatin1String kMasterMix = latin1Text("Master Mix");
constexpr QLatin1String kCreatorMix = latin1Text("Creator Mix");
constexpr QLatin1String kAudienceMix = latin1Text("Audience Mix");
constexpr QLatin1String kChatMic = latin1Text("Chat Mic");
} // namespace KdMixerName

// Defaults of the stored background and light settings, exactly as toString writes them.
namespace KdDefaults {
// The keys are in alphabetical order, as in every light default below, so a freshly written
// default can be compared with these texts character by character; colour is a #rrggbb text.
constexpr QLatin1String kBackgroundSetting
    = latin1Text("{\"backgroundMode\":1,\"color\":\"#111111\",\"displayMode\":0,\"imagePath\":\"\",\"powerSaving\":0}");
// Section 1 and speed 0. The four defaults after it carry sections 2, 3, 3 and 3, so the section
// number alone does not tell kLedAura, kLedRecord and kLedStream apart.
constexpr QLatin1String kLedButton
    = latin1Text("{\"color\":\"#0000ff\",\"mode\":2,\"peakEnable\":false,\"section\":1,\"speed\":0}");
constexpr QLatin1String kLedKnob
    = latin1Text("{\"color\":\"#0099ff\",\"mode\":8,\"peakEnable\":false,\"section\":2,\"speed\":0}");
// Shares section and speed with kLedRecord and kLedStream. It differs from kLedStream only in its
// mode number, and from kLedRecord in both mode and colour.
constexpr QLatin1String kLedAura
    = latin1Text("{\"color\":\"#0000ff\",\"mode\":7,\"peakEnable\":false,\"section\":3,\"speed\":6}");
// Differs from kLedStream only in colour: #ff0000 here, #0000ff there.
constexpr QLatin1String kLedRecord
    = latin1Text("{\"color\":\"#ff0000\",\"mode\":3,\"peakEnable\":false,\"section\":3,\"speed\":6}");
constexpr QLatin1String kLedStream
    = latin1Text("{\"color\":\"#0000ff\",\"mode\":3,\"peakEnable\":false,\"section\":3,\"speed\":6}");
} // namespace KdDefaults

// Usage-statistics vocabulary: categories, actions and labels.
namespace KdAnalytics {
// The first four category texts contain spaces, while the later ones are single CamelCase words;
// each is kept exactly as written, spacing and case included.
constexpr QLatin1String kCategorySystemInfo = latin1Text("System Info");
constexpr QLatin1String kCategoryDevice = latin1Text("Device");
constexpr QLatin1String kCategoryAudioMixer = latin1Text("Audio Mixer");
constexpr QLatin1String kCategoryProfile = latin1Text("Profile");
constexpr QLatin1String kCategoryCreateWidget = latin1Text("CreateWidget");
constexpr QLatin1String kCategoryChangeWidgetPicture = latin1Text("ChangeWidgetPicture");
constexpr QLatin1String kCategoryChangeWidgetTitle = latin1Text("ChangeWidgetTitle");
constexpr QLatin1String kCategoryExecuteWidget = latin1Text("ExecuteWidget");
constexpr QLatin1String kCategoryRecordTime = latin1Text("RecordTime");
constexpr QLatin1String kCategoryStreamTime = latin1Text("StreamTime");
constexpr QLatin1String kCategorySettingSurroundingLight = latin1Text("SettingSurroundingLight");
constexpr QLatin1String kCategorySetSourceState = latin1Text("SetSourceState");
constexpr QLatin1String kCategorySetAudioState = latin1Text("SetAudioState");
constexpr QLatin1String kCategorySettingHotkey = latin1Text("SettingHotkey");
// Same text as kLabelTextLength further down; the two are separate constants, so one can change
// without the other.
constexpr QLatin1String kCategoryTextLength = latin1Text("TextLength");
constexpr QLatin1String kCategorySettingPlayerAction = latin1Text("SettingPlayerAction");
constexpr QLatin1String kCategorySettingMuteAction = latin1Text("SettingMuteAction");
constexpr QLatin1String kCategorySettingMultimedia = latin1Text("SettingMultimedia");
constexpr QLatin1String kCategorySettingWebAccount = latin1Text("SettingWebAccount");
constexpr QLatin1String kCategoryExecuteWebUserInfo = latin1Text("ExecuteWebUserInfo");
// Most action texts here are spaced words, while the plugin actions from kActionPluginObs onward
// are single CamelCase words; all are kept exactly as written.
constexpr QLatin1String kActionSystemId = latin1Text("System Id");
constexpr QLatin1String kActionProcessorName = latin1Text("Processor Name");
constexpr QLatin1String kActionRAMSize = latin1Text("RAM Size");
constexpr QLatin1String kActionChipsetModel = latin1Text("Chipset Model");
constexpr QLatin1String kActionResolution = latin1Text("Resolution");
constexpr QLatin1String kActionPixelDepth = latin1Text("Pixel Depth");
constexpr QLatin1String kActionSystemVersion = latin1Text("System Version");
constexpr QLatin1String kActionKernelVersion = latin1Text("Kernel Version");
constexpr QLatin1String kActionCountry = latin1Text("Country");
constexpr QLatin1String kActionLanguage = latin1Text("Language");
constexpr QLatin1String kActionAppVersion = latin1Text("App Version");
constexpr QLatin1String kActionDevices = latin1Text("Devices");
constexpr QLatin1String kActionDeviceName = latin1Text("Device Name");
constexpr QLatin1String kActionLedPattern = latin1Text("Led Pattern");
constexpr QLatin1String kActionLedColor = latin1Text("Led Color");
constexpr QLatin1String kActionAudioPeak = latin1Text("Audio Peak");
constexpr QLatin1String kActionAudioTrack = latin1Text("Audio Track");
constexpr QLatin1String kActionMicType = latin1Text("Mic Type");
constexpr QLatin1String kActionMicVolume = latin1Text("Mic Volume");
constexpr QLatin1String kActionAudioMode = latin1Text("Audio Mode");
constexpr QLatin1String kActionFirmwareVersion = latin1Text("Firmware Version");
constexpr QLatin1String kActionDriverVersion = latin1Text("Driver Version");
// The six widget-profile actions and the six mixer-profile actions below use the same verbs in the
// same order (Create, Delete, Update Title, Select, Save, Reset) and differ only in Widget versus
// Mixer.
constexpr QLatin1String kActionCreateWidgetProfile = latin1Text("Create Widget Profile");
constexpr QLatin1String kActionDeleteWidgetProfile = latin1Text("Delete Widget Profile");
constexpr QLatin1String kActionUpdateWidgetProfileTitle = latin1Text("Update Widget Profile Title");
constexpr QLatin1String kActionSelectWidgetProfile = latin1Text("Select Widget Profile");
constexpr QLatin1String kActionSaveWidgetProfile = latin1Text("Save Widget Profile");
constexpr QLatin1String kActionResetWidgetProfile = latin1Text("Reset Widget Profile");
constexpr QLatin1String kActionCreateWidget = latin1Text("Create Widget");
constexpr QLatin1String kActionDeleteWidget = latin1Text("Delete Widget");
constexpr QLatin1String kActionMoveWidget = latin1Text("Move Widget");
constexpr QLatin1String kActionRunWidget = latin1Text("Run Widget");
constexpr QLatin1String kActionCreateFnKey = latin1Text("Create Fn Key");
constexpr QLatin1String kActionDeleteFnKey = latin1Text("Delete Fn Key");
constexpr QLatin1String kActionMoveFnKey = latin1Text("Move Fn Key");
constexpr QLatin1String kActionRunFnKey = latin1Text("Run Fn Key");
constexpr QLatin1String kActionCreateMixerProfile = latin1Text("Create Mixer Profile");
constexpr QLatin1String kActionDeleteMixerProfile = latin1Text("Delete Mixer Profile");
constexpr QLatin1String kActionUpdateMixerProfileTitle = latin1Text("Update Mixer Profile Title");
constexpr QLatin1String kActionSelectMixerProfile = latin1Text("Select Mixer Profile");
constexpr QLatin1String kActionSaveMixerProfile = latin1Text("Save Mixer Profile");
constexpr QLatin1String kActionResetMixerProfile = latin1Text("Reset Mixer Profile");
// Deck and knob actions share the Title, Volume, Mute and Unmute forms; only the knob set adds
// kActionUpdateKnobType.
constexpr QLatin1String kActionUpdateDeckTitle = latin1Text("Update Deck Title");
constexpr QLatin1String kActionUpdateDeckVolume = latin1Text("Update Deck Volume");
constexpr QLatin1String kActionMuteDeck = latin1Text("Mute Deck");
constexpr QLatin1String kActionUnmuteDeck = latin1Text("Unmute Deck");
constexpr QLatin1String kActionUpdateKnobTitle = latin1Text("Update Knob Title");
constexpr QLatin1String kActionUpdateKnobType = latin1Text("Update Knob Type");
constexpr QLatin1String kActionUpdateKnobVolume = latin1Text("Update Knob Volume");
constexpr QLatin1String kActionMuteKnob = latin1Text("Mute Knob");
constexpr QLatin1String kActionUnmuteKnob = latin1Text("Unmute Knob");
// One bare action per plugin family. The longer actions below extend the same words with a suffix;
// for example, kActionPluginObs becomes kActionPluginObsSceneOn.
constexpr QLatin1String kActionPluginObs = latin1Text("PluginObs");
constexpr QLatin1String kActionPluginSlobs = latin1Text("PluginSlobs");
constexpr QLatin1String kActionPluginVidorra = latin1Text("PluginVidorra");
constexpr QLatin1String kActionPluginSystem = latin1Text("PluginSystem");
constexpr QLatin1String kActionPluginMixer = latin1Text("PluginMixer");
constexpr QLatin1String kActionPluginYoutube = latin1Text("PluginYoutube");
constexpr QLatin1String kActionPluginTwitch = latin1Text("PluginTwitch");
constexpr QLatin1String kActionPluginWebApp = latin1Text("PluginWebApp");
constexpr QLatin1String kActionPluginSpotify = latin1Text("PluginSpotify");
// On and Off come in pairs for each kind, so a toggle needs both texts. The kActionPluginVidorra
// set adds a screenshot action that has no Off partner.
constexpr QLatin1String kActionPluginObsSceneOn = latin1Text("PluginObsSceneOn");
constexpr QLatin1String kActionPluginObsSceneOff = latin1Text("PluginObsSceneOff");
constexpr QLatin1String kActionPluginObsRecordOn = latin1Text("PluginObsRecordOn");
constexpr QLatin1String kActionPluginObsRecordOff = latin1Text("PluginObsRecordOff");
constexpr QLatin1String kActionPluginObsStreamOn = latin1Text("PluginObsStreamOn");
constexpr QLatin1String kActionPluginObsStreamOff = latin1Text("PluginObsStreamOff");
constexpr QLatin1String kActionPluginObsSourceOn = latin1Text("PluginObsSourceOn");
constexpr QLatin1String kActionPluginObsSourceOff = latin1Text("PluginObsSourceOff");
constexpr QLatin1String kActionPluginObsAudioOn = latin1Text("PluginObsAudioOn");
constexpr QLatin1String kActionPluginObsAudioOff = latin1Text("PluginObsAudioOff");
constexpr QLatin1String kActionPluginVidorraSceneOn = latin1Text("PluginVidorraSceneOn");
constexpr QLatin1String kActionPluginVidorraSceneOff = latin1Text("PluginVidorraSceneOff");
constexpr QLatin1String kActionPluginVidorraRecordOn = latin1Text("PluginVidorraRecordOn");
constexpr QLatin1String kActionPluginVidorraRecordOff = latin1Text("PluginVidorraRecordOff");
constexpr QLatin1String kActionPluginVidorraStreamOn = latin1Text("PluginVidorraStreamOn");
constexpr QLatin1String kActionPluginVidorraStreamOff = latin1Text("PluginVidorraStreamOff");
constexpr QLatin1String kActionPluginVidorraSourceOn = latin1Text("PluginVidorraSourceOn");
constexpr QLatin1String kActionPluginVidorraSourceOff = latin1Text("PluginVidorraSourceOff");
constexpr QLatin1String kActionPluginVidorraSceenshot = latin1Text("PluginVidorraSceenshot");
constexpr QLatin1String kActionPluginSystemWebsite = latin1Text("PluginSystemWebsite");
constexpr QLatin1String kActionPluginSystemAppFile = latin1Text("PluginSystemAppFile");
constexpr QLatin1String kActionPluginSystemHotkey = latin1Text("PluginSystemHotkey");
constexpr QLatin1String kActionPluginSystemMultimedia = latin1Text("PluginSystemMultimedia");
constexpr QLatin1String kActionPluginSystemTEXT = latin1Text("PluginSystemTEXT");
constexpr QLatin1String kActionPluginMixerMonitorUnmute = latin1Text("PluginMixerMonitorUnmute");
constexpr QLatin1String kActionPluginMixerMonitorMute = latin1Text("PluginMixerMonitorMute");
// These two mixer texts join their words with a hyphen, unlike the CamelCase around them; the
// hyphen is part of the text.
constexpr QLatin1String kActionPluginMixerMuteUnmute = latin1Text("PluginMixerMute-Unmute");
constexpr QLatin1String kActionPluginMixerMuteMute = latin1Text("PluginMixerMute-Mute");
constexpr QLatin1String kActionPluginMixerSwitchProfileHotkey = latin1Text("PluginMixerSwitchProfileHotkey");
constexpr QLatin1String kActionPluginMixerSwitchProfileMixer = latin1Text("PluginMixerSwitchProfileMixer");
constexpr QLatin1String kActionPluginMixerSoundboardPlayer = latin1Text("PluginMixerSoundboardPlayer");
constexpr QLatin1String kActionPluginMixerSoundboardStop = latin1Text("PluginMixerSoundboardStop");
constexpr QLatin1String kActionPluginYoutubeFollwer = latin1Text("PluginYoutubeFollwer");
constexpr QLatin1String kActionPluginYoutubeChat = latin1Text("PluginYoutubeChat");
constexpr QLatin1String kActionPluginTwitchViewer = latin1Text("PluginTwitchViewer");
constexpr QLatin1String kActionPluginTwitchFollwer = latin1Text("PluginTwitchFollwer");
constexpr QLatin1String kActionPluginTwitchChat = latin1Text("PluginTwitchChat");
constexpr QLatin1String kActionPluginSpotifyNext = latin1Text("PluginSpotifyNext");
constexpr QLatin1String kActionPluginSpotifyPrevious = latin1Text("PluginSpotifyPrevious");
constexpr QLatin1String kActionPluginSpotifyVolUp = latin1Text("PluginSpotifyVolUp");
constexpr QLatin1String kActionPluginSpotifyVolDown = latin1Text("PluginSpotifyVolDown");
constexpr QLatin1String kActionPluginSpotifyPlay = latin1Text("PluginSpotifyPlay");
constexpr QLatin1String kActionPluginSpotifyPause = latin1Text("PluginSpotifyPause");
constexpr QLatin1String kActionPluginSpotifyShuffleOn = latin1Text("PluginSpotifyShuffleOn");
constexpr QLatin1String kActionPluginSpotifyShuffleOff = latin1Text("PluginSpotifyShuffleOff");
// Repeat has three actions and shuffle two: one per state rather than one per toggle.
constexpr QLatin1String kActionPluginSpotifyRepeatOff = latin1Text("PluginSpotifyRepeatOff");
constexpr QLatin1String kActionPluginSpotifyRepeatAll = latin1Text("PluginSpotifyRepeatAll");
constexpr QLatin1String kActionPluginSpotifyRepeatOne = latin1Text("PluginSpotifyRepeatOne");
// Label texts begin here; this one has the same text as kCategoryTextLength.
constexpr QLatin1String kLabelTextLength = latin1Text("TextLength");
constexpr QLatin1String kLabelXLR48V = latin1Text("XLR 48V");
constexpr QLatin1String kLabelXLRDYNAMIC = latin1Text("XLR DYNAMIC");
constexpr QLatin1String kLabel63MM = latin1Text("6.3 MM");
// The six Mic_ labels follow the same order as the six source keys kMic through kChat in
// KdProfileKeys, though the spellings differ (CONSOL against console).
constexpr QLatin1String kLabelMicMIC = latin1Text("Mic_MIC");
constexpr QLatin1String kLabelMicLINEIN = latin1Text("Mic_LINE_IN");
constexpr QLatin1String kLabelMicCONSOL = latin1Text("Mic_CONSOL");
constexpr QLatin1String kLabelMicSYSTEM = latin1Text("Mic_SYSTEM");
constexpr QLatin1String kLabelMicGAME = latin1Text("Mic_GAME");
constexpr QLatin1String kLabelMicCHAT = latin1Text("Mic_CHAT");
constexpr QLatin1String kLabelAudioModeBasic = latin1Text("Audio Mode - Basic");
constexpr QLatin1String kLabelAudioModeAdvanced = latin1Text("Audio Mode - Advanced");
// Lower-case counterparts of the two Audio Mode labels above. Qt compares text case-sensitively by
// default, so basic and Basic do not match.
constexpr QLatin1String kLabelBasic = latin1Text("basic");
constexpr QLatin1String kLabelAdvanced = latin1Text("advanced");
constexpr QLatin1String kLabelWidgetType = latin1Text("Widget Type");
constexpr QLatin1String kLabelWidgetPos = latin1Text("Widget Pos");
constexpr QLatin1String kLabelScene = latin1Text("Scene");
constexpr QLatin1String kLabelRecord = latin1Text("Record");
constexpr QLatin1String kLabelStream = latin1Text("Stream");
constexpr QLatin1String kLabelSource = latin1Text("Source");
constexpr QLatin1String kLabelAudio = latin1Text("Audio");
constexpr QLatin1String kLabelScreenShot = latin1Text("ScreenShot");
constexpr QLatin1String kLabelWebsite = latin1Text("Website");
constexpr QLatin1String kLabelAppFile = latin1Text("AppFile");
constexpr QLatin1String kLabelHotkey = latin1Text("Hotkey");
constexpr QLatin1String kLabelMultimedia = latin1Text("Multimedia");
constexpr QLatin1String kLabelText = latin1Text("Text");
constexpr QLatin1String kLabelMonitor = latin1Text("Monitor");
constexpr QLatin1String kLabelMixSwitch = latin1Text("MixSwitch");
constexpr QLatin1String kLabelHotkeyProfileSwitch = latin1Text("HotkeyProfileSwitch");
constexpr QLatin1String kLabelMixerProfileSwitch = latin1Text("MixerProfileSwitch");
constexpr QLatin1String kLabelMute = latin1Text("Mute");
constexpr QLatin1String kLabelSoundboardPlayer = latin1Text("SoundboardPlayer");
constexpr QLatin1String kLabelSoundboardStop = latin1Text("SoundboardStop");
constexpr QLatin1String kLabelFollwer = latin1Text("Follwer");
constexpr QLatin1String kLabelChat = latin1Text("Chat");
constexpr QLatin1String kLabelNextSong = latin1Text("NextSong");
constexpr QLatin1String kLabelPreviousSong = latin1Text("PreviousSong");
constexpr QLatin1String kLabelVolUp = latin1Text("VolUp");
constexpr QLatin1String kLabelVolDown = latin1Text("VolDown");
// Differs from kLabelPlayOrPause only by the slash, so the two texts are not interchangeable.
constexpr QLatin1String kLabelPlayPause = latin1Text("PlayPause");
constexpr QLatin1String kLabelShuffle = latin1Text("Shuffle");
constexpr QLatin1String kLabelRepeat = latin1Text("Repeat");
constexpr QLatin1String kLabelPlayingInfo = latin1Text("PlayingInfo");
constexpr QLatin1String kLabelJPG = latin1Text("JPG");
constexpr QLatin1String kLabelPNG = latin1Text("PNG");
constexpr QLatin1String kLabelGIF = latin1Text("GIF");
// Capitalised; KdRemoteCommands::kOn holds the lower-case on, a different text.
constexpr QLatin1String kLabelOn = latin1Text("On");
constexpr QLatin1String kLabelOff = latin1Text("Off");
constexpr QLatin1String kLabelRecordDuration = latin1Text("RecordDuration");
constexpr QLatin1String kLabelStreamDuration = latin1Text("StreamDuration");
constexpr QLatin1String kLabelPlayOrPause = latin1Text("Play/Pause");
constexpr QLatin1String kLabelStop = latin1Text("Stop");
constexpr QLatin1String kLabelPreviouseTrack = latin1Text("Previouse Track");
constexpr QLatin1String kLabelNextTrack = latin1Text("Next Track");
constexpr QLatin1String kLabelMuteOrUnmute = latin1Text("Mute/Unmute");
constexpr QLatin1String kLabelVolumeUp = latin1Text("Volume Up");
constexpr QLatin1String kLabelVolumeDown = latin1Text("Volume Down");
constexpr QLatin1String kLabelPlay = latin1Text("Play");
constexpr QLatin1String kLabelRestart = latin1Text("Restart");
constexpr QLatin1String kLabelPlayOrStop = latin1Text("Play/Stop");
constexpr QLatin1String kLabelPlayOrRestart = latin1Text("Play/Restart");
constexpr QLatin1String kLabelLoopOrStop = latin1Text("Loop/Stop");
constexpr QLatin1String kLabelMuteAllChannel = latin1Text("MuteAllChannel");
constexpr QLatin1String kLabelMuteBySelection = latin1Text("MuteBySelection");
} // namespace KdAnalytics

// Web plug-in JSON-RPC method names.
namespace KdPluginRpc {
// Every method name here starts with plugin. Several have an event type in KdPluginEvent with the
// same tail under the qrv.kd.plugin.event. prefix, for example kPluginKeyDown and kKeyDown.
constexpr QLatin1String kPluginRegisterPlugin = latin1Text("plugin.register.plugin");
constexpr QLatin1String kPluginRegisterProperty = latin1Text("plugin.register.property");
constexpr QLatin1String kPluginGetSettings = latin1Text("plugin.get.settings");
constexpr QLatin1String kPluginSetSettings = latin1Text("plugin.set.settings");
constexpr QLatin1String kPluginDidReceiveSettings = latin1Text("plugin.did.receive.settings");
constexpr QLatin1String kPluginSendToPlugin = latin1Text("plugin.send.to.plugin");
constexpr QLatin1String kPluginSendToProperty = latin1Text("plugin.send.to.property");
constexpr QLatin1String kPluginSetStates = latin1Text("plugin.set.states");
constexpr QLatin1String kPluginSetStyle = latin1Text("plugin.set.style");
// kPluginSetLanguage and kPluginSetSlobsParam have event counterparts under the shorter qrv.
// prefix rather than qrv.kd.plugin.event.
constexpr QLatin1String kPluginSetLanguage = latin1Text("plugin.set.language");
constexpr QLatin1String kPluginKeyDown = latin1Text("plugin.key.down");
constexpr QLatin1String kPluginKeyUp = latin1Text("plugin.key.up");
constexpr QLatin1String kPluginAppTriggered = latin1Text("plugin.app.triggered");
constexpr QLatin1String kPluginNotifyHostingAppConnection = latin1Text("plugin.notify.hosting.app.connection");
constexpr QLatin1String kPluginGetSlobsParam = latin1Text("plugin.get.slobs.param");
constexpr QLatin1String kPluginSetSlobsParam = latin1Text("plugin.set.slobs.param");
} // namespace KdPluginRpc

// Plug-in event envelope keys and event types.
namespace KdPluginEvent {
constexpr QLatin1String kTarget = latin1Text("target");
constexpr QLatin1String kEvent = latin1Text("event");
constexpr QLatin1String kType = latin1Text("type");
// JSON member names are case-sensitive, so SDKVersion and AppVersion must keep their capitals,
// unlike the lower-case keys beside them.
constexpr QLatin1String kSDKVersion = latin1Text("SDKVersion");
constexpr QLatin1String kAppVersion = latin1Text("AppVersion");
constexpr QLatin1String kPayload = latin1Text("payload");
// Event types share the qrv.kd.plugin.event. prefix, except kSetLanguage, kWillRemove and
// kSetSlobsParam, which start with plain qrv. A test for the long prefix alone misses those three.
constexpr QLatin1String kKeyDown = latin1Text("qrv.kd.plugin.event.key.down");
constexpr QLatin1String kKeyUp = latin1Text("qrv.kd.plugin.event.key.up");
constexpr QLatin1String kAppTriggered = latin1Text("qrv.kd.plugin.event.app.triggered");
constexpr QLatin1String kGetSettings = latin1Text("qrv.kd.plugin.event.get.settings");
constexpr QLatin1String kSetSettings = latin1Text("qrv.kd.plugin.event.set.settings");
constexpr QLatin1String kDidReceiveSettings = latin1Text("qrv.kd.plugin.event.did.receive.settings");
constexpr QLatin1String kDidUpdateSettings = latin1Text("qrv.kd.plugin.event.did.update.settings");
constexpr QLatin1String kPluginWillAppear = latin1Text("qrv.kd.plugin.event.plugin.will.appear");
constexpr QLatin1String kPluginWillDisappear = latin1Text("qrv.kd.plugin.event.plugin.will.disappear");
constexpr QLatin1String kDeviceDidConnect = latin1Text("qrv.kd.plugin.event.device.did.connect");
constexpr QLatin1String kDeviceDidDisconnect = latin1Text("qrv.kd.plugin.event.device.did.disconnect");
constexpr QLatin1String kPropertyInspectorWillAppear
    = latin1Text("qrv.kd.plugin.event.plugin.property.inspector.will.appear");
constexpr QLatin1String kPropertyInspectorWillDisappear
    = latin1Text("qrv.kd.plugin.event.plugin.property.inspector.will.disappear");
constexpr QLatin1String kSetLanguage = latin1Text("qrv.set.language");
constexpr QLatin1String kWillRemove = latin1Text("qrv.will.remove");
constexpr QLatin1String kSetSlobsParam = latin1Text("qrv.set.slobs.param");
// Value of "SDKVersion" and "AppVersion" in the events that plug-ins send.
constexpr QLatin1String kSDKVersionValue = latin1Text("1.0.0");
// Same text as kSDKVersionValue but a separate constant, so the two versions can change
// independently.
constexpr QLatin1String kAppVersionValue = latin1Text("1.0.0");
constexpr QLatin1String kLanguage = latin1Text("language");
// Same text as KdOrvelAttr::hubTokenQueryKey() returns, but defined separately; changing one
// leaves the other as it was.
constexpr QLatin1String kToken = latin1Text("token");
constexpr QLatin1String kPort = latin1Text("port");
} // namespace KdPluginEvent

// Plug-in host: creation request and init-data keys, reply keys and texts, category tree.
namespace KdPluginHost {
constexpr QLatin1String kCategory = latin1Text("category");
constexpr QLatin1String kId = latin1Text("id");
constexpr QLatin1String kPayload = latin1Text("payload");
constexpr QLatin1String kPreset = latin1Text("preset");
constexpr QLatin1String kPluginInfo = latin1Text("pluginInfo");
constexpr QLatin1String kSuccess = latin1Text("success");
constexpr QLatin1String kError = latin1Text("error");
// An integer among the texts, with the same value as KdRemoteCommands::kErrorNotSignedIn. The two
// are separate constants, so the number alone does not show which was meant.
constexpr int kErrorUnsupportedCategory = 404;
constexpr QLatin1String kErrorFailedToInitialize = latin1Text("Failed to initialize plugin");
constexpr QLatin1String kErrorNoSuchPlugin = latin1Text("No such plugin");
constexpr QLatin1String kErrorTargetInvalid = latin1Text("The target is invalid");
// Same texts as KdProfileKeys::kBuiltIn and KdProfileKeys::kSubnode, kept as separate constants.
constexpr QLatin1String kBuiltIn = latin1Text("built_in");
constexpr QLatin1String kV2 = latin1Text("V2");
constexpr QLatin1String kSubnode = latin1Text("subnode");
// The leading colon-slash marks a path into Qt's compiled-in resources, so the catalogue is read
// from the executable, not from the file system.
constexpr QLatin1String kBuiltInCatalogPath = latin1Text(":/Resources/builtInPluginCategory_mac.json");
} // namespace KdPluginHost

// JSON-RPC 2.0 member names.
namespace KdJsonRpc {
// Under JSON-RPC 2.0 this member must hold exactly the text 2.0.
constexpr QLatin1String kJsonrpc = latin1Text("jsonrpc");
constexpr QLatin1String kMethod = latin1Text("method");
constexpr QLatin1String kParams = latin1Text("params");
// Under JSON-RPC 2.0 a request without this member is a notification and gets no reply.
constexpr QLatin1String kId = latin1Text("id");
constexpr QLatin1String kResult = latin1Text("result");
// Under JSON-RPC 2.0 a response carries either this member or kResult, never both.
constexpr QLatin1String kError = latin1Text("error");
} // namespace KdJsonRpc

// Command-hub commands, web-app container commands and notifications, and subjects.
namespace KdRemoteCommands {
// Hub commands share the remote.command. prefix. The CamelCase commands from kLaunchSettingPage
// onward have no prefix, and the subjects further down use remote.subject. instead.
constexpr QLatin1String kRegisterToServer = latin1Text("remote.command.register.to.server");
constexpr QLatin1String kSubscribeSubject = latin1Text("remote.command.subscribe.subject");
constexpr QLatin1String kSubscribeSubjects = latin1Text("remote.command.subscribe.subjects");
constexpr QLatin1String kSubjectMessage = latin1Text("remote.command.subject.message");
constexpr QLatin1String kSubjectSendMessage = latin1Text("remote.command.subject.send.message");
constexpr QLatin1String kQueryLoginStatus = latin1Text("remote.command.query.login.status");
constexpr QLatin1String kQueryCdnAccountInfo = latin1Text("remote.command.query.cdn.account.info");
// Query and update commands come in pairs with the same tail, and several also have a subject with
// that tail, such as kQueryMixerMute, kUpdateMixerMute and kSubjectMixerMute.
constexpr QLatin1String kQueryMixerMute = latin1Text("remote.command.query.mixer.mute");
constexpr QLatin1String kUpdateMixerMute = latin1Text("remote.command.update.mixer.mute");
constexpr QLatin1String kQueryHeadphoneOutput = latin1Text("remote.command.query.headphone.output");
constexpr QLatin1String kUpdateHeadphoneOutput = latin1Text("remote.command.update.headphone.output");
constexpr QLatin1String kQueryMonitor = latin1Text("remote.command.query.monitor");
constexpr QLatin1String kUpdateMonitor = latin1Text("remote.command.update.monitor");
constexpr QLatin1String kQueryHotkeyProfile = latin1Text("remote.command.query.hotkey.profile");
constexpr QLatin1String kUpdateHotkeyProfile = latin1Text("remote.command.update.hotkey.profile");
constexpr QLatin1String kQueryMixerProfile = latin1Text("remote.command.query.mixer.profile");
constexpr QLatin1String kUpdateMixerProfile = latin1Text("remote.command.update.mixer.profile");
constexpr QLatin1String kUpdateSettingLoginpage = latin1Text("remote.command.update.setting.loginpage");
// CDN is upper-case here but lower-case in kQueryCdnAccountInfo and kUpdateRefreshCdnAccountToken;
// each text must be kept exactly as written.
constexpr QLatin1String kUpdateCDNAccessToken = latin1Text("remote.command.update.CDN.access.token");
constexpr QLatin1String kUpdateRefreshCdnAccountToken = latin1Text("remote.command.update.refresh.cdn.account.token");
constexpr QLatin1String kUpdateFunctionKeyLedLevel = latin1Text("remote.command.update.function.key.led.level");
// The capitals inside the dotted name (App.Control here, Image.Color below) are part of the text.
constexpr QLatin1String kUpdateFunctionKeyLedAppControl
    = latin1Text("remote.command.update.function.key.led.App.Control");
constexpr QLatin1String kUpdateFunctionKeyImageColor = latin1Text("remote.command.update.function.key.Image.Color");
constexpr QLatin1String kQueryFunctionkeySlot = latin1Text("remote.command.query.functionkey.slot");
constexpr QLatin1String kQueryPropertyDisplayItem = latin1Text("remote.command.query.property.display.item");
constexpr QLatin1String kRequestObsWebsocketsInfo = latin1Text("remote.command.request.obs.websockets.info");
constexpr QLatin1String kUpdateObsWebsocketsInfo = latin1Text("remote.command.update.obs.websockets.info");
constexpr QLatin1String kUpdateStreamlabsToken = latin1Text("remote.command.update.streamlabs.token");
constexpr QLatin1String kQueryLogin = latin1Text("remote.command.query.login");
constexpr QLatin1String kQueryLogout = latin1Text("remote.command.query.logout");
constexpr QLatin1String kLaunchSettingPage = latin1Text("LaunchSettingPage");
constexpr QLatin1String kRequestMixerParams = latin1Text("RequestMixerParams");
constexpr QLatin1String kUpdateMixerParams = latin1Text("UpdateMixerParams");
constexpr QLatin1String kUpdateGAPayload = latin1Text("UpdateGAPayload");
constexpr QLatin1String kNotificationAudioMixerVolumeChanged = latin1Text("NotificationAudioMixerVolumeChanged");
constexpr QLatin1String kNotificationAudioMixerMuted = latin1Text("NotificationAudioMixerMuted");
constexpr QLatin1String kNotificationAudioMixerModeChanged = latin1Text("NotificationAudioMixerModeChanged");
constexpr QLatin1String kNotificationAudioMixerPeakUpdated = latin1Text("NotificationAudioMixerPeakUpdated");
constexpr QLatin1String kSpotifyQueryAuthorizationState = latin1Text("SpotifyQueryAuthorizationState");
constexpr QLatin1String kSpotifyQueryDevices = latin1Text("SpotifyQueryDevices");
constexpr QLatin1String kSpotifyTransferDevice = latin1Text("SpotifyTransferDevice");
constexpr QLatin1String kSpotifyPlay = latin1Text("SpotifyPlay");
constexpr QLatin1String kSpotifyPause = latin1Text("SpotifyPause");
constexpr QLatin1String kSpotifyNextTrack = latin1Text("SpotifyNextTrack");
constexpr QLatin1String kSpotifyPrevTrack = latin1Text("SpotifyPrevTrack");
constexpr QLatin1String kSpotifyShuffleState = latin1Text("SpotifyShuffleState");
constexpr QLatin1String kSpotifyRepeatMode = latin1Text("SpotifyRepeatMode");
constexpr QLatin1String kSpotifySetVolume = latin1Text("SpotifySetVolume");
constexpr QLatin1String kNotificationSpotifyCurrentlyPlaying = latin1Text("NotificationSpotifyCurrentlyPlaying");
constexpr QLatin1String kSubjectMixerMute = latin1Text("remote.subject.mixer.mute");
constexpr QLatin1String kSubjectHeadphoneOutput = latin1Text("remote.subject.headphone.output");
constexpr QLatin1String kSubjectMonitor = latin1Text("remote.subject.monitor");
constexpr QLatin1String kSubjectSwitchHotkeyProfile = latin1Text("remote.subject.switch.hotkey.profile");
constexpr QLatin1String kSubjectSwitchMixerProfile = latin1Text("remote.subject.switch.mixer.profile");
constexpr QLatin1String kSubjectSoundBoardStop = latin1Text("remote.subject.sound.board.stop");
constexpr QLatin1String kSubjectAudioMixerParams = latin1Text("remote.subject.audio.mixer.params");
constexpr QLatin1String kSubjectFunctionkeySlot = latin1Text("remote.subject.functionkey.slot");
constexpr QLatin1String kSubjectPropertyDisplay = latin1Text("remote.subject.property.display");
constexpr QLatin1String kSubjectObsWebsocketsInfo = latin1Text("remote.subject.obs.websockets.info");
constexpr QLatin1String kSubjectStreamlabsToken = latin1Text("remote.subject.streamlabs.token");
constexpr QLatin1String kSubjectLoginStatus = latin1Text("remote.subject.login.status");
constexpr QLatin1String kSubjectCdnTokenUpdated = latin1Text("remote.subject.cdn.token.updated");
constexpr QLatin1String kSubjectSpotify = latin1Text("remote.subject.spotify");
// The hub's server name, frame keys, answer texts and the values they carry.
constexpr QLatin1String kServerName = latin1Text("KdMixerPluginService");
constexpr QLatin1String kTask = latin1Text("task");
constexpr QLatin1String kSuccess = latin1Text("success");
constexpr QLatin1String kError = latin1Text("error");
constexpr QLatin1String kSubject = latin1Text("subject");
constexpr QLatin1String kSubjects = latin1Text("subjects");
constexpr QLatin1String kResult = latin1Text("result");
constexpr QLatin1String kLoginStatus = latin1Text("loginStatus");
// A camelCase key, while the two CDN token keys below are snake_case; the same kind of value goes
// under different key texts depending on which constant is used.
constexpr QLatin1String kAccessToken = latin1Text("accessToken");
constexpr QLatin1String kCdnAccessToken = latin1Text("access_token");
constexpr QLatin1String kCdnRefreshToken = latin1Text("refresh_token");
constexpr QLatin1String kMethod = latin1Text("method");
constexpr QLatin1String kParams = latin1Text("params");
constexpr QLatin1String kPage = latin1Text("page");
constexpr QLatin1String kMuted = latin1Text("muted");
constexpr QLatin1String kMixers = latin1Text("mixers");
constexpr QLatin1String kOn = latin1Text("on");
constexpr QLatin1String kProfileId = latin1Text("profileId");
constexpr QLatin1String kSender = latin1Text("sender");
constexpr QLatin1String kLevel = latin1Text("level");
constexpr QLatin1String kAppName = latin1Text("appName");
constexpr QLatin1String kFunctionName = latin1Text("functionName");
constexpr QLatin1String kStatus = latin1Text("status");
constexpr QLatin1String kAccountsId = latin1Text("accounts_id");
constexpr QLatin1String kId = latin1Text("id");
constexpr QLatin1String kType = latin1Text("type");
constexpr QLatin1String kMode = latin1Text("mode");
constexpr QLatin1String kDeckSelected = latin1Text("deck_selected");
// CamelCase query names kept among the frame keys rather than with the commands above.
constexpr QLatin1String kQueryMemberCdnList = latin1Text("QueryMemberCdnList");
constexpr QLatin1String kQueryDeleteAccount = latin1Text("QueryDeleteAccount");
constexpr QLatin1String kErrorNoValidTask = latin1Text("No valid task");
constexpr QLatin1String kErrorNoClient = latin1Text("No client");
constexpr QLatin1String kErrorNoSubjectAdded = latin1Text("No subject added");
constexpr QLatin1String kErrorNoDevice = latin1Text("No device");
constexpr QLatin1String kErrorContentWasBroken = latin1Text("Content was broken");
constexpr int kErrorNotSignedIn = 404;
// "page" values of "LaunchSettingPage" as the clients send them.
constexpr int kSettingPageStreamlabsSignIn = 0;
constexpr int kSettingPageStreamlabsToken = 1;
constexpr int kSettingPageStreamlabsReady = 2;
constexpr int kSettingPageObsAuthentication = 3;
constexpr int kSettingPageMembership = 4;
// The page values run from 0 to 5 without gaps; a page outside that range matches none of them.
constexpr int kSettingPageHardware = 5;
} // namespace KdRemoteCommands

// Profile JSON keys and the software categories of the software-information reply.
namespace KdProfileKeys {
// Several keys here repeat texts from other namespaces (success, id, category, type, mode) as
// separate constants.
constexpr QLatin1String kSuccess = latin1Text("success");
constexpr QLatin1String kId = latin1Text("id");
constexpr QLatin1String kCategory = latin1Text("category");
constexpr QLatin1String kType = latin1Text("type");
constexpr QLatin1String kMode = latin1Text("mode");
constexpr QLatin1String kOutput = latin1Text("output");
constexpr QLatin1String kTitle = latin1Text("title");
constexpr QLatin1String kSubtitle = latin1Text("subtitle");
constexpr QLatin1String kHotkey = latin1Text("hotkey");
constexpr QLatin1String kWidget = latin1Text("widget");
constexpr QLatin1String kWidgets = latin1Text("widgets");
constexpr QLatin1String kDeck = latin1Text("deck");
constexpr QLatin1String kGroup = latin1Text("group");
constexpr QLatin1String kDecks = latin1Text("decks");
// snake_case keys, unlike the camelCase keys of KdRemoteCommands such as kProfileId.
constexpr QLatin1String kFunctionKey = latin1Text("function_key");
constexpr QLatin1String kMenuIcon = latin1Text("menu_icon");
constexpr QLatin1String kPanelIcon = latin1Text("panel_icon");
constexpr QLatin1String kWidth = latin1Text("width");
constexpr QLatin1String kHeight = latin1Text("height");
constexpr QLatin1String kWidgetsNode = latin1Text("widgets_node");
constexpr QLatin1String kMixerNode = latin1Text("mixer_node");
constexpr QLatin1String kMixerHalf = latin1Text("mixer_half");
constexpr QLatin1String kSub = latin1Text("sub");
constexpr QLatin1String kSlot = latin1Text("slot");
constexpr QLatin1String kPage = latin1Text("page");
constexpr QLatin1String kX = latin1Text("x");
constexpr QLatin1String kY = latin1Text("y");
constexpr QLatin1String kGroupId = latin1Text("group_id");
constexpr QLatin1String kParam = latin1Text("param");
constexpr QLatin1String kBuiltIn = latin1Text("built_in");
constexpr QLatin1String kSubnode = latin1Text("subnode");
constexpr QLatin1String kExpand = latin1Text("expand");
constexpr QLatin1String kMic = latin1Text("mic");
constexpr QLatin1String kLineIn = latin1Text("line_in");
constexpr QLatin1String kConsole = latin1Text("console");
constexpr QLatin1String kSystem = latin1Text("system");
constexpr QLatin1String kGame = latin1Text("game");
constexpr QLatin1String kChat = latin1Text("chat");
constexpr QLatin1String kLevel = latin1Text("level");
constexpr QLatin1String kVolume = latin1Text("volume");
constexpr QLatin1String kMonitor = latin1Text("monitor");
constexpr QLatin1String kMuted = latin1Text("muted");
constexpr QLatin1String kKnobs = latin1Text("knobs");
// Digit texts, not integers. Compared as text they order 10, 120, 20, and comparing one with an
// int needs a conversion first.
constexpr QLatin1String kSoftwareApplication = latin1Text("10");
constexpr QLatin1String kSoftwareFirmware = latin1Text("20");
constexpr QLatin1String kSoftwareDriver = latin1Text("120");
} // namespace KdProfileKeys

// Profile task names, the members of a task and its reply, and the dispatcher's own texts.
namespace KdProfileTask {
constexpr QLatin1String kTask = latin1Text("task");
constexpr QLatin1String kParam = latin1Text("param");
constexpr QLatin1String kSuccess = latin1Text("success");
constexpr QLatin1String kError = latin1Text("error");
constexpr QLatin1String kResult = latin1Text("result");
constexpr QLatin1String kSource = latin1Text("source");
constexpr QLatin1String kTarget = latin1Text("target");
constexpr QLatin1String kEvent = latin1Text("event");
// Written profile_id here, while KdRemoteCommands::kProfileId is profileId; a reply built with one
// key is not read by code looking for the other.
constexpr QLatin1String kProfileId = latin1Text("profile_id");
constexpr QLatin1String kSourceId = latin1Text("source_id");
// Begins with a digit but is still an ordinary JSON member name.
constexpr QLatin1String kMic48V = latin1Text("48V");
constexpr QLatin1String kMicGain = latin1Text("micGain");
constexpr QLatin1String kErrorUnknown = latin1Text("Unknown Error");
constexpr QLatin1String kErrorNoSuchProfile = latin1Text("No such profile");
constexpr QLatin1String kErrorNoProfileExisted = latin1Text("No profile existed !!");
constexpr QLatin1String kErrorNotInitialised = latin1Text("The profile controller is not initialised");
constexpr QLatin1String kNewHotkeyProfileTitle = latin1Text("New Hotkey Profile");
// Every task name begins with this.
constexpr QLatin1String kPrefix = latin1Text("profile.controller.task.");
// Each task name spells out the 24-character prefix rather than being built from kPrefix. Removing
// those 24 characters from this one leaves query.plugin.category. Changing kPrefix alone would
// leave every task name unchanged, and a prefix check would then reject them all.
constexpr QLatin1String kQueryPluginCategory = latin1Text("profile.controller.task.query.plugin.category");
constexpr QLatin1String kQueryProfiles = latin1Text("profile.controller.task.query.profiles");
constexpr QLatin1String kQueryProfileContent = latin1Text("profile.controller.task.query.profile.content");
constexpr QLatin1String kCreateWidgetProfile = latin1Text("profile.controller.task.create.widget.profile");
constexpr QLatin1String kUpdateHotkeyProfileTitle = latin1Text("profile.controller.task.update.hotkey.profile.title");
constexpr QLatin1String kSwitchHotkeyProfile = latin1Text("profile.controller.task.switch.hotkey.profile");
constexpr QLatin1String kDeleteWidgetProfile = latin1Text("profile.controller.task.delete.widget.profile");
constexpr QLatin1String kQueryRecentUsedHotkeyProfile
    = latin1Text("profile.controller.task.query.recent.used.hotkey.profile");
constexpr QLatin1String kRestoreHotkeyProfileTitle = latin1Text("profile.controller.task.restore.hotkey.profile.title");
constexpr QLatin1String kCreatePlugin = latin1Text("profile.controller.task.create.plugin");
constexpr QLatin1String kUpdatePluginSlot = latin1Text("profile.controller.task.update.plugin.slot");
constexpr QLatin1String kQueryPlugin = latin1Text("profile.controller.task.query.plugin");
constexpr QLatin1String kDeletePlugin = latin1Text("profile.controller.task.delete.plugin");
constexpr QLatin1String kQueryMixerProfiles = latin1Text("profile.controller.task.query.mixer.profiles");
constexpr QLatin1String kCreateMixerProfile = latin1Text("profile.controller.task.create.mixer.profile");
constexpr QLatin1String kQueryMixerProfileContent = latin1Text("profile.controller.task.query.mixer.profile.content");
constexpr QLatin1String kUpdateMixerProfileTitle = latin1Text("profile.controller.task.update.mixer.profile.title");
constexpr QLatin1String kUpdateMixerProfileMicParam
    = latin1Text("profile.controller.task.update.mixer.profile.mic.param");
constexpr QLatin1String kUpdateMixerProfileDeckParameters
    = latin1Text("profile.controller.task.update.mixer.profile.deck.parameters");
constexpr QLatin1String kUpdateMixerProfileKnobParameters
    = latin1Text("profile.controller.task.update.mixer.profile.knob.parameters");
constexpr QLatin1String kSwitchMixerProfile = latin1Text("profile.controller.task.switch.mixer.profile");
constexpr QLatin1String kRemoveMixerProfile = latin1Text("profile.controller.task.remove.mixer.profile");
constexpr QLatin1String kQueryProfileMixerMode = latin1Text("profile.controller.task.query.profile.mixer.mode");
constexpr QLatin1String kUpdateProfileMixerMode = latin1Text("profile.controller.task.update.profile.mixer.mode");
constexpr QLatin1String kQueryProfileMixerOutput = latin1Text("profile.controller.task.query.profile.mixer.output");
constexpr QLatin1String kUpdateProfileMixerOutput = latin1Text("profile.controller.task.update.profile.mixer.output");
constexpr QLatin1String kUpdateRecentUsedMixerProfile
    = latin1Text("profile.controller.task.update.recent.used.mixer.profile");
constexpr QLatin1String kQueryRecentUsedMixerProfile
    = latin1Text("profile.controller.task.query.recent.used.mixer.profile");
constexpr QLatin1String kSentEventToPlugin = latin1Text("profile.controller.task.sent.event.to.plugin");
} // namespace KdProfileTask

// Applications whose state drives the interactive lights.
namespace KdLightApp {
// Upper-case texts, kept exactly as written.
constexpr QLatin1String kVID4 = latin1Text("VID4");
constexpr QLatin1String kOBS = latin1Text("OBS");
constexpr QLatin1String kSlobs = latin1Text("SLOBS");
constexpr QLatin1String kRECORD = latin1Text("RECORD");
constexpr QLatin1String kSTREAM = latin1Text("STREAM");
} // namespace KdLightApp

// Plug-in category identifiers, in the order of the host's supported list.
namespace KdPluginCategory {
// Each identifier is one whole dotted text; nothing in this file assembles them from parts.
constexpr QLatin1String kMixerMixerVolumes = latin1Text("com.quorvex.mixer.mixer.volumes");
// The six ids after kMixerMixerVolumes use a different second segment from it and from the two
// soundboard ids. Grouping by that segment therefore splits these mixer ids.
constexpr QLatin1String kQuorvexMixerGroup = latin1Text("com.quorvex.quorvexMixer.group");
constexpr QLatin1String kQuorvexMixerMuteAudioChannel = latin1Text("com.quorvex.quorvexMixer.muteAudioChannel");
constexpr QLatin1String kQuorvexMixerEQ = latin1Text("com.quorvex.quorvexMixer.EQ");
constexpr QLatin1String kQuorvexMixerSwitchHotkeyProfile = latin1Text("com.quorvex.quorvexMixer.switchHotkeyProfile");
constexpr QLatin1String kQuorvexMixerSwitchMixerProfile = latin1Text("com.quorvex.quorvexMixer.switchMixerProfile");
constexpr QLatin1String kQuorvexMixerMonitor = latin1Text("com.quorvex.quorvexMixer.monitor");
constexpr QLatin1String kQuorvexMixerMixSwitch = latin1Text("com.quorvex.quorvexMixer.mixSwitch");
constexpr QLatin1String kMixerSoundboardPlayer = latin1Text("com.quorvex.mixer.soundboard.player");
constexpr QLatin1String kMixerSoundboardStop = latin1Text("com.quorvex.mixer.soundboard.stop");
constexpr QLatin1String kSystemOpenurl = latin1Text("com.quorvex.system.openurl");
constexpr QLatin1String kSystemOpenapp = latin1Text("com.quorvex.system.openapp");
constexpr QLatin1String kSystemHotkey = latin1Text("com.quorvex.system.hotkey");
constexpr QLatin1String kSystemText = latin1Text("com.quorvex.system.text");
constexpr QLatin1String kSystemMultimedia = latin1Text("com.quorvex.system.multimedia");
constexpr QLatin1String kObsStudioScene = latin1Text("com.quorvex.obsStudio.scene");
constexpr QLatin1String kObsStudioSource = latin1Text("com.quorvex.obsStudio.source");
constexpr QLatin1String kObsStudioMixerAudio = latin1Text("com.quorvex.obsStudio.mixerAudio");
constexpr QLatin1String kObsStudioRecord = latin1Text("com.quorvex.obsStudio.record");
constexpr QLatin1String kObsStudioStream = latin1Text("com.quorvex.obsStudio.stream");
constexpr QLatin1String kVidorraScene = latin1Text("com.quorvex.vidorra.scene");
constexpr QLatin1String kVidorraSource = latin1Text("com.quorvex.vidorra.source");
constexpr QLatin1String kVidorraScreenshot = latin1Text("com.quorvex.vidorra.screenshot");
constexpr QLatin1String kVidorraRecord = latin1Text("com.quorvex.vidorra.record");
constexpr QLatin1String kVidorraStream = latin1Text("com.quorvex.vidorra.stream");
constexpr QLatin1String kYoutubeFollower = latin1Text("com.quorvex.youtube.follower");
constexpr QLatin1String kYoutubeSubscribe = latin1Text("com.quorvex.youtube.subscribe");
constexpr QLatin1String kYoutubeChatbox = latin1Text("com.quorvex.youtube.chatbox");
constexpr QLatin1String kTwitchChatbox = latin1Text("com.quorvex.twitch.chatbox");
constexpr QLatin1String kTwitchViewer = latin1Text("com.quorvex.twitch.viewer");
constexpr QLatin1String kTwitchFollower = latin1Text("com.quorvex.twitch.follower");
constexpr QLatin1String kSpotifyPlay = latin1Text("com.quorvex.spotify.play");
constexpr QLatin1String kSpotifyNext = latin1Text("com.quorvex.spotify.next");
constexpr QLatin1String kSpotifyPrevious = latin1Text("com.quorvex.spotify.previous");
constexpr QLatin1String kSpotifyVolumeUp = latin1Text("com.quorvex.spotify.volume.up");
constexpr QLatin1String kSpotifyVolumeDown = latin1Text("com.quorvex.spotify.volume.down");
constexpr QLatin1String kSpotifyShuffle = latin1Text("com.quorvex.spotify.shuffle");
constexpr QLatin1String kSpotifyRepeat = latin1Text("com.quorvex.spotify.repeat");
constexpr QLatin1String kSpotifyInfo = latin1Text("com.quorvex.spotify.info");
// The slobs.webapp ids and the plain slobs ids below end in the same words (record, stream, scene,
// source) but are distinct texts.
constexpr QLatin1String kSlobsWebappRecord = latin1Text("com.quorvex.slobs.webapp.record");
constexpr QLatin1String kSlobsWebappStream = latin1Text("com.quorvex.slobs.webapp.stream");
constexpr QLatin1String kSlobsWebappScene = latin1Text("com.quorvex.slobs.webapp.scene");
constexpr QLatin1String kSlobsWebappMute = latin1Text("com.quorvex.slobs.webapp.mute");
constexpr QLatin1String kSlobsWebappSource = latin1Text("com.quorvex.slobs.webapp.source");
constexpr QLatin1String kSlobsMixeraudio = latin1Text("com.quorvex.slobs.mixeraudio");
constexpr QLatin1String kSlobsRecord = latin1Text("com.quorvex.slobs.record");
constexpr QLatin1String kSlobsStream = latin1Text("com.quorvex.slobs.stream");
constexpr QLatin1String kSlobsScene = latin1Text("com.quorvex.slobs.scene");
constexpr QLatin1String kSlobsSource = latin1Text("com.quorvex.slobs.source");
} // namespace KdPluginCategory
