<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DownloadManager</name>
    <message>
        <source>LAB_REAMIN</source>
        <translation>Remaining</translation>
    </message>
    <message>
        <source>LAB_UNIT_HOUR</source>
        <translation>hr</translation>
    </message>
    <message>
        <source>LAB_UNIT_MIMUTE</source>
        <translation>min</translation>
    </message>
    <message>
        <source>LAB_UNIT_SECOND</source>
        <translation>sec</translation>
    </message>
    <message>
        <source>LAB_UPLOAD_COMPLETE</source>
        <translation>Complete</translation>
    </message>
</context>
<context>
    <name>KdProfileController</name>
    <message>
        <source>LAB_PANEL_HW_DEFAULT</source>
        <translation>Hotkeys &amp; Widgets Default</translation>
    </message>
</context>
<context>
    <name>MixerProfileController</name>
    <message>
        <source>LAB_PANEL_MIX_DEFAULT</source>
        <translation>Mixer Default</translation>
    </message>
</context>
<context>
    <name>WidgetMixerDashboardProperty</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_LOCK_MIX</source>
        <translation>Assign</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MIXER1</source>
        <translation>Creator Mix</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MIXER2</source>
        <translation>Audience Mix</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_INPUT_INDICATOR</source>
        <translation>Input Indicator</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_VOLUME_INDICATORS</source>
        <translation>Volume Indicators</translation>
    </message>
    <message>
        <source>LAB_SET_PEAK</source>
        <translation>Peak</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_OUTPUT_INDICATOR</source>
        <translation>Output Indicator</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>LAB_SIDEBAR_GROUP_QM</source>
        <translation>ORVEL</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_GROUP</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MUTE</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_HK_PROFILE_SWITCH</source>
        <translation>Hotkey Profile Switch </translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MX_PROFILE_SWITCH</source>
        <translation>Mixer Profile Switch </translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MONITOR</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_SOUNDBOARD_PLAYER</source>
        <translation>Soundboard Player</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_SOUNDBOARD_STOP</source>
        <translation>Soundboard Stop</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_GROUP_SYSTEM</source>
        <translation>System</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SYSTEM_SWITCH_M1_M2</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SYSTEM_APP_FILE</source>
        <translation>App/File</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SYSTEM_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SYSTEM_MULTIMEDIA</source>
        <translation>Multimedia</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SYSTEM_TEXT</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_VIDORRA_SCENE</source>
        <translation>Scene</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_VIDORRA_SCREENSHOT</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_VIDORRA_RECORD</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_VIDORRA_STREAM</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_VIDORRA_SOURCE</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_GROUP_STLOBS</source>
        <translation>Streamlabs OBS</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_STLOBS_SCENE</source>
        <translation>Scene</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_STLOBS_MIXER_AUDIO</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_STLOBS_RECORD</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_STLOBS_STREAM</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_STLOBS_SOURCE</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_GROUP_OBS</source>
        <translation>OBS Studio</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_OBS_SCENE</source>
        <translation>Scene</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_OBS_MIXER_AUDIO</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_OBS_RECORD</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_OBS_STREAM</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_OBS_SOURCE</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_GROUP_YT</source>
        <translation>YouTube</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_YT_MESSAGE</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_YT_WATCH</source>
        <translation>Watching Now</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_YT_CHATBOX</source>
        <translation>Chatbox</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_GROUP_TW</source>
        <translation>Twitch</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_TW_MESSAGE</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_TW_VEIWER</source>
        <translation>Viewer Count</translation>
    </message>
    <message>
        <source>LAB_HOTKEY_TW_CHATBOX</source>
        <translation>Chatbox</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_SWITCH</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_PLAYER</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>LAB_PANEL_HW_DEFAULT</source>
        <translation>Hotkeys &amp; Widgets Default</translation>
    </message>
    <message>
        <source>LAB_PANEL_MIX_DEFAULT</source>
        <translation>Mixer Default</translation>
    </message>
    <message>
        <source>LAB_QM_MIC</source>
        <translation>MIC</translation>
    </message>
    <message>
        <source>LAB_QM_LINEIN</source>
        <translation>LINE IN</translation>
    </message>
    <message>
        <source>LAB_QM_CONSOLE</source>
        <translation>CONSOLE</translation>
    </message>
    <message>
        <source>LAB_QM_SYSTEM</source>
        <translation>SYSTEM</translation>
    </message>
    <message>
        <source>LAB_QM_GAME</source>
        <translation>GAME</translation>
    </message>
    <message>
        <source>LAB_QM_CHAT</source>
        <translation>CHAT</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_GROUP_VIDORRA</source>
        <translation>Vidorra</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_PLAY_PAUSE</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_PREVIOUS_TRACK</source>
        <translation>Previous track</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_NEXT_TRACK</source>
        <translation>Next track</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SP_PLAY_URL</source>
        <translation>Play URL</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_VOLUME_INCREASE</source>
        <translation>Volume Up</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE</source>
        <translation>Volume Down</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SP_SHUFFLE</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SP_REPEAT</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_SP_PLAYING_NOW</source>
        <translation>Playing Now</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_YT_SUBSCRIBE</source>
        <translation>Subscribers</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_TW_FOLLOWER</source>
        <translation>Followers</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MIXER_DASHBOARD</source>
        <translation>Mixer Dashboard</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_QM_MIX_SWITCH</source>
        <translation>Mix Switch</translation>
    </message>
