#include "profiles/KdProfileControllerPrivate.h"

#include "settings/SettingsPathProvider.h"

QString KdProfileControllerPrivate::getStandardPath()
{
    // Looked up at each call, so that the folder the settings store uses (and tests install)
    // is the one the profile files follow.
    return SettingsPathProvider::current().settingsDirPath();
}

QString KdProfileControllerPrivate::getKdProfileSettingsPath()
{
    return getStandardPath() + QStringLiteral("/KdHotkeyProfiles.plist");
}
