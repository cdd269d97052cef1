#include "platform/TerminationSignals.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = { SIGTERM, SIGINT, SIGHUP };

// One datagram per signal, so a record is never read in halves.
struct Request {
    int number;
    int senderPid;
};

int g_fds[2] = { -1, -1 };

void onSignal(int number, siginfo_t *info, void *)
{
    // Only async-signal-safe work here: hand the number and the sender to the main thread.
    // Only a signal sent by a process names one (kill, tgkill, sigqueue).
    const bool fromProcess
        = info && (info->si_code == SI_USER || info->si_code == SI_TKILL || info->si_code == SI_QUEUE);
    const Request request { number, fromProcess ? int(info->si_pid) : 0 };
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::send(g_fds[0], &request, sizeof request, MSG_DONTWAIT | MSG_NOSIGNAL);
    errno = saved;
}

bool ignored(int number)
{
    struct sigaction current = {};
    return ::sigaction(number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
        && current.sa_handler == SIG_IGN;
}

bool installHandlers()
{
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return false;
    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    sigset_t held;
    sigemptyset(&held);
    for (const int number : kSignals) {
        // Looked at before anything is installed: the starter only holds the signals, and exec
        // keeps an ignored one ignored, so this is what the parent chose.
        if (!ignored(number))
            ::sigaction(number, &action, nullptr);
        sigaddset(&held, number);
    }
    // The program is started with these held while its libraries load: one that came then is
    // handed to the handler now (an ignored one is dropped).
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    return true;
}

std::atomic<bool> g_tellingOn { false };

// Runs from the end of the event loop until the process ends (never joined): what comes then is
// told, and the closing goes on.
void *tellUntilTheEnd(void *)
{
    for (;;) {
        pollfd readable { g_fds[1], POLLIN, 0 };
        if (::poll(&readable, 1, -1) < 0 && errno != EINTR)
            return nullptr;
        Request request {};
        while (::recv(g_fds[1], &request, sizeof request, MSG_DONTWAIT) == sizeof request)
            TerminationSignals::tellAlreadyClosing(request.number, request.senderPid);
    }
}

const char *signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

} // namespace

void TerminationSignals::catchEarly()
{
    installHandlers();
}

bool TerminationSignals::takePending(int *signalNumber, qint64 *senderPid)
{
    if (g_fds[1] < 0)
        return false;
    Request request {};
    if (::recv(g_fds[1], &request, sizeof request, MSG_DONTWAIT) != sizeof request)
        return false;
    if (signalNumber)
        *signalNumber = request.number;
    if (senderPid)
        *senderPid = request.senderPid;
    return true;
}

int TerminationSignals::pendingDescriptor()
{
    return g_fds[1];
}

QString TerminationSignals::describe(int signalNumber, qint64 senderPid)
{
    const QString name = QString::fromLatin1(signalName(signalNumber));
    if (senderPid <= 0)
        return signalNumber == SIGTERM ? name + QStringLiteral(" from the kernel")
                                       : name + QStringLiteral(" from the kernel (the terminal)");
    // The program's file names it best (a program that re-executes itself through
    // /proc/self/exe is called "exe" in comm); another user's is not ours to read, so then
    // comm; the sender may be gone already, so then its pid alone.
    QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(senderPid))).fileName();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(senderPid));
    if (program.isEmpty() && comm.open(QIODevice::ReadOnly))
        program = QString::fromLocal8Bit(comm.readAll().trimmed());
    return program.isEmpty() ? QStringLiteral("%1 from pid %2").arg(name).arg(senderPid)
                             : QStringLiteral("%1 from pid %2 (%3)").arg(name).arg(senderPid).arg(program);
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (!installHandlers())
        return;
    // A signal that came before is waiting in the socket: it is read once the loop runs.
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
}

TerminationSignals::~TerminationSignals()
{
    // The console's closing goes on after the event loop: putting the default back here would let
    // a second signal end the process in the middle of it.
    delete m_notifier;
    m_notifier = nullptr;
    if (g_fds[1] < 0 || g_tellingOn.exchange(true))
        return;
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, tellUntilTheEnd, nullptr) == 0) {
        ::pthread_setname_np(thread, "OrvelSignals");
        ::pthread_detach(thread);
    }
}

void TerminationSignals::tellAlreadyClosing(int signalNumber, qint64 senderPid)
{
    // Once: a sender that keeps signalling (an impatient Ctrl-C held down, a script's loop) would
    // otherwise fill the log while the console closes.
    static std::atomic<bool> told { false };
    if (told.exchange(true))
        return;
    qInfo().noquote() << "[TerminationSignals]" << describe(signalNumber, senderPid)
                      << "came while already closing: the closing goes on";
}

void TerminationSignals::onReadable()
{
    Request request {};
    while (::recv(g_fds[1], &request, sizeof request, MSG_DONTWAIT) == sizeof request)
        emit terminationRequested(request.number, request.senderPid);
}
