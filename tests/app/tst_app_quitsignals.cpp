// A quit finishes what it began: OrvelHub on the emulated console, started as the user starts it,
// gets a SIGTERM, then a second SIGTERM, SIGINT or SIGHUP at a moment of its quit where the run
// stops itself until continued (ORVEL_PAUSE_AT): as the quit begins, and once its event loop has
// ended while the console is still let go. The second signal is told once and cuts nothing: the
// console gets every closing step, the run ends with status 0 and leaves no temporary folder.
#include "../TestTime.h"
#include "RunOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

namespace {

// One command on the emulator's control socket; its one-line reply.
QString consoleCommand(const QString &socketPath, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(scaledMs(5000)))
        return QStringLiteral("error: no control socket");
    socket.write(command.toUtf8() + '\n');
    socket.flush();
    QByteArray line;
    while (!line.endsWith('\n') && socket.waitForReadyRead(scaledMs(10000)))
        line += socket.readAll();
    return QString::fromUtf8(line).trimmed();
}

// The one process the console started (the starter became OrvelHub in it).
qint64 childOf(qint64 parent)
{
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        const QByteArray fields = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
        // "pid (comm) state ppid ...": the parent follows the closing bracket and the state.
        const QList<QByteArray> after = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toLongLong() == parent)
            return pid.toLongLong();
    }
    return 0;
}

// Whether the process has stopped itself (or has ended).
bool stoppedOrGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || QByteArray("TZ").contains(text.at(close + 2));
}

// The run stopped itself at `moment`: true once it is stopped there.
bool pausedAt(QProcess &console, QByteArray &output, const QByteArray &moment, qint64 pid)
{
    if (!waitForText(console, output, "paused at " + moment + ": " + QByteArray::number(pid), scaledMs(60000)))
        return false;
    return QTest::qWaitFor([pid] { return stoppedOrGone(pid); }, scaledMs(30000))
        && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT

private slots:
    void secondSignalCutsNothing_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<QByteArray>("moment");
        QTest::addColumn<int>("third"); // 0: none
        // A session's end (SIGHUP a moment after its SIGTERM) and a second Ctrl-C, as the quit begins.
        QTest::newRow("SIGHUP as the quit begins") << int(SIGHUP) << QByteArray("quit") << 0;
        QTest::newRow("SIGINT as the quit begins") << int(SIGINT) << QByteArray("quit") << 0;
        // Each once the quit's event loop has ended, while the console is let go.
        QTest::newRow("SIGTERM after the quit's loop") << int(SIGTERM) << QByteArray("after-loop") << 0;
        QTest::newRow("SIGINT after the quit's loop") << int(SIGINT) << QByteArray("after-loop") << 0;
        QTest::newRow("SIGHUP after the quit's loop") << int(SIGHUP) << QByteArray("after-loop") << 0;
        // A sender that keeps on: still one line.
        QTest::newRow("SIGINT and SIGHUP after the quit's loop")
            << int(SIGINT) << QByteArray("after-loop") << int(SIGHUP);
    }

    void secondSignalCutsNothing()
    {
        QFETCH(int, second);
        QFETCH(QByteArray, moment);
        QFETCH(int, third);
        QTemporaryDir home;
        for (const char *folder : { "tmp", "runtime" })
            QVERIFY(QDir().mkpath(home.filePath(folder)));
        QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_STATE_HOME", home.filePath("state"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        env.insert("TMPDIR", home.filePath("tmp"));
        env.insert("ORVEL_INSTANCE_BASE", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
        // Stopped at the moment of the row, and once more at the very end, with the console still
        // there to be asked what it received.
        env.insert("ORVEL_PAUSE_AT", QString::fromLatin1(moment + ",end"));
        const QString control = home.filePath("console.sock");
        QProcess console;
        console.setProcessEnvironment(env);
        console.setProcessChannelMode(QProcess::MergedChannels);
        console.start(
            QStringLiteral(ORVEL_CONSOLE_PATH), { "--control", control, "--", QStringLiteral(ORVELHUB_PATH) });
        QVERIFY(console.waitForStarted());

        // In use: started, and the console opened (its screen has had a frame).
        QByteArray output;
        const QString log = home.filePath("state/OrvelHub/QuorvexORVELApp.log");
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto framesReceived = [&control] {
            const QStringList words = consoleCommand(control, QStringLiteral("stats")).split(QLatin1Char(' '));
            return words.value(words.indexOf(QStringLiteral("frames")) + 1).toInt();
        };
        const bool inUse = QTest::qWaitFor(
            [&] {
                output += console.readAll();
                return console.state() != QProcess::Running
                    || (logged().contains("[MAIN] started") && framesReceived() > 0);
            },
            scaledMs(90000));
        if (console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(inUse && console.state() == QProcess::Running, lastLines(output + console.readAll()).constData());
        const qint64 pid = childOf(console.processId());
        QVERIFY(pid > 0);
        // A check that fails while the run is stopped leaves no stopped process behind.
        bool ended = false;
        const auto endAnyway = qScopeGuard([pid, &ended] {
            if (!ended)
                ::kill(pid_t(pid), SIGKILL);
        });

        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY2(pausedAt(console, output, moment, pid), lastLines(output).constData());
        QCOMPARE(::kill(pid_t(pid), second), 0);
        if (third)
            QCOMPARE(::kill(pid_t(pid), third), 0);
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        const bool atTheEnd = pausedAt(console, output, "end", pid);
        const QString journal = consoleCommand(control, QStringLiteral("journal"));
        const QStringList left = QDir(home.filePath("tmp")).entryList({ "OrvelHub-*" }, QDir::AllEntries);
        ::kill(pid_t(pid), SIGCONT);
        // It may have ended while its output was read.
        QVERIFY(console.state() == QProcess::NotRunning || console.waitForFinished(scaledMs(60000)));
        ended = true;
        output += console.readAll();
        const QByteArray said
            = "status " + QByteArray::number(console.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        QVERIFY2(atTheEnd, said.constData());
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QVERIFY2(console.exitCode() == 0, said.constData());

        // Every closing step, in its order after the last flash save: power saving, the opening
        // frame, the closing lights (the knob rings' and the surround's).
        const QStringList entries = journal.split(QLatin1Char(' '));
        const int flash = entries.lastIndexOf(QStringLiteral("c10@0f"));
        const int powerSaving = entries.indexOf(QStringLiteral("c09"), flash);
        const int opening = entries.indexOf(QStringLiteral("c04"), powerSaving);
        const int rings = entries.indexOf(QStringLiteral("c10@c0"), opening);
        const int surround = entries.indexOf(QStringLiteral("c10@e0"), opening);
        QVERIFY2(flash > 0 && powerSaving > flash && opening > powerSaving && rings > opening && surround > opening,
            qPrintable(journal.right(600)));

        // The closing names the first signal; what came after is told once.
        const QByteArray text = logged();
        QVERIFY2(text.contains("closing: SIGTERM from pid"), text.right(1500).constData());
        QByteArray told;
        for (const QByteArray &line : text.split('\n'))
            if (line.contains("already closing"))
                told += line + '\n';
        const bool named = told.contains("SIG" + QByteArray(::sigabbrev_np(second)))
            || (third && told.contains("SIG" + QByteArray(::sigabbrev_np(third))));
        QVERIFY2(told.count('\n') == 1 && named, told.constData());
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_app_quitsignals.moc"
