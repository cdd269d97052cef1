/*
 * Stands in for the virtual audio driver's UDP control service, run by a test or emulator. start()
 * binds a loopback socket, a second unbound-port socket and an eventfd, then spawns a thread that
 * polls them. handle() takes each datagram: a fixed-size request whose command adds a stereo
 * loopback device to the FakeAudioSystem, removes one, or removes all it added. Every request is
 * recorded before the reply, so waitForRequests() and waitForReplies() can follow the exchange
 * through m_mutex and m_cv. The setters change how later replies are sent, under the same mutex.
 */
#include "FakeVirtualDriver.h"

#include "FakeAudioSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KdEmulator {

namespace {
// A request is a 4-byte command followed by two 256-byte fields, name and uid: 4 + 256 + 256 =
// 516.
constexpr int kRequestSize = 516;
constexpr int kFieldSize = 256;

// Reads a field of up to kFieldSize bytes at offset; it is empty when the datagram is too short to
// hold the whole field.
QString field(const QByteArray &datagram, int offset)
{
    if (datagram.size() < offset + kFieldSize)
        return QString();
    const char *start = datagram.constData() + offset;
    // strnlen stops at the first NUL, or after 256 bytes when the field has none.
    const int length = int(strnlen(start, kFieldSize));
    return QString::fromUtf8(start, length);
}

int loopbackSocket(quint16 port, quint16 *bound)
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(descriptor);
        return -1;
    }
    if (bound)
        *bound = ntohs(address.sin_port);
    return descriptor;
}
} // namespace

FakeVirtualDriver::FakeVirtualDriver(FakeAudioSystem *system)
    : m_system(system)
{
}

FakeVirtualDriver::~FakeVirtualDriver()
{
    stop();
}

QString FakeVirtualDriver::modelUid()
{
    return QStringLiteral("com.quorvex.QRVAudioPlugIn:virtual");
}

// The published uid is the requested one with a fixed prefix, so "mic" is published as
// "QRVAudio:mic"; removal maps the uid through the same function.
QString FakeVirtualDriver::publishedUid(const QString &requestedUid)
{
    return QStringLiteral("QRVAudio:") + requestedUid;
}

// Creates the parent directories first. Writes the version plus a newline and returns false if the
// file cannot be opened or nothing is written.
bool FakeVirtualDriver::writeVersionFile(const QString &path, const QString &version)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(version.toUtf8() + '\n') > 0;
}

// Stops any earlier run first, so a restart closes the old sockets and joins the old thread.
bool FakeVirtualDriver::start(quint16 port)
{
    stop();
    m_socket = loopbackSocket(port, &m_port);
    m_otherSocket = loopbackSocket(0, nullptr);
    m_wake = ::eventfd(0, EFD_CLOEXEC);
    // On a partial failure, stop() closes whichever descriptors did open and resets them to -1.
    if (m_socket < 0 || m_otherSocket < 0 || m_wake < 0) {
        stop();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void FakeVirtualDriver::stop()
{
    // m_stop is set before the wake, so the thread sees it as soon as poll() returns.
    m_stop = true;
    if (m_thread.joinable()) {
        const quint64 one = 1;
        if (::write(m_wake, &one, sizeof(one)) != sizeof(one))
            qWarning("[FakeVirtualDriver] cannot wake the serving thread");
        m_thread.join();
    }
    // Descriptors are closed only after the join, so the serving thread never polls a closed
    // descriptor.
    for (int *descriptor : { &m_socket, &m_otherSocket, &m_wake }) {
        if (*descriptor >= 0)
            ::close(*descriptor);
        *descriptor = -1;
    }
}

void FakeVirtualDriver::setReplyValue(qint32 value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyValue = value;
}

void FakeVirtualDriver::setSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void FakeVirtualDriver::setReplyDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replyDelayMs = ms;
}

void FakeVirtualDriver::setReplyFromOtherPort(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fromOtherPort = on;
}

void FakeVirtualDriver::setRawReply(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rawReply = bytes;
}

void FakeVirtualDriver::setPublishRate(double rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rate = rate;
}

QList<FakeVirtualDriver::Request> FakeVirtualDriver::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void FakeVirtualDriver::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

bool FakeVirtualDriver::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_replies is incremented under m_mutex before notify_all, so this predicate cannot miss an
    // update.
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

bool FakeVirtualDriver::waitForReplies(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_replies.load() >= count; });
}

