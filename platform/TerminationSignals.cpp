#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = { -1, -1 };

void onSignal(int number)
{
    // Only async-signal-safe work here: hand the number to the main thread.
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

bool installHandlers()
{
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t held;
    sigemptyset(&held);
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        ::sigaction(number, &action, nullptr);
        sigaddset(&held, number);
    }
    // The program is started with these held while its libraries load: one that came then is
    // handed to the handler now.
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
    return true;
}

} // namespace

void TerminationSignals::catchEarly()
{
    installHandlers();
}

bool TerminationSignals::pending()
{
    if (g_fds[1] < 0)
        return false;
    char byte = 0;
    return ::recv(g_fds[1], &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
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
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(number, &action, nullptr);
}

void TerminationSignals::onReadable()
{
    unsigned char byte = 0;
    while (::read(g_fds[1], &byte, 1) == 1)
        emit terminationRequested(int(byte));
}
