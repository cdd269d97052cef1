#pragma once

#include <QJsonObject>
#include <QString>

namespace QrvPluginSpotify {

// A Spotify button's data: what the face and the page are filled from.
struct Data_Spotify {
    QString SDKVersion;
    QString AppVersion;
    QString uuid;
    QString titleOn;
    QString titleOff;
    QString ImageOnFilename;
    QString ImageOffFilename;
    bool LedSwitch = false; // kept with the record, never written to the display object
};

} // namespace QrvPluginSpotify

namespace QrvPluginSpotify {

// The repeat button's data: a third pair for "repeat off".
struct Data_Spotify_Repeat {
    QString SDKVersion;
    QString AppVersion;
    QString uuid;
    QString titleOn;
    QString titleOff;
    QString titleRepeatOff;
    QString ImageOnFilename;
    QString ImageOffFilename;
    QString ImageRepeatOffFilename;
    bool LedSwitch = false;
};

} // namespace QrvPluginSpotify

namespace QrvPluginSpotify {

// The play/pause button's data: the chosen player device after the common fields.
struct Data_Spotify_Device {
    QString SDKVersion;
    QString AppVersion;
    QString uuid;
    QString titleOn;
    QString titleOff;
    QString ImageOnFilename;
    QString ImageOffFilename;
    bool LedSwitch = false;
    QString DeviceName;
    QString DeviceId;
};

} // namespace QrvPluginSpotify
