#pragma once

#include <QString>

// The login item: an XDG autostart entry "<config home>/autostart/<identifier>.desktop" that
// starts the login-item launcher installed beside OrvelHub when the user logs in.
class LoginItems {
public:
    // Writes (true) or removes (false) the entry; false, with "Failed to enabled helper"
    // logged, when that is not possible or the launcher is not installed (an entry that
    // starts nothing would fail at every login).
    static bool setLoginItemEnabled(const QString &identifier, bool enabled);
    static bool setLoginItemEnabled(const QString &identifier, bool enabled, const QString &launcher);

    static QString autostartFilePath(const QString &identifier);
    // The launcher program beside the running executable.
    static QString launcherPath();
    static QString launcherName() { return QStringLiteral("Quorvex-Orvel-Helper"); }
};
