/*
 * Sends create, remove and clear requests to the virtual audio driver as single UDP datagrams on
 * the loopback interface, then waits a bounded time for a 4-byte reply. The socket is opened by
 * the first transaction and kept between requests; a failed send or receive closes it, so the next
 * call binds again. Port and wait are copied from process-wide atomics at construction, so later
 * default changes only affect new objects.
 */
#include "VirtualDriverControl.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KdSdk {

namespace {
// Atomic, so the defaults can be set and read from different threads.
std::atomic<quint16> g_port { VirtualDriverControl::kDefaultPort };
std::atomic<int> g_replyWaitMs { VirtualDriverControl::kDefaultReplyWaitMs };

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Port 0 lets the kernel pick any free local port at bind time; port and address are stored in
    // network byte order.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void copyField(char *field, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Truncates by bytes, not characters: a 300-byte UTF-8 text keeps its first 255 bytes, and the
    // 256th becomes the terminator.
    const int length = qMin(utf8.size(), VirtualDriverControl::kFieldSize - 1);
    std::memcpy(field, utf8.constData(), size_t(length));
    field[length] = '\0';
}
} // namespace

VirtualDriverControl::VirtualDriverControl()
    : m_port(g_port.load())
    , m_replyWaitMs(g_replyWaitMs.load())
{
}

VirtualDriverControl::~VirtualDriverControl()
{
    closeSocket();
}

void VirtualDriverControl::setDefaultPort(quint16 port)
{
    g_port.store(port);
}

quint16 VirtualDriverControl::defaultPort()
{
    return g_port.load();
}

void VirtualDriverControl::setDefaultReplyWaitMs(int ms)
{
    g_replyWaitMs.store(ms);
}

int VirtualDriverControl::defaultReplyWaitMs()
{
    return g_replyWaitMs.load();
}

void VirtualDriverControl::fillRequest(DriverRequest &request, int command, const QString &name, const QString &uid)
{
    // Zeroing first leaves every unused field all NULs rather than stack contents; CLEAR_DEVICES
    // carries only the command.
    std::memset(&request, 0, sizeof(request));
    request.command = command;
    if (command == CREATE_DEVICE)
        copyField(request.name, name);
    if (command == CREATE_DEVICE || command == REMOVE_DEVICE)
        copyField(request.uid, uid);
}

int VirtualDriverControl::create(const QString &name, const QString &uid)
{
    DriverRequest request;
    fillRequest(request, CREATE_DEVICE, name, uid);
    return transaction(&request, sizeof(request));
}

int VirtualDriverControl::remove(const QString &uid)
{
    DriverRequest request;
    fillRequest(request, REMOVE_DEVICE, QString(), uid);
    return transaction(&request, sizeof(request));
}

int VirtualDriverControl::clear()
{
    DriverRequest request;
    fillRequest(request, CLEAR_DEVICES, QString(), QString());
    return transaction(&request, sizeof(request));
}

int VirtualDriverControl::bind()
{
    closeSocket();
    // SOCK_CLOEXEC keeps the descriptor out of programs started from this process.
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        m_socket = -1;
        return -1;
    }
    sockaddr_in local = loopback(0);
    sockaddr_in peer = loopback(m_port);
    if (::bind(m_socket, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
        || ::connect(m_socket, reinterpret_cast<sockaddr *>(&peer), sizeof(peer)) != 0) {
        closeSocket();
        return -1;
    }
    return 0;
}

quint16 VirtualDriverControl::localPort() const
{
    if (m_socket < 0)
        return 0;
    sockaddr_in local;
    socklen_t length = sizeof(local);
    if (::getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void VirtualDriverControl::closeSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void VirtualDriverControl::drain()
{
    char scrap[64];
    // At most 1024 non-blocking reads, so a flood of datagrams cannot keep this loop running;
    // EAGAIN ends it early.
    for (int i = 0; i < 1024; ++i) {
        const ssize_t got = ::recv(m_socket, scrap, sizeof(scrap), MSG_DONTWAIT);
        // A refused earlier send is reported here once; it is consumed like a datagram.
        if (got < 0 && errno != ECONNREFUSED && errno != EINTR)
            return;
    }
}

int VirtualDriverControl::transaction(const void *request, size_t length)
{
    if (!request || length == 0)
        return -1;
    if (m_socket < 0 && bind() != 0)
        return -1;
    drain();
    // A short or failed send closes the socket, so the next transaction binds a fresh one.
    if (::send(m_socket, request, length, 0) != ssize_t(length)) {
        closeSocket();
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The deadline counts from the send, so retries after EINTR or an ignored reply only get
        // the time that remains.
        const qint64 left = m_replyWaitMs - timer.elapsed();
        if (left <= 0)
            return -1; // silence: the socket stays for the next request
        pollfd descriptor { m_socket, POLLIN, 0 };
        const int ready = ::poll(&descriptor, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        char reply[8];
        // MSG_TRUNC makes recv report the datagram's full length, so an oversized reply is seen
        // and skipped rather than read as its first 8 bytes.
        const ssize_t got = ::recv(m_socket, reply, sizeof(reply), MSG_TRUNC);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            closeSocket();
            return -1;
        }
        if (got != ssize_t(sizeof(DriverReply))) {
            qDebug("virtual driver: ignored a reply of %d bytes", int(got));
            continue;
        }
        DriverReply value = 0;
        std::memcpy(&value, reply, sizeof(value));
        // Only the value 1 counts as refused; 0 or any other number from the driver means done.
        return value == 1 ? -1 : 0;
    }
}

} // namespace KdSdk
