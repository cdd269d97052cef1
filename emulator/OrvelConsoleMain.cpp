// orvel-console: runs a program with an emulated console on its USB bus.
//
//   orvel-console [--hold-us N] [--frames DIR] [--control SOCKET] [--grace-ms N] [-- COMMAND ARGS...]
//
// The program (for example OrvelHub) uses libusb as usual; umockdev's preload
// library, inherited through LD_PRELOAD and UMOCKDEV_DIR, leads it to the console.
// Commands on stdin (or on the control socket) press keys, touch the screen, turn
// knobs and save frames; "help" lists them. The end of stdin, like "quit" or a
// termination signal, ends the program gently and then the emulator. The emulator's
// status is the program's: its own exit status, or 128 + the signal that ended it.
#include "ConsoleControl.h"
#include "ConsoleEmulator.h"
#include "ConsoleInput.h"
#include "KdClock.h"
#include "UmockdevBridge.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KdEmu;

namespace {
// How long a program asked to end gets before it is killed.
constexpr int kKillAfterMs = 5000;

// The shell's convention for a program ended by a signal.
constexpr int kSignalStatusBase = 128;

QString signalName(int number)
{
    const char *abbreviation = ::sigabbrev_np(number);
    const char *description = ::strsignal(number);
    QString name = abbreviation ? QStringLiteral("signal SIG") + QString::fromLatin1(abbreviation)
                                : QStringLiteral("signal %1").arg(number);
    if (description)
        name += QStringLiteral(" (") + QString::fromLocal8Bit(description) + QLatin1Char(')');
    return name;
}

int g_signalFds[2] = { -1, -1 };

void onTerminationSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &byte, 1);
    errno = saved;
}

// SIGINT (Ctrl-C reaches the whole foreground group), SIGTERM and SIGHUP end the run as
// "quit" does instead of leaving the program without its emulator. One ignored at the
// start (nohup) stays ignored, for the program as well. Returns the end to watch.
int catchTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) != 0)
        return -1;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction before = {};
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
    return g_signalFds[1];
}

// Whether the end of standard input is someone's word that the run is over: a terminal's
// Ctrl-D, or the pipe or socket of a script that is done. /dev/null (a run a script or CI starts
// in the background) and a file of commands end at once without anyone asking.
bool inputEndEndsTheRun()
{
    struct stat input = {};
    if (::fstat(STDIN_FILENO, &input) != 0)
        return false;
    if (S_ISFIFO(input.st_mode) || S_ISSOCK(input.st_mode))
        return true;
    struct stat null = {};
    return S_ISCHR(input.st_mode) && !(::stat("/dev/null", &null) == 0 && input.st_rdev == null.st_rdev);
}
} // namespace

