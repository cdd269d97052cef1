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

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;
class SpotifyService;
class QWebSocketCorsAuthenticator;

// The command hub: a WebSocket server on the loopback address through which every button
// plug-in reaches the application. It answers subscriptions, subject messages and the
// member's account queries itself, forwards the application's commands through
// eventDidDispatch and pushes subject messages to the clients that subscribed.
//
// Only this process's own clients may connect: a connection must present the per-run
// token of KdOrvelAttr in its URL, come with no Origin header at all and name exactly one
// Host, a loopback one; anything else is refused before the greeting.
class RemoteCommandController : public QObject {
    Q_OBJECT
public:
    // Largest frame and message a client may send; hub requests are a few hundred bytes.
    static constexpr quint64 kMaxIncomingMessageSize = 1024 * 1024;
    // Subjects one client may hold; our plug-ins use a handful each.
    static constexpr int kMaxSubjectsPerClient = 4096;
    // Longest subject name, and the characters of all of one client's names together: ours
    // are about 40 characters long.
    static constexpr int kMaxSubjectLength = 256;
    static constexpr int kMaxSubjectCharsPerClient = 64 * 1024;
    // Largest opening handshake taken; a browser's is well under 2 KB.
    static constexpr int kMaxHandshakeSize = 16 * 1024;
    static constexpr int kHandshakeTimeoutMs = 10000;

    explicit RemoteCommandController(QObject *parent = nullptr);
    ~RemoteCommandController() override;

    // Publishes the port (and so lets clients connect); false when the hub is not listening.
    bool init();
    quint16 listeningPort() const;

    void processTask(QWebSocket &client, const QJsonObject &request);
    void sendSubjectMessage(const QString &subject, const QJsonObject &message);
    void setMixerParams(const QJsonObject &params, bool notify);
    // Tells the OBS Studio keys the stored OBS WebSockets settings as the settings store gives
    // them (port -1: no entry). Not final: the password is what memory held while the keyring
    // had not answered, and the final one follows; the keys sign in only with a final one.
    void sendObsWebSocketsInfo(int port, const QString &password, bool passwordFinal);
    // Tells the cloud-linked keys that the member signed in or out (they ask for the token).
    void notifyCloudLoginStatus(bool signedIn);

    // Live registered connections; a closed connection leaves the list at once.
    int clientCount() const;
    // The connections subscribed to subject, in the order pushes reach them.
    QList<QWebSocket *> subscribers(const QString &subject) const;

    // The Spotify side: the application core signs in and out through these; the buttons
    // reach the one SpotifyService through the Spotify tasks and hear back through pushes
    // on "remote.subject.spotify".
    using SpotifyCompletion = std::function<void(const QJsonObject &)>;
    void loginSpotify(const SpotifyCompletion &completion);
    void cancelLoginSpotify();
    void logoutSpotify();
    void notifySpotifyAuthorizationState();
    void requestSpotifyUserProfile();
    // The stored Spotify account, again, into a service that holds none (it was read before the
    // keyring had answered).
    void reloadSpotifyAccount();
    void querySpotifyUserProfile(QJsonObject &record);
    SpotifyService *spotifyService() const { return m_spotifyService; }

signals:
    // A command the application answers; it writes any answer to connection itself.
    void eventDidDispatch(QWebSocket *connection, const QJsonObject &request);
    // A Spotify task a client sent, just before the hub carries it out (for observers).
    void spotifyTaskDidArrive(const QJsonObject &request);
    // A subject message just handed to the subject's subscribers (for observers).
    void subjectMessageDidSend(const QString &subject, const QJsonObject &message);

private:
    void initSpotifyFromStore();
    using TaskHandler = std::function<void(QWebSocket &, const QJsonObject &)>;

    struct ClientEntry {
        QPointer<QWebSocket> connection; // a child of the hub, freed when it disconnects
        QSet<QString> subscriptions;
        int subjectChars = 0; // the length of all names in subscriptions together
    };

    // Adds subject to the entry unless present; false when that would pass a cap.
    static bool subscribe(ClientEntry &entry, const QString &subject);

    void onTcpConnection();
    void inspectHandshake(QTcpSocket *socket);
    void initSpotifyHandlers();
    void onSpotifyPlayingInfoDidUpdate(const QJsonObject &info);
    void onSpotifyDeviceListDidDone();
    void onSpotifyUserProfileDidUpdate(bool ok);
    void storeSpotifyConfiguration(const char *why);

    void onNewConnection();
    void onOriginAuthenticationRequired(QWebSocketCorsAuthenticator *authenticator);
    void onTextMessageReceived(const QString &message);
    void onClientDisconnected();

    bool isOwnClient(const QWebSocket &socket) const;
    int findClient(const QWebSocket *socket) const;
    void sendFrame(QWebSocket &socket, const QJsonObject &frame);

    // The hub listens itself and reads each opening handshake before the WebSocket server
    // takes the connection: the server shows neither repeated Host headers nor an empty
    // Origin, and builds the request's host from an absolute request line.
    QTcpServer *m_listener = nullptr; // child of the hub; null when listening failed
    QWebSocketServer *m_server = nullptr; // child of the hub; takes connections from m_listener
    // Connections whose handshake failed the checks, by peer port: refused once upgraded.
    QHash<quint16, QPointer<QTcpSocket>> m_refusedHandshakes;
    // Connections whose handshake passed, by peer port: their frames are checked once upgraded.
    QHash<quint16, QPointer<QTcpSocket>> m_upgrading;
    QList<ClientEntry> m_clients;
    QSet<QString> m_forwardedTasks;
    // Commands the hub carries out against a service it owns (the Spotify side fills it).
    QHash<QString, TaskHandler> m_spotifyHandlers;
    QMutex m_mixerParamsLock;
    SpotifyService *m_spotifyService = nullptr; // child of the hub, deleted first in its destructor
};
