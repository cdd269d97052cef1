<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>WidgetKnobInfoCell</name>
    <message>
        <source>LAB_CREATOR_MIX_GAIN</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_MICTYPE</source>
        <translation>Microphone Type</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_XLR_DY</source>
        <translation>XLR Dynamic</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_XLR_CD</source>
        <translation>XLR Condenser (+48 V)</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_NOISE_GATE</source>
        <translation>NOISE GATE</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_THRES</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_COMPRESSOR</source>
        <translation>COMPRESSOR</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_THRESHOLD</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_ECHO</source>
        <translation>ECHO</translation>
    </message>
    <message>
        <source>LAB_MICEF_LEVEL</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_REVERB</source>
        <translation>REVERB</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_EQ</source>
        <translation>EQUALIZER</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_TREBLE</source>
        <translation>Treble</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_MID</source>
        <translation>Mid</translation>
    </message>
    <message>
        <source>LAB_CREATOR_MIX_BASS</source>
        <translation>Bass</translation>
    </message>
</context>
<context>
    <name>WidgetContainerProperty</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_VIDORRA_LIGHTSETTING</source>
        <translation>Turn on surround lights</translation>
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
        <source>LAB_WEBAPP_CHOICE_MISSING</source>
        <translation>(not found)</translation>
    </message>
</context>
<context>
    <name>DialogXLR48VMessage</name>
    <message>
        <source>LAB_CHANGE_XLR48</source>
        <translation>Switch to XLR Condenser (+48 V)</translation>
    </message>
    <message>
        <source>LAB_CHANGE_XLR48_SURE</source>
        <translation>Are you sure you want to switch to an XLR condenser microphone?</translation>
    </message>
    <message>
        <source>LAB_CHANGE_XLR48_INFO</source>
        <translation>Make sure you are using an XLR condenser (+48 V) microphone. If you use a dynamic microphone, it may cause damage.</translation>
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
    <name>WidgetMixer</name>
    <message>
        <source>LAB_SIDEBAR_TITLE_HK_WG</source>
        <translation>Hotkeys &amp; Widgets</translation>
    </message>
    <message>
        <source>LAB_SETBLOCK_EMPTY_KEY_IFO</source>
        <translation>Drag a hotkey or widget icon and drop it
on an empty slot on the illustrated screen.</translation>
    </message>
    <message>
        <source>LAB_SETBLOCK_SELECT_IFO</source>
        <translation>Click on a knob to configure its action.</translation>
    </message>
    <message>
        <source>TIP_PROFILE_STORE_FULL</source>
        <translation>The profile store is full: delete a profile or some buttons to make room.</translation>
    </message>
</context>
<context>
    <name>WidgetOrvelInfo</name>
    <message>
        <source>LAB_CONNECT_ORVEL_DEVICE_TITLE</source>
        <translation>Connect Brevio ORVEL</translation>
    </message>
    <message>
        <source>LAB_CONNECT_ORVEL_DEVICE_CONTANT</source>
        <translation>Don&apos;t forget to connect the power cord and USB cable. If the device still cannot be detected, please refer to </translation>
    </message>
    <message>
        <source>LAB_FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>LAB_LEAVE_ORVEL</source>
        <translation>Leave ORVEL</translation>
    </message>
    <message>
        <source>LAB_TRY_AGAIN</source>
        <translation>Try Again</translation>
    </message>
</context>
<context>
    <name>WidgetTrayIcon</name>
    <message>
        <source>LAB_QUIT_QUORVEX_ORVEL</source>
        <translation>Quit ORVEL</translation>
    </message>
</context>
<context>
    <name>DialogMixerModeMenu</name>
    <message>
        <source>LAB_MIXER_MODE</source>
        <translation>Audio Mixer Mode</translation>
    </message>
</context>
<context>
    <name>DialogPluginCtrlMenu</name>
    <message>
        <source>LAB_INFO</source>
        <translation>Info</translation>
    </message>
</context>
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
        <source>LAB_POPUP_DELETE_NAMED_IFO1</source>
        <translation>Are you sure you want to delete &quot;%1&quot;?</translation>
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
    <message>
        <source>LAB_KEY_INPUT_IFO</source>
        <translation>Key buttons type through the X server&apos;s XTest extension, which this display lacks. Under Wayland, keys reach X applications only.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DialogNoticeMessage</name>
    <message>
        <source>LAB_FW_NOT_AVAILABLE_TITLE</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>LAB_FW_NOT_AVAILABLE</source>
        <translation>The console&apos;s firmware is older than this software expects, but no firmware update came with this copy of the software. The console keeps the firmware it has and can be used as it is.</translation>
    </message>
    <message>
        <source>LAB_NO_ADDRESS_TITLE</source>
        <translation>No Address Configured</translation>
    </message>
    <message>
        <source>LAB_NO_UPDATE_SERVICE</source>
        <translation>No software-information service is configured, so updates cannot be checked. Its address is the key &quot;SoftwareInfoUrl&quot; of ORVEL_Configuration.plist.</translation>
    </message>
    <message>
        <source>LAB_NO_WEB_SITE</source>
        <translation>No web site is configured, so this page cannot be opened. Its address is the key &quot;WebSiteUrl&quot; of ORVEL_Configuration.plist.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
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
    <name>PluginSoundBoardPlayer</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_SOUNDBOARD_ACTION_PLAYSTOP</source>
        <translation>Play / Stop</translation>
    </message>
    <message>
        <source>LAB_SOUNDBOARD_ACTION_PLAYRESTART</source>
        <translation>Play / Restart</translation>
    </message>
    <message>
        <source>LAB_SOUNDBOARD_ACTION_LOOPSTOP</source>
        <translation>Loop / Stop</translation>
    </message>
</context>
<context>
    <name>PluginSoundBoardStop</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
