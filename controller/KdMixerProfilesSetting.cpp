/*
 * Builds the full path of the mixer profiles file by appending "/KdMixerProfiles.plist" to the
 * profile controller's standard directory.
 */
#include "controller/KdMixerProfilesSetting.h"

#include "controller/KdProfileControllerPrivate.h"

QString KdMixerProfilesSetting::getKdMixerProfilesSettingsPath()
{
    return KdProfileControllerPrivate::getStandardPath() + QStringLiteral("/KdMixerProfiles.plist");
}
