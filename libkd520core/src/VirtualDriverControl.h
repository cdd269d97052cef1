#pragma once

#include <QtCore/QString>

#include <atomic>
#include <cstddef>

namespace KdSdk {

// One request datagram: the command in host byte order, then two NUL-terminated
// UTF-8 fields. Fields a command does not use stay zero.
struct DriverRequest {
    qint32 command;
    char name[256];
    char uid[256];
};
static_assert(sizeof(DriverRequest) == 516, "the driver reads 516-byte requests");

// The driver's answer: 1 refused, anything else done.
using DriverReply = qint32;

// Client of the virtual audio driver's control protocol: one 516-byte request
// (command, name, uid) per transaction over UDP on the loopback interface, one
// 4-byte reply. The socket is connected to the driver's address, so the kernel
// drops datagrams from anyone else, and stale replies are drained before each
// request so a late answer is never paired with the next one.
class VirtualDriverControl {
public:
    enum Command { CREATE_DEVICE = 1, REMOVE_DEVICE = 2, CLEAR_DEVICES = 3 };
    static constexpr int kFieldSize = int(sizeof(DriverRequest::name));
    static constexpr int kRequestSize = int(sizeof(DriverRequest));
    static constexpr quint16 kDefaultPort = 55589;
    static constexpr int kDefaultReplyWaitMs = 1000;

    VirtualDriverControl();
    ~VirtualDriverControl();
    VirtualDriverControl(const VirtualDriverControl &) = delete;
    VirtualDriverControl &operator=(const VirtualDriverControl &) = delete;

    int create(const QString &name, const QString &uid);
    int remove(const QString &uid);
    int clear();
    int bind();
    int transaction(const void *request, size_t length);

    int socketDescriptor() const { return m_socket; }
    quint16 localPort() const;
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    void setReplyWaitMs(int ms) { m_replyWaitMs = ms; }

    // Process-wide defaults taken by new objects: tests point them at a fake driver
    // on a free port with a short wait.
    static void setDefaultPort(quint16 port);
    static quint16 defaultPort();
    static void setDefaultReplyWaitMs(int ms);
    static int defaultReplyWaitMs();

    static void fillRequest(DriverRequest &request, int command, const QString &name, const QString &uid);

private:
    void closeSocket();
    void drain();

    int m_socket = -1;
    quint16 m_port;
    int m_replyWaitMs;
};

} // namespace KdSdk
