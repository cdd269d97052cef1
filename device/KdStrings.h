#pragma once

// Process-wide constant texts: protocol words, keys, identifiers, default settings and
// application constants. The texts are constexpr so that no static initialiser anywhere
// can see one before it is built; they convert implicitly to QString.

#include <QLatin1String>
#include <QString>

// Application constants. The folders are looked up on each call so that tests (and
// users) can move them with XDG_CONFIG_HOME / XDG_DATA_HOME or QStandardPaths' test mode.
namespace KdApp {
// The product's display name; also the name of the settings folder.
constexpr QLatin1String kProductName("Quorvex Orvel");
// The product family name.
constexpr QLatin1String kProductFamilyName("Quorvex Brevio Orvel");
constexpr QLatin1String kCommonSettingFileName("CommonSetting.plist");
// Driver installers of the other platforms, on the vendor's download storage.
constexpr QLatin1String kWindowsDriverInstallerUrl(
    "https://download.quorvex.com/web_release_www/KD520/KD520_Win10_Drv_V1.0.64.11_Installer.bin");
constexpr QLatin1String kMacDriverInstallerUrl(
    "https://download.quorvex.com/web_release_www/KD520/KD520_Mac_Drv_V0.0.2_Installer.bin");

// Usage statistics: the property id and the collector used unless the analytics
// configuration names others, and the console's name in the system-facts report.
constexpr QLatin1String kAnalyticsTrackId("UA-57151580-2");
constexpr QLatin1String kAnalyticsCollectorUrl("http://www.google-analytics.com/collect");
constexpr QLatin1String kAnalyticsDeviceName("Quorvex Orvel KD-520");

// The desktop client's identity at the cloud account service, unless the configuration
// names another. Public by nature: every installed copy carries it.
constexpr QLatin1String kCloudClientId("Tq3mZb7LpXe2NcH8jRd4WfK6sGy1AoV9uEh5BnMx");
constexpr QLatin1String kCloudClientSecret("a7c3e9f1b5d2a8c4e6f0b3d7a1c9e5f2b8d4a6c0e3f7b1d5a9c2e8f4b6d0a3c7e1f9"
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
constexpr QLatin1String kMasterMix("Master Mix");
constexpr QLatin1String kCreatorMix("Creator Mix");
constexpr QLatin1String kAudienceMix("Audience Mix");
constexpr QLatin1String kChatMic("Chat Mic");
} // namespace KdMixerName

// Defaults of the stored background and light settings, exactly as toString writes them.
namespace KdDefaults {
constexpr QLatin1String kBackgroundSetting(
    "{\"backgroundMode\":1,\"color\":\"#111111\",\"displayMode\":0,\"imagePath\":\"\",\"powerSaving\":0}");
constexpr QLatin1String kLedButton("{\"color\":\"#0000ff\",\"mode\":2,\"peakEnable\":false,\"section\":1,\"speed\":0}");
constexpr QLatin1String kLedKnob("{\"color\":\"#0099ff\",\"mode\":8,\"peakEnable\":false,\"section\":2,\"speed\":0}");
constexpr QLatin1String kLedAura("{\"color\":\"#0000ff\",\"mode\":7,\"peakEnable\":false,\"section\":3,\"speed\":6}");
constexpr QLatin1String kLedRecord("{\"color\":\"#ff0000\",\"mode\":3,\"peakEnable\":false,\"section\":3,\"speed\":6}");
constexpr QLatin1String kLedStream("{\"color\":\"#0000ff\",\"mode\":3,\"peakEnable\":false,\"section\":3,\"speed\":6}");
} // namespace KdDefaults

// Usage-statistics vocabulary: categories, actions and labels.
namespace KdAnalytics {
constexpr QLatin1String kCategorySystemInfo("System Info");
constexpr QLatin1String kCategoryDevice("Device");
constexpr QLatin1String kCategoryAudioMixer("Audio Mixer");
constexpr QLatin1String kCategoryProfile("Profile");
constexpr QLatin1String kCategoryCreateWidget("CreateWidget");
constexpr QLatin1String kCategoryChangeWidgetPicture("ChangeWidgetPicture");
constexpr QLatin1String kCategoryChangeWidgetTitle("ChangeWidgetTitle");
constexpr QLatin1String kCategoryExecuteWidget("ExecuteWidget");
constexpr QLatin1String kCategoryRecordTime("RecordTime");
constexpr QLatin1String kCategoryStreamTime("StreamTime");
constexpr QLatin1String kCategorySettingSurroundingLight("SettingSurroundingLight");
constexpr QLatin1String kCategorySetSourceState("SetSourceState");
constexpr QLatin1String kCategorySetAudioState("SetAudioState");
constexpr QLatin1String kCategorySettingHotkey("SettingHotkey");
constexpr QLatin1String kCategoryTextLength("TextLength");
constexpr QLatin1String kCategorySettingPlayerAction("SettingPlayerAction");
constexpr QLatin1String kCategorySettingMuteAction("SettingMuteAction");
constexpr QLatin1String kCategorySettingMultimedia("SettingMultimedia");
constexpr QLatin1String kCategorySettingWebAccount("SettingWebAccount");
constexpr QLatin1String kCategoryExecuteWebUserInfo("ExecuteWebUserInfo");
constexpr QLatin1String kActionSystemId("System Id");
constexpr QLatin1String kActionProcessorName("Processor Name");
constexpr QLatin1String kActionRAMSize("RAM Size");
constexpr QLatin1String kActionChipsetModel("Chipset Model");
constexpr QLatin1String kActionResolution("Resolution");
constexpr QLatin1String kActionPixelDepth("Pixel Depth");
constexpr QLatin1String kActionSystemVersion("System Version");
constexpr QLatin1String kActionKernelVersion("Kernel Version");
constexpr QLatin1String kActionCountry("Country");
constexpr QLatin1String kActionLanguage("Language");
constexpr QLatin1String kActionAppVersion("App Version");
constexpr QLatin1String kActionDevices("Devices");
constexpr QLatin1String kActionDeviceName("Device Name");
constexpr QLatin1String kActionLedPattern("Led Pattern");
constexpr QLatin1String kActionLedColor("Led Color");
constexpr QLatin1String kActionAudioPeak("Audio Peak");
constexpr QLatin1String kActionAudioTrack("Audio Track");
constexpr QLatin1String kActionMicType("Mic Type");
constexpr QLatin1String kActionMicVolume("Mic Volume");
constexpr QLatin1String kActionAudioMode("Audio Mode");
constexpr QLatin1String kActionFirmwareVersion("Firmware Version");
constexpr QLatin1String kActionDriverVersion("Driver Version");
constexpr QLatin1String kActionCreateWidgetProfile("Create Widget Profile");
constexpr QLatin1String kActionDeleteWidgetProfile("Delete Widget Profile");
constexpr QLatin1String kActionUpdateWidgetProfileTitle("Update Widget Profile Title");
constexpr QLatin1String kActionSelectWidgetProfile("Select Widget Profile");
constexpr QLatin1String kActionSaveWidgetProfile("Save Widget Profile");
constexpr QLatin1String kActionResetWidgetProfile("Reset Widget Profile");
constexpr QLatin1String kActionCreateWidget("Create Widget");
constexpr QLatin1String kActionDeleteWidget("Delete Widget");
constexpr QLatin1String kActionMoveWidget("Move Widget");
constexpr QLatin1String kActionRunWidget("Run Widget");
constexpr QLatin1String kActionCreateFnKey("Create Fn Key");
constexpr QLatin1String kActionDeleteFnKey("Delete Fn Key");
constexpr QLatin1String kActionMoveFnKey("Move Fn Key");
constexpr QLatin1String kActionRunFnKey("Run Fn Key");
constexpr QLatin1String kActionCreateMixerProfile("Create Mixer Profile");
constexpr QLatin1String kActionDeleteMixerProfile("Delete Mixer Profile");
constexpr QLatin1String kActionUpdateMixerProfileTitle("Update Mixer Profile Title");
constexpr QLatin1String kActionSelectMixerProfile("Select Mixer Profile");
constexpr QLatin1String kActionSaveMixerProfile("Save Mixer Profile");
constexpr QLatin1String kActionResetMixerProfile("Reset Mixer Profile");
constexpr QLatin1String kActionUpdateDeckTitle("Update Deck Title");
constexpr QLatin1String kActionUpdateDeckVolume("Update Deck Volume");
constexpr QLatin1String kActionMuteDeck("Mute Deck");
constexpr QLatin1String kActionUnmuteDeck("Unmute Deck");
constexpr QLatin1String kActionUpdateKnobTitle("Update Knob Title");
constexpr QLatin1String kActionUpdateKnobType("Update Knob Type");
constexpr QLatin1String kActionUpdateKnobVolume("Update Knob Volume");
constexpr QLatin1String kActionMuteKnob("Mute Knob");
constexpr QLatin1String kActionUnmuteKnob("Unmute Knob");
constexpr QLatin1String kActionPluginObs("PluginObs");
constexpr QLatin1String kActionPluginSlobs("PluginSlobs");
constexpr QLatin1String kActionPluginVidorra("PluginVidorra");
constexpr QLatin1String kActionPluginSystem("PluginSystem");
constexpr QLatin1String kActionPluginMixer("PluginMixer");
constexpr QLatin1String kActionPluginYoutube("PluginYoutube");
constexpr QLatin1String kActionPluginTwitch("PluginTwitch");
constexpr QLatin1String kActionPluginWebApp("PluginWebApp");
constexpr QLatin1String kActionPluginSpotify("PluginSpotify");
constexpr QLatin1String kActionPluginObsSceneOn("PluginObsSceneOn");
constexpr QLatin1String kActionPluginObsSceneOff("PluginObsSceneOff");
constexpr QLatin1String kActionPluginObsRecordOn("PluginObsRecordOn");
constexpr QLatin1String kActionPluginObsRecordOff("PluginObsRecordOff");
constexpr QLatin1String kActionPluginObsStreamOn("PluginObsStreamOn");
constexpr QLatin1String kActionPluginObsStreamOff("PluginObsStreamOff");
constexpr QLatin1String kActionPluginObsSourceOn("PluginObsSourceOn");
constexpr QLatin1String kActionPluginObsSourceOff("PluginObsSourceOff");
constexpr QLatin1String kActionPluginObsAudioOn("PluginObsAudioOn");
constexpr QLatin1String kActionPluginObsAudioOff("PluginObsAudioOff");
constexpr QLatin1String kActionPluginVidorraSceneOn("PluginVidorraSceneOn");
constexpr QLatin1String kActionPluginVidorraSceneOff("PluginVidorraSceneOff");
constexpr QLatin1String kActionPluginVidorraRecordOn("PluginVidorraRecordOn");
constexpr QLatin1String kActionPluginVidorraRecordOff("PluginVidorraRecordOff");
constexpr QLatin1String kActionPluginVidorraStreamOn("PluginVidorraStreamOn");
constexpr QLatin1String kActionPluginVidorraStreamOff("PluginVidorraStreamOff");
constexpr QLatin1String kActionPluginVidorraSourceOn("PluginVidorraSourceOn");
constexpr QLatin1String kActionPluginVidorraSourceOff("PluginVidorraSourceOff");
constexpr QLatin1String kActionPluginVidorraSceenshot("PluginVidorraSceenshot");
constexpr QLatin1String kActionPluginSystemWebsite("PluginSystemWebsite");
constexpr QLatin1String kActionPluginSystemAppFile("PluginSystemAppFile");
constexpr QLatin1String kActionPluginSystemHotkey("PluginSystemHotkey");
constexpr QLatin1String kActionPluginSystemMultimedia("PluginSystemMultimedia");
constexpr QLatin1String kActionPluginSystemTEXT("PluginSystemTEXT");
constexpr QLatin1String kActionPluginMixerMonitorUnmute("PluginMixerMonitorUnmute");
constexpr QLatin1String kActionPluginMixerMonitorMute("PluginMixerMonitorMute");
constexpr QLatin1String kActionPluginMixerMuteUnmute("PluginMixerMute-Unmute");
constexpr QLatin1String kActionPluginMixerMuteMute("PluginMixerMute-Mute");
constexpr QLatin1String kActionPluginMixerSwitchProfileHotkey("PluginMixerSwitchProfileHotkey");
constexpr QLatin1String kActionPluginMixerSwitchProfileMixer("PluginMixerSwitchProfileMixer");
constexpr QLatin1String kActionPluginMixerSoundboardPlayer("PluginMixerSoundboardPlayer");
constexpr QLatin1String kActionPluginMixerSoundboardStop("PluginMixerSoundboardStop");
constexpr QLatin1String kActionPluginYoutubeFollwer("PluginYoutubeFollwer");
constexpr QLatin1String kActionPluginYoutubeChat("PluginYoutubeChat");
constexpr QLatin1String kActionPluginTwitchViewer("PluginTwitchViewer");
constexpr QLatin1String kActionPluginTwitchFollwer("PluginTwitchFollwer");
constexpr QLatin1String kActionPluginTwitchChat("PluginTwitchChat");
constexpr QLatin1String kActionPluginSpotifyNext("PluginSpotifyNext");
constexpr QLatin1String kActionPluginSpotifyPrevious("PluginSpotifyPrevious");
constexpr QLatin1String kActionPluginSpotifyVolUp("PluginSpotifyVolUp");
constexpr QLatin1String kActionPluginSpotifyVolDown("PluginSpotifyVolDown");
constexpr QLatin1String kActionPluginSpotifyPlay("PluginSpotifyPlay");
constexpr QLatin1String kActionPluginSpotifyPause("PluginSpotifyPause");
constexpr QLatin1String kActionPluginSpotifyShuffleOn("PluginSpotifyShuffleOn");
constexpr QLatin1String kActionPluginSpotifyShuffleOff("PluginSpotifyShuffleOff");
constexpr QLatin1String kActionPluginSpotifyRepeatOff("PluginSpotifyRepeatOff");
constexpr QLatin1String kActionPluginSpotifyRepeatAll("PluginSpotifyRepeatAll");
constexpr QLatin1String kActionPluginSpotifyRepeatOne("PluginSpotifyRepeatOne");
constexpr QLatin1String kLabelTextLength("TextLength");
constexpr QLatin1String kLabelXLR48V("XLR 48V");
constexpr QLatin1String kLabelXLRDYNAMIC("XLR DYNAMIC");
constexpr QLatin1String kLabel63MM("6.3 MM");
constexpr QLatin1String kLabelMicMIC("Mic_MIC");
constexpr QLatin1String kLabelMicLINEIN("Mic_LINE_IN");
constexpr QLatin1String kLabelMicCONSOL("Mic_CONSOL");
constexpr QLatin1String kLabelMicSYSTEM("Mic_SYSTEM");
constexpr QLatin1String kLabelMicGAME("Mic_GAME");
constexpr QLatin1String kLabelMicCHAT("Mic_CHAT");
constexpr QLatin1String kLabelAudioModeBasic("Audio Mode - Basic");
constexpr QLatin1String kLabelAudioModeAdvanced("Audio Mode - Advanced");
constexpr QLatin1String kLabelBasic("basic");
constexpr QLatin1String kLabelAdvanced("advanced");
constexpr QLatin1String kLabelWidgetType("Widget Type");
constexpr QLatin1String kLabelWidgetPos("Widget Pos");
constexpr QLatin1String kLabelScene("Scene");
constexpr QLatin1String kLabelRecord("Record");
constexpr QLatin1String kLabelStream("Stream");
constexpr QLatin1String kLabelSource("Source");
constexpr QLatin1String kLabelAudio("Audio");
constexpr QLatin1String kLabelScreenShot("ScreenShot");
constexpr QLatin1String kLabelWebsite("Website");
constexpr QLatin1String kLabelAppFile("AppFile");
constexpr QLatin1String kLabelHotkey("Hotkey");
constexpr QLatin1String kLabelMultimedia("Multimedia");
constexpr QLatin1String kLabelText("Text");
constexpr QLatin1String kLabelMonitor("Monitor");
constexpr QLatin1String kLabelMixSwitch("MixSwitch");
constexpr QLatin1String kLabelHotkeyProfileSwitch("HotkeyProfileSwitch");
constexpr QLatin1String kLabelMixerProfileSwitch("MixerProfileSwitch");
constexpr QLatin1String kLabelMute("Mute");
constexpr QLatin1String kLabelSoundboardPlayer("SoundboardPlayer");
constexpr QLatin1String kLabelSoundboardStop("SoundboardStop");
constexpr QLatin1String kLabelFollwer("Follwer");
constexpr QLatin1String kLabelChat("Chat");
constexpr QLatin1String kLabelNextSong("NextSong");
constexpr QLatin1String kLabelPreviousSong("PreviousSong");
constexpr QLatin1String kLabelVolUp("VolUp");
constexpr QLatin1String kLabelVolDown("VolDown");
constexpr QLatin1String kLabelPlayPause("PlayPause");
constexpr QLatin1String kLabelShuffle("Shuffle");
constexpr QLatin1String kLabelRepeat("Repeat");
constexpr QLatin1String kLabelPlayingInfo("PlayingInfo");
constexpr QLatin1String kLabelJPG("JPG");
constexpr QLatin1String kLabelPNG("PNG");
constexpr QLatin1String kLabelGIF("GIF");
constexpr QLatin1String kLabelOn("On");
constexpr QLatin1String kLabelOff("Off");
constexpr QLatin1String kLabelRecordDuration("RecordDuration");
constexpr QLatin1String kLabelStreamDuration("StreamDuration");
constexpr QLatin1String kLabelPlayOrPause("Play/Pause");
constexpr QLatin1String kLabelStop("Stop");
constexpr QLatin1String kLabelPreviouseTrack("Previouse Track");
constexpr QLatin1String kLabelNextTrack("Next Track");
constexpr QLatin1String kLabelMuteOrUnmute("Mute/Unmute");
constexpr QLatin1String kLabelVolumeUp("Volume Up");
constexpr QLatin1String kLabelVolumeDown("Volume Down");
constexpr QLatin1String kLabelPlay("Play");
constexpr QLatin1String kLabelRestart("Restart");
constexpr QLatin1String kLabelPlayOrStop("Play/Stop");
constexpr QLatin1String kLabelPlayOrRestart("Play/Restart");
constexpr QLatin1String kLabelLoopOrStop("Loop/Stop");
constexpr QLatin1String kLabelMuteAllChannel("MuteAllChannel");
constexpr QLatin1String kLabelMuteBySelection("MuteBySelection");
} // namespace KdAnalytics

// Web plug-in JSON-RPC method names.
namespace KdPluginRpc {
constexpr QLatin1String kPluginRegisterPlugin("plugin.register.plugin");
constexpr QLatin1String kPluginRegisterProperty("plugin.register.property");
constexpr QLatin1String kPluginGetSettings("plugin.get.settings");
constexpr QLatin1String kPluginSetSettings("plugin.set.settings");
constexpr QLatin1String kPluginDidReceiveSettings("plugin.did.receive.settings");
constexpr QLatin1String kPluginSendToPlugin("plugin.send.to.plugin");
constexpr QLatin1String kPluginSendToProperty("plugin.send.to.property");
constexpr QLatin1String kPluginSetStates("plugin.set.states");
constexpr QLatin1String kPluginSetStyle("plugin.set.style");
constexpr QLatin1String kPluginSetLanguage("plugin.set.language");
constexpr QLatin1String kPluginKeyDown("plugin.key.down");
constexpr QLatin1String kPluginKeyUp("plugin.key.up");
constexpr QLatin1String kPluginAppTriggered("plugin.app.triggered");
constexpr QLatin1String kPluginNotifyHostingAppConnection("plugin.notify.hosting.app.connection");
constexpr QLatin1String kPluginGetSlobsParam("plugin.get.slobs.param");
constexpr QLatin1String kPluginSetSlobsParam("plugin.set.slobs.param");
} // namespace KdPluginRpc

// Plug-in event envelope keys and event types.
namespace KdPluginEvent {
constexpr QLatin1String kTarget("target");
constexpr QLatin1String kEvent("event");
constexpr QLatin1String kType("type");
constexpr QLatin1String kSDKVersion("SDKVersion");
constexpr QLatin1String kAppVersion("AppVersion");
constexpr QLatin1String kPayload("payload");
constexpr QLatin1String kKeyDown("qrv.kd.plugin.event.key.down");
constexpr QLatin1String kKeyUp("qrv.kd.plugin.event.key.up");
constexpr QLatin1String kAppTriggered("qrv.kd.plugin.event.app.triggered");
constexpr QLatin1String kGetSettings("qrv.kd.plugin.event.get.settings");
constexpr QLatin1String kSetSettings("qrv.kd.plugin.event.set.settings");
constexpr QLatin1String kDidReceiveSettings("qrv.kd.plugin.event.did.receive.settings");
constexpr QLatin1String kDidUpdateSettings("qrv.kd.plugin.event.did.update.settings");
constexpr QLatin1String kPluginWillAppear("qrv.kd.plugin.event.plugin.will.appear");
constexpr QLatin1String kPluginWillDisappear("qrv.kd.plugin.event.plugin.will.disappear");
constexpr QLatin1String kDeviceDidConnect("qrv.kd.plugin.event.device.did.connect");
constexpr QLatin1String kDeviceDidDisconnect("qrv.kd.plugin.event.device.did.disconnect");
constexpr QLatin1String kPropertyInspectorWillAppear("qrv.kd.plugin.event.plugin.property.inspector.will.appear");
constexpr QLatin1String kPropertyInspectorWillDisappear("qrv.kd.plugin.event.plugin.property.inspector.will.disappear");
constexpr QLatin1String kSetLanguage("qrv.set.language");
constexpr QLatin1String kWillRemove("qrv.will.remove");
constexpr QLatin1String kSetSlobsParam("qrv.set.slobs.param");
// Value of "SDKVersion" and "AppVersion" in the events that plug-ins send.
constexpr QLatin1String kSDKVersionValue("1.0.0");
constexpr QLatin1String kAppVersionValue("1.0.0");
constexpr QLatin1String kLanguage("language");
constexpr QLatin1String kToken("token");
constexpr QLatin1String kPort("port");
} // namespace KdPluginEvent

// Plug-in host: creation request and init-data keys, reply keys and texts, category tree.
namespace KdPluginHost {
constexpr QLatin1String kCategory("category");
constexpr QLatin1String kId("id");
constexpr QLatin1String kPayload("payload");
constexpr QLatin1String kPreset("preset");
constexpr QLatin1String kPluginInfo("pluginInfo");
constexpr QLatin1String kSuccess("success");
constexpr QLatin1String kError("error");
constexpr int kErrorUnsupportedCategory = 404;
constexpr QLatin1String kErrorFailedToInitialize("Failed to initialize plugin");
constexpr QLatin1String kErrorNoSuchPlugin("No such plugin");
constexpr QLatin1String kErrorTargetInvalid("The target is invalid");
constexpr QLatin1String kBuiltIn("built_in");
constexpr QLatin1String kV2("V2");
constexpr QLatin1String kSubnode("subnode");
constexpr QLatin1String kBuiltInCatalogPath(":/Resources/builtInPluginCategory_mac.json");
} // namespace KdPluginHost

// JSON-RPC 2.0 member names.
namespace KdJsonRpc {
constexpr QLatin1String kJsonrpc("jsonrpc");
constexpr QLatin1String kMethod("method");
constexpr QLatin1String kParams("params");
constexpr QLatin1String kId("id");
constexpr QLatin1String kResult("result");
constexpr QLatin1String kError("error");
} // namespace KdJsonRpc

// Command-hub commands, web-app container commands and notifications, and subjects.
namespace KdRemoteCommands {
constexpr QLatin1String kRegisterToServer("remote.command.register.to.server");
constexpr QLatin1String kSubscribeSubject("remote.command.subscribe.subject");
constexpr QLatin1String kSubscribeSubjects("remote.command.subscribe.subjects");
constexpr QLatin1String kSubjectMessage("remote.command.subject.message");
constexpr QLatin1String kSubjectSendMessage("remote.command.subject.send.message");
constexpr QLatin1String kQueryLoginStatus("remote.command.query.login.status");
constexpr QLatin1String kQueryCdnAccountInfo("remote.command.query.cdn.account.info");
constexpr QLatin1String kQueryMixerMute("remote.command.query.mixer.mute");
constexpr QLatin1String kUpdateMixerMute("remote.command.update.mixer.mute");
constexpr QLatin1String kQueryHeadphoneOutput("remote.command.query.headphone.output");
constexpr QLatin1String kUpdateHeadphoneOutput("remote.command.update.headphone.output");
constexpr QLatin1String kQueryMonitor("remote.command.query.monitor");
constexpr QLatin1String kUpdateMonitor("remote.command.update.monitor");
constexpr QLatin1String kQueryHotkeyProfile("remote.command.query.hotkey.profile");
constexpr QLatin1String kUpdateHotkeyProfile("remote.command.update.hotkey.profile");
constexpr QLatin1String kQueryMixerProfile("remote.command.query.mixer.profile");
constexpr QLatin1String kUpdateMixerProfile("remote.command.update.mixer.profile");
constexpr QLatin1String kUpdateSettingLoginpage("remote.command.update.setting.loginpage");
constexpr QLatin1String kUpdateCDNAccessToken("remote.command.update.CDN.access.token");
constexpr QLatin1String kUpdateRefreshCdnAccountToken("remote.command.update.refresh.cdn.account.token");
constexpr QLatin1String kUpdateFunctionKeyLedLevel("remote.command.update.function.key.led.level");
constexpr QLatin1String kUpdateFunctionKeyLedAppControl("remote.command.update.function.key.led.App.Control");
constexpr QLatin1String kUpdateFunctionKeyImageColor("remote.command.update.function.key.Image.Color");
constexpr QLatin1String kQueryFunctionkeySlot("remote.command.query.functionkey.slot");
constexpr QLatin1String kQueryPropertyDisplayItem("remote.command.query.property.display.item");
constexpr QLatin1String kRequestObsWebsocketsInfo("remote.command.request.obs.websockets.info");
constexpr QLatin1String kUpdateObsWebsocketsInfo("remote.command.update.obs.websockets.info");
constexpr QLatin1String kUpdateStreamlabsToken("remote.command.update.streamlabs.token");
constexpr QLatin1String kQueryLogin("remote.command.query.login");
constexpr QLatin1String kQueryLogout("remote.command.query.logout");
constexpr QLatin1String kLaunchSettingPage("LaunchSettingPage");
constexpr QLatin1String kRequestMixerParams("RequestMixerParams");
constexpr QLatin1String kUpdateMixerParams("UpdateMixerParams");
constexpr QLatin1String kUpdateGAPayload("UpdateGAPayload");
constexpr QLatin1String kNotificationAudioMixerVolumeChanged("NotificationAudioMixerVolumeChanged");
constexpr QLatin1String kNotificationAudioMixerMuted("NotificationAudioMixerMuted");
constexpr QLatin1String kNotificationAudioMixerModeChanged("NotificationAudioMixerModeChanged");
constexpr QLatin1String kNotificationAudioMixerPeakUpdated("NotificationAudioMixerPeakUpdated");
constexpr QLatin1String kSpotifyQueryAuthorizationState("SpotifyQueryAuthorizationState");
constexpr QLatin1String kSpotifyQueryDevices("SpotifyQueryDevices");
constexpr QLatin1String kSpotifyTransferDevice("SpotifyTransferDevice");
constexpr QLatin1String kSpotifyPlay("SpotifyPlay");
constexpr QLatin1String kSpotifyPause("SpotifyPause");
constexpr QLatin1String kSpotifyNextTrack("SpotifyNextTrack");
constexpr QLatin1String kSpotifyPrevTrack("SpotifyPrevTrack");
constexpr QLatin1String kSpotifyShuffleState("SpotifyShuffleState");
constexpr QLatin1String kSpotifyRepeatMode("SpotifyRepeatMode");
constexpr QLatin1String kSpotifySetVolume("SpotifySetVolume");
constexpr QLatin1String kNotificationSpotifyCurrentlyPlaying("NotificationSpotifyCurrentlyPlaying");
constexpr QLatin1String kSubjectMixerMute("remote.subject.mixer.mute");
constexpr QLatin1String kSubjectHeadphoneOutput("remote.subject.headphone.output");
constexpr QLatin1String kSubjectMonitor("remote.subject.monitor");
constexpr QLatin1String kSubjectSwitchHotkeyProfile("remote.subject.switch.hotkey.profile");
constexpr QLatin1String kSubjectSwitchMixerProfile("remote.subject.switch.mixer.profile");
constexpr QLatin1String kSubjectSoundBoardStop("remote.subject.sound.board.stop");
constexpr QLatin1String kSubjectAudioMixerParams("remote.subject.audio.mixer.params");
constexpr QLatin1String kSubjectFunctionkeySlot("remote.subject.functionkey.slot");
constexpr QLatin1String kSubjectPropertyDisplay("remote.subject.property.display");
constexpr QLatin1String kSubjectObsWebsocketsInfo("remote.subject.obs.websockets.info");
constexpr QLatin1String kSubjectStreamlabsToken("remote.subject.streamlabs.token");
constexpr QLatin1String kSubjectLoginStatus("remote.subject.login.status");
constexpr QLatin1String kSubjectCdnTokenUpdated("remote.subject.cdn.token.updated");
constexpr QLatin1String kSubjectSpotify("remote.subject.spotify");
// The hub's server name, frame keys, answer texts and the values they carry.
constexpr QLatin1String kServerName("KdMixerPluginService");
constexpr QLatin1String kTask("task");
constexpr QLatin1String kSuccess("success");
constexpr QLatin1String kError("error");
constexpr QLatin1String kSubject("subject");
constexpr QLatin1String kSubjects("subjects");
constexpr QLatin1String kResult("result");
constexpr QLatin1String kLoginStatus("loginStatus");
constexpr QLatin1String kAccessToken("accessToken");
constexpr QLatin1String kCdnAccessToken("access_token");
constexpr QLatin1String kCdnRefreshToken("refresh_token");
constexpr QLatin1String kMethod("method");
constexpr QLatin1String kParams("params");
constexpr QLatin1String kPage("page");
constexpr QLatin1String kMuted("muted");
constexpr QLatin1String kMixers("mixers");
constexpr QLatin1String kOn("on");
constexpr QLatin1String kProfileId("profileId");
constexpr QLatin1String kSender("sender");
constexpr QLatin1String kLevel("level");
constexpr QLatin1String kAppName("appName");
constexpr QLatin1String kFunctionName("functionName");
constexpr QLatin1String kStatus("status");
constexpr QLatin1String kAccountsId("accounts_id");
constexpr QLatin1String kId("id");
constexpr QLatin1String kType("type");
constexpr QLatin1String kMode("mode");
constexpr QLatin1String kDeckSelected("deck_selected");
constexpr QLatin1String kQueryMemberCdnList("QueryMemberCdnList");
constexpr QLatin1String kQueryDeleteAccount("QueryDeleteAccount");
constexpr QLatin1String kErrorNoValidTask("No valid task");
constexpr QLatin1String kErrorNoClient("No client");
constexpr QLatin1String kErrorNoSubjectAdded("No subject added");
constexpr QLatin1String kErrorNoDevice("No device");
constexpr QLatin1String kErrorContentWasBroken("Content was broken");
constexpr int kErrorNotSignedIn = 404;
// "page" values of "LaunchSettingPage" as the clients send them.
constexpr int kSettingPageStreamlabsSignIn = 0;
constexpr int kSettingPageStreamlabsToken = 1;
constexpr int kSettingPageStreamlabsReady = 2;
constexpr int kSettingPageObsAuthentication = 3;
constexpr int kSettingPageMembership = 4;
constexpr int kSettingPageHardware = 5;
} // namespace KdRemoteCommands

// Profile JSON keys and the software categories of the software-information reply.
namespace KdProfileKeys {
constexpr QLatin1String kSuccess("success");
constexpr QLatin1String kId("id");
constexpr QLatin1String kCategory("category");
constexpr QLatin1String kType("type");
constexpr QLatin1String kMode("mode");
constexpr QLatin1String kOutput("output");
constexpr QLatin1String kTitle("title");
constexpr QLatin1String kSubtitle("subtitle");
constexpr QLatin1String kHotkey("hotkey");
constexpr QLatin1String kWidget("widget");
constexpr QLatin1String kWidgets("widgets");
constexpr QLatin1String kDeck("deck");
constexpr QLatin1String kGroup("group");
constexpr QLatin1String kDecks("decks");
constexpr QLatin1String kFunctionKey("function_key");
constexpr QLatin1String kMenuIcon("menu_icon");
constexpr QLatin1String kPanelIcon("panel_icon");
constexpr QLatin1String kWidth("width");
constexpr QLatin1String kHeight("height");
constexpr QLatin1String kWidgetsNode("widgets_node");
constexpr QLatin1String kMixerNode("mixer_node");
constexpr QLatin1String kMixerHalf("mixer_half");
constexpr QLatin1String kSub("sub");
constexpr QLatin1String kSlot("slot");
constexpr QLatin1String kPage("page");
constexpr QLatin1String kX("x");
constexpr QLatin1String kY("y");
constexpr QLatin1String kGroupId("group_id");
constexpr QLatin1String kParam("param");
constexpr QLatin1String kBuiltIn("built_in");
constexpr QLatin1String kSubnode("subnode");
constexpr QLatin1String kExpand("expand");
constexpr QLatin1String kMic("mic");
constexpr QLatin1String kLineIn("line_in");
constexpr QLatin1String kConsole("console");
constexpr QLatin1String kSystem("system");
constexpr QLatin1String kGame("game");
constexpr QLatin1String kChat("chat");
constexpr QLatin1String kLevel("level");
constexpr QLatin1String kVolume("volume");
constexpr QLatin1String kMonitor("monitor");
constexpr QLatin1String kMuted("muted");
constexpr QLatin1String kKnobs("knobs");
constexpr QLatin1String kSoftwareApplication("10");
constexpr QLatin1String kSoftwareFirmware("20");
constexpr QLatin1String kSoftwareDriver("120");
} // namespace KdProfileKeys

// Profile task names, the members of a task and its reply, and the dispatcher's own texts.
namespace KdProfileTask {
constexpr QLatin1String kTask("task");
constexpr QLatin1String kParam("param");
constexpr QLatin1String kSuccess("success");
constexpr QLatin1String kError("error");
constexpr QLatin1String kResult("result");
constexpr QLatin1String kSource("source");
constexpr QLatin1String kTarget("target");
constexpr QLatin1String kEvent("event");
constexpr QLatin1String kProfileId("profile_id");
constexpr QLatin1String kSourceId("source_id");
constexpr QLatin1String kMic48V("48V");
constexpr QLatin1String kMicGain("micGain");
constexpr QLatin1String kErrorUnknown("Unknown Error");
constexpr QLatin1String kErrorNoSuchProfile("No such profile");
constexpr QLatin1String kErrorNoProfileExisted("No profile existed !!");
constexpr QLatin1String kErrorNotInitialised("The profile controller is not initialised");
constexpr QLatin1String kNewHotkeyProfileTitle("New Hotkey Profile");
// Every task name begins with this.
constexpr QLatin1String kPrefix("profile.controller.task.");
constexpr QLatin1String kQueryPluginCategory("profile.controller.task.query.plugin.category");
constexpr QLatin1String kQueryProfiles("profile.controller.task.query.profiles");
constexpr QLatin1String kQueryProfileContent("profile.controller.task.query.profile.content");
constexpr QLatin1String kCreateWidgetProfile("profile.controller.task.create.widget.profile");
constexpr QLatin1String kUpdateHotkeyProfileTitle("profile.controller.task.update.hotkey.profile.title");
constexpr QLatin1String kSwitchHotkeyProfile("profile.controller.task.switch.hotkey.profile");
constexpr QLatin1String kDeleteWidgetProfile("profile.controller.task.delete.widget.profile");
constexpr QLatin1String kQueryRecentUsedHotkeyProfile("profile.controller.task.query.recent.used.hotkey.profile");
constexpr QLatin1String kRestoreHotkeyProfileTitle("profile.controller.task.restore.hotkey.profile.title");
constexpr QLatin1String kCreatePlugin("profile.controller.task.create.plugin");
constexpr QLatin1String kUpdatePluginSlot("profile.controller.task.update.plugin.slot");
constexpr QLatin1String kQueryPlugin("profile.controller.task.query.plugin");
constexpr QLatin1String kDeletePlugin("profile.controller.task.delete.plugin");
constexpr QLatin1String kQueryMixerProfiles("profile.controller.task.query.mixer.profiles");
constexpr QLatin1String kCreateMixerProfile("profile.controller.task.create.mixer.profile");
constexpr QLatin1String kQueryMixerProfileContent("profile.controller.task.query.mixer.profile.content");
constexpr QLatin1String kUpdateMixerProfileTitle("profile.controller.task.update.mixer.profile.title");
constexpr QLatin1String kUpdateMixerProfileMicParam("profile.controller.task.update.mixer.profile.mic.param");
constexpr QLatin1String kUpdateMixerProfileDeckParameters(
    "profile.controller.task.update.mixer.profile.deck.parameters");
constexpr QLatin1String kUpdateMixerProfileKnobParameters(
    "profile.controller.task.update.mixer.profile.knob.parameters");
constexpr QLatin1String kSwitchMixerProfile("profile.controller.task.switch.mixer.profile");
constexpr QLatin1String kRemoveMixerProfile("profile.controller.task.remove.mixer.profile");
constexpr QLatin1String kQueryProfileMixerMode("profile.controller.task.query.profile.mixer.mode");
constexpr QLatin1String kUpdateProfileMixerMode("profile.controller.task.update.profile.mixer.mode");
constexpr QLatin1String kQueryProfileMixerOutput("profile.controller.task.query.profile.mixer.output");
constexpr QLatin1String kUpdateProfileMixerOutput("profile.controller.task.update.profile.mixer.output");
constexpr QLatin1String kUpdateRecentUsedMixerProfile("profile.controller.task.update.recent.used.mixer.profile");
constexpr QLatin1String kQueryRecentUsedMixerProfile("profile.controller.task.query.recent.used.mixer.profile");
constexpr QLatin1String kSentEventToPlugin("profile.controller.task.sent.event.to.plugin");
} // namespace KdProfileTask

// Applications whose state drives the interactive lights.
namespace KdLightApp {
constexpr QLatin1String kVID4("VID4");
constexpr QLatin1String kOBS("OBS");
constexpr QLatin1String kSlobs("SLOBS");
constexpr QLatin1String kRECORD("RECORD");
constexpr QLatin1String kSTREAM("STREAM");
} // namespace KdLightApp

// Plug-in category identifiers, in the order of the host's supported list.
namespace KdPluginCategory {
constexpr QLatin1String kMixerMixerVolumes("com.quorvex.mixer.mixer.volumes");
constexpr QLatin1String kQuorvexMixerGroup("com.quorvex.quorvexMixer.group");
constexpr QLatin1String kQuorvexMixerMuteAudioChannel("com.quorvex.quorvexMixer.muteAudioChannel");
constexpr QLatin1String kQuorvexMixerEQ("com.quorvex.quorvexMixer.EQ");
constexpr QLatin1String kQuorvexMixerSwitchHotkeyProfile("com.quorvex.quorvexMixer.switchHotkeyProfile");
constexpr QLatin1String kQuorvexMixerSwitchMixerProfile("com.quorvex.quorvexMixer.switchMixerProfile");
constexpr QLatin1String kQuorvexMixerMonitor("com.quorvex.quorvexMixer.monitor");
constexpr QLatin1String kQuorvexMixerMixSwitch("com.quorvex.quorvexMixer.mixSwitch");
constexpr QLatin1String kMixerSoundboardPlayer("com.quorvex.mixer.soundboard.player");
constexpr QLatin1String kMixerSoundboardStop("com.quorvex.mixer.soundboard.stop");
constexpr QLatin1String kSystemOpenurl("com.quorvex.system.openurl");
constexpr QLatin1String kSystemOpenapp("com.quorvex.system.openapp");
constexpr QLatin1String kSystemHotkey("com.quorvex.system.hotkey");
constexpr QLatin1String kSystemText("com.quorvex.system.text");
constexpr QLatin1String kSystemMultimedia("com.quorvex.system.multimedia");
constexpr QLatin1String kObsStudioScene("com.quorvex.obsStudio.scene");
constexpr QLatin1String kObsStudioSource("com.quorvex.obsStudio.source");
constexpr QLatin1String kObsStudioMixerAudio("com.quorvex.obsStudio.mixerAudio");
constexpr QLatin1String kObsStudioRecord("com.quorvex.obsStudio.record");
constexpr QLatin1String kObsStudioStream("com.quorvex.obsStudio.stream");
constexpr QLatin1String kVidorraScene("com.quorvex.vidorra.scene");
constexpr QLatin1String kVidorraSource("com.quorvex.vidorra.source");
constexpr QLatin1String kVidorraScreenshot("com.quorvex.vidorra.screenshot");
constexpr QLatin1String kVidorraRecord("com.quorvex.vidorra.record");
constexpr QLatin1String kVidorraStream("com.quorvex.vidorra.stream");
constexpr QLatin1String kYoutubeFollower("com.quorvex.youtube.follower");
constexpr QLatin1String kYoutubeSubscribe("com.quorvex.youtube.subscribe");
constexpr QLatin1String kYoutubeChatbox("com.quorvex.youtube.chatbox");
constexpr QLatin1String kTwitchChatbox("com.quorvex.twitch.chatbox");
constexpr QLatin1String kTwitchViewer("com.quorvex.twitch.viewer");
constexpr QLatin1String kTwitchFollower("com.quorvex.twitch.follower");
constexpr QLatin1String kSpotifyPlay("com.quorvex.spotify.play");
constexpr QLatin1String kSpotifyNext("com.quorvex.spotify.next");
constexpr QLatin1String kSpotifyPrevious("com.quorvex.spotify.previous");
constexpr QLatin1String kSpotifyVolumeUp("com.quorvex.spotify.volume.up");
constexpr QLatin1String kSpotifyVolumeDown("com.quorvex.spotify.volume.down");
constexpr QLatin1String kSpotifyShuffle("com.quorvex.spotify.shuffle");
constexpr QLatin1String kSpotifyRepeat("com.quorvex.spotify.repeat");
constexpr QLatin1String kSpotifyInfo("com.quorvex.spotify.info");
constexpr QLatin1String kSlobsWebappRecord("com.quorvex.slobs.webapp.record");
constexpr QLatin1String kSlobsWebappStream("com.quorvex.slobs.webapp.stream");
constexpr QLatin1String kSlobsWebappScene("com.quorvex.slobs.webapp.scene");
constexpr QLatin1String kSlobsWebappMute("com.quorvex.slobs.webapp.mute");
constexpr QLatin1String kSlobsWebappSource("com.quorvex.slobs.webapp.source");
constexpr QLatin1String kSlobsMixeraudio("com.quorvex.slobs.mixeraudio");
constexpr QLatin1String kSlobsRecord("com.quorvex.slobs.record");
constexpr QLatin1String kSlobsStream("com.quorvex.slobs.stream");
constexpr QLatin1String kSlobsScene("com.quorvex.slobs.scene");
constexpr QLatin1String kSlobsSource("com.quorvex.slobs.source");
} // namespace KdPluginCategory