</context>
<context>
    <name>DialogProfileEventMessage</name>
    <message>
        <source>LAB_POPUP_PROFILE_NAME</source>
        <translation>Profile Name</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_ADD_NEW_PROFILE</source>
        <translation>Add New Profile</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_COPY_PROFILE</source>
        <translation>Copy Profile</translation>
    </message>
    <message>
        <source>LAB_UNDER_LINE_COPY</source>
        <translation> - copy</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_EDIT_PROFILE</source>
        <translation>Edit Profile</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_DELETE_PROFILE</source>
        <translation>Delete Profile</translation>
    </message>
    <message>
        <source>LAB_POPUP_DELETE_PROFILE_IFO1</source>
        <translation>Are you sure you want to delete it?</translation>
    </message>
    <message>
        <source>LAB_POPUP_DELETE_PROFILE_IFO2</source>
        <translation>This action cannot be undone.</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_RESUME_DEFAULT_PROFILE</source>
        <translation>Restore Default Profile</translation>
    </message>
    <message>
        <source>LAB_POPUP_RESUME_DEFAULT_PROFILE_IFO1</source>
        <translation>Are you sure you want to restore the default profile?</translation>
    </message>
    <message>
        <source>LAB_POPUP_RESUME_DEFAULT_PROFILE_IFO2</source>
        <translation>This action will delete all custom settings and restore to default settings.</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_DELETE_HK_WD</source>
        <translation>Delete Hotkey / Widget</translation>
    </message>
    <message>
        <source>LAB_OVERWRITE_TITLE</source>
        <translation>Overwrite Hotkey/Widget</translation>
    </message>
    <message>
        <source>LAB_OVERWRITE_ASK</source>
        <translation>Do you want to overwrite?</translation>
    </message>
    <message>
        <source>LAB_OVERWRITE_WARN</source>
        <translation>This action cannot be undone.</translation>
    </message>
    <message>
        <source>LAB_NO_ASK</source>
        <translation>Don’t ask me again.</translation>
    </message>