</context>
<context>
    <name>WidgetPropertySoundBoardPlayer</name>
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
        <source>LAB_SOUNDBOARD_FILE</source>
        <translation>File</translation>
    </message>
    <message>
        <source>LAB_TIP_AUDIO_FORMAT</source>
        <translation>Support Formats MP3, WAV</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACTION</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>LAB_SOUNDBOARD_VOLUME</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>LAB_SET_LAB_OUTPUT</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>LAB_FILTER_AUDIO_SELECT</source>
        <translation>Select Audio</translation>
    </message>
    <message>
        <source>LAB_FILTER_AUDIO_FILES</source>
        <translation>Audio Files</translation>
    </message>
</context>
<context>
    <name>WidgetPropertySoundBoardStop</name>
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
</context>
<context>
    <name>PluginSwitchHotkeyProfile</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
</context>
<context>
    <name>PluginSwitchMixerProfile</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
</context>
<context>
    <name>PluginMonitor</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
</context>
<context>
    <name>PluginMixSwitch</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
</context>
<context>
    <name>WidgetPluginSwitchHotkeyProfile</name>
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
        <source>LAB_PLUGIN_PROFILE</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>WidgetPluginSwitchMixerProfile</name>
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
        <source>LAB_PLUGIN_PROFILE</source>
        <translation>Profile</translation>
    </message>
</context>
<context>
    <name>WidgetPluginMonitor</name>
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
</context>
<context>
    <name>WidgetPluginMixSwitch</name>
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
        <source>LAB_QM_MIX_SWITCH_IFO1</source>
        <translation>Can only switch between Creator Mix and Audience Mix 
in Dual Mix</translation>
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
    <name>DialogCheckDriver</name>
    <message>
        <source>LAB_DRIVER_INSTALL</source>
        <translation>Installing Driver…</translation>
    </message>
</context>
<context>
    <name>DialogFirmwareUpgrade</name>
    <message>
        <source>LAB_UPDATING_STEP02</source>
        <translation>Installing new firmware…</translation>
    </message>
    <message>
        <source>LAB_UPDATING_IFO</source>
        <translation>Updating, do not remove the device.</translation>
    </message>
    <message>
        <source>LAB_TITLE_UPDATE_FIN</source>
        <translation>The update is complete.</translation>
    </message>
    <message>
        <source>LAB_VERSION_CURRENT</source>
        <translation>Current version:</translation>
    </message>
    <message>
        <source>LAB_FAIL_TITLE</source>
        <translation>Failed to update software.</translation>
    </message>
    <message>
        <source>LAB_FAIL_DES01</source>
        <translation>Please follow the links below to troubleshoot:</translation>
    </message>
    <message>
        <source>LAB_FAIL_DES02</source>
        <translation>1. Unplug and replug the device and then try to update it again</translation>
    </message>
    <message>
        <source>LAB_FAIL_DES03</source>
        <translation>2. For troubleshooting, please refer to our FAQ.</translation>
    </message>
    <message>
        <source>LAB_FAIL_DES04</source>
        <translation>3. For assistance, please ask our customer support.</translation>
    </message>
    <message>
        <source>LAB_TITLE_UPDATING</source>
        <translation>Updating</translation>
    </message>
    <message>
        <source>LAB_RESTART</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>WidgetLoading</name>
    <message>
        <source>LAB_DEVICE_LOADING</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING</source>
        <translation>Waiting for the keyring…</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_SILENT</source>
        <translation>Your saved sign-in is kept in the keyring, which has not answered yet. OrvelHub signs you in as soon as it does.</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_UNLOCK</source>
        <translation>Unlock the keyring in its window: your saved sign-in is kept there.</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_LOCKED</source>
        <translation>The keyring stays locked, so your saved sign-in cannot be read.</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_ABSENT</source>
        <translation>No keyring answers, so your saved sign-in cannot be read. OrvelHub signs you in as soon as one starts.</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_OUT_OF_REACH</source>
        <translation>OrvelHub runs without GLib's event loop here (QT_NO_GLIB), so it cannot hear the keyring and your saved sign-in cannot be read.</translation>
    </message>
    <message>
        <source>LAB_KEYRING_OUT_OF_REACH</source>
        <translation>The keyring cannot be heard</translation>
    </message>
    <message>
        <source>LAB_UNLOCK_KEYRING</source>
        <translation>Unlock the keyring</translation>
    </message>
    <message>
        <source>LAB_SIGN_IN_WITHOUT_KEYRING</source>
        <translation>Sign in again</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_READING</source>
        <translation>Your saved sign-in is being read from the keyring.</translation>
    </message>
    <message>
        <source>LAB_WAIT_KEYRING_REFUSING</source>
        <translation>The keyring answers with errors, so your saved sign-in cannot be read.</translation>
    </message>
    <message>
        <source>LAB_USE_CONSOLE_WITHOUT_SIGN_IN</source>
        <translation>Use the console now</translation>
    </message>
</context>
<context>
    <name>WidgetUpgradeFirmwareFail</name>
    <message>
        <source>LAB_FW_UPDATE_FAILED</source>
        <translation>Update Firmware Failed</translation>
    </message>
    <message>
        <source>LAB_FW_FOLLOW_STEP</source>
        <translation>Please try the following steps</translation>
    </message>
    <message>
        <source>LAB_FW_RETRY_STEP1</source>
        <translation>Close Power</translation>
    </message>
    <message>
        <source>LAB_FW_RETRY_STEP2</source>
        <translation>Unplug and re-plug
USB cable From PC</translation>
    </message>
    <message>
        <source>LAB_FW_RETRY_STEP3</source>
        <translation>Open Power</translation>
    </message>
    <message>
        <source>LAB_TRY_AGAIN</source>
        <translation>Try Again</translation>
    </message>
