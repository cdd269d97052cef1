#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace KdEmulator {

class FakeAudioSystem;

// Stands in for the virtual audio driver: answers its UDP control protocol on
// 127.0.0.1 and publishes each device it is asked for into a FakeAudioSystem as a
// stereo loopback device, under the requested uid with one leading field added.
// Its replies can be silenced, delayed past the client's wait, sent from another
// port or replaced by arbitrary bytes.
class FakeVirtualDriver {
public:
    struct Request {
        qint32 command = 0;
        QString name;
        QString uid;
        QByteArray raw;
    };

    explicit FakeVirtualDriver(FakeAudioSystem *system = nullptr);
    ~FakeVirtualDriver();
    FakeVirtualDriver(const FakeVirtualDriver &) = delete;
    FakeVirtualDriver &operator=(const FakeVirtualDriver &) = delete;

    bool start(quint16 port = 0); // 0: a free port chosen by the system
    void stop();
    quint16 port() const { return m_port; }

    void setReplyValue(qint32 value);
    void setSilent(bool silent);
    void setReplyDelayMs(int ms);
    void setReplyFromOtherPort(bool on);
    void setRawReply(const QByteArray &bytes); // empty: the normal 4-byte reply
    void setPublishRate(double rate);

    QList<Request> requests() const;
    void clearRequests();
    bool waitForRequests(int count, int timeoutMs) const;
    int repliesSent() const { return m_replies.load(); }
    bool waitForReplies(int count, int timeoutMs) const;
    QStringList publishedUids() const;

    static QString modelUid();
    static QString publishedUid(const QString &requestedUid);
    static bool writeVersionFile(const QString &path, const QString &version);

private:
    void serve();
    void handle(const QByteArray &datagram, const void *sender, unsigned senderLength);
    void sendReply(const void *sender, unsigned senderLength);

    FakeAudioSystem *m_system;
    int m_socket = -1;
    int m_otherSocket = -1;
    int m_wake = -1; // an eventfd: stop() ends the serving thread's wait
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    QList<Request> m_requests;
    QStringList m_published;
    qint32 m_replyValue = 0;
    bool m_silent = false;
    int m_replyDelayMs = 0;
    bool m_fromOtherPort = false;
    QByteArray m_rawReply;
    double m_rate = 48000;
    std::atomic<int> m_replies { 0 };
};

} // namespace KdEmulator
