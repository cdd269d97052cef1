#pragma once

#include <QJsonObject>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QTimer>
#include <QWebSocket>

namespace QrvPluginObsStudio {

class COBSConnector;

// The one connector of the process, shared by every controller (created by the first,
// deleted with the last); object ids are handed out from 2 upwards and never reused.
extern COBSConnector *g_ObsConnector;
extern int g_nextObjId;
extern QReadWriteLock g_ObsConnectorLock;

// The single obs-websocket 4.x connection to OBS Studio on this machine: opens and
// re-opens the socket, authenticates with the configured password and hands every
// message to the controllers.
class COBSConnector : public QObject {
    Q_OBJECT
public:
    // Waits of the connector, in milliseconds; tests shorten them.
    struct Timing {
        int authPollMs = 8000; // GetAuthRequired repeated while OBS Studio asks no password
        int authRetryMs = 5000; // next attempt after "Authentication Failed."
        int reconnectFirstMs = 1000; // first wait after a lost or refused connection
        int reconnectMaxMs = 10000; // the wait doubles up to this
    };
    static void setTiming(const Timing &timing);
    static Timing timing();
    // The port a new connector starts with (4444, OBS Studio's default).
    static void setDefaultPort(int port);
    // Tests only: forgets the shared connector (deleting it) and restarts the object ids.
    static void resetGlobalsForTests();
    // The largest message taken from OBS Studio (its biggest real answers, a scene list of a
    // large collection, stay well below it); a larger one ends the connection unread.
    static constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;

    explicit COBSConnector(QObject *parent = nullptr);
    ~COBSConnector() override;

    int getObjId();
    int deleteObj();
    bool bIsConnected() const { return m_connected; }
    // Open and past the password question: OBS Studio answers requests now.
    bool bIsReady() const { return m_ready; }
    bool bIsAuthticationFail() const { return m_failureSignalled; }
    bool bIsConnectionInProcess() const { return m_connecting; }
    int port() const { return m_port; }
    // The wait before the next reconnection attempt.
    int reconnectDelay() const { return m_reconnectDelay; }

    void ConnectToObs();
    void DisconnectToObs();
    bool sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &messageId);
    void sendObsRequest(const QString &request);
    void setWebsocketPortNumber(int port);
    // A password that is not final (what memory held while the keyring had not answered yet)
    // answers no challenge: one that comes meanwhile is held until the final password is told.
    // Nor does an empty final one (none set): the challenge is held until a password is set
    // or OBS Studio starts again. A held challenge is never answered: the password goes to a
    // fresh one, asked for then (OBS Studio's password, and its salt, may have changed).
    void setWebsocketPassword(const QString &password, bool isFinal = true);
    void beDeleted();

signals:
    void onOpen();
    void onClose();
    void onConnectRefused();
    void onRxMessage(const QString &message);
    // The same message parsed once, for every controller.
    void onRxObject(const QJsonObject &message);
    void doAuthentication();
    void NotifyObsAuthenticationFail(bool failed);

public slots:
    void onOpened();
    void onClosed();
    void onMessage(const QString &message);
    void onAuthenticationProcess();
    void ReconnectToObs();

private:
    void onSocketError(QAbstractSocket::SocketError error);
    void sendAuthRequired();
    // OBS Studio asks for a password and none is set: said once a run, no attempt made.
    void passwordNeeded();
    // Writes one text while the socket is open and hands it to the system at once.
    void write(const QString &text);
    // OBS Studio answers requests now: the controllers may ask their opening queries.
    void becomeReady();

    int m_userCount = 0;
    int m_port;
    QWebSocket m_socket;
    bool m_connected = false;
    bool m_ready = false;
    bool m_deleting = false;
    bool m_closed = true;
    bool m_connecting = false;
    bool m_authRequired = false;
    QString m_challenge;
    QString m_salt;
    QString m_password;
    bool m_authPending = false;
    bool m_failureSignalled = false;
    bool m_authenticated = false;
    bool m_pollPending = false;
    bool m_passwordChanged = false;
    // Nothing is told until the stored password is known: a challenge met before waits for it.
    bool m_passwordFinal = false;
    bool m_challengeAsked = false; // a GetAuthRequired awaits its answer: never a second one
    bool m_challengeHeld = false; // a challenge came while no final password was known
    QString m_attemptPassword; // the password of the last answer to a challenge
    bool m_refusedOnce = false; // the current password was refused once already
    // One timer per purpose, so answers and reconnections never stack up waits.
    QTimer m_pollTimer;
    QTimer m_retryTimer;
    QTimer m_reconnectTimer;
    int m_reconnectDelay;
};

} // namespace QrvPluginObsStudio
