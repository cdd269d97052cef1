// The X server ends under a starting OrvelHub (a session that ends while it starts): OrvelHub
// ends as Qt ends a run whose display went away, with status 1, by no signal. The server is
// ended at moments of the start that its own lines mark, from the first window to the console
// in use, on an X server of the test's own; OrvelHub runs with the emulated console as the
// README runs it.
#include "../TestTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {

// Reads the merged output of `process` until it holds `text` or the process ended; the
// output read so far.
bool waitForText(QProcess &process, QByteArray &output, const QByteArray &text, int boundMs)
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
QByteArray lastLines(const QByteArray &output)
{
    QByteArray tail;
    for (const QByteArray &line : output.trimmed().split('\n').mid(qMax(0, output.trimmed().count('\n') - 9)))
        tail += line.left(120) + '\n';
    return tail;
}

} // namespace

class TestDisplayGone : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (package xvfb)");
        // A crash leaves no core file behind; the status still tells the signal.
        const rlimit none { 0, 0 };
        QCOMPARE(::setrlimit(RLIMIT_CORE, &none), 0);
    }

    void endsWithStatusOne_data()
    {
        QTest::addColumn<QByteArray>("moment"); // the line after which the server ends
        QTest::newRow("main window up") << QByteArray("[MAIN] started");
        QTest::newRow("audio stand-in ready") << QByteArray("Virtual device is ready");
        QTest::newRow("console in use") << QByteArray("[Customer Service Information][Firmware Version]");
    }

    void endsWithStatusOne()
    {
        QFETCH(QByteArray, moment);
        QTemporaryDir home;
        // Debug lines mark the moments; warnings tell the lost display.
        const QString settings = home.filePath("config/Quorvex Orvel");
        QVERIFY(QDir().mkpath(settings));
        QFile plist(settings + "/ORVEL_Configuration.plist");
        QVERIFY(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>ORVEL Configuration.LogLevels</key><string>debug,warning</string></dict></plist>\n");
        plist.close();
        QVERIFY(QDir().mkpath(home.filePath("runtime")));
        QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // The server picks a display number no other holds and tells it once it accepts clients.
        QProcess server;
        server.start(QStringLiteral("Xvfb"), { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24" });
        QVERIFY(server.waitForStarted());
        QByteArray number;
        QTRY_VERIFY_WITH_TIMEOUT((number += server.readAllStandardOutput()).endsWith('\n'), scaledMs(30000));
        const QString display = ":" + QString::fromLatin1(number.trimmed());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("ORVEL_INSTANCE_BASE", home.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_LOGGING_RULES");
        QProcess console;
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(QStringLiteral(ORVEL_CONSOLE_PATH), { "--", QStringLiteral(ORVELHUB_PATH) });
        QVERIFY(console.waitForStarted());
        QByteArray output;
        const bool reached = waitForText(console, output, moment, scaledMs(90000));
        if (!reached && console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(reached, lastLines(output).constData());

        server.terminate();
        QVERIFY(server.waitForFinished(scaledMs(30000)));
        QVERIFY2(console.waitForFinished(scaledMs(60000)), lastLines(output).constData());
        output += console.readAll();
        // The console's status is the program's: 128 + the signal when one ended it.
        const QByteArray said
            = "status " + QByteArray::number(console.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!output.contains("orvel-console: the program ended by") && console.exitCode() == 1, said.constData());
        // The log says why.
        QFile log(home.filePath("state/OrvelHub/QuorvexORVELApp.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY2(log.readAll().contains("The X11 connection broke"), said.constData());
    }
};

QTEST_GUILESS_MAIN(TestDisplayGone)
#include "tst_app_displaygone.moc"
