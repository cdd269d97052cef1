#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class QTimer;
class QWebSocket;
class QWebSocketServer;

// The local WebSocket server through which the scripts injected into the feed faces' hidden
// web views hand what they read back to their plug-ins ({"method": "UpdateContent", "params":
// {"id", "payload"}}), and the map from a downloaded picture's address to its local file.
//
// Only our own feed pages may talk to it: each joined plug-in gets a per-run random session
// token, which its page script sends as "id" in place of the instance id; a connection must
// come from an origin a feed view registered for the page it loaded (never "null", "file://"
// or none) and name a loopback Host; messages are capped; closed clients are freed. Another
// origin is refused at the handshake (HTTP 403). When another program holds the port, the
// user is told (FixedPortNotice), no page script is given the port, and the server tries again
// now and then.
class ChatboxSessionManager : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 33881;
    static constexpr quint64 kMaxMessageSize = 1024 * 1024;

    // The plug-in host owns the instance (created at its start, deleted before the
    // application object goes); getInstance returns it, or null outside that time.
    explicit ChatboxSessionManager(quint16 port = kDefaultPort, QObject *parent = nullptr);
    ~ChatboxSessionManager() override;
    static ChatboxSessionManager *getInstance();
    // The port the plug-in host's server listens on; tests pick 0 (any free port) or their own.
    static quint16 defaultPort();
    static void setDefaultPort(quint16 port);
    // How long a server whose port is taken waits before it tries again.
    static constexpr int kDefaultListenRetryMs = 10000;
    static void setListenRetryInterval(int ms);

    bool isListening() const;
    // The port it listens on; 0 while another program holds it.
    quint16 port() const;

    bool joinSession(QObject *receiver, const QString &uuid, int kind);
    void leaveSession(const QString &uuid);
    // The session token a joined receiver's page script sends as "id"; empty when not joined.
    QString sessionToken(const QObject *receiver) const;

    // Origins ("scheme://host[:port]") of the pages our feed views load.
    void registerPageOrigin(const QString &origin);
    void unregisterPageOrigin(const QString &origin);

    bool isUrlExisted(const QUrl &url) const;
    bool insertUrlAndFilename(const QUrl &url, const QString &fileName);
    QString urlToFilename(const QUrl &url) const;

    int clientCount() const { return m_clients.size(); }
    int sessionCount() const { return m_sessions.size(); }

signals:
    // The server listens at last, after its port had been taken: page scripts may connect now.
    void listening();

private:
    struct Session {
        QString uuid;
        QPointer<QObject> receiver;
        int kind = 0;
        QString token;
    };

    bool listen();
    void onNewConnection();
    void onTextMessage(QWebSocket *socket, const QString &message);
    void updateContent(const QJsonObject &params);
    bool acceptable(QWebSocket *socket) const;

    QWebSocketServer *m_server = nullptr; // child
    QTimer *m_listenRetry = nullptr; // child; runs while the port is taken
    quint16 m_wantedPort = 0;
    QList<Session> m_sessions;
    QList<QWebSocket *> m_clients; // children of the server, freed when they close
    QMap<QUrl, QString> m_pictures;
    QHash<QString, std::function<void(const QJsonObject &)>> m_methods;
    QSet<QString> m_origins;
};
