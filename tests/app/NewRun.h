#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Runs this test program again, as a new run of the application that checks itself (the
// environment tells it what), and gives what went wrong: its own failure, else the end of what
// it wrote; empty when all its checks passed.
inline QByteArray failureOfNewRun(const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess next;
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(QCoreApplication::applicationFilePath(), QStringList());
    const bool ended = next.waitForFinished(timeoutMs);
    const QByteArray output = next.readAll();
    if (ended && next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0
        && output.contains(" passed, 0 failed, 0 skipped"))
        return QByteArray();
    const int failure = output.indexOf("FAIL!");
    const QByteArray told = failure >= 0 ? output.mid(failure, 1500) : output.right(3000);
    return told.isEmpty() ? QByteArrayLiteral("the new run ended without a word") : told;
}
