// The X server ends under a starting OrvelHub (a session that ends while it starts), or there is
// none at the start: OrvelHub ends with status 1, by no signal, and one line says why. The server
// is ended at moments of the start that its own lines mark, from the first window to the console
// in use, and at moments before any window where the run stops itself until continued
// (ORVEL_PAUSE_AT): before Qt connects to the display, and as the web engine makes its shared GL
// context. Each runs on an X server of the test's own; OrvelHub runs with the emulated console as
// the README runs it. A termination signal while the start still checks its display ends it as a
// quit on that signal.
#include "../TestTime.h"
#include "OwnXServer.h"
#include "RunOutput.h"
#include "platform/DisplayLoss.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

#include <xcb/xcb.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char *const kFaultVariable = "ORVEL_DISPLAYGONE_FAULT";

// The guarded GL start's stand-in: a driver that reads a reply its server never sent.
void faultingWork()
{
    volatile int *reply = nullptr;
    *reply = 1;
}

// A run of this program that faults inside the guard: on a connection whose server ended
// ("ended": one whose peer closed during its set-up), or on one that works ("alive": the display
// in DISPLAY).
int faultInsideTheGuard(const QByteArray &connectionKind)
{
    xcb_connection_t *connection = nullptr;
    if (connectionKind == "ended") {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            return 3;
        ::close(ends[1]);
        connection = xcb_connect_to_fd(ends[0], nullptr);
    } else {
        connection = xcb_connect(nullptr, nullptr);
    }
    const bool failed = xcb_connection_has_error(connection);
    if (failed != (connectionKind == "ended"))
        return 4;
    DisplayLoss::runGuarded(connection, faultingWork);
    return 5;
}

// A folder of the test's own with what a run keeps there, at the default level filter unless
// levels names another.
void prepareHome(const QTemporaryDir &home, const QByteArray &levels)
{
    const QString settings = home.filePath("config/Quorvex Orvel");
    QDir().mkpath(settings);
    QFile plist(settings + "/ORVEL_Configuration.plist");
    if (!levels.isEmpty() && plist.open(QIODevice::WriteOnly))
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>ORVEL Configuration.LogLevels</key><string>"
            + levels + "</string></dict></plist>\n");
    QDir().mkpath(home.filePath("runtime"));
    QDir().mkpath(home.filePath("tmp"));
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment runEnvironment(const QTemporaryDir &home, const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_STATE_HOME", home.filePath("state"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.insert("TMPDIR", home.filePath("tmp"));
    env.insert("ORVEL_INSTANCE_BASE", home.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_LOGGING_RULES");
    env.remove("ORVEL_PAUSE_AT");
    return env;
}

// A display number held by a lock file of the test's own (as an X server's lock names it, with a
// live pid), on which no server listens: no other server takes it while the test runs. With
// `silent`, something takes connections there and never answers, as a stopped server does: a
// socket of the test's own where X clients look first (the display's abstract socket), never read.
class HeldDisplayNumber {
public:
    explicit HeldDisplayNumber(bool silent = false)
    {
        for (int number = 400; number < 600 && m_number < 0; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            const QByteArray lock = QStringLiteral("/tmp/.X%1-lock").arg(number).toLatin1();
            const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0)
                continue;
            const QByteArray pid = QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n';
            const bool written = ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
            ::close(fd);
            if (written && (!silent || listenSilently(number))) {
                m_lock = lock;
                m_number = number;
            } else {
                ::unlink(lock.constData());
            }
        }
    }
    ~HeldDisplayNumber()
    {
        for (const int client : qAsConst(m_clients))
            if (client >= 0)
                ::close(client);
        if (m_listening >= 0)
            ::close(m_listening);
        if (!m_lock.isEmpty())
            ::unlink(m_lock.constData());
    }
    QString display() const { return m_number < 0 ? QString() : ":" + QString::number(m_number); }
    // A silent one: true once a client has connected (it is taken in, and never answered).
    bool waitForClient(int boundMs)
    {
        pollfd pending { m_listening, POLLIN, 0 };
        if (m_listening < 0 || ::poll(&pending, 1, boundMs) != 1)
            return false;
        m_clients.append(::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC));
        return m_clients.last() >= 0;
    }

