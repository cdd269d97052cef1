#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class QThread;
class QWebSocket;
class QWebSocketServer;

// The loopback side of a local WebSocket peer (OBS Studio, the recorder...): listens on
// 127.0.0.1 only, keeps a journal of every frame and handshake path, and lets a test drop
// connections, stop and listen again, or push raw frames. Subclasses answer the frames.
// The fake may run on a thread of its own (startThread) so that a client blocking its own
// thread still gets answers; every control below is safe to call from any thread.
class FakeWebSocketPeer : public QObject {
    Q_OBJECT
public:
    enum class Direction { In, Out };
    struct Frame {
        int connection = 0;
        Direction direction = Direction::In;
        QString text;
    };

    explicit FakeWebSocketPeer(const QString &serverName, QObject *parent = nullptr);
    ~FakeWebSocketPeer() override;

    // Port 0 lets the system choose; the chosen port stays readable after stop(), so a
    // restart can listen on the same one again.
    bool listen(quint16 port = 0);
    void stop();
    void dropConnections();
    bool isListening() const;
    quint16 port() const;
    QUrl url() const;
    int connectionCount() const;

    // Path and query of every accepted handshake, in order ("/?uid=fr").
    QStringList requestPaths() const;
    QList<Frame> journal() const;
    QStringList received() const;
    QStringList sent() const;
    void clearJournal();

    // Unsolicited frames, to every open connection or to one.
    void sendRaw(const QString &text);
    void sendRaw(int connection, const QString &text);
    // The next incoming frames are answered with these texts, one each, instead of by the
    // subclass (an empty text swallows the frame without an answer).
    void scriptReplies(const QStringList &texts);

    // Moves the fake to a thread of its own and back (the destructor also brings it back).
    void startThread();
    void stopThread();

signals:
    // Both on the fake's thread: as a frame arrives, and as one is handed to the socket.
    void frameReceived(int connection, const QString &text);
    void frameSent(int connection, const QString &text);
    void clientConnected(int connection);
    void clientDisconnected(int connection);

protected:
    virtual void handleText(int connection, const QString &text) = 0;
    virtual void onClientConnected(int connection) { Q_UNUSED(connection) }
    virtual void onClientDisconnected(int connection) { Q_UNUSED(connection) }
    // Writes one text frame and journals it; false when the connection is gone.
    bool send(int connection, const QString &text);
    QList<int> connections() const;
    // Ends one connection from the peer's side with a close code (1008: policy violation...).
    void closeConnection(int connection, int closeCode, const QString &reason = QString());
    // Runs f on the fake's own thread and waits for it.
    void runOnPeerThread(const std::function<void()> &f) const;

private:
    void acceptPending();
    void journalFrame(int connection, Direction direction, const QString &text);

    QString m_serverName;
    QWebSocketServer *m_server = nullptr;
    QMap<int, QPointer<QWebSocket>> m_sockets;
    int m_nextConnection = 1;
    quint16 m_port = 0;
    QStringList m_scripted;
    QThread *m_thread = nullptr;
    mutable QMutex m_journalLock;
    QList<Frame> m_journal;
    QStringList m_paths;
};
