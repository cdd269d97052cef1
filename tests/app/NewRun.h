#pragma once

#include "OwnXServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

// The environment of a run of this program in a home of the test's own: its lock, its runtime
// folder, no session bus, and the standard folders under the home.
inline QProcessEnvironment ownHomeEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("ORVEL_INSTANCE_BASE", home.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    QDir().mkpath(home.filePath("runtime"));
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "ORVEL_PAUSE_AT" })
        env.remove(name);
    return env;
}

// Where the run shows: an X server of the test's own (started in `server`), or offscreen. False
// when the server did not start.
inline bool showRunOn(QProcessEnvironment &env, QProcess &server, bool ownXServer)
{
    if (!ownXServer) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    const QString display = startServer(server);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    return !display.isEmpty();
}

// Starts this test program again as a new run of the application (the environment tells it
// what), its output merged; false when it did not start.
inline bool startNewRun(QProcess &run, const QProcessEnvironment &environment)
{
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), QStringList());
    return run.waitForStarted();
}

// Runs this test program again, as a new run of the application that checks itself (the
// environment tells it what), and gives what went wrong: its own failure, else the end of what
// it wrote; empty when all its checks passed.
inline QByteArray failureOfNewRun(const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess next;
    const bool ended = startNewRun(next, environment) && next.waitForFinished(timeoutMs);
    const QByteArray output = next.readAll();
    if (ended && next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0
        && output.contains(" passed, 0 failed, 0 skipped"))
        return QByteArray();
    const int failure = output.indexOf("FAIL!");
    const QByteArray told = failure >= 0 ? output.mid(failure, 1500) : output.right(3000);
    return told.isEmpty() ? QByteArrayLiteral("the new run ended without a word") : told;
}