private:
    bool listenSilently(int number)
    {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), size) != 0 || ::listen(fd, 8) != 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_listening = fd;
        return true;
    }

    int m_number = -1;
    QByteArray m_lock;
    int m_listening = -1;
    QVector<int> m_clients;
};

// An X authority file whose one cookie stands for every display.
bool writeAuthority(const QString &path, const QByteArray &cookie)
{
    QByteArray entry("\xff\xff", 2); // any address family
    for (const QByteArray &field : { QByteArray(), QByteArray(), QByteArray("MIT-MAGIC-COOKIE-1"), cookie })
        entry += char(field.size() >> 8) + QByteArray(1, char(field.size() & 0xff)) + field;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size();
}

// The log a run before left: its last line said its display had ended.
const QByteArray kRunBefore = "[MAIN] The display \":7\" ended (its X server is gone): OrvelHub quits";

void leaveRunBeforesLog(const QTemporaryDir &home)
{
    QDir().mkpath(home.filePath("state/OrvelHub"));
    QFile log(home.filePath("state/OrvelHub/QuorvexORVELApp.log"));
    if (log.open(QIODevice::WriteOnly))
        log.write("[09:00:00 000] [Info] " + kRunBefore + '\n');
}

// A start that ended before its log opened: the log holds its line alone, the run before's
// log is kept beside it.
QByteArray logAfterAnEarlyEnd(const QTemporaryDir &home, const QByteArray &words)
{
    QFile log(home.filePath("state/OrvelHub/QuorvexORVELApp.log"));
    QFile previous(home.filePath("state/OrvelHub/QuorvexORVELApp.previous.log"));
    const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no log)");
    const QByteArray before = previous.open(QIODevice::ReadOnly) ? previous.readAll() : QByteArray();
    if (!logged.contains(words) || logged.contains(kRunBefore) || logged.count('\n') != 1
        || !before.contains(kRunBefore))
        return "the log: " + logged + "\nthe run before's: " + before;
    return QByteArray();
}

