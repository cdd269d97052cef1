// OrvelHub run the way the README runs it without a console: through orvel-console. Frames
// reach the emulated console as 800 x 480 JPEG pictures, "quit" ends both programs cleanly,
// and the log holds no token.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool orvelHubStillRunning()
{
    const QByteArray path = QByteArrayLiteral(ORVELHUB_PATH);
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(path))
            return true;
    }
    return false;
}

QProcessEnvironment runEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("TMPDIR", home.filePath("tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    return env;
}

// Waits (bounded, not a speed target) until the log holds text count times.
bool logShows(const QString &path, const QString &text, int count, QProcess &console)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 150000 && console.state() == QProcess::Running) {
        QFile log(path);
        if (log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).count(text) >= count)
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

class TestEmulatedRun : public QObject {
    Q_OBJECT

private slots:
    void framesArriveAndQuitEndsBoth()
    {
        QTemporaryDir home;
        const QString frames = home.filePath("frames");
        QVERIFY(QDir().mkpath(frames));
        QVERIFY(QDir().mkpath(home.filePath("tmp")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("TMPDIR", home.filePath("tmp"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        QProcess console;
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(QStringLiteral(ORVEL_CONSOLE_PATH), { "--frames", frames, "--", QStringLiteral(ORVELHUB_PATH) });
        QVERIFY(console.waitForStarted());

        // A bounded wait for the first frames, not a speed target.
        QElapsedTimer timer;
        timer.start();
        QStringList saved;
        while (timer.elapsed() < 90000 && console.state() == QProcess::Running) {
            saved = QDir(frames).entryList({ "*.jpg" }, QDir::Files, QDir::Name);
            if (saved.size() >= 3)
                break;
            QTest::qWait(100);
        }
        if (console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(saved.size() >= 3, console.readAll().constData());
        QImage frame;
        QVERIFY(frame.load(QDir(frames).filePath(saved.at(1)), "JPG"));
        QCOMPARE(frame.size(), QSize(800, 480));

        console.write("quit\n");
        QVERIFY(console.waitForFinished(60000));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);
        QVERIFY(!orvelHubStillRunning());

        QFile log(home.filePath("state/OrvelHub/QuorvexORVELApp.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains("[MAIN] started"));
        QVERIFY(!text.contains(QRegularExpression("token=(?!<redacted>)")));
    }

    // Touches, knob turns and the cable through the real libusb path: each reaches the
    // application's dispatcher, and a console plugged back in is opened again.
    void inputAndReplugThroughLibusb()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath("tmp")));
        QVERIFY(QDir().mkpath(home.filePath("config/Quorvex Orvel")));
        // The log keeps debug lines only when the configuration asks for them.
        QFile configuration(home.filePath("config/Quorvex Orvel/ORVEL_Configuration.plist"));
        QVERIFY(configuration.open(QIODevice::WriteOnly));
        configuration.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>ORVEL Configuration.LogLevels</key><string>debug,warning,critical,fatal</string>"
                            "</dict></plist>\n");
        configuration.close();
        const QString logPath = home.filePath("state/OrvelHub/QuorvexORVELApp.log");
        QProcess console;
        console.setProcessEnvironment(runEnvironment(home));
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(QStringLiteral(ORVEL_CONSOLE_PATH), { "--", QStringLiteral(ORVELHUB_PATH) });
        QVERIFY(console.waitForStarted());
        const QString connected = "DEVICE_EVENT_DEVICE_CONNECTED";
        const bool opened = logShows(logPath, connected, 1, console);
        if (!opened && console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(opened, console.readAll().constData());

        console.write("touch 400 240\nrelease\n");
        QVERIFY(logShows(logPath, "DEVICE_EVENT_SCREEN_TRIGGERED", 1, console));
        console.write("knob 0 13\n");
        QVERIFY(logShows(logPath, "DEVICE_EVENT_KNOB_TURNED", 1, console));
        // The plug-ins hear of the departure before the cable goes back in.
        const QString told = "[MainController][NotifyPluginDeviceConnected]";
        QFile before(logPath);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const int toldBefore = QString::fromUtf8(before.readAll()).count(told);
        console.write("unplug\n");
        QVERIFY(logShows(logPath, told, toldBefore + 1, console));
        console.write("plug\n");
        QVERIFY(logShows(logPath, connected, 2, console));

        console.write("quit\n");
        QVERIFY(console.waitForFinished(60000));
        QCOMPARE(console.exitCode(), 0);
        QVERIFY(!orvelHubStillRunning());
    }
};

QTEST_GUILESS_MAIN(TestEmulatedRun)
#include "tst_app_emulatedrun.moc"