</context>
<context>
    <name>WidgetLoginAndSignUp</name>
    <message>
        <source>LAB_LOGIN_MEMBRRSHIP_IFO1</source>
        <translation>Quorvex Member Login</translation>
    </message>
    <message>
        <source>LAB_LOGIN_MEMBERSHIP_IFO2</source>
        <translation>Before starting Orvel, log in first.</translation>
    </message>
    <message>
        <source>LAB_SET_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>LAB_EMAIL</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>LAB_FORMAT_ERROR</source>
        <translation>Wrong format</translation>
    </message>
    <message>
        <source>LAB_PASSWORD</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>LAB_AT_LEAST_8</source>
        <translation>At least 8 characters</translation>
    </message>
    <message>
        <source>LAB_NOT_GOOD_ENOUGH</source>
        <translation>Not enough characters</translation>
    </message>
    <message>
        <source>LAB_KEEP_LOGIN</source>
        <translation>Keep me logged in</translation>
    </message>
    <message>
        <source>LAB_ACCOUNT_INVALID</source>
        <translation>Incorrect account or password</translation>
    </message>
    <message>
        <source>LAB_FORGET_PASSWORD</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>LAB_MEMBER_NOT_YET</source>
        <translation>Not a member yet?</translation>
    </message>
    <message>
        <source>LAB_JOIN_MEMBER</source>
        <translation>Join now</translation>
    </message>
    <message>
        <source>LAB_LOGIN</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>LAB_LOGIN_OTHER_WAY</source>
        <translation>Or log in with</translation>
    </message>
</context>
<context>
    <name>DialogDeviceUpgrade</name>
    <message>
        <source>LAB_UPDATE_CONFIRM</source>
        <translation>Update Confirmation</translation>
    </message>
    <message>
        <source>LAB_UPDATE_AVAILABLE</source>
        <translation>New Version Available</translation>
    </message>
    <message>
        <source>LAB_UPDATE_ITEMS</source>
        <translation>Orvel has detected the following updates:</translation>
    </message>
    <message>
        <source>LAB_UPDATE_LATER</source>
        <translation>Update Later</translation>
    </message>
</context>
<context>
    <name>WidgetDeviceUpgradeCell</name>
    <message>
        <source>LAB_SOFTWARE</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>LAB_VERSION_2</source>
        <translation>Version </translation>
    </message>
    <message>
        <source>LAB_UPDATE_DOWNLOAD</source>
        <translation>Download Now</translation>
    </message>
</context>
<context>
    <name>DialogDownloadManager</name>
    <message>
        <source>LAB_DOWNLOAD</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>LAB_FILELOCATION</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>LAB_DOWNLOAD_FIN</source>
        <translation>Download Complete</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>LAB_UPDATE</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>LAB_OPENFILE</source>
        <translation>Open File</translation>
    </message>
</context>
<context>
    <name>WidgetLightSettingCell</name>
    <message>
        <source>LAB_SET_MODE</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>LAB_SET_BRIGHTNESS</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>LAB_SET_FREQUENCY</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>LAB_SET_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>LAB_SET_PEAK</source>
        <translation>Peak</translation>
    </message>
    <message>
        <source>LAB_SET_PEAK_IFO1</source>
        <translation>When disabled, the indicators only display volume levels.</translation>
    </message>
    <message>
        <source>LAB_SET_ON</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>LAB_SET_OFF</source>
        <translation>Disable</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_CONSTANT</source>
        <translation>Solid</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_IMAGE_COLOR</source>
        <translation>Icon color</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_BREATHE</source>
        <translation>Pulsing</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_RAINBOW_BREATHE</source>
        <translation>Pulsing RGB</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_BLINK</source>
        <translation>Blinking</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_RAINBOW_BLINK</source>
        <translation>Blinking RGB</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_WAVE</source>
        <translation>Scrolling RGB</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_IFO</source>
        <translation>Show according to the color of the assigned hotkey or widget.</translation>
    </message>
    <message>
        <source>LAB_SET_PEAK_IFO2</source>
        <translation>When enabled, turning a knob shows that channel's signal level on its indicator; it returns to the volume level after 3 seconds without turning.</translation>
    </message>
</context>
<context>
    <name>WidgetLedSettingCell</name>
    <message>
        <source>LAB_SET_MODE</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>LAB_SET_BRIGHTNESS</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>LAB_SET_FREQUENCY</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>LAB_SET_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_CONSTANT</source>
        <translation>Solid</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_IMAGE_COLOR</source>
        <translation>Icon color</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_BREATHE</source>
        <translation>Pulsing</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_RAINBOW_BREATHE</source>
        <translation>Pulsing RGB</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_BLINK</source>
        <translation>Blinking</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_RAINBOW_BLINK</source>
        <translation>Blinking RGB</translation>
    </message>
    <message>
        <source>LAB_SET_MODE_WAVE</source>
        <translation>Scrolling RGB</translation>
    </message>
</context>
<context>
    <name>WidgetInteractiveLed</name>
    <message>
        <source>LAB_SET_EFFECT</source>
        <translation>Interactive effect</translation>
    </message>
    <message>
        <source>LAB_SET_STREAM_LIGHT</source>
        <translation>Streaming light</translation>
    </message>
    <message>
        <source>LAB_RECORDING_LIGHT</source>
        <translation>Recording light</translation>
    </message>
    <message>
        <source>LAB_SET_PRIORITY</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>LAB_SET_PRIORITY_INFO</source>
        <translation>While streaming and recording run at the same time, the surround lights show the light chosen here.</translation>
    </message>
    <message>
        <source>LAB_SET_STREAM</source>
        <translation>Streaming</translation>
    </message>
    <message>
        <source>LAB_SET_RECORD</source>
        <translation>Recording</translation>
    </message>
</context>
<context>
    <name>ConnectionDialogBase</name>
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
    <name>DialogObsPortAndPassword</name>
    <message>
        <source>LAB_TITLE_OBS_WEBSOCKET</source>
        <translation>OBS WebSockets Server Settings</translation>
    </message>
    <message>
        <source>LAB_SERVER_PORT</source>
        <translation>Server Port</translation>
    </message>
    <message>
        <source>LAB_PASSWORD</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>LAB_TIP_OBS_WEBSOCKET_PORT</source>
        <translation>Open OBS Studio, go to Tools &gt; WebSockets Server Settings in the toolbar, and fill in the server port and password.</translation>
    </message>
    <message>
        <source>LAB_TIP_OBS_WEBSOCKET_PASSWORD</source>
        <translation>If the authentication is enabled, enter the password; if it is not enabled, you do not need to enter the password.</translation>
    </message>
