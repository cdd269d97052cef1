#pragma once

#include <QFile>
#include <QThread>
#include <QtGlobal>

// Bounds for the waits of tests that start whole programs. They are backstops against a
// hang, not speed targets, so they stretch with the machine's load (a parallel build, a
// 2-core CI runner): a slow start is not taken for a fault. ORVEL_TEST_TIME_SCALE
// (a factor of at least 1) overrides the reading.
inline double testTimeScale()
{
    static const double scale = [] {
        const double set = qEnvironmentVariable("ORVEL_TEST_TIME_SCALE").toDouble();
        if (set >= 1.0)
            return set;
        QFile loadAverage(QStringLiteral("/proc/loadavg"));
        double load = 0.0;
        if (loadAverage.open(QIODevice::ReadOnly))
            load = loadAverage.readAll().split(' ').value(0).toDouble();
        return qBound(1.0, load / qMax(1, QThread::idealThreadCount()), 8.0);
    }();
    return scale;
}

inline int scaledMs(int milliseconds)
{
    return int(milliseconds * testTimeScale());
}
