#pragma once

#include <QString>

// The login item: an XDG autostart entry "<config home>/autostart/<identifier>.desktop" that
// starts the login-item launcher installed beside OrvelHub when the user logs in. The entry
// shows in the desktop's startup settings, and the user's choice there is kept.
class LoginItems {
public:
    // Writes (true) or removes (false) the entry; false, with "Failed to enabled helper"
    // logged, when that is not possible or the launcher is not installed (an entry that
    // starts nothing would fail at every login). Enabling leaves an existing entry alone when
    // the user switched it off (Hidden=true, X-GNOME-Autostart-enabled=false) or when it
    // already starts this launcher visibly; otherwise it is written anew.
    static bool setLoginItemEnabled(const QString &identifier, bool enabled);
    static bool setLoginItemEnabled(const QString &identifier, bool enabled, const QString &launcher);

    // Why this run must not register the login item (empty: it may): a build tree is
    // nobody's installation, and a run on the emulated console is a trial.
    static QString registrationRefusal(const QString &applicationDir, bool emulatedConsole);

    static QString autostartFilePath(const QString &identifier);
    // The launcher program beside the running executable.
    static QString launcherPath();
    static QString launcherName() { return QStringLiteral("Quorvex-Orvel-Helper"); }
};
