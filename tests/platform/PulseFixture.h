#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cstdio>

// The private PulseAudio daemon of the CTest fixture (pulse_fixture.sh). Tests call
// skipWithoutDaemon() first thing in main: 77 tells CTest the test was skipped.
namespace PulseFixture {

inline QString folder()
{
    return qEnvironmentVariable("ORVEL_PULSE_FIXTURE");
}

// Empty when the daemon runs, else why it does not.
inline QString unavailableReason()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return QStringLiteral("ORVEL_PULSE_FIXTURE is not set: run the test through ctest");
    QFile marker(QDir(dir).filePath(QStringLiteral("unavailable")));
    if (marker.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(marker.readAll()).trimmed();
    if (!QFile::exists(QDir(dir).filePath(QStringLiteral("runtime/pulse/native"))))
        return QStringLiteral("the fixture's daemon has no socket");
    return QString();
}

inline int skipWithoutDaemon()
{
    const QString reason = unavailableReason();
    if (reason.isEmpty())
        return 0;
    std::fprintf(stderr, "SKIP: no private PulseAudio daemon: %s\n", qPrintable(reason));
    return 77;
}

} // namespace PulseFixture
