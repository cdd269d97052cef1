#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

// One recorder face's connection to the recorder application's local WebSocket interface:
// the endpoint, the first attempt and the retries, the open and close sequences, the request
// frame, the parsing of what arrives, and the light protocol with the command hub. The face
// wires the light and overlay signals to its hub client and its click overlay.
class RecorderLink : public QObject {
    Q_OBJECT
public:
    enum class Face { Record, Stream, Scene, Snapshot };

    // Click overlay looks: connected (no mask), and the disabled mask.
    static const char *const kOverlayConnected;
    static const char *const kOverlayDisabled;
    static constexpr int kRetryMs = 3000;
    static constexpr int kColourDelayMs = 200;
    // Any local program may serve the port; nothing it sends needs more than this.
    static constexpr qint64 kMaxIncomingBytes = 1024 * 1024;

    // Makes the first attempt at once, as the face's construction does; tests pass their own
    // endpoint and retry interval.
    RecorderLink(
        Face face, QObject *parent = nullptr, const QUrl &endpoint = defaultEndpoint(), int retryMs = kRetryMs);
    ~RecorderLink() override;

    static QUrl defaultEndpoint();
    void setInstanceId(const QString &id) { m_instanceId = id; }
    QString instanceId() const { return m_instanceId; }

    void startConnect();
    bool isConnected() const { return m_connected; }
    bool reconnectWanted() const { return m_reconnect; }
    int attempts() const { return m_attempts; }
    QWebSocket &socket() { return m_socket; }

    // Builds and sends one request; true also when the frame was dropped while reconnecting.
    bool sendRequestToApp(QWebSocket *socket, const QString &requestType, const QString &messageId);
    bool sendRequestToAppSetScene(
        QWebSocket *socket, const QString &requestType, const QString &messageId, const QString &sceneName);
    // The request frame: indented JSON, keys in order, a final line feed.
    static QString requestFrame(const QString &requestType, const QString &messageId, const QString *sceneName);
    static QJsonObject getJsonFromQString(const QString &text);

public slots:
    void reconnectApp();
    // A frame from the command hub: the light protocol.
    void response(const QJsonObject &frame);
    void onUpdateFunctionKeyLedLevel();

signals:
    void connectStateChange(bool connected);
    // A text from the recorder and its object (empty when it is not one).
    void messageReceived(const QJsonObject &message, const QString &text);
    void lightLevel(const QString &sender, int level);
    void lightColour(const QString &sender);
    void subscribeSubject(const QString &subject);
    void overlayChanged(const QString &styleSheet);

private slots:
    void onOpened();
    void onClosed();
    void onMessage(const QString &text);

private:
    bool send(QWebSocket *socket, const QString &requestType, const QString &messageId, const QString *sceneName);

    Face m_face;
    QUrl m_endpoint;
    QWebSocket m_socket;
    QTimer m_retryTimer;
    QString m_instanceId;
    bool m_connected = false;
    bool m_reconnect = true;
    int m_attempts = 0;
};