</context>
<context>
    <name>DialogMultiDevMessage</name>
    <message>
        <source>LAB_POPUP_TITLE_REMOVE_MULTIDEVICE</source>
        <translation>Remove Other Orvel Devices</translation>
    </message>
    <message>
        <source>LAB_POPUP_REMOVE_MULTIDEVICE_IFO1</source>
        <translation>This device does not support multi-unit on a computer.</translation>
    </message>
    <message>
        <source>LAB_POPUP_REMOVE_MULTIDEVICE_IFO2</source>
        <translation>Make sure there is only one unit connected to this computer.</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>DialogSuggestMessage</name>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DialogCdnAccountEventMessage</name>
    <message>
        <source>LAB_POPUP_TITLE_LIMIT</source>
        <translation>Limit Reached</translation>
    </message>
    <message>
        <source>LAB_POPUP_LIMIT_YT</source>
        <translation>The limit of three YouTube accounts has been reached.</translation>
    </message>
    <message>
        <source>LAB_POPUP_LIMIT_TW</source>
        <translation>The limit of three Twitch accounts has been reached.</translation>
    </message>
    <message>
        <source>LAB_POPUP_LIMIT_SLOBS_TOKEN</source>
        <translation>The limit of one Streamlabs OBS API Token has been reached.</translation>
    </message>
    <message>
        <source>LAB_POPUP_LIMIT_OBSWEBSOCKETS</source>
        <translation>The limit of one OBS WebSockets has been reached.</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_DELETE_ACCOUNT</source>
        <translation>Delete Account</translation>
    </message>
    <message>
        <source>LAB_POPUP_DELETE_ACCOUNT_IFO1</source>
        <translation>Are you sure you want to delete this account?</translation>
    </message>
    <message>
        <source>LAB_POPUP_DELETE_ACCOUNT_IFO2</source>
        <translation>Once deleted, you won&apos;t be able to link to this account.</translation>
    </message>
    <message>
        <source>LAB_ACCOUNT_DELETE</source>
        <translation>Cannot Delete Main Account</translation>
    </message>
    <message>
        <source>LAB_ACCOUNT_DELETE_IFO1</source>
        <translation>The main account cannot be deleted.</translation>
    </message>
    <message>
        <source>LAB_POPUP_TITLE_LOGIN</source>
        <translation>Sign In Required</translation>
    </message>
    <message>
        <source>LAB_POPUP_LOGIN_IFO1</source>
        <translation>No account is signed in.</translation>
    </message>
    <message>
        <source>LAB_POPUP_LOGIN_IFO2</source>
        <translation>Please sign in to your account and try again.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DialogPrivacy</name>
    <message>
        <source>LAB_TURN_ON_ACCESS</source>
        <translation>Enable Accessibility</translation>
    </message>
    <message>
        <source>LAB_TURN_ON_ACCESS_IFO</source>
        <translation>To get the most out of this device, select the Orvel checkbox in Security &amp; Privacy Accessibility.</translation>
    </message>
    <message>
        <source>LAB_MIC_ACCESS_TITLE</source>
        <translation>Microphone Access</translation>
    </message>
    <message>
        <source>LAB_MIC_ACCESS_TITLE_IFO1</source>
        <translation>Brevio Orvel would like to access the microphone.</translation>
    </message>
    <message>
        <source>LAB_MIC_ACCESS_TITLE_IFO2</source>
        <translation>Click OK to allow microphone access.</translation>
    </message>
    <message>
        <source>LAB_TURN_ON_PRIVACY</source>
        <translation>Enable Privacy</translation>
    </message>
    <message>
        <source>LAB_NOT_NOW</source>
        <translation>Not Now</translation>
    </message>
</context>
<context>
    <name>DialogRestartMessage</name>
    <message>
        <source>LAB_SET_TITLE_SETING</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>LAB_RESTART_APP</source>
        <translation>Please restart this program.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DialogSpotifyWaiting</name>
    <message>
        <source>LAB_POPUP_SP_AU_TITLE</source>
        <translation>Waiting for Spotify Authorization</translation>
    </message>
    <message>
        <source>LAB_POPUP_SP_AU_TITLE2</source>
        <translation>Complete the Spotify authorization in your browser.</translation>
    </message>
    <message>
        <source>LAB_POPUP_SP_AU_IFO</source>
        <translation>If the Spotify authorization process is completed, it will be automatically closed and the certification will be added. If you click [Terminate Authorization ], Orvel will not record the subsequent Spotify authentication process. Please try again if you want to use the Spotify plugin again.</translation>
    </message>
    <message>
        <source>LAB_STOP_AU</source>
        <translation>Terminate Authorization</translation>
    </message>
</context>
<context>
    <name>DialogSpotifyWarning</name>
    <message>
        <source>LAB_POPUP_LIMIT_SPOTIFY</source>
        <translation>The limit of one Spotify account has been reached.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DialogTutorial</name>
    <message>
        <source>LAB_SET_GUIDE</source>
        <translation>Setting Guide</translation>
    </message>
    <message>
        <source>LAB_HIBERNATION_SETTING</source>
        <translation>Do you want to turn off hibernation ?</translation>
    </message>
    <message>
        <source>LAB_HIBERNATION_EXPLAIN</source>
        <translation>Orvel will turn on hibernation if application is closed and the device has been idle for 20 minutes. </translation>
    </message>
    <message>
        <source>LAB_HIBERNATION_TURNOFF</source>
        <translation>Turn off hibernation</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T1</source>
        <translation>Organize your control center</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T1_IFO</source>
        <translation>Simply drag and drop widgets on to your control center.</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T2</source>
        <translation>Customize your widgets</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T2_IFO</source>
        <translation>Change your icon’s images, title and other settings. 
Make the Orvel yours.</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T3</source>
        <translation>Switch controls</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T3_IFO</source>
        <translation>Switch to your audio mixer settings by click on its selective area.</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T4</source>
        <translation>Microphone settings</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T4_IFO</source>
        <translation>Set your microphone’s gain, volume or even
turn on phantom power for your condenser microphone.</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T5</source>
        <translation>Microphone Effects</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T5_IFO</source>
        <translation>Noise gate, compressor, equalizer and more.