int main(int argc, char **argv)
{
    // A closed standard input reads as /dev/null, before anything else takes descriptor 0.
    if (::fcntl(STDIN_FILENO, F_GETFD) < 0 && errno == EBADF)
        ::open("/dev/null", O_RDONLY);
    // Without the preload in this process too, umockdev sends no uevents and the
    // program never hears of the console arriving.
    UmockdevBridge::reexecUnderPreload(argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvel-console"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs a program with an emulated console attached.\n\n") + ConsoleControl::helpText());
    parser.addHelpOption();
    QCommandLineOption hold(QStringLiteral("hold-us"),
        QStringLiteral("How long a \"nothing ready\" answer is held, in microseconds "
                       "(less CPU for the program, slower transfers). Default 1000."),
        QStringLiteral("microseconds"), QStringLiteral("1000"));
    QCommandLineOption frames(QStringLiteral("frames"), QStringLiteral("Save every received frame in this folder."),
        QStringLiteral("folder"));
    QCommandLineOption control(QStringLiteral("control"), QStringLiteral("Also accept commands on this local socket."),
        QStringLiteral("name"));
    QCommandLineOption firmware(QStringLiteral("firmware-version"),
        QStringLiteral("The console's main firmware version a.b.c.d. Default 1.4.9.14, current enough that "
                       "OrvelHub starts no upgrade."),
        QStringLiteral("version"), QStringLiteral("1.4.9.14"));
    QCommandLineOption touch(QStringLiteral("touch-version"),
        QStringLiteral("The touch panel's firmware version (0-255). Default 165."), QStringLiteral("number"),
        QStringLiteral("165"));
    QCommandLineOption grace(QStringLiteral("grace-ms"),
        QStringLiteral("How long the program gets to end after SIGTERM before it is killed, in milliseconds. "
                       "Default %1.")
            .arg(kKillAfterMs),
        QStringLiteral("milliseconds"), QString::number(kKillAfterMs));
    parser.addOption(hold);
    parser.addOption(grace);
    parser.addOption(firmware);
    parser.addOption(touch);
    parser.addOption(frames);
    parser.addOption(control);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The program to run, after --."),
        QStringLiteral("[-- command args...]"));
    parser.process(app);

    QTextStream err(stderr);
    if (!UmockdevBridge::preloadActive()) {
        err << "orvel-console: umockdev's preload library " << UmockdevBridge::preloadLibrary()
            << " cannot be used (is the umockdev package installed?)\n";
        return 2;
    }
    UmockdevBridge bridge;
    if (!bridge.isValid()) {
        err << "orvel-console: " << bridge.errorString() << "\n";
        return 2;
    }
    bool ok = false;
    const int holdUs = parser.value(hold).toInt(&ok);
    if (!ok || holdUs < 0) {
        err << "orvel-console: --hold-us needs a number of microseconds\n";
        return 2;
    }
    bridge.setNothingReadyHoldUs(holdUs);
    const int graceMs = parser.value(grace).toInt(&ok);
    if (!ok || graceMs < 0) {
        err << "orvel-console: --grace-ms needs a number of milliseconds\n";
        return 2;
    }

    ConsoleEmulator console;
    {
        // Reply bytes of the version read: component versions (12), main (4), extra, touch.
        QByteArray versions = console.settings().versionBytes();
        const QStringList main = parser.value(firmware).split(QLatin1Char('.'));
        const int touchVersion = parser.value(touch).toInt(&ok);
        if (main.size() != 4 || !ok || touchVersion < 0 || touchVersion > 255 || versions.size() < 18) {
            err << "orvel-console: --firmware-version needs a.b.c.d and --touch-version 0-255\n";
            return 2;
        }
        for (int i = 0; i < 4; ++i)
            versions[12 + i] = char(main.at(i).toInt() & 0xff);
        versions[17] = char(touchVersion);
        console.settings().setVersionBytes(versions);
    }
    ConsoleInput input(console);
    ConsoleControl controller(&bridge, &console, &input);
    if (parser.isSet(frames) && !controller.setFrameFolder(parser.value(frames))) {
        err << "orvel-console: cannot use the frame folder " << parser.value(frames) << "\n";
        return 2;
    }
    if (parser.isSet(control) && !controller.listen(parser.value(control))) {
        err << "orvel-console: cannot listen on " << parser.value(control) << "\n";
        return 2;
    }
    if (!bridge.plug(&console)) {
        err << "orvel-console: " << bridge.errorString() << "\n";
        return 2;
    }
    err << "orvel-console: console on " << bridge.deviceNode() << " (UMOCKDEV_DIR=" << bridge.rootDir() << ")\n";
    err.flush();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    int exitCode = 0;
    bool quitRequested = false;
    bool killed = false;
    const QStringList command = parser.positionalArguments();
    QTimer killTimer;
    killTimer.setSingleShot(true);
    killTimer.setInterval(graceMs);
    QObject::connect(&killTimer, &QTimer::timeout, &child, [&] {
        killed = true;
        child.kill();
    });
    // The program gets SIGTERM first and SIGKILL only when it does not end within the wait.
    const auto endRun = [&] {
        if (quitRequested)
            return;
        quitRequested = true;
        if (child.state() == QProcess::NotRunning) {
            app.quit();
            return;
        }
        child.terminate();
        killTimer.start();
    };
    // Queued, so the "ok" of the quit command is written before anything ends.
    QObject::connect(&controller, &ConsoleControl::quitRequested, &app, endRun, Qt::QueuedConnection);
    const int signalFd = catchTerminationSignals();
    QSocketNotifier signalNotifier(signalFd, QSocketNotifier::Read);
    signalNotifier.setEnabled(signalFd >= 0);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        unsigned char number = 0;
        while (::read(signalFd, &number, 1) == 1)
            continue; // one end of the run is enough, whichever signal asked
        endRun();
    });
    if (!command.isEmpty()) {
        // The child inherits LD_PRELOAD and UMOCKDEV_DIR from this process.
        QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &app,
            [&](int code, QProcess::ExitStatus status) {
                // Asked to end or not, the status says how the program ended: a crash while it
                // ends is no clean quit.
                killTimer.stop();
                if (status == QProcess::NormalExit) {
                    exitCode = code;
                } else if (killed) {
                    err << "orvel-console: the program did not end within " << graceMs
                        << " ms of SIGTERM: killed it (SIGKILL)\n";
                    exitCode = kSignalStatusBase + SIGKILL;
                } else {
                    // On a crash Qt 5's QProcess keeps the signal's number as the exit code.
                    const bool known = code > 0 && code < NSIG;
                    err << "orvel-console: the program ended by "
                        << (known ? signalName(code) : QStringLiteral("a signal")) << "\n";
                    exitCode = known ? kSignalStatusBase + code : kSignalStatusBase;
                }
                err.flush();
                app.quit();
            });
        child.setInputChannelMode(QProcess::ManagedInputChannel); // stdin stays ours
        child.start(command.first(), command.mid(1));
        if (!child.waitForStarted(5000)) {
            err << "orvel-console: cannot start " << command.first() << "\n";
            return 127;
        }
    }

    // Any other end leaves the run to the program, the socket or a signal; with neither a
    // program nor a socket nothing more could ever happen, so it ends the emulator.
    const bool endOfInputEnds = inputEndEndsTheRun() || (command.isEmpty() && !parser.isSet(control));
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            // The end of input ends the run as "quit" does; so does a terminal that went away.
            stdinNotifier.setEnabled(false);
            if (endOfInputEnds)
                endRun();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString reply = controller.execute(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
            if (!reply.isEmpty())
                std::printf("%s\n", qPrintable(reply));
            std::fflush(stdout);
        }
        if (pending.size() > 4096)
            pending.clear(); // not a command line
    });
    const int rc = app.exec();
    bridge.unplug();
    return command.isEmpty() ? rc : exitCode;
}
