/*
 * Runs a loopback UDP listener on its own thread and turns each fixed-size request into
 * sound-server module loads and unloads through one PulseClient, made on first need. start() binds
 * the socket and launches serve(), which polls, checks the sender and passes each datagram to
 * handle(). handle() splits the datagram into a command and two text fields and calls
 * createDevice, removeDevice or clearDevices, whose 0 or 1 goes back as a four-byte reply. The
 * three device methods share m_client under m_mutex and find their modules by the published uid
 * written into each module's argument, so no list of loaded modules is kept between calls.
 */
#include "platform/PulseVirtualDriver.h"

#include "platform/PulseClient.h"

#include <QRegularExpression>
#include <QtDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {
// A request is a 32-bit command followed by two 256-byte text fields: 4 + 512 = 516 bytes, with
// the name at offset 4 and the uid at 260.
constexpr int kFieldSize = 256;
constexpr int kRequestSize = 4 + 2 * kFieldSize;

QString field(const QByteArray &datagram, int offset)
{
    // A field needs no terminating zero: strnlen stops at kFieldSize, so a field filled to its end
    // yields all 256 bytes, and anything after a zero is ignored.
    const char *start = datagram.constData() + offset;
    return QString::fromUtf8(start, int(strnlen(start, kFieldSize)));
}

// Text inside a module argument: the name comes from the sound card and the uid
// from a datagram, so neither may close the quotes or add arguments of its own.
QString quotedValue(QString text)
{
    static const QRegularExpression unsafe(QStringLiteral("['\"\\\\\\n\\r\\t]"));
    // Each quote, backslash, tab or line break becomes a space, and simplified() then merges the
    // runs: "My 'Mic'\n" gives "My Mic".
    text.replace(unsafe, QStringLiteral(" "));
    return text.simplified();
}

QString properties(const QString &description, const QString &published)
{
    // The whole property list is one double-quoted argument with each value in single quotes;
    // modulesOf and clearDevices later search module arguments for the uid property in exactly
    // this form.
    return QStringLiteral("\"device.description='%1' %2='%3' %4='%5' device.class='abstract'\"")
        .arg(quotedValue(description), QLatin1String(PulseVirtualDriver::kUidProperty), quotedValue(published),
            QLatin1String(PulseVirtualDriver::kModelProperty), QLatin1String(PulseVirtualDriver::kModelUid));
}
} // namespace

PulseVirtualDriver::PulseVirtualDriver() = default;

PulseVirtualDriver::~PulseVirtualDriver()
{
    // The serving thread is joined before m_client is deleted, since a request it is handling may
    // be using the client.
    stop();
    delete m_client;
}

QString PulseVirtualDriver::publishedUid(const QString &requestedUid)
{
    // clearDevices finds the devices of every uid by this fixed prefix alone.
    return QStringLiteral("QRVAudio:") + requestedUid;
}

int PulseVirtualDriver::deviceIndex(const QString &requestedUid)
{
    // vendor:product:filter:index, ids in hexadecimal; the filter may be empty.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-fA-F]{1,4}:[0-9a-fA-F]{1,4}:[A-Za-z0-9_.-]{0,64}:([0-9]{1,2})$"));
    // "1a2b:3c4d:mic:2" gives 2. "1a2b:3c4d::7" fits the form but 7 is past 5, so it gives -1, and
    // three index digits never fit the form.
    const QRegularExpressionMatch match = form.match(requestedUid);
    if (!match.hasMatch())
        return -1;
    const int index = match.captured(1).toInt();
    return index <= 5 ? index : -1;
}

QString PulseVirtualDriver::deviceName(const QString &requestedUid)
{
    QString name = requestedUid;
    // "1a2b:3c4d:mic:2" becomes "orvel_1a2b_3c4d_mic_2"; only a uid that deviceIndex accepts
    // reaches this from the device methods, so the name has no spaces or quotes.
    name.replace(QLatin1Char(':'), QLatin1Char('_'));
    return QStringLiteral("orvel_") + name;
}

bool PulseVirtualDriver::start(quint16 port)
{
    // A second start() first ends the running thread and closes the old socket, so no earlier
    // listener is left behind.
    stop();
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system picks a free port; getsockname reads the bound address back so port()
    // reports the real number.
    socklen_t length = sizeof(address);
    if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        qWarning("[PulseVirtualDriver] cannot listen on 127.0.0.1:%u: %s", unsigned(port), strerror(errno));
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    // Cleared before the thread starts, since a previous stop() left it true.
    m_stop = false;
    m_thread = std::thread([this] { serve(); });
    return true;
}

void PulseVirtualDriver::stop()
{
    m_stop = true;
    // The join comes before the close, so the thread never polls a descriptor that has been
    // closed; it ends within one 50 ms poll plus any request in progress.
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

void PulseVirtualDriver::serve()
{
    while (!m_stop) {
        pollfd descriptor { m_socket, POLLIN, 0 };
        // The 50 ms timeout, not incoming traffic, is what lets a stop be seen while the socket is
        // quiet.
        if (::poll(&descriptor, 1, 50) <= 0)
            continue;
        // A longer datagram is cut to 1024 bytes, which still differs from 516 and is refused by
        // handle().
        char buffer[1024];
        sockaddr_in sender {};
        socklen_t senderLength = sizeof(sender);
        const ssize_t got
            = ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&sender), &senderLength);
        if (got < 0)
            continue;
        // Only this machine's programs talk to the driver.
        if (sender.sin_family != AF_INET || (ntohl(sender.sin_addr.s_addr) >> 24) != 127)
            continue;
        // Every sender that passes the check gets a reply, refusals included; the qint32 is sent
        // as it lies in memory.
        const qint32 reply = handle(QByteArray(buffer, int(got)));
        ::sendto(m_socket, &reply, sizeof(reply), 0, reinterpret_cast<sockaddr *>(&sender), senderLength);
    }
}