// OrvelHub on the emulated console at that display, its output merged; stopping itself at
// `pauseAt` when one is named.
bool startOnTheConsole(QProcess &console, const QTemporaryDir &home, const QString &display, const QByteArray &pauseAt)
{
    QProcessEnvironment env = runEnvironment(home, display);
    if (!pauseAt.isEmpty())
        env.insert("ORVEL_PAUSE_AT", QString::fromLatin1(pauseAt));
    console.setProcessEnvironment(env);
    console.setProcessChannelMode(QProcess::MergedChannels);
    console.start(QStringLiteral(ORVEL_CONSOLE_PATH), { "--", QStringLiteral(ORVELHUB_PATH) });
    return console.waitForStarted();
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

    // The GL start's guard: a fault there on a connection whose server ended is the display's end
    // (status 1 and the line); on a working connection it stays a fault (a signal).
    void glStartGuard_data()
    {
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<bool>("endsWithStatusOne");
        QTest::newRow("server ended") << QByteArray("ended") << true;
        QTest::newRow("server alive") << QByteArray("alive") << false;
    }

    void glStartGuard()
    {
        QFETCH(QByteArray, connection);
        QFETCH(bool, endsWithStatusOne);
        QProcess server;
        const QString display = startServer(server);
        QVERIFY(!display.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kFaultVariable, QString::fromLatin1(connection));
        env.insert("DISPLAY", display);
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(run.waitForFinished(scaledMs(60000)));
        const QByteArray output = run.readAll();
        const QByteArray said = "status " + QByteArray::number(run.exitCode()) + ": " + output;
        if (endsWithStatusOne) {
            QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1, said.constData());
            QVERIFY2(output.contains("ended (its X server is gone): OrvelHub quits"), said.constData());
        } else {
            QVERIFY2(run.exitStatus() == QProcess::CrashExit, said.constData());
        }
    }

    // No display at the start: a wrong DISPLAY, or a session that ends just before Qt opens its
    // display. One line names the display and how to get one; no abort, no core.
    void noDisplayAtTheStart_data()
    {
        QTest::addColumn<bool>("serverEndsAtStart"); // else no server ever ran on the display
        QTest::newRow("no server on the display") << false;
        QTest::newRow("server ends before Qt connects") << true;
    }

    void noDisplayAtTheStart()
    {
        QFETCH(bool, serverEndsAtStart);
        QTemporaryDir home;
        prepareHome(home, QByteArray());
        const HeldDisplayNumber held;
        QProcess server;
        QString display = held.display();
        if (serverEndsAtStart)
            display = startServer(server);
        QVERIFY(!display.isEmpty());
        leaveRunBeforesLog(home);
        QProcessEnvironment env = runEnvironment(home, display);
        if (serverEndsAtStart)
            env.insert("ORVEL_PAUSE_AT", "application");
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral(ORVELHUB_PATH), QStringList());
        QVERIFY(run.waitForStarted());
        QByteArray output;
        if (serverEndsAtStart) {
            const qint64 pid = pausedPid(run, output, "application");
            QVERIFY2(pid > 0, lastLines(output).constData());
            server.kill();
            QVERIFY(server.waitForFinished(scaledMs(30000)));
            QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        }
        QVERIFY(run.waitForFinished(scaledMs(60000)));
        output += run.readAll();
        const QByteArray said
            = "status " + QByteArray::number(run.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1, said.constData());
        QVERIFY2(output.contains("\"" + display.toLatin1() + "\""), said.constData());
        QVERIFY2(output.contains("./scripts/run.sh"), said.constData());
        QVERIFY2(!output.contains("Reinstalling"), said.constData());
        const QByteArray logWrong = logAfterAnEarlyEnd(home, "no X server answers on the display");
        QVERIFY2(logWrong.isEmpty(), logWrong.constData());
    }

    // A display that cannot be used for another reason is told for what it is, at once or after
    // a few seconds, never a wait for good: a server that takes the connection and never answers
    // (stopped, hung), one that refuses OrvelHub (no cookie, or a wrong one), a DISPLAY that
    // names none. The log then holds this start's line alone.
    void unusableDisplayIsToldForWhatItIs_data()
    {
        QTest::addColumn<QString>("display"); // "silent", "authorized" (a server that wants a cookie) or ""
        QTest::addColumn<QByteArray>("cookie"); // what OrvelHub's authority file holds; none without one
        QTest::addColumn<QByteArray>("words");
        QTest::newRow("a server that never answers") << "silent" << QByteArray() << QByteArray("has not answered for");
        QTest::newRow("a server that refuses, no cookie")
            << "authorized" << QByteArray() << QByteArray("refused its connection");
        QTest::newRow("a server that refuses, a wrong cookie")
            << "authorized" << QByteArray(16, 'w') << QByteArray("refused its connection");
        QTest::newRow("DISPLAY set but empty") << "" << QByteArray() << QByteArray("DISPLAY is set but empty");
    }

    void unusableDisplayIsToldForWhatItIs()
    {
        QFETCH(QString, display);
        QFETCH(QByteArray, cookie);
        QFETCH(QByteArray, words);
        QTemporaryDir home;
        prepareHome(home, QByteArray());
        leaveRunBeforesLog(home);
        std::optional<HeldDisplayNumber> silent;
        QProcess server;
        if (display == "silent") {
            display = silent.emplace(true).display();
            QVERIFY(!display.isEmpty());
        } else if (display == "authorized") {
            QVERIFY(writeAuthority(home.filePath("server-cookie"), QByteArray(16, 's')));
            display = startServer(server, { "-auth", home.filePath("server-cookie") });
            QVERIFY(!display.isEmpty());
        }
        QProcessEnvironment env = runEnvironment(home, display);
        env.insert("XAUTHORITY", home.filePath("cookie"));
        if (!cookie.isEmpty())
            QVERIFY(writeAuthority(home.filePath("cookie"), cookie));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral(ORVELHUB_PATH), QStringList());
        QVERIFY(run.waitForStarted());
        // A few seconds' wait at most, however busy the machine.
        const bool ended = run.waitForFinished(scaledMs(60000));
        const QByteArray output = run.readAll();
        const QByteArray said
            = "status " + QByteArray::number(run.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        QVERIFY2(ended, said.constData());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1, said.constData());
        QVERIFY2(output.contains(words), said.constData());
        if (!display.isEmpty())
            QVERIFY2(output.contains("\"" + display.toLatin1() + "\""), said.constData());
        const QByteArray logWrong = logAfterAnEarlyEnd(home, words);
        QVERIFY2(logWrong.isEmpty(), logWrong.constData());
        server.terminate();
        server.waitForFinished(scaledMs(30000));
    }

    // A termination signal while the start waits for a server that took its connection and does
    // not answer (a stopped one) ends the start at once, as a quit on that signal: status 0 and
    // the closing line naming it, on the terminal and in this start's log, not the display's
    // line seconds later. Sent once the run's look at the display has reached the server. One the
    // start was told to ignore stays ignored.
    void signalDuringTheDisplayCheckEndsTheStart_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("ignored"); // by the one who started it (nohup): it changes nothing
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGHUP under nohup") << int(SIGHUP) << true;
    }

    void signalDuringTheDisplayCheckEndsTheStart()
    {
        QFETCH(int, number);
        QFETCH(bool, ignored);
        QTemporaryDir home;
        prepareHome(home, QByteArray());
        leaveRunBeforesLog(home);
        HeldDisplayNumber silent(true);
        const QString display = silent.display();
        QVERIFY(!display.isEmpty());
        QProcess run;
        run.setProcessEnvironment(runEnvironment(home, display));
        run.setProcessChannelMode(QProcess::MergedChannels);
        if (ignored)
            run.start(QStringLiteral("/bin/sh"), { "-c", "trap '' HUP; exec \"$0\"", QStringLiteral(ORVELHUB_PATH) });
        else
            run.start(QStringLiteral(ORVELHUB_PATH), QStringList());
        QVERIFY(run.waitForStarted());
        QVERIFY2(silent.waitForClient(scaledMs(60000)), run.readAll().constData());
        QCOMPARE(::kill(pid_t(run.processId()), number), 0);
        QVERIFY(run.waitForFinished(scaledMs(60000)));
        const QByteArray output = run.readAll();
        const QByteArray said
            = "status " + QByteArray::number(run.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        if (ignored) {
            QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1, said.constData());
            QVERIFY2(output.contains("has not answered") && !output.contains("closing"), said.constData());
            return;
        }
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());
        const QByteArray closing = "[MAIN] closing: SIG" + QByteArray(::sigabbrev_np(number)) + " from pid "
            + QByteArray::number(QCoreApplication::applicationPid()) + " (";
        QVERIFY2(output.contains(closing), said.constData());
        QVERIFY2(output.contains("during the check of the display \"" + display.toLatin1() + "\""), said.constData());
        QVERIFY2(!output.contains("has not answered"), said.constData());
        const QByteArray logWrong = logAfterAnEarlyEnd(home, closing);
        QVERIFY2(logWrong.isEmpty(), logWrong.constData());
    }

    void endsWithStatusOne_data()
    {
        QTest::addColumn<QByteArray>("moment"); // the line after which the server ends
        QTest::addColumn<bool>("paused"); // the run stopped itself there until continued
        QTest::addColumn<bool>("logOpen"); // the log had opened at that moment
        QTest::newRow("web engine's GL start") << QByteArray("gl-start") << true << false;
        QTest::newRow("main window up") << QByteArray("[MAIN] started") << false << true;
        QTest::newRow("audio stand-in ready") << QByteArray("Virtual device is ready") << false << true;
        QTest::newRow("console in use") << QByteArray("[Customer Service Information][Firmware Version]") << false
                                        << true;
    }

    void endsWithStatusOne()
    {
        QFETCH(QByteArray, moment);
        QFETCH(bool, paused);
        QFETCH(bool, logOpen);
        QTemporaryDir home;
        // Debug lines mark the moments; warnings tell the lost display.
        prepareHome(home, "debug,warning");
        QProcess server;
        const QString display = startServer(server);
        QVERIFY(!display.isEmpty());

        QProcess console;
        QVERIFY(startOnTheConsole(console, home, display, paused ? moment : QByteArray()));
        QByteArray output;
        qint64 pid = 0;
        bool reached = false;
        if (paused)
            reached = (pid = pausedPid(console, output, moment)) > 0;
        else
            reached = waitForText(console, output, moment, scaledMs(90000));
        if (!reached && console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(reached, lastLines(output).constData());

        server.terminate();
        QVERIFY(server.waitForFinished(scaledMs(30000)));
        if (pid > 0)
            QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QVERIFY2(console.waitForFinished(scaledMs(60000)), lastLines(output).constData());
        output += console.readAll();
        // The console's status is the program's: 128 + the signal when one ended it.
        const QByteArray said
            = "status " + QByteArray::number(console.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!output.contains("orvel-console: the program ended by") && console.exitCode() == 1, said.constData());
        // Nothing the console's threads use is destroyed under them.
        QVERIFY2(!output.contains("destroying locked mutex"), said.constData());
        // One line on the terminal says why, at the default filter too (an info line).
        const QByteArray quits = "ended (its X server is gone)";
        QVERIFY2(output.contains(quits) && output.contains("OrvelHub quits"), said.constData());
        // The run's temporary folders went with it.
        const QStringList left = QDir(home.filePath("tmp")).entryList({ "OrvelHub-*" }, QDir::AllEntries);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        if (!logOpen)
            return;
        // The log says so too.
        QFile log(home.filePath("state/OrvelHub/QuorvexORVELApp.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY2(logged.contains("The X11 connection broke"), said.constData());
        QVERIFY2(logged.contains(quits), said.constData());
    }

    // A quit while the console is still being opened: the closing waits for the open, and the
    // event loop that was to start it after the open has ended by then. The console (the emulator)
    // is held until the run has ended its loop, so the open always outlasts it.
    void quitWhileTheConsoleOpensLetsItGoFirst()
    {
        QTemporaryDir home;
        prepareHome(home, QByteArray());
        QProcess server;
        const QString display = startServer(server);
        QVERIFY(!display.isEmpty());
        QProcess console;
        QVERIFY(startOnTheConsole(console, home, display, "console-open"));
        QByteArray output;
        const qint64 pid = pausedPid(console, output, "console-open");
        if (pid == 0 && console.state() != QProcess::Running && console.exitCode() == 2)
            QSKIP("umockdev cannot run here");
        QVERIFY2(pid > 0, lastLines(output).constData());

        const pid_t emulator = pid_t(console.processId());
        QCOMPARE(::kill(emulator, SIGSTOP), 0);
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        // The run's own output passes through the held emulator: its log tells when the loop has
        // ended and the open still holds the console (or the run has ended, as it did before).
        const QString log = home.filePath("state/OrvelHub/QuorvexORVELApp.log");
        const QByteArray waiting = "the console's open under way ends before the console is let go";
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto ended = [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray text = stat.readAll();
            const int close = text.lastIndexOf(')');
            return close > 0 && text.mid(close + 2, 1) == "Z";
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains(waiting) || ended(), scaledMs(60000));
        QCOMPARE(::kill(emulator, SIGCONT), 0);
        QVERIFY2(console.waitForFinished(scaledMs(60000)), lastLines(output).constData());
        output += console.readAll();
        const QByteArray said
            = "status " + QByteArray::number(console.exitCode()) + ", the run's last lines:\n" + lastLines(output);
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!output.contains("orvel-console: the program ended by") && console.exitCode() == 0, said.constData());
        QVERIFY2(logged().contains("[MainController] closing: SIGTERM"), said.constData());
        server.terminate();
        server.waitForFinished(scaledMs(30000));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kFaultVariable))
        return faultInsideTheGuard(qgetenv(kFaultVariable));
    QCoreApplication app(argc, argv);
    TestDisplayGone test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_displaygone.moc"
