#pragma once

#include <QString>
#include <QStringList>

// Starts a program detached from OrvelHub, by its path and an argument list (never a command
// text for a shell). The process has one launcher; tests put a recorder in its place.
class AppLauncher {
public:
    virtual ~AppLauncher();

    // True when the program was started; nothing is known of what follows.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;

    // The installed launcher; QProcess's detached start unless another was set.
    static AppLauncher &instance();
    // Installs a launcher (not owned); null puts the detached one back.
    static void setInstance(AppLauncher *launcher);
};
