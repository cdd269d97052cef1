// OrvelHub run the way the README runs it without a console: through orvel-console. Frames
// reach the emulated console as 800 x 480 JPEG pictures, the README's examples do what it
// says, "quit" ends both programs cleanly, the terminal holds only lines a person can act on,
// the log holds no token and no login item is registered.
#include "../TestTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The OrvelHub processes of this build whose parent is `parent` (0: any parent). Other tests
// and a developer's own copy may run one from the same folder at the same time.
QSet<QString> orvelHubsOf(qint64 parent)
{
    const QByteArray path = QByteArrayLiteral(ORVELHUB_PATH);
    QSet<QString> pids;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().startsWith(path))
            continue;
        QFile stat("/proc/" + pid + "/stat");
        // "pid (comm) state ppid ...": the parent follows the closing bracket and the state.
        const QByteArray fields = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (parent == 0 || (after.size() > 1 && after.at(1).toLongLong() == parent))
            pids.insert(pid);
    }
    return pids;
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
        // The single-instance guard of this run's own: another OrvelHub of the same user may run.
        env.insert("ORVEL_INSTANCE_BASE", home.path());
        QVERIFY(QDir().mkpath(home.filePath("runtime")));
        QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        QProcess console;
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(QStringLiteral(ORVEL_CONSOLE_PATH), { "--frames", frames, "--", QStringLiteral(ORVELHUB_PATH) });
        QVERIFY(console.waitForStarted());

        // A bounded wait for the first frame, not a speed target (a screen that does not
        // change sends no more).
        QElapsedTimer timer;
        timer.start();
        QStringList saved;
        while (timer.elapsed() < scaledMs(90000) && console.state() == QProcess::Running) {
            saved = QDir(frames).entryList({ "*.jpg" }, QDir::Files, QDir::Name);
            if (!saved.isEmpty())
                break;
            QTest::qWait(100);
        }
        if (console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(!saved.isEmpty(), console.readAll().constData());
        QImage frame;
        QTRY_VERIFY(frame.load(QDir(frames).filePath(saved.at(0)), "JPG")); // it may still be being written
        QCOMPARE(frame.size(), QSize(800, 480));

        const QSet<QString> ours = orvelHubsOf(console.processId());
        QCOMPARE(ours.size(), 1);
        // The README's swipe shows the next page on the console's screen: a new frame.
        const auto frameCount = [&frames] { return QDir(frames).entryList({ "*.jpg" }, QDir::Files).size(); };
        // The start-up's frames settle first (bounded: a live face may keep sending).
        int before = frameCount();
        QElapsedTimer settling;
        settling.start();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 1500 && settling.elapsed() < scaledMs(30000)) {
            QTest::qWait(100);
            if (frameCount() != before) {
                before = frameCount();
                quiet.restart();
            }
        }
        console.write("touch 600 240\ngesture 20\nrelease\n");
        QTRY_VERIFY_WITH_TIMEOUT(frameCount() > before, scaledMs(10000));
        // A knob turned past its last detent is refused with the range, as OrvelHub would ignore it.
        console.write("knob 0 21\n");
        QByteArray terminal;
        QTRY_VERIFY((terminal += console.readAll()).contains("error: knob needs an index 0-5 and a value 0-20"));
        console.write("quit\n");
        QVERIFY(console.waitForFinished(scaledMs(60000)));
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);
        QVERIFY(!orvelHubsOf(0).intersects(ours)); // the one the console started is gone
        QCOMPARE(QDir(home.filePath("tmp")).entryList({ "OrvelHub-*" }, QDir::AllEntries), QStringList());

        // At the default filter the terminal carries lines a person can act on, each once: no
        // debug line, no function signature, no empty filter report.
        terminal += console.readAll();
        QStringList told;
        for (const QByteArray &raw : terminal.split('\n')) {
            const QString line = QString::fromUtf8(raw).remove(QRegularExpression(R"(^\[[\d: ]+\]\s+)")).trimmed();
            if (line.isEmpty() || line == QLatin1String("ok") || line.startsWith(QLatin1String("error: knob")))
                continue;
            QVERIFY2(!line.startsWith(QLatin1String("Debug:")), qPrintable(line));
            QVERIFY2(!line.contains(QRegularExpression(R"(\w+::\w+\([^)]*(const |&|\*))")), qPrintable(line));
            QVERIFY2(!line.contains(QRegularExpression(R"(^[a-z]+(\.[a-z]+)+: )")), qPrintable(line)); // category debug
            QVERIFY2(!line.endsWith(QLatin1Char(':')), qPrintable(line));
            QVERIFY2(!told.contains(line), qPrintable("told twice: " + line));
            told << line;
        }

        QFile log(home.filePath("state/OrvelHub/QuorvexORVELApp.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains("[MAIN] started"));
        QVERIFY(!text.contains(QRegularExpression("token=(?!<redacted>)")));
        // A trial on the emulated console leaves nothing to start at the next login.
        QVERIFY(!QFileInfo::exists(home.filePath("config/autostart/com.quorvex.Quorvex-Orvel-Helper.desktop")));
    }
};

QTEST_GUILESS_MAIN(TestEmulatedRun)
#include "tst_app_emulatedrun.moc"
