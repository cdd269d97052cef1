#pragma once

#include "../TestTime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

// Reads the merged output of `process` until it holds `text` or the process ended; the output
// read so far is in `output`.
inline bool waitForText(QProcess &process, QByteArray &output, const QByteArray &text, int boundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(text) && waited.elapsed() < boundMs) {
        if (process.state() != QProcess::Running && process.bytesAvailable() == 0)
            return false;
        process.waitForReadyRead(500);
        output += process.readAll();
    }
    return output.contains(text);
}

// The last lines of a run's output, each cut short: what a failure needs to say.
inline QByteArray lastLines(const QByteArray &output)
{
    QByteArray tail;
    for (const QByteArray &line : output.trimmed().split('\n').mid(qMax(0, output.trimmed().count('\n') - 11)))
        tail += line.left(160) + '\n';
    return tail;
}

// The pid a run stopped itself with at `moment` ("paused at <moment>: <pid>"), once it has.
inline qint64 pausedPid(QProcess &process, QByteArray &output, const QByteArray &moment)
{
    const QByteArray marker = "paused at " + moment + ": ";
    if (!waitForText(process, output, marker, scaledMs(90000)))
        return 0;
    const int at = output.indexOf(marker) + marker.size();
    QByteArray pid;
    for (int i = at; i < output.size() && output.at(i) >= '0' && output.at(i) <= '9'; ++i)
        pid += output.at(i);
    // Stopped, not only about to be.
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < scaledMs(30000)) {
        QFile file(stat);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = file.readAll();
        const int close = text.lastIndexOf(')');
        if (close > 0 && text.mid(close + 2, 1) == "T")
            return pid.toLongLong();
        QTest::qWait(20);
    }
    return 0;
}
