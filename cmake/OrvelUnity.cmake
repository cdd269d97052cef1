# The library compiles in batches of twelve source files (a unity build; the size is set in
# the main CMakeLists.txt): each batch parses the Qt headers once instead of twelve times,
# which more than halves its compile time.
# Files whose file-local helpers share a name with another file's are compiled alone.
set(ORVEL_UNITY_ALONE
    app/MainControllerAccount.cpp
    app/MainControllerFirmware.cpp
    app/MainControllerMixer.cpp
    device/ImageScaler.cpp # processor-specific code; alone, so the other batches stay as they were
    device/JpegPlanes.cpp # processor-specific code too
    device/LedSetting.cpp
    hub/DelegateSLOBS.cpp
    hub/DelegateSpotify.cpp
    hub/KdMixerPluginDelegate.cpp
    hub/RemoteCommandController.cpp
    platform/AppLauncher.cpp
    platform/DriverInstaller.cpp
    platform/MediaKeyPoster.cpp
    platform/ProcessProbe.cpp
    platform/XTestKeyInjector.cpp # Xlib's macros (Status, None, Bool...) stay out of other files
    platform/PulseAudioSystem.cpp
    plugins/OBS/COBSControllerMessages.cpp
    plugins/QrvMixer/MixerDashboard/PluginMixerDashboard.cpp
    plugins/QrvMixer/PluginMixerMute.cpp
    plugins/QrvMixer/PluginSoundBoardPlayer.cpp
    plugins/QrvMixer/PluginSwitchMixerProfile.cpp
    plugins/Spotify/SpotifyPropertyPage.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyNext.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyPlayInfo.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyVolDown.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyPlayPause.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyPrevious.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyRepeat.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyShuffle.cpp
    plugins/Spotify/WidgetPropertyPluginSpotifyVolUp.cpp
    plugins/Streamlabs/CSLOBSControllerRequests.cpp
    plugins/Streamlabs/CSLOBSControllerSourceEvents.cpp
    plugins/System/PluginCreateGroup.cpp
    plugins/System/PluginInputHotkey.cpp
    plugins/System/PluginInputText.cpp
    plugins/System/PluginOpenUrl.cpp
    plugins/System/PluginSystemMultimedia.cpp
    plugins/Vidorra/PluginVidorraScenes.cpp
    profiles/MixerProfileController.cpp
    settings/KeychainSecretStore.cpp # GLib's and libsecret's headers stay out of other files
    ui/WidgetAudioMixerSubCell.cpp
    ui/WidgetHotKeySubCell.cpp
    ui/WidgetKnobInfoCell.cpp
    ui/WidgetMicCompressor.cpp
    ui/WidgetMicEcho.cpp
    ui/WidgetMicEqualizer.cpp
    ui/WidgetMicReverb.cpp
)
list(TRANSFORM ORVEL_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)
set_source_files_properties(${ORVEL_UNITY_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