</context>
<context>
    <name>DialogStreamlabsToken</name>
    <message>
        <source>LAB_TITLE_SLOBS_API_TOKEN</source>
        <translation>Streamlabs OBS API Token</translation>
    </message>
    <message>
        <source>LAB_PORT</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>LAB_TIP_SLOBS_API_TOKEN</source>
        <translation>Enter the Streamlabs OBS settings page, the Controller tab, click on the QR code, and then open the Show Details to copy the API token and paste it here.</translation>
    </message>
</context>
<context>
    <name>DialogSuggestFeedback</name>
    <message>
        <source>LAB_TITLE_SUGGESTION</source>
        <translation>Problems and Suggestions</translation>
    </message>
    <message>
        <source>LAB_PROBLEM_TYPE</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>LAB_PROBLEM_REPORT</source>
        <translation>Problem report</translation>
    </message>
    <message>
        <source>LAB_FEATURE_SUGGESTION</source>
        <translation>Feature suggestion</translation>
    </message>
    <message>
        <source>LAB_PRODUCT_NAME</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>LAB_PROBLEM_DESCRIPTION</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>LAB_REPORTER</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>LAB_EMAIL</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>LAB_SEND</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>LAB_SEND_SUCCEED</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>LAB_SEND_SUCCEED_MSG</source>
        <translation>Thank you, your report was sent.</translation>
    </message>
    <message>
        <source>LAB_SEND_FAILED</source>
        <translation>Not Sent</translation>
    </message>
    <message>
        <source>LAB_SEND_FAILED_MSG</source>
        <translation>The report could not be sent. Please try again.</translation>
    </message>
</context>
<context>
    <name>WidgetAppSetting</name>
    <message>
        <source>LAB_SET_TITLE_SETING</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>LAB_SET_LAB_MEMBERSHIP</source>
        <translation>Membership</translation>
    </message>
    <message>
        <source>LAB_SET_LAB_GENERAL</source>
        <translation>General</translation>
    </message>
    <message>
        <source>LAB_SET_LAB_HARDWARE</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>LAB_SET_LAB_OUTPUT</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_SW_FW_VER</source>
        <translation>Software Version</translation>
    </message>
    <message>
        <source>LAB_SET_SW_VER</source>
        <translation>Application:</translation>
    </message>
    <message>
        <source>LAB_SET_FW_VER</source>
        <translation>Firmware:</translation>
    </message>
    <message>
        <source>LAB_SET_DR_VER</source>
        <translation>Driver:</translation>
    </message>
    <message>
        <source>LAB_SET_CHECK_UPDATE</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_LANGUAGE</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>LAB_APPLY</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_HELP</source>
        <translation>Help and Suggestions</translation>
    </message>
    <message>
        <source>LAB_SET_HELP_IFO1</source>
        <translation>If you run into any problems using the software, you may get help via the FAQ below. </translation>
    </message>
    <message>
        <source>LAB_FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>LAB_SET_HELP_IFO2</source>
        <translation>If you have other problems or suggestions, please don't hesitate to report the situation for further assistance.</translation>
    </message>
    <message>
        <source>LAB_SET_SUGGEST</source>
        <translation>Problems and Suggestions</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_UX</source>
        <translation>User Experience Improvement Program</translation>
    </message>
    <message>
        <source>LAB_SET_UX_IFO1</source>
        <translation>I agree to share anonymous usage data to help improve Orvel.</translation>
    </message>
    <message>
        <source>LAB_SET_LEARN_MORE</source>
        <translation>Learn more</translation>
    </message>
    <message>
        <source>LAB_SET_UX_IFO2</source>
        <translation>Agree to receive beta test notifications and be able to try out new features before official release.</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_TOUCHPANEL</source>
        <translation>Touch Screen</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP</source>
        <translation>Sleep After</translation>
    </message>
    <message>
        <source>LAB_SET_BRIGHTNESS</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>LAB_SET_GRID_OPACITY</source>
        <translation>Grid Opacity</translation>
    </message>
    <message>
        <source>LAB_SET_GRID_OPACITY_IFO</source>
        <translation>Auto hide grid</translation>
    </message>
    <message>
        <source>LAB_SET_BG</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>LAB_SET_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP_NEVER</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP_5MINS</source>
        <translation>5 minutes</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP_15MINS</source>
        <translation>15 minutes</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP_20MINS</source>
        <translation>20 minutes</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP_1HOUR</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>LAB_SET_SLEEP_2HOURS</source>
        <translation>2 hours</translation>
    </message>
    <message>
        <source>LAB_SET_BG_PIC</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>LAB_SET_BG_COLOR</source>
        <translation>Color fill</translation>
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
        <source>LAB_SET_SLEEP_IFO</source>
        <translation>The device automatically goes into sleep mode after a time of inactivity or having no audio input, and resumes as active when a button or the touch screen is tapped.</translation>
    </message>
    <message>
        <source>LAB_TIP_BG_RESO</source>
        <translation>Background Resolution 800 x 480 px
Support Formats PNG, JPG</translation>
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
        <source>LAB_SET_MIC_PURE_MIC</source>
        <translation>Mic without effects</translation>
    </message>
    <message>
        <source>LAB_SET_MIC_EFFECT_MIC</source>
        <translation>Mic with effects</translation>
    </message>
    <message>
        <source>LAB_SET_LOGIN</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>LAB_SET_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>LAB_SET_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>LAB_LOGOUT</source>
        <translation>Log out</translation>
    </message>
    <message>
        <source>LAB_SET_ACCOUNT MANAGEMENT</source>
        <translation>Account Management</translation>
    </message>
    <message>
        <source>LAB_SET_MANAGE_ACCOUNT_IFO</source>
        <translation>Please log in to manage your account.</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_FUNCTION_KEYS</source>
        <translation>Function Keys</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_VOLUME_INDICATORS</source>
        <translation>Volume Indicators</translation>
    </message>
    <message>
        <source>LAB_SET_TITLE_AURA</source>
        <translation>Surround Lights</translation>
    </message>
