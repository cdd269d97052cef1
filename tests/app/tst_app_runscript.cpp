// The run command without a display: an Xvfb that never gets ready ends the run after a
// bounded wait, saying so; an interrupt at any step of the start ends the run by that signal
// and leaves nothing running, no folder and no cookie; a bad wait is refused before the build.
#include "../TestTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMarkName[] = "TST_RUNSCRIPT_MARK";

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Holds the step of the run that TST_RUNSCRIPT_HOLD names: writes "held", then waits for a
// line on the "release" fifo. Opened for reading and writing, the fifo lets the holder wait
// for no writer, and the test release a holder without waiting for one that has ended.
const char kHold[] = R"(hold() {
    [ "${TST_RUNSCRIPT_HOLD:-}" = "$1" ] || return 0
    exec 9<>"$TST_RUNSCRIPT_MARK/release"
    : >"$TST_RUNSCRIPT_MARK/held"
    read -r line <&9
    exec 9<&-
}
)";

// A copy of the run command beside stand-ins: a build, an xauth, an Xvfb (ready at once unless
// the wait is held) and programs that do nothing, each of which can hold its step; the shell's
// start-up file holds the script and the server's watcher before their first line. Every
// process of the run carries this tree's own mark in its environment: that is how the test
// finds them, and how the tree ends whatever a failing run left.
class RunTree {
public:
    RunTree()
    {
        const QString root = m_dir.path();
        for (const char *folder : { "/src/scripts", "/build/bin", "/path", "/tmp" })
            QDir().mkpath(root + folder);
        const QByteArray stub = "#!/bin/sh\n. \"$TST_RUNSCRIPT_MARK/hold.sh\"\n";
        QFile source(QStringLiteral(ORVEL_RUN_SCRIPT));
        m_ready = source.open(QIODevice::ReadOnly) && writeScript(root + "/src/scripts/run.sh", source.readAll())
            && writeScript(root + "/hold.sh", kHold)
            && writeScript(root + "/shell-start.sh",
                QByteArray(". \"$TST_RUNSCRIPT_MARK/hold.sh\"\n")
                    + "case $0 in\n*/run.sh) hold start ;;\norvel-xvfb) hold server ;;\nesac\n")
            // The held build has a child, as a real one has its compiler.
            && writeScript(root + "/src/scripts/build.sh",
                stub + ": >\"$TST_RUNSCRIPT_MARK/build.started\"\n(hold build)\nexit 0\n")
            && writeScript(root + "/build/bin/OrvelHub", "#!/bin/sh\nexit 0\n")
            && writeScript(root + "/build/bin/orvel-console", stub + "hold program\nexit 0\n")
            // xauth -q -f <file> add <display> . <cookie>: the first adds the cookie, the
            // second gives it the display's number.
            && writeScript(root + "/path/xauth",
                stub + "if [ -s \"$3\" ]; then hold display-cookie; else hold cookie; fi\necho \"$5 $7\" >>\"$3\"\n")
            // A server started with SIGUSR1 ignored tells its parent it is ready with that signal.
            // One that ignores SIGTERM as well ends only by SIGKILL.
            && writeScript(root + "/path/Xvfb",
                stub
                    + "[ -z \"${TST_RUNSCRIPT_IGNORE_TERM:-}\" ] || trap '' TERM\n: >\"$0.started\"\nhold wait\n"
                      "kill -USR1 $PPID\nexec sleep 100000\n")
            && ::mkfifo(QFile::encodeName(root + "/release").constData(), 0600) == 0;
    }
    ~RunTree()
    {
        for (const qint64 pid : processes())
            ::kill(pid_t(pid), SIGKILL);
    }

    bool isReady() const { return m_dir.isValid() && m_ready; }

    // Starts the run as a terminal starts a command: in a process group of its own (a signal to
    // the group reaches it as Ctrl-C does) and with the interrupts' default actions, whatever
    // the test's own are. "hold" names the step the run stops in.
    void start(
        QProcess &process, const QString &wait, const QString &hold = QString(), bool serverIgnoresTerm = false) const
    {
        const QString root = m_dir.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("PATH", root + "/path:" + env.value("PATH"));
        env.insert("TMPDIR", root + "/tmp");
        env.insert("ORVEL_BUILD_DIR", root + "/build");
        env.insert("ORVEL_EMULATED", "1");
        env.insert("ORVEL_XVFB_WAIT", wait);
        env.insert("BASH_ENV", root + "/shell-start.sh");
        env.insert("TST_RUNSCRIPT_HOLD", hold);
        if (serverIgnoresTerm)
            env.insert("TST_RUNSCRIPT_IGNORE_TERM", "1");
        env.insert(kMarkName, root);
        process.setProcessEnvironment(env);
        process.start("env", { "--default-signal=INT,TERM,HUP", "setsid", root + "/src/scripts/run.sh" });
    }

