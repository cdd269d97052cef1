#pragma once

#include "../TestTime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// An X server of the test's own that picks a display number no other holds; its display once it
// accepts clients, empty when it did not start.
inline QString startServer(QProcess &server, const QStringList &more = {})
{
    server.start(QStringLiteral("Xvfb"),
        QStringList { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24" } + more);
    if (!server.waitForStarted())
        return QString();
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.endsWith('\n') && waited.elapsed() < scaledMs(30000)) {
        server.waitForReadyRead(500);
        number += server.readAllStandardOutput();
    }
    return number.endsWith('\n') ? ":" + QString::fromLatin1(number.trimmed()) : QString();
}
