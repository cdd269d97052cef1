#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

class PulseClient;

// The virtual audio driver on Linux: answers the driver's UDP control protocol on
// 127.0.0.1 and creates the requested devices in the desktop's sound server. A
// device the mixer plays into (indices 0-2: the mixes programs record from) is a
// null sink with a source over its monitor; a device programs play into (indices
// 3-5) is a null sink whose monitor OrvelHub records. Every module carries the
// published uid, so the devices are found again after OrvelHub quits or crashes
// (they stay, as a driver's do) and a removal unloads exactly what was loaded.
class PulseVirtualDriver {
public:
    static constexpr const char *kModelUid = "com.quorvex.QRVAudioPlugIn:pulse";
    static constexpr const char *kUidProperty = "orvel.uid";
    static constexpr const char *kModelProperty = "orvel.model";

    PulseVirtualDriver();
    ~PulseVirtualDriver();
    PulseVirtualDriver(const PulseVirtualDriver &) = delete;
    PulseVirtualDriver &operator=(const PulseVirtualDriver &) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port). False when the port is taken
    // (another OrvelHub or a real driver answers there) or no socket can be made.
    bool start(quint16 port);
    void stop();
    quint16 port() const { return m_port; }

    // The driver's work, also callable directly (on any one thread at a time).
    // 0 done, 1 refused: the protocol's reply values.
    qint32 createDevice(const QString &name, const QString &uid);
    qint32 removeDevice(const QString &uid);
    qint32 clearDevices();

    static QString publishedUid(const QString &requestedUid);
    // The device index of a requested uid ("vid:pid:filter:index"), or -1.
    static int deviceIndex(const QString &requestedUid);
    // The sink (and, for indices 0-2, source) name the server knows the device by.
    static QString deviceName(const QString &requestedUid);

private:
    void serve();
    qint32 handle(const QByteArray &datagram);
    QList<quint32> modulesOf(const QString &published, bool *ok);

    int m_socket = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex; // one request at a time, from the socket or a direct call
    PulseClient *m_client = nullptr;
};