QStringList FakeVirtualDriver::publishedUids() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_published;
}

void FakeVirtualDriver::serve()
{
    pthread_setname_np(pthread_self(), "FakeAudioDriver"); // apart from the program's own threads in /proc
    while (!m_stop) {
        // Sleeps until a datagram comes or stop() wakes it: an idle driver costs nothing.
        pollfd descriptors[2] = { { m_socket, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        // A wake from the eventfd leaves the socket unreadable, so the loop goes back and checks
        // m_stop.
        if (::poll(descriptors, 2, -1) <= 0 || !(descriptors[0].revents & POLLIN))
            continue;
        // The buffer is larger than a request, so an oversized datagram arrives with a length
        // other than 516 and is refused.
        char buffer[1024];
        sockaddr_in sender;
        socklen_t senderLength = sizeof(sender);
        const ssize_t got
            = ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&sender), &senderLength);
        if (got < 0)
            continue;
        handle(QByteArray(buffer, int(got)), &sender, senderLength);
    }
}

void FakeVirtualDriver::handle(const QByteArray &datagram, const void *sender, unsigned senderLength)
{
    Request request;
    request.raw = datagram;
    // The command is copied in host byte order.
    if (datagram.size() >= 4)
        std::memcpy(&request.command, datagram.constData(), 4);
    request.name = field(datagram, 4);
    request.uid = field(datagram, 4 + kFieldSize);
    // Without a system, a well-sized datagram is never refused and gets the normal reply whatever
    // its command.
    bool refused = datagram.size() != kRequestSize;
    double rate = 48000;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rate = m_rate;
    }
    if (!refused && m_system) {
        const QString published = publishedUid(request.uid);
        // Command 1 with an empty uid matches none of the branches and is refused. A uid already
        // published gets the normal reply and adds no duplicate.
        if (request.command == 1 && !request.uid.isEmpty()) {
            if (!m_system->findDevice(published)) {
                FakeAudioSystem::DeviceSpec spec;
                spec.name = request.name;
                spec.uid = published;
                spec.modelUid = modelUid();
                spec.inputChannels = 2;
                spec.outputChannels = 2;
                spec.sampleRate = rate;
                spec.bitsPerChannel = 32;
                spec.isFloat = true;
                spec.bitDepths = { 32 };
                spec.loopback = true;
                m_system->addDevice(spec);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_published.append(published);
            }
        } else if (request.command == 2) {
            m_system->removeDevice(m_system->findDevice(published));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_published.removeAll(published);
        } else if (request.command == 3) {
            QStringList all;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The list is swapped out under the lock, so the removals below run without
                // holding m_mutex.
                all.swap(m_published);
            }
            for (const QString &uid : qAsConst(all))
                m_system->removeDevice(m_system->findDevice(uid));
        } else {
            refused = true;
        }
    }
    int delay = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The request is recorded and waiters are woken before the delay, so a test sees the
        // request while the reply is still held back.
        m_requests.append(request);
        delay = m_replyDelayMs;
    }
    m_cv.notify_all();
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // A refusal always answers 1 from the main socket. Silence, the raw reply and the other-port
    // setting apply only to accepted requests.
    if (refused) {
        const qint32 value = 1;
        ::sendto(m_socket, &value, sizeof(value), 0, static_cast<const sockaddr *>(sender), senderLength);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_replies;
        }
        m_cv.notify_all();
        return;
    }
    sendReply(sender, senderLength);
}

void FakeVirtualDriver::sendReply(const void *sender, unsigned senderLength)
{
    QByteArray reply;
    bool silent = false;
    int socket = m_socket;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        silent = m_silent;
        // A set raw reply replaces the reply value; otherwise the reply is the value's 4 bytes in
        // host byte order.
        reply = m_rawReply;
        if (reply.isEmpty())
            reply = QByteArray(reinterpret_cast<const char *>(&m_replyValue), 4);
        if (m_fromOtherPort)
            socket = m_otherSocket;
    }
    // A silenced reply is not counted in m_replies.
    if (silent)
        return;
    ::sendto(socket, reply.constData(), size_t(reply.size()), 0, static_cast<const sockaddr *>(sender), senderLength);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_replies;
    }
    m_cv.notify_all();
}

} // namespace KdEmulator
