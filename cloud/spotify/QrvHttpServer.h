#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

// Catches the browser's redirect at the end of a Spotify sign-in. It listens on 127.0.0.1
// at a port the system picks, and only while a sign-in waits: the redirect address is
// "http://127.0.0.1:<port>/callback". Only a GET of that path naming that host and carrying
// the expected state (compared in constant time, good once) is passed on as urlChanged; it
// gets the sign-in-complete page when it carries a code and the sign-in-refused page when
// not (the user declined). Anything else is refused and passes nothing on. After the one
// good request the catcher stops listening.
class QrvHttpServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxHeadBytes = 8 * 1024;
    static constexpr int kDefaultHeadTimeoutMs = 10000;

    static std::shared_ptr<QrvHttpServer> getInstance();

    explicit QrvHttpServer(QObject *parent = nullptr);
    ~QrvHttpServer() override;

    // Listens for the one redirect carrying state; false when no port could be had.
    bool start(const QString &expectedState);
    // Stops listening and drops the connections still open.
    void stop();
    bool isListening() const;
    quint16 port() const;
    // Where Spotify is to send the browser; empty while not listening.
    QString redirectUri() const;

    // How long a connection may take to send its request head.
    void setHeadTimeout(int ms);

signals:
    // The redirect's query text (percent-encoded as sent).
    void urlChanged(const QString &query);

private:
    struct Connection {
        QByteArray head;
        QTimer *deadline = nullptr;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void handleHead(QTcpSocket *socket, const QByteArray &head);
    void reply(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body);
    void drop(QTcpSocket *socket);
    static QByteArray successPage();
    static QByteArray refusedPage();

    QTcpServer *m_listener = nullptr;
    QHash<QTcpSocket *, Connection> m_connections;
    QByteArray m_expectedState;
    int m_headTimeoutMs = kDefaultHeadTimeoutMs;
};
