#pragma once

#include <QString>

// Where the profile controller keeps its file.
class KdProfileControllerPrivate {
public:
    KdProfileControllerPrivate() = delete;

    // The folder of the profile files: the product's settings folder, which also holds
    // "CommonSetting.plist". Always absolute.
    static QString getStandardPath();
    // getStandardPath() + "/KdHotkeyProfiles.plist".
    static QString getKdProfileSettingsPath();
};