</context>
<context>
    <name>WidgetSettingLineOut</name>
    <message>
        <source>LAB_SET_OUTPUT_SR</source>
        <translation>Sample Rate</translation>
    </message>
    <message>
        <source>LAB_SET_OUTPUT_SOURCE</source>
        <translation>Output Source</translation>
    </message>
    <message>
        <source>LAB_SIDEBAR_STLOBS_SOURCE</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>LAB_SET_OUTPUT_SR_48HZ</source>
        <translation>24 bit, 48000 Hz</translation>
    </message>
    <message>
        <source>LAB_SET_OUTPUT_SR_96HZ</source>
        <translation>24 bit, 96000 Hz</translation>
    </message>
    <message>
        <source>LAB_SET_MIC_PURE_MIC</source>
        <translation>Mic without effects</translation>
    </message>
    <message>
        <source>LAB_SET_MIC_EFFECT_MIC</source>
        <translation>Mic with effects</translation>
    </message>
</context>
<context>
    <name>DialogLatestVerMessage</name>
    <message>
        <source>LAB_UPDATE_CONFIRM</source>
        <translation>Update Confirmation</translation>
    </message>
    <message>
        <source>LAB_UPDATE_IS_LATEST</source>
        <translation>Your software is up to date.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DialogInternetError</name>
    <message>
        <source>LAB_NETWORK_UNRESPONSIVE</source>
        <translation>Network Unresponsive</translation>
    </message>
    <message>
        <source>LAB_CANT_CHECK_UPDATE</source>
        <translation>Unable to check for updates</translation>
    </message>
    <message>
        <source>LAB_CHECK_NETWORK_CONNECTION</source>
        <translation>Please check the network status.</translation>
    </message>
    <message>
        <source>LAB_TITLE_UPDATE_FAIL</source>
        <translation>Failed to update the software.</translation>
    </message>
    <message>
        <source>LAB_UPDATE_FAIL_IFO</source>
        <translation>The internet connection is lost, please try again.</translation>
    </message>
    <message>
        <source>LAB_NETWORK_OR_SERVER_UNRESPONSIVE</source>
        <translation>No Response from Network or Server</translation>
    </message>
    <message>
        <source>LAB_TITLE_NORSP_SERVER</source>
        <translation>There is no response from the server.</translation>
    </message>
    <message>
        <source>LAB_TITLE_NORSP_SERVER_IFO</source>
        <translation>The server is busy, please try again later.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QrvPluginObsStudio::PluginObsStudio</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_COLLECTION</source>
        <translation>Collection</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_SCENE</source>
        <translation>Scene</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_SOURCE</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_VIDORRA_LIGHTSETTING</source>
        <translation>Turn on surround lights</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px</translation>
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
        <source>LAB_PLUGIN_LAUNCH_OBS</source>
        <translation>Launch OBS Studio</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TUTORIAL</source>
        <translation>OBS Websocket plugin not found. {Tutorial}</translation>
    </message>
    <message>
        <source>LAB_SETUP_OBS_AUTH</source>
        <translation>Please set up OBS Websockets Authentication.</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>LAB_OBS_AUTH_FAILD_RESET</source>
        <translation>OBS Authentication failed. Please delete and reset again.</translation>
    </message>
    <message>
        <source>LAB_OBS_WAIT_KEYRING</source>
        <translation>Waiting for the keyring to give the OBS password.</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
</context>
<context>
    <name>PluginVidorraRecord</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
</context>
<context>
    <name>WidgetPluginVidorra_Record</name>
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
        <source>LAB_PLUGIN_LAUNCH_VIDORRA</source>
        <translation>Launch Vidorra</translation>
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
        <source>LAB_VIDORRA_LIGHTSETTING</source>
        <translation>Turn on surround lights</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
</context>
<context>
    <name>PluginVidorraStream</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
</context>
<context>
    <name>WidgetPluginVidorra_Stream</name>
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
        <source>LAB_PLUGIN_LAUNCH_VIDORRA</source>
        <translation>Launch Vidorra</translation>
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
        <source>LAB_VIDORRA_LIGHTSETTING</source>
        <translation>Turn on surround lights</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
</context>
<context>
    <name>PluginVidorraScenes</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_SCENE</source>
        <translation>Scene</translation>
    </message>
</context>
<context>
    <name>WidgetPluginVidorra_Scenes</name>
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
        <source>LAB_PLUGIN_LAUNCH_VIDORRA</source>
        <translation>Launch Vidorra</translation>
    </message>
    <message>
        <source>LAB_TIP_ON</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>LAB_TIP_OFF</source>
        <translation>OFF</translation>
    </message>
</context>
<context>
    <name>PluginVidorraScreenshot</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
</context>
<context>
    <name>WidgetPluginVidorra_ScreenShot</name>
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
        <source>LAB_PLUGIN_LAUNCH_VIDORRA</source>
        <translation>Launch Vidorra</translation>
    </message>
</context>
<context>
    <name>QrvPluginSlobs::PluginSlobs</name>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_COLLECTION</source>
        <translation>Collection</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_SCENE</source>
        <translation>Scene</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_SOURCE</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_VIDORRA_LIGHTSETTING</source>
        <translation>Turn on surround lights</translation>
    </message>
    <message>
        <source>LAB_MIC_GOSETTING</source>
        <translation>Go to Settings</translation>
    </message>
    <message>
        <source>LAB_IMG_PX</source>
        <translation>Image Resolution 150 x 108 px</translation>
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
        <source>LAB_PLUGIN_LAUNCH_STLOBS</source>
        <translation>Launch Streamlabs OBS </translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_FILES</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>LAB_FILTER_IMAGE_SELECT</source>
        <translation>Select Image</translation>
    </message>
</context>
<context>
    <name>PluginInputHotkey</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_BLOCK_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_CLICK_TO_ASSIGN</source>
        <translation>Click to assign</translation>
    </message>
</context>
<context>
    <name>WidgetPluginInputHotkey</name>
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
</context>
<context>
    <name>PluginOpenUrl</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_URL</source>
        <translation>URL</translation>
    </message>
