/*
 * Builds the mixer profile store's file path inside the settings folder the profile controller
 * reports.
 */
#include "profiles/KdMixerProfilesSetting.h"

#include "profiles/KdProfileControllerPrivate.h"

QString KdMixerProfilesSetting::getKdMixerProfilesSettingsPath()
{
    return KdProfileControllerPrivate::getStandardPath() + QStringLiteral("/KdMixerProfiles.plist");
}
