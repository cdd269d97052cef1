#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>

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
