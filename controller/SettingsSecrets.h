#pragma once

#include <QString>

class QSettings;

// Every secret the settings files hold (sign-in tokens, the Streamlabs token, the OBS
// password, the Spotify tokens) is read and written here and nowhere else, so that
// moving secrets out of the files into the user's keyring changes this one class.
// For now the value lives under its key in the open settings group.
class SettingsSecrets {
public:
    static QString read(QSettings &settings, const QString &key, const QString &missing);
    static void write(QSettings &settings, const QString &key, const QString &value);
};