qint32 PulseVirtualDriver::handle(const QByteArray &datagram)
{
    // Any size other than exactly 516 is refused before the command is read.
    if (datagram.size() != kRequestSize) {
        qWarning("[PulseVirtualDriver] request of %d bytes refused", int(datagram.size()));
        return 1;
    }
    qint32 command = 0;
    // memcpy reads the command in host byte order with no alignment requirement on the buffer.
    std::memcpy(&command, datagram.constData(), sizeof(command));
    switch (command) {
    case 1:
        return createDevice(field(datagram, 4), field(datagram, 4 + kFieldSize));
    case 2:
        // A removal uses only the uid field; the name field is ignored.
        return removeDevice(field(datagram, 4 + kFieldSize));
    case 3:
        return clearDevices();
    default:
        qWarning("[PulseVirtualDriver] unknown command %d refused", int(command));
        return 1;
    }
}

QList<quint32> PulseVirtualDriver::modulesOf(const QString &published, bool *ok)
{
    QList<PulseClient::Module> modules;
    *ok = m_client->modules(modules);
    QList<quint32> found;
    // The mark ends with the closing quote, so a match ends exactly where the published uid does
    // and cannot fall on a longer uid that starts the same way.
    const QString mark = QStringLiteral("%1='%2'").arg(QLatin1String(kUidProperty), quotedValue(published));
    for (const PulseClient::Module &module : qAsConst(modules)) {
        if (module.argument.contains(mark))
            found.append(module.index);
    }
    return found;
}

qint32 PulseVirtualDriver::createDevice(const QString &name, const QString &uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The uid is checked against deviceIndex before anything reaches the server; the name is only
    // passed through quotedValue.
    const int index = deviceIndex(uid);
    if (index < 0) {
        qWarning() << "[PulseVirtualDriver] malformed uid refused:" << uid.left(80);
        return 1;
    }
    if (!m_client)
        m_client = new PulseClient(QStringLiteral("OrvelHub virtual devices"));
    const QString published = publishedUid(uid);
    bool ok = false;
    const QList<quint32> existing = modulesOf(published, &ok);
    if (!ok) {
        qWarning() << "[PulseVirtualDriver] sound server:" << m_client->lastError();
        return 1;
    }
    // A device at index 0-2 is complete with two modules (sink and source), one at index 3-5 with
    // a single sink.
    const bool capture = index <= 2; // the mixer plays in, programs record
    if (existing.size() == (capture ? 2 : 1))
        return 0; // left by an earlier run: found again, not made twice
    for (quint32 module : existing)
        m_client->unloadModule(module); // half of a pair: start clean

    const QString sinkName = deviceName(uid);
    // For a capture device the sink takes the name plus "_feed" and the source takes the plain
    // name; a playback device's sink takes the plain name.
    const QString feedName = capture ? sinkName + QStringLiteral("_feed") : sinkName;
    const QString sinkArgument = QStringLiteral("sink_name=%1 rate=48000 channels=2 sink_properties=%2")
                                     .arg(feedName, properties(name, published));
    const qint64 sink = m_client->loadModule(QStringLiteral("module-null-sink"), sinkArgument);
    if (sink < 0) {
        qWarning() << "[PulseVirtualDriver] cannot create" << name << ":" << m_client->lastError();
        return 1;
    }
    if (!capture)
        return 0;
    const QString sourceArgument = QStringLiteral("source_name=%1 master=%2.monitor source_properties=%3")
                                       .arg(sinkName, feedName, properties(name, published));
    // The source's master is the feed sink's monitor, so what is played into the feed sink can be
    // recorded from the source.
    if (m_client->loadModule(QStringLiteral("module-remap-source"), sourceArgument) < 0) {
        qWarning() << "[PulseVirtualDriver] cannot create the source of" << name << ":" << m_client->lastError();
        // The sink just loaded is unloaded again so no half of a pair stays behind.
        m_client->unloadModule(quint32(sink));
        return 1;
    }
    return 0;
}

qint32 PulseVirtualDriver::removeDevice(const QString &uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (deviceIndex(uid) < 0)
        return 1;
    if (!m_client)
        m_client = new PulseClient(QStringLiteral("OrvelHub virtual devices"));
    bool ok = false;
    QList<quint32> modules = modulesOf(publishedUid(uid), &ok);
    if (!ok)
        return 1;
    // The source over a monitor goes before its sink.
    std::sort(modules.begin(), modules.end(), std::greater<quint32>());
    bool removed = true;
    for (quint32 module : qAsConst(modules))
        removed = m_client->unloadModule(module) && removed;
    return removed ? 0 : 1;
}

qint32 PulseVirtualDriver::clearDevices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_client)
        m_client = new PulseClient(QStringLiteral("OrvelHub virtual devices"));
    QList<PulseClient::Module> modules;
    if (!m_client->modules(modules))
        return 1;
    // Only the prefix is matched, so modules of every published uid are caught, including those
    // left by an earlier run.
    const QString mark = QStringLiteral("%1='QRVAudio:").arg(QLatin1String(kUidProperty));
    QList<quint32> ours;
    for (const PulseClient::Module &module : qAsConst(modules)) {
        if (module.argument.contains(mark))
            ours.append(module.index);
    }
    std::sort(ours.begin(), ours.end(), std::greater<quint32>());
    bool removed = true;
    for (quint32 module : qAsConst(ours))
        removed = m_client->unloadModule(module) && removed;
    return removed ? 0 : 1;
}
