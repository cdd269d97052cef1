#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

// The login item run as a program: placed beside a stand-in OrvelHub that records how it
// was started, it starts it exactly once with "--run-from-launchd" and then stays.
class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void startsOrvelHubOnceAndStays();
};

void TestLauncher::startsOrvelHubOnceAndStays()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::copy(QStringLiteral(ORVEL_LAUNCHER_PATH), bin + "/Quorvex-Orvel-Helper"));
    const QString record = dir.filePath("started");
    QFile fake(bin + "/OrvelHub");
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // One line per start: the argument count, then each argument in brackets.
    fake.write("#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '"
        + record.toUtf8() + "'\n");
    fake.close();
    QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess launcher;
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.start(bin + "/Quorvex-Orvel-Helper", QStringList());
    QVERIFY(launcher.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    // Still there a while later, and OrvelHub was not started again.
    QVERIFY(!launcher.waitForFinished(300));
    QCOMPARE(launcher.state(), QProcess::Running);
    QFile lines(record);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    QCOMPARE(lines.readAll(), QByteArray("1 [--run-from-launchd]\n"));

    // Ended by its pid, as a session end would.
    QVERIFY(launcher.processId() > 0);
    QVERIFY(::kill(pid_t(launcher.processId()), SIGTERM) == 0);
    QVERIFY(launcher.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