</context>
<context>
    <name>WidgetPluginOpenUrl</name>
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
</context>
<context>
    <name>PluginCreateGroup</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_URL</source>
        <translation>URL</translation>
    </message>
</context>
<context>
    <name>WidgetPluginCreateGroup</name>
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
</context>
<context>
    <name>PluginOpenFile</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_APP_FILE</source>
        <translation>App/File</translation>
    </message>
</context>
<context>
    <name>WidgetPluginOpenFile</name>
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
        <source>LAB_FILTER_SELECT_FILES</source>
        <translation>Select File</translation>
    </message>
    <message>
        <source>LAB_FILTER_FILES</source>
        <translation>All Files</translation>
    </message>
</context>
<context>
    <name>PluginInputText</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TEXT</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_PRESS_ENTER</source>
        <translation>Press Enter to send message</translation>
    </message>
</context>
<context>
    <name>WidgetPluginInputText</name>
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
        <source>LAB_PLUGIN_ADDTEXT</source>
        <translation>Add text here</translation>
    </message>
</context>
<context>
    <name>PluginSystemMultimedia</name>
    <message>
        <source>LAB_PLUGIN_HOTKEY</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACTION</source>
        <translation>Action</translation>
    </message>
</context>
<context>
    <name>WidgetPluginSystemMultimedia</name>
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
        <source>LAB_PLUGIN_MULTIMEDIA_PLAY_PAUSE</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_STOP</source>
        <translation>Stop</translation>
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
        <source>LAB_PLUGIN_MULTIMEDIA_MUTE_UNMUTE</source>
        <translation>Mute/Unmute</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_VOLUME_INCREASE</source>
        <translation>Volume Up</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_MULTIMEDIA_VOLUME_DECREASE</source>
        <translation>Volume Down</translation>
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
    <name>WidgetPluginTwitchFollower</name>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>No account.</source>
        <translation>No account.</translation>
    </message>
</context>
<context>
    <name>WidgetSubscribeProperty</name>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>No account.</source>
        <translation>No account.</translation>
    </message>
</context>
<context>
    <name>WidgetSubscribeStatus</name>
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
</context>
<context>
    <name>PluginTwitchViewer</name>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACCOUNT</source>
        <translation>Account</translation>
    </message>
</context>
<context>
    <name>PluginYoutubeFollower</name>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACCOUNT</source>
        <translation>Account</translation>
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
<context>
    <name>WidgetChatboxProperty</name>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>No account.</source>
        <translation>No account.</translation>
    </message>
</context>
<context>
    <name>WidgetTwitchChatboxProperty</name>
    <message>
        <source>LAB_TITLE_WIDGET</source>
        <translation>Widget</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_TITLE</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>LAB_PLUGIN_ACCOUNT</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>LAB_INVALID_SELECTION</source>
        <translation>Invalid selection, please try again.</translation>
    </message>
    <message>
        <source>No account.</source>
        <translation>No account.</translation>
    </message>
</context>
<context>
    <name>DialogMicAudioEffect</name>
    <message>
        <source>LAB_MICEF_MICEFFECT</source>
        <translation>Microphone Effects</translation>
    </message>
    <message>
        <source>LAB_MICEF_TAB_NOISEGATE</source>
        <translation>Noise Gate</translation>
    </message>
    <message>
        <source>LAB_MICEF_TAB_COMPRESSOR</source>
        <translation>Compressor</translation>
    </message>
    <message>
        <source>LAB_MICEF_TAB_EQUALIZER</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>LAB_MICEF_TAB_ECHO</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>LAB_MICEF_TAB_REVERB</source>
        <translation>Reverb</translation>
    </message>
    <message>
        <source>LAB_MICEF_CLOSE</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>WidgetMicNoiseGate</name>
    <message>
        <source>LAB_MICEF_NOISEGATE</source>
        <translation>Noise Gate</translation>
    </message>
    <message>
        <source>LAB_MICEF_THRESHOLD</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>LAB_MICEF_ATK_TIME</source>
        <translation>Attack
Time</translation>
    </message>
    <message>
        <source>LAB_MICEF_HOLD_TIME</source>
        <translation>Hold
Time</translation>
    </message>
    <message>
        <source>LAB_MICEF_RELEASE_TIME</source>
        <translation>Release
Time</translation>
    </message>
</context>
<context>
    <name>WidgetMicCompressor</name>
    <message>
        <source>LAB_MICEF_COMPRESSOR</source>
        <translation>Compressor</translation>
    </message>
    <message>
        <source>LAB_MICEF_THRESHOLD</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>LAB_MICEF_RATIO</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>LAB_MICEF_ATK_TIME</source>
        <translation>Attack
Time</translation>
    </message>
    <message>
        <source>LAB_MICEF_RELEASE_TIME</source>
        <translation>Release
Time</translation>
    </message>
    <message>
        <source>LAB_MICEF_OUTPUT_GAIN</source>
        <translation>Output
Gain</translation>
    </message>
</context>
<context>
    <name>WidgetMicEcho</name>
    <message>
        <source>LAB_MICEF_ECHO</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>LAB_MICEF_LEVEL</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>LAB_MICEF_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>LAB_MICEF_DELAY</source>
        <translation>Delay</translation>
    </message>
</context>
<context>
    <name>WidgetMicEqualizer</name>
    <message>
        <source>LAB_MICEF_EQUALIZER</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>LAB_MICEF_BASS</source>
        <translation>BASS</translation>
    </message>
    <message>
        <source>LAB_MICEF_MID</source>
        <translation>MID</translation>
    </message>
    <message>
        <source>LAB_MICEF_TREBLE</source>
        <translation>TREBLE</translation>
    </message>
    <message>
        <source>LAB_MICEF_CUSTOM</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>LAB_MICEF_BB</source>
        <translation>Brighter &amp; Bassy</translation>
    </message>
    <message>
        <source>LAB_MICEF_PRESENCE</source>
        <translation>Presence</translation>
    </message>
    <message>
        <source>LAB_MICEF_MIDSBOOST</source>
        <translation>Mids Boost</translation>
    </message>
    <message>
        <source>LAB_MICEF_ULTRABB</source>
        <translation>Ultra Bass Boost</translation>
    </message>
