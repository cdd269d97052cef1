#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class QWebSocket;
class QWebSocketServer;
class QWebSocketCorsAuthenticator;

// The command hub: a WebSocket server on the loopback address through which every button
// plug-in reaches the application. It answers subscriptions, subject messages and the
// member's account queries itself, forwards the application's commands through
// eventDidDispatch and pushes subject messages to the clients that subscribed.
//
// Only this process's own clients may connect: a connection must present the per-run
// token of KdOrvelAttr in its URL, come with no browser Origin and name a loopback Host;
// anything else is refused before the greeting.
class RemoteCommandController : public QObject {
    Q_OBJECT
public:
    // Largest frame and message a client may send; hub requests are a few hundred bytes.
    static constexpr quint64 kMaxIncomingMessageSize = 1024 * 1024;

    explicit RemoteCommandController(QObject *parent = nullptr);
    ~RemoteCommandController() override;

    // Publishes the port (and so lets clients connect); false when the hub is not listening.
    bool init();
    quint16 listeningPort() const;

    void processTask(QWebSocket &client, const QJsonObject &request);
    void sendSubjectMessage(const QString &subject, const QJsonObject &message);
    void setMixerParams(const QJsonObject &params, bool notify);

    // Live registered connections; a closed connection leaves the list at once.
    int clientCount() const;
    // The connections subscribed to subject, in the order pushes reach them.
    QList<QWebSocket *> subscribers(const QString &subject) const;

signals:
    // A command the application answers; it writes any answer to connection itself.
    void eventDidDispatch(QWebSocket *connection, const QJsonObject &request);

private:
    using TaskHandler = std::function<void(QWebSocket &, const QJsonObject &)>;

    struct ClientEntry {
        QPointer<QWebSocket> connection; // a child of the hub, freed when it disconnects
        QStringList subscriptions;
    };

    void onNewConnection();
    void onOriginAuthenticationRequired(QWebSocketCorsAuthenticator *authenticator);
    void onTextMessageReceived(const QString &message);
    void onClientDisconnected();

    bool isOwnClient(const QWebSocket &socket) const;
    int findClient(const QWebSocket *socket) const;
    void sendFrame(QWebSocket &socket, const QJsonObject &frame);

    QWebSocketServer *m_server = nullptr; // child of the hub; null when listening failed
    QList<ClientEntry> m_clients;
    QSet<QString> m_forwardedTasks;
    // Commands the hub carries out against a service it owns (the Spotify side fills it).
    QHash<QString, TaskHandler> m_spotifyHandlers;
    QMutex m_mixerParamsLock;
};
