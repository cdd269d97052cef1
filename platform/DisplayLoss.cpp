#include "platform/DisplayLoss.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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

QByteArray &noted()
{
    static QByteArray *const kName = new QByteArray;
    return *kName;
}
bool g_fromArgument = false;
bool g_displaySet = false;

// What the server said when it refused our look's connection.
QByteArray &refusal()
{
    static QByteArray *const kText = new QByteArray;
    return *kText;
}

bool connects(int family, const sockaddr *address, socklen_t size)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, address, size) == 0;
    ::close(fd);
    return connected;
}

bool unixConnects(const QByteArray &path, bool abstract)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const int offset = abstract ? 1 : 0;
    if (size_t(path.size() + offset) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
    const socklen_t size
        = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(offset + path.size()) + (abstract ? 0 : 1));
    return connects(AF_UNIX, reinterpret_cast<const sockaddr *>(&address), size);
}

bool tcpConnects(const QByteArray &host, int port)
{
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (addrinfo *at = found; at && !connected; at = at->ai_next)
        connected = connects(at->ai_family, at->ai_addr, at->ai_addrlen);
    ::freeaddrinfo(found);
    return connected;
}

// Whether something takes a connection where libxcb looks for the display's server (after its
// own connection failed): a server that refused it, or nothing there.
bool somethingListens(const QByteArray &name)
{
    char *parsedHost = nullptr;
    int number = 0;
    if (!xcb_parse_display(name.constData(), &parsedHost, &number, nullptr))
        return false;
    const QByteArray host(parsedHost);
    std::free(parsedHost);
    constexpr int kFirstPort = 6000;
    if (!host.isEmpty() && host != "unix")
        return tcpConnects(host, kFirstPort + number);
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    return unixConnects(path, true) || unixConnects(path, false)
        || (host.isEmpty() && tcpConnects("localhost", kFirstPort + number));
}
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
    g_displaySet = qEnvironmentVariableIsSet("DISPLAY");
    g_fromArgument = false;
}

QByteArray DisplayLoss::displayName()
{
    return noted();
}

bool DisplayLoss::usesX11()
{
    return g_x11;
}

namespace {

// Waits up to `ms` for either descriptor to have something to read (-1: not looked at); which
// one did: 0 the first, 1 the second, -1 neither.
int waitReadable(int first, int second, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pollfd fds[2] = { { first, POLLIN, 0 }, { second, POLLIN, 0 } };
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        const int ready = ::poll(fds, 2, int(qMax<qint64>(0, left)));
        // A signal handled meanwhile (the termination signals' own) wakes the wait: it goes on.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        if (second >= 0 && fds[1].revents)
            return 1;
        if (fds[0].revents)
            return 0;
    }
}

} // namespace

DisplayLoss::Found DisplayLoss::look(int interrupt)
{
    const QByteArray name = noted();
    if (name.isEmpty())
        return Found::Unnamed;
    // libxcb writes a server's refusal (its reason) to standard error itself: it is caught
    // here and said in our line. Nothing else writes there meanwhile (the start, or the log's
    // handler under its lock).
    const int saved = ::dup(STDERR_FILENO);
    int caught[2] = { -1, -1 };
    const bool catching = saved >= 0 && ::pipe2(caught, O_CLOEXEC | O_NONBLOCK) == 0;
    if (catching)
        ::dup2(caught[1], STDERR_FILENO);
    // The look tells its end through a pipe, so that the wait can also watch `interrupt`.
    int finished[2] = { -1, -1 };
    const bool told = ::pipe2(finished, O_CLOEXEC | O_NONBLOCK) == 0;
    const int tell = told ? finished[1] : -1;
    auto look = std::async(std::launch::async, [name, tell] {
        xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
        const bool answered = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        const Found found = answered ? Found::Usable : somethingListens(name) ? Found::Refused : Found::NoServer;
        if (tell >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(tell, "x", 1);
        }
        return found;
    });
    bool done = false;
    bool interrupted = false;
    if (told) {
        const int which = waitReadable(finished[0], interrupt, kAnswerWaitMs);
        done = which == 0;
        interrupted = which == 1;
    } else {
        done = look.wait_for(std::chrono::milliseconds(kAnswerWaitMs)) == std::future_status::ready;
    }
    if (catching) {
        ::dup2(saved, STDERR_FILENO);
        char text[1024];
        const ssize_t size = ::read(caught[0], text, sizeof text);
        refusal() = size > 0 ? QByteArray(text, int(size)).simplified() : QByteArray();
        ::close(caught[0]);
        ::close(caught[1]);
    }
    if (saved >= 0)
        ::close(saved);
    if (!done) {
        // Left to itself, with the end of its pipe it writes to: the process ends right after.
        if (told)
            ::close(finished[0]);
        new std::future<Found>(std::move(look));
        return interrupted ? Found::Interrupted : Found::Silent;
    }
    const Found found = look.get();
    if (told) {
        ::close(finished[0]);
        ::close(finished[1]);
    }
    return found;
}

QByteArray DisplayLoss::unusableLine(Found found)
{
    const QByteArray name = noted();
    const QByteArray by = g_fromArgument ? "-display" : "DISPLAY";
    const QByteArray display = "the display \"" + name.left(200) + "\" (named by " + by + ")";
    const QByteArray advice = " Start it on a running display, or with ./scripts/run.sh, which starts a virtual "
                              "display of its own.";
    switch (found) {
    case Found::Unnamed: {
        const QByteArray why = g_fromArgument ? "-display names none"
            : g_displaySet                    ? "DISPLAY is set but empty"
                                              : "DISPLAY is not set";
        return "OrvelHub cannot start: no display is named (" + why + "), so it has nowhere to show its windows."
            + advice;
    }
    case Found::Refused:
        return "OrvelHub cannot start: the X server of " + display + " refused its connection"
            + (refusal().isEmpty() ? QByteArray() : " (\"" + refusal().left(200) + "\")")
            + ": OrvelHub is not authorized there (XAUTHORITY, or ~/.Xauthority, holds no cookie of that display, "
              "or a wrong one). Start it from the session that shows that display, or give it the display's cookie.";
    case Found::Silent:
        return "OrvelHub cannot start: the X server of " + display + " took its connection but has not answered for "
            + QByteArray::number(kAnswerWaitMs / 1000) + " s (it is stopped or hung)." + advice;
    case Found::NoServer:
    case Found::Usable:
    case Found::Interrupted:
        break;
    }
    return "OrvelHub cannot start: no X server answers on " + display + "." + advice;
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
    static std::mutex lock;
    static std::set<std::string> *passed = new std::set<std::string>; // never freed: ends use it
    {
        std::lock_guard<std::mutex> locker(lock);
        if (!passed->insert(moment).second)
            return;
    }
    std::fprintf(stderr, "paused at %s: %d\n", moment, int(::getpid()));
    std::fflush(stderr);
    ::raise(SIGSTOP);
}
