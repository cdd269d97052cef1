<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GaWindow</name>
    <message>
        <source>LAB_CAM_SETTING_GA_DES</source>
        <translation>Help improve OrvelHub by sending anonymous usage statistics?</translation>
    </message>
    <message>
        <source>LAB_CAM_SETTING_PRIVACY</source>
        <translation>Privacy statement</translation>
    </message>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UninstallWindow</name>
    <message>
        <source>LAB_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>LAB_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>LAB_MSG_TYPE_COMPLETE_UNINSTALL</source>
        <translation>Remove what OrvelHub keeps for you on this computer: its settings and profiles, cache, log and login item, and its sign-in tokens and passwords in the keyring? OrvelHub itself stays installed (remove it with your package manager), and so do files it saved to your Downloads folder.</translation>
    </message>
    <message>
        <source>LAB_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_DONE</source>
        <translation>Done: OrvelHub's settings and profiles, cache, log, login item and keyring entries have been removed. OrvelHub itself stays installed: remove it with your package manager.</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED</source>
        <translation>Not everything could be removed.</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_FILES</source>
        <translation>These could not be removed:</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_KEYRING</source>
        <translation>The keyring did not answer or stayed locked: OrvelHub's sign-in tokens and passwords are still in it.</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_FAILED_SCRIPT</source>
        <translation>The removal of OrvelHub's files did not run to its end; they may still be there.</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_NO_GUARD</source>
        <translation>The uninstaller cannot tell whether OrvelHub is running: its single-instance lock cannot be used. Quit OrvelHub if it runs, then click OK to remove. Cancel removes nothing.</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_QUIT_ORVELHUB</source>
        <translation>OrvelHub is still running. Quit it (Quit ORVEL in its tray menu, or close its window): the removal starts as soon as it has quit.</translation>
    </message>
    <message>
        <source>LAB_UNINSTALL_WAITING</source>
        <translation>OrvelHub is running: it has been asked to quit. The removal starts as soon as it has quit.</translation>
    </message>
</context>
</TS>