</context>
<context>
    <name>WidgetMicReverb</name>
    <message>
        <source>LAB_MICEF_REVERB</source>
        <translation>Reverb</translation>
    </message>
    <message>
        <source>LAB_MICEF_LEVEL</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>LAB_MICEF_TIME</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>LAB_MICEF_ROOM_SIZE</source>
        <translation>Room Size</translation>
    </message>
    <message>
        <source>LAB_MICEF_DAMP</source>
        <translation>Damp</translation>
    </message>
    <message>
        <source>LAB_MICEF_DIFFUSION</source>
        <translation>Diffusion</translation>
    </message>
    <message>
        <source>LAB_MICEF_DENSITY</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>LAB_MICEF_CUSTOM</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>LAB_MICEF_OUTPUT_SMALL</source>
        <translation>Small Space</translation>
    </message>
    <message>
        <source>LAB_MICEF_OUTPUT_MEDIUM</source>
        <translation>Medium Space</translation>
    </message>
    <message>
        <source>LAB_MICEF_OUTPUT_LARGE</source>
        <translation>Large Space</translation>
    </message>
</context>
<context>
    <name>UiController</name>
    <message>
        <source>LAB_PORT_TAKEN</source>
        <translation>Port in use</translation>
    </message>
    <message>
        <source>LAB_PORT_TAKEN_MSG</source>
        <translation>Another program on this computer holds a port that OrvelHub needs (%1). Web plug-in buttons and chat boxes stay inactive until it is free; OrvelHub keeps trying.</translation>
    </message>
    <message>
        <source>LAB_SECRET_NOT_KEPT</source>
        <translation>Not saved</translation>
    </message>
    <message>
        <source>LAB_SECRET_NOT_KEPT_MSG</source>
        <translation>OrvelHub could not save the following in the keyring. It is kept until OrvelHub quits, and saved as soon as the keyring takes it while OrvelHub runs: unlock the keyring (or start one).</translation>
    </message>
    <message>
        <source>LAB_SECRET_NOT_KEPT_NO_KEYRING_MSG</source>
        <translation>No keyring runs for OrvelHub, so the following could not be saved. It is kept until OrvelHub quits; to keep it longer, a keyring (such as GNOME Keyring) must run.</translation>
    </message>
    <message>
        <source>LAB_SECRET_NOT_SAVED_AT_QUIT</source>
        <translation>Enter again</translation>
    </message>
    <message>
        <source>LAB_SECRET_NOT_SAVED_AT_QUIT_MSG</source>
        <translation>OrvelHub quit before the keyring had saved what you set last time. It is not used; enter it again:</translation>
    </message>
    <message>
        <source>LAB_SECRET_NOT_SAVED_NO_KEYRING_MSG</source>
        <translation>No keyring ran when you set the following last time, so it was not saved (a keyring such as GNOME Keyring must run to keep it). It is not used; enter it again:</translation>
    </message>
    <message>
        <source>LAB_SECRET_CLOUD_SIGN_IN</source>
        <translation>Member sign-in</translation>
    </message>
    <message>
        <source>LAB_SECRET_STREAMLABS_TOKEN</source>
        <translation>Streamlabs OBS API token</translation>
    </message>
    <message>
        <source>LAB_SECRET_OBS_PASSWORD</source>
        <translation>OBS Studio password</translation>
    </message>
    <message>
        <source>LAB_SECRET_SPOTIFY_SIGN_IN</source>
        <translation>Spotify sign-in</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_UNREADABLE</source>
        <translation>Settings not readable</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_NOT_SAVED</source>
        <translation>Settings not saved</translation>
    </message>
    <message>
        <source>LAB_DATA_FOLDER_UNUSABLE</source>
        <translation>Data folder not usable</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_NOT_MADE</source>
        <translation>Settings folder cannot be made</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_IN_THE_WAY</source>
        <translation>Something in the settings&apos; way</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_NOT_USABLE</source>
        <translation>Settings cannot be used as usual</translation>
    </message>
    <message>
        <source>LAB_STORE_NOT_READABLE</source>
        <translation>OrvelHub cannot read:
%1</translation>
    </message>
    <message>
        <source>LAB_STORE_NOT_WRITABLE</source>
        <translation>OrvelHub cannot save to:
%1</translation>
    </message>
    <message>
        <source>LAB_STORE_NOT_MADE</source>
        <translation>OrvelHub cannot create (the folder above does not let it):
%1</translation>
    </message>
    <message>
        <source>LAB_STORE_IN_THE_WAY</source>
        <translation>Something else stands where OrvelHub keeps its files (a file or a broken link in a folder's place, or a folder in a file's place):
%1</translation>
    </message>
    <message>
        <source>LAB_STORE_NEW_USER_SETTINGS</source>
        <translation>This run uses the settings a new user starts with, and saves nothing there.</translation>
    </message>
    <message>
        <source>LAB_STORE_SETTINGS_NOT_SAVED</source>
        <translation>Your settings are used. Passwords and tokens you set go to the keyring at once, as in any run; every other change is kept in memory and written as soon as the folder can be written (if OrvelHub quits first, it is lost).</translation>
    </message>
    <message>
        <source>LAB_STORE_SETTINGS_NOT_SAVED_FILES</source>
        <translation>Your settings are used. Passwords and tokens you set go to the keyring at once, as in any run; every other change is kept in memory and written as soon as %1 can be written (if OrvelHub quits first, it is lost).</translation>
    </message>
    <message>
        <source>LAB_STORE_SETTINGS_SAVED</source>
        <translation>Your settings and profiles are used and saved as usual.</translation>
    </message>
    <message>
        <source>LAB_STORE_DATA_NOT_READ</source>
        <translation>The usage-statistics choice made at installation, kept in the data folder, is not read.</translation>
    </message>
    <message>
        <source>LAB_STORE_GIVE_BACK</source>
        <translation>If a start with sudo gave them to another user, give them back to your user and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_STORE_LET_MAKE</source>
        <translation>Let your user write in the folder above it, or create it yourself, and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_STORE_MOVE_AWAY</source>
        <translation>OrvelHub leaves it as it is: move it away and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_NOT_REACHED</source>
        <translation>Settings folder out of reach</translation>
    </message>
    <message>
        <source>LAB_STORE_NOT_REACHED</source>
        <translation>OrvelHub may not open the folder %1, so it cannot reach what it keeps in it:
%2</translation>
    </message>
    <message>
        <source>LAB_STORE_LET_ENTER</source>
        <translation>Let your user open that folder again (its owner can give the right back) and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_STORE_READ_ONLY</source>
        <translation>Its file system is mounted read-only: make it writable and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_STORE_NO_SPACE</source>
        <translation>Free some space on that disk and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_STORE_CHECK_DISK</source>
        <translation>Check that disk and restart OrvelHub.</translation>
    </message>
    <message>
        <source>LAB_STORE_NOT_PERMITTED</source>
        <translation>The system does not permit changing them (they may be marked immutable, for example with chattr +i).</translation>
    </message>
    <message>
        <source>LAB_PROFILE_STORE_FULL</source>
        <translation>The profile store is full</translation>
    </message>
    <message>
        <source>LAB_PROFILE_STORE_FULL_MSG</source>
        <translation>The profile file %1 has no room for the following, so it was not saved: the profiles and their buttons are back to what the file holds.</translation>
    </message>
    <message>
        <source>LAB_PROFILE_STORE_FULL_ROOM</source>
        <translation>Delete a profile or some buttons to make room, then make the change again.</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_NEW_PROFILE</source>
        <translation>A new profile</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_COPY</source>
        <translation>A copy of a profile</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_RENAME</source>
        <translation>A profile&apos;s new name</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_CHOSEN</source>
        <translation>The choice of the current profile</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_DELETED</source>
        <translation>A profile&apos;s deletion</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_RESET</source>
        <translation>A profile&apos;s reset to the default buttons</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_KEY_SETTINGS</source>
        <translation>A button&apos;s settings</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_NEW_KEY</source>
        <translation>A new button</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_KEY_MOVED</source>
        <translation>A button&apos;s new place</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_KEY_REMOVED</source>
        <translation>A button&apos;s removal</translation>
    </message>
    <message>
        <source>LAB_STORE_FULL_OTHER</source>
        <translation>Other changes of the profiles</translation>
    </message>
</context>
<context>
    <name>SettingsNotices</name>
    <message>
        <source>LAB_SETTINGS_NOT_SAVED</source>
        <translation>Settings not saved</translation>
    </message>
    <message>
        <source>LAB_CAUSE_READ_ONLY</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>LAB_CAUSE_NO_SPACE</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>LAB_CAUSE_PERMISSION</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>LAB_CAUSE_IO</source>
        <translation>input/output error: the disk may be failing</translation>
    </message>
    <message>
        <source>LAB_CAUSE_OTHER</source>
        <translation>system error: %1</translation>
    </message>
    <message>
        <source>LAB_SAVE_FAILED</source>
        <translation>OrvelHub could not save what you changed to:
%1</translation>
    </message>
    <message>
        <source>LAB_SAVE_FREE_SPACE</source>
        <translation>Free some space on that disk: OrvelHub saves your changes as soon as it can.</translation>
    </message>
    <message>
        <source>LAB_SAVE_MAKE_WRITABLE</source>
        <translation>Its file system is mounted read-only: once it can be written, OrvelHub saves your changes.</translation>
    </message>
    <message>
        <source>LAB_SAVE_GIVE_BACK</source>
        <translation>If a start with sudo gave it to another user, give it back to your user: OrvelHub then saves your changes.</translation>
    </message>
    <message>
        <source>LAB_SAVE_CHECK_DISK</source>
        <translation>Check that disk: OrvelHub keeps trying to save your changes.</translation>
    </message>
    <message>
        <source>LAB_SAVE_KEPT_UNTIL_QUIT</source>
        <translation>Until then they are kept only while OrvelHub runs: if it quits first, they are lost.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_FILE_DAMAGED</source>
        <translation>Settings file damaged</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_REMADE_DEFAULTS</source>
        <translation>OrvelHub could not read %1 and made it anew: the settings it held are back to their defaults.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_REMADE_FROM_RUN</source>
        <translation>OrvelHub found %1 damaged and made it anew with the settings in use now; anything else it held is back to its default.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_SIGN_IN_AGAIN</source>
        <translation>Sign in again and set up your connections (such as OBS Studio) again; the passwords in the keyring are kept.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_KEPT_AS</source>
        <translation>The damaged file is kept as:
%1</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_FILE_EMPTIED</source>
        <translation>Settings file found empty</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_EMPTY_DEFAULTS</source>
        <translation>OrvelHub found %1 empty and made it anew: the settings it held are back to their defaults.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_EMPTY_FROM_RUN</source>
        <translation>OrvelHub found %1 empty and made it anew with the settings in use now; anything else it held is back to its default.</translation>
    </message>
    <message>
        <source>LAB_CAUSE_NOT_PERMITTED</source>
        <translation>operation not permitted</translation>
    </message>
    <message>
        <source>LAB_SAVE_NOT_PERMITTED</source>
        <translation>The system does not permit changing it (it may be marked immutable, for example with chattr +i): once it can be changed, OrvelHub saves your changes.</translation>
    </message>
    <message>
        <source>LAB_SETTINGS_SAVED_AGAIN</source>
        <translation>Settings saved</translation>
    </message>
    <message>
        <source>LAB_SAVED_AGAIN</source>
        <translation>OrvelHub has now saved what you changed to:
%1</translation>
    </message>
</context>
<context>
    <name>StreamButtonView</name>
    <message>
        <source>LAB_PLUGIN_LISTS_UNREADABLE</source>
        <translation>Could not read the scene lists; the choice is kept.</translation>
    </message>
</context>
</TS>