Modify your microphone’s input in detail.</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T6</source>
        <translation>Try Dual Mix</translation>
    </message>
    <message>
        <source>LAB_SET_GUIDE_T6_IFO</source>
        <translation>Dual Mix - Two independent and personalized audio experiences: 
One for you, the Creator, and one for your Audience</translation>
    </message>
    <message>
        <source>LAB_MIC_SETUP</source>
        <translation>Let&apos;s set up your microphone</translation>
    </message>
    <message>
        <source>LAB_MIC_EXPLAIN</source>
        <translation>We recommend setting up microphone volume and gain before exploring Brevio Orvel. You can set up multiple sound effects for your needs.</translation>
    </message>
    <message>
        <source>LAB_SKIP</source>
        <translation>SKIP</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_MIC_LATERSET</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>LAB_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>LAB_NEXT</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>DialogIconBuilder</name>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SET_BG_PIC_FILL</source>
        <translation>Fill to screen</translation>
    </message>
    <message>
        <source>LAB_SET_BG_PIC_FIT</source>
        <translation>Fit to image</translation>
    </message>
    <message>
        <source>LAB_SET_BG_PIC_STRETCH</source>
        <translation>Scale to screen</translation>
    </message>
    <message>
        <source>LAB_SET_BG_PIC_TILE</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>LAB_SET_BG_PIC_CENTER</source>
        <translation>Centered</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PluginMixerMute</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
</context>
<context>
    <name>WidgetPluginMixerMute</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACTION</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_ALL_CHANNEL</source>
        <translation>Mute all channels</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_BY_SELECTION</source>
        <translation>Mute by selection</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_MIXER1</source>
        <translation>Creator / Master Mix</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_MIXER2</source>
        <translation>Audience Mix</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_MIC</source>
        <translation>MIC</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_LINEIN</source>
        <translation>LINE IN</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_CONSOLE</source>
        <translation>CONSOLE</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_SYSTEM</source>
        <translation>SYSTEM</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_GAME</source>
        <translation>GAME</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_CHAT</source>
        <translation>CHAT</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MUTE_INFO</source>
        <translation>Only affect on Master Mix in Audio Mixer - Single Mix mode</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyNext</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyPrevious</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyVolUp</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyVolDown</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyShuffle</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
    <message>
        <source>LAB_TIP_SHUFFLE_ON</source>
        <translation>Shuffle ON</translation>
    </message>
    <message>
        <source>LAB_TIP_SHUFFLE_OFF</source>
        <translation>Shuffle OFF</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyRepeat</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
    <message>
        <source>LAB_TIP_PEPEAT_ALL</source>
        <translation>Repeat All</translation>
    </message>
    <message>
        <source>LAB_TIP_PEPEAT_TRACK</source>
        <translation>Repeat Track</translation>
    </message>
    <message>
        <source>LAB_TIP_PEPEAT_OFF</source>
        <translation>Repeat OFF</translation>
    </message>
</context>
<context>
    <name>WidgetIconPluginSpotifyPlayInfo</name>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_WG_PREMIUM</source>
        <translation>Supports Spotify Premium Only</translation>
    </message>
    <message>
        <source>LAB_SP_WG_NO_MUSIC_DATA</source>
        <translation>No Music Data</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyPlayInfo</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
</context>
<context>
    <name>WidgetPropertyPluginSpotifyPlayPause</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px
Support Formats PNG, JPG, GIF</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_SP_LOGIN_FIRST</source>
        <translation>Please log in now.</translation>
    </message>
    <message>
        <source>LAB_SP_PREMIUM</source>
        <translation>Only supports Premium Account. Go to settings again.</translation>
    </message>
    <message>
        <source>LAB_SP_SELECT_DEVICE</source>
        <translation>Please select a device.
The device must be turned on and connected to Spotify.</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_ASSIGN_DEVICE</source>
        <translation>Assign Device</translation>
    </message>
    <message>
        <source>LAB_TIP_RELOAD_DEVICES</source>
        <translation>Reload Devices</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>LAB_TIP_PLAY</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>LAB_TIP_PAUSE</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>WidgetChatboxStatus</name>
    <message>
        <source>LAB_WAITING_STREAM</source>
        <translation>Waiting For Stream</translation>
    </message>
    <message>
        <source>LAB_CONNECTING</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>LAB_SELECT_ACCOUNT</source>
        <translation>Select an Account</translation>
    </message>
    <message>
        <source>LAB_HELLO_CHAT</source>
        <translation>Hello, let&apos;s chat!</translation>
    </message>
    <message>
        <source>LAB_CHAT_REFRESH</source>
        <translation>Refresh the Chatbox</translation>
    </message>
</context>
</TS>
