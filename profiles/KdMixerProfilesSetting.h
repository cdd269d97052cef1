#pragma once

#include <QString>

// Where the mixer profile store keeps its file.
class KdMixerProfilesSetting {
public:
    KdMixerProfilesSetting() = delete;

    // "<settings folder>/KdMixerProfiles.plist", computed at each call so that it follows the
    // folder the settings store uses (and tests install). The folder is made when written.
    static QString getKdMixerProfilesSettingsPath();
};