    bool xvfbStarted() const { return QFile::exists(m_dir.path() + "/path/Xvfb.started"); }
    bool buildStarted() const { return QFile::exists(m_dir.path() + "/build.started"); }
    bool held() const { return QFile::exists(m_dir.path() + "/held"); }
    // Lets the held step go on; nothing to do once its holder has ended. The holder may end
    // (by the signal just sent) between the open and the write: the write then raises SIGPIPE,
    // which must not end the test, so it is blocked for the write and taken back if raised.
    void release() const
    {
        const int fd = ::open(QFile::encodeName(m_dir.path() + "/release").constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        sigset_t pipe, before;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
        if (::write(fd, "\n", 1) < 0 && errno == EPIPE) {
            const timespec now {};
            ::sigtimedwait(&pipe, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ::close(fd);
    }
    QStringList tmpLeft() const
    {
        return QDir(m_dir.path() + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // The living processes that carry this tree's mark.
    QList<qint64> processes() const
    {
        const QByteArray mark = QByteArray(kMarkName) + '=' + QFile::encodeName(m_dir.path());
        QList<qint64> found;
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
            if (number && environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
                found.append(pid);
        }
        return found;
    }
    QString describe(const QList<qint64> &pids) const
    {
        QStringList named;
        for (const qint64 pid : pids) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            cmdline.open(QIODevice::ReadOnly);
            named << QStringLiteral("%1 %2").arg(pid).arg(
                QString::fromLocal8Bit(cmdline.read(60).replace('\0', ' ')).simplified());
        }
        return named.join("; ");
    }

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

QString statusOf(const QProcess &run)
{
    return run.exitStatus() == QProcess::CrashExit ? QStringLiteral("killed by signal %1").arg(run.exitCode())
                                                   : QStringLiteral("exit status %1").arg(run.exitCode());
}

} // namespace

class TestRunScript : public QObject {
    Q_OBJECT

private slots:
    void xvfbThatNeverGetsReadyLeavesNothing_data()
    {
        QTest::addColumn<int>("interrupt"); // 0: none, the wait runs out
        QTest::addColumn<bool>("ignoresTerm"); // the server ignores SIGTERM
        QTest::newRow("the wait runs out") << 0 << false;
        QTest::newRow("SIGINT during the wait") << int(SIGINT) << false;
        QTest::newRow("SIGTERM during the wait") << int(SIGTERM) << false;
        QTest::newRow("the wait runs out, a server that ignores SIGTERM") << 0 << true;
        QTest::newRow("SIGINT during the wait, a server that ignores SIGTERM") << int(SIGINT) << true;
        QTest::newRow("SIGTERM during the wait, a server that ignores SIGTERM") << int(SIGTERM) << true;
    }
    void xvfbThatNeverGetsReadyLeavesNothing()
    {
        QFETCH(int, interrupt);
        QFETCH(bool, ignoresTerm);
        RunTree tree;
        QVERIFY(tree.isReady());
        // Interrupted, the wait is far longer than the test.
        const int waitMs = interrupt ? 600000 : 1000;
        QProcess run;
        QElapsedTimer timer;
        timer.start();
        tree.start(run, QString::number(waitMs / 1000), "wait", ignoresTerm);
        QVERIFY(run.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(tree.xvfbStarted(), scaledMs(10000));
        if (interrupt)
            ::kill(pid_t(run.processId()), interrupt);
        QVERIFY2(run.waitForFinished(scaledMs(10000) + (interrupt ? 0 : waitMs)),
            qPrintable("the run still waits; running: " + tree.describe(tree.processes())));
        QVERIFY(run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0);
        const QString told = QString::fromLocal8Bit(run.readAllStandardError());
        if (!interrupt) {
            QVERIFY2(timer.elapsed() >= waitMs, qPrintable(told));
            QVERIFY2(told.contains("Xvfb did not get ready within 1 s"), qPrintable(told));
        }
        // The watcher may still be removing its folder as the script ends.
        QTRY_VERIFY2_WITH_TIMEOUT(
            tree.processes().isEmpty(), qPrintable(tree.describe(tree.processes())), scaledMs(10000));
        QVERIFY2(tree.tmpLeft().isEmpty(), qPrintable(tree.tmpLeft().join(' ')));
    }

    // Each step of the start is held by its stand-in until the signal has arrived; the quick
    // steps then end on their own, as they would, while the build and the wait for a server
    // that never gets ready do not.
    void interruptAtEachStepOfTheStartLeavesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("endsOnItsOwn");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("toTheGroup");
        const struct {
            const char *hold;
            bool endsOnItsOwn;
            const char *name;
        } steps[] = {
            { "start", true, "before the build" },
            { "build", false, "during the build" },
            { "cookie", true, "while the cookie is made" },
            { "server", true, "while Xvfb starts" },
            { "wait", false, "during the wait for Xvfb" },
            { "display-cookie", true, "while the display's cookie is added" },
            { "program", true, "once OrvelHub runs" },
        };
        // A terminal sends Ctrl-C and its hang-up to the whole foreground group; kill, to the
        // script alone.
        const struct {
            int signal;
            bool toTheGroup;
            const char *name;
        } sends[] = {
            { SIGINT, true, "Ctrl-C" },
            { SIGINT, false, "SIGINT" },
            { SIGTERM, false, "SIGTERM" },
            { SIGHUP, false, "SIGHUP" },
            { SIGHUP, true, "a hang-up" },
        };
        for (const auto &step : steps) {
            for (const auto &send : sends) {
                QTest::addRow("%s %s", send.name, step.name)
                    << QString(step.hold) << step.endsOnItsOwn << send.signal << send.toTheGroup;
            }
        }
    }
    void interruptAtEachStepOfTheStartLeavesNothing()
    {
        QFETCH(QString, step);
        QFETCH(bool, endsOnItsOwn);
        QFETCH(int, signal);
        QFETCH(bool, toTheGroup);
        RunTree tree;
        QVERIFY(tree.isReady());
        QProcess run;
        tree.start(run, "600", step);
        QVERIFY(run.waitForStarted());
        const pid_t pid = pid_t(run.processId());
        QTRY_VERIFY2_WITH_TIMEOUT(tree.held() || run.state() == QProcess::NotRunning,
            qPrintable("not held; running: " + tree.describe(tree.processes())), scaledMs(10000));
        if (!tree.held())
            QFAIL(qPrintable("not held, " + statusOf(run) + ": " + QString::fromLocal8Bit(run.readAllStandardError())));
        if (toTheGroup) {
            QTRY_COMPARE(::getpgid(pid), pid);
            ::kill(-pid, signal);
        } else {
            ::kill(pid, signal);
        }
        if (endsOnItsOwn)
            tree.release();
        QVERIFY2(run.waitForFinished(scaledMs(10000)),
            qPrintable("the run goes on; running: " + tree.describe(tree.processes())));
        const QString told = QString::fromLocal8Bit(run.readAllStandardError());
        const bool bySignal
            = run.exitStatus() == QProcess::CrashExit ? run.exitCode() == signal : run.exitCode() == 128 + signal;
        QVERIFY2(bySignal, qPrintable(statusOf(run) + ": " + told));
        // The watcher of a server that was ready ends it once the program has ended.
        QTRY_VERIFY2_WITH_TIMEOUT(tree.processes().isEmpty(), qPrintable(tree.describe(tree.processes())), 5000);
        QVERIFY2(tree.tmpLeft().isEmpty(), qPrintable(tree.tmpLeft().join(' ')));
    }

    void badWaitIsRefusedBeforeTheBuild_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::newRow("zero") << "0";
        QTest::newRow("zero with a point") << "0.0";
        QTest::newRow("below zero") << "-5";
        QTest::newRow("a word") << "ten";
        QTest::newRow("with a unit") << "2s";
    }
    void badWaitIsRefusedBeforeTheBuild()
    {
        QFETCH(QString, wait);
        RunTree tree;
        QVERIFY(tree.isReady());
        QProcess run;
        tree.start(run, wait);
        QVERIFY(run.waitForStarted());
        QVERIFY2(run.waitForFinished(scaledMs(10000)),
            qPrintable("the run goes on; running: " + tree.describe(tree.processes())));
        const QString told = QString::fromLocal8Bit(run.readAllStandardError());
        QCOMPARE(statusOf(run), QStringLiteral("exit status 1"));
        QVERIFY2(
            told.contains(QStringLiteral("ORVEL_XVFB_WAIT must be a number of seconds above 0, not \"%1\".").arg(wait)),
            qPrintable(told));
        QVERIFY2(!tree.buildStarted(), qPrintable(told));
        QTRY_VERIFY2_WITH_TIMEOUT(tree.processes().isEmpty(), qPrintable(tree.describe(tree.processes())), 5000);
        QVERIFY2(tree.tmpLeft().isEmpty(), qPrintable(tree.tmpLeft().join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_app_runscript.moc"
