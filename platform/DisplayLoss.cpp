#include "platform/DisplayLoss.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <unistd.h>

class QOpenGLContext;
// Qt's own: the context the web engine shares with every view. Set once it ran.
QOpenGLContext *qt_gl_global_share_context();
namespace QtWebEngineCore {
// The web engine's GL start, which it otherwise runs as one of Qt's start-up routines.
void initialize();
} // namespace QtWebEngineCore

namespace {

// How long an X server that Qt could not reach is given to answer our own look.
constexpr auto kLookWait = std::chrono::seconds(2);

QByteArray &noted()
{
    static QByteArray *const kName = new QByteArray;
    return *kName;
}
bool g_fromArgument = false;
bool g_x11 = true;

// What the fault handler needs, set before it is installed: no allocation inside it.
std::atomic<xcb_connection_t *> g_guarded { nullptr };
char g_guardLine[512];
size_t g_guardLineSize = 0;
struct sigaction g_previousSegv;
struct sigaction g_previousBus;

void onFault(int signal, siginfo_t *, void *)
{
    xcb_connection_t *connection = g_guarded.load();
    if (connection && xcb_connection_has_error(connection)) {
        // The driver read a reply its dead server never sent: the display ended, nothing else.
        ssize_t written = ::write(STDERR_FILENO, g_guardLine, g_guardLineSize);
        (void)written;
        ::_exit(1);
    }
    // Not the display's doing: the fault takes its course (the same instruction faults again).
    ::sigaction(signal, signal == SIGSEGV ? &g_previousSegv : &g_previousBus, nullptr);
}

void guardedGlStart()
{
    DisplayLoss::pauseAt("gl-start");
    if (qt_gl_global_share_context()) {
        qWarning("the web engine's GL start ran before its guard");
        return;
    }
    xcb_connection_t *connection = QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
    if (!connection) {
        QtWebEngineCore::initialize();
        return;
    }
    DisplayLoss::runGuarded(connection, &QtWebEngineCore::initialize);
}

} // namespace

void DisplayLoss::noteArguments(int argc, char **argv)
{
    // The X display matters only when Qt is to use it (its default here).
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    g_x11 = platform.isEmpty() || platform.startsWith("xcb");
    // Qt takes "-display <name>" (or "--display") over $DISPLAY.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0) {
            noted() = QByteArray(argv[i + 1]);
            g_fromArgument = true;
            return;
        }
    }
    noted() = qgetenv("DISPLAY");
    g_fromArgument = false;
}

QByteArray DisplayLoss::displayName()
{
    return noted();
}

bool DisplayLoss::reachable()
{
    const QByteArray name = noted();
    // On a thread of its own: a server that accepts and never answers holds xcb_connect.
    auto look = std::async(std::launch::async, [name] {
        xcb_connection_t *connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
        const bool answered = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        return answered;
    });
    if (look.wait_for(kLookWait) != std::future_status::ready) {
        // Left to itself: the process ends right after.
        new std::future<bool>(std::move(look));
        return false;
    }
    return look.get();
}

QByteArray DisplayLoss::unreachableLine()
{
    const QByteArray name = noted();
    const QByteArray advice = " Start it on a running display, or with ./scripts/run.sh, which starts a virtual "
                              "display of its own.";
    if (name.isEmpty())
        return "OrvelHub cannot start: no display is named (DISPLAY is not set), so it has nowhere to show its "
               "windows."
            + advice;
    return "OrvelHub cannot start: no X server answers on the display \"" + name + "\" (named by "
        + (g_fromArgument ? "-display" : "DISPLAY") + ")." + advice;
}

QByteArray DisplayLoss::endedLine()
{
    return "[MAIN] The display \"" + noted().left(200) + "\" ended (its X server is gone): OrvelHub quits";
}

bool DisplayLoss::isPlatformPluginFatal(const QByteArray &text)
{
    return g_x11 && text.contains("no Qt platform plugin could be initialized");
}

bool DisplayLoss::isConnectionBroken(const QByteArray &text)
{
    return text.contains("The X11 connection broke");
}

void DisplayLoss::guardGlStart()
{
    // Qt runs the routines added last first: this one before the web engine's own, which then
    // finds the shared context made and does nothing.
    qAddPreRoutine(guardedGlStart);
}

void DisplayLoss::runGuarded(xcb_connection_t *connection, void (*work)())
{
    g_guardLineSize = size_t(
        std::snprintf(g_guardLine, sizeof g_guardLine, "%s\n", endedLine().left(sizeof g_guardLine - 2).constData()));
    g_guardLineSize = qMin(g_guardLineSize, sizeof g_guardLine - 1);
    g_guarded.store(connection);
    struct sigaction action { };
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &g_previousSegv);
    ::sigaction(SIGBUS, &action, &g_previousBus);
    work();
    ::sigaction(SIGSEGV, &g_previousSegv, nullptr);
    ::sigaction(SIGBUS, &g_previousBus, nullptr);
    g_guarded.store(nullptr);
}

void DisplayLoss::pauseAt(const char *moment)
{
    // One moment, or several apart by commas.
    const char *wanted = std::getenv("ORVEL_PAUSE_AT");
    const std::size_t length = std::strlen(moment);
    bool named = false;
    for (const char *at = wanted; at && *at && !named; at = std::strchr(at, ',') ? std::strchr(at, ',') + 1 : nullptr)
        named = std::strncmp(at, moment, length) == 0 && (at[length] == ',' || at[length] == '\0');
    if (!named)
        return;
    std::fprintf(stderr, "paused at %s: %d\n", moment, int(::getpid()));
    std::fflush(stderr);
    ::raise(SIGSTOP);
}
