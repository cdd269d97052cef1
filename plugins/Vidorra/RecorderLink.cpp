/*
 * Keeps one WebSocket link to the recorder application and retries on a timer while it is closed.
 * Opening and closing drive the button's look: the connect state, an overlay style sheet and a
 * light level, then the light colour after kColourDelayMs. Once open, it asks the application for
 * either the record and stream status or the scene list, depending on the face kind. Incoming text
 * is parsed into a JSON object and passed on with the raw text. Outgoing requests are built as
 * JSON frames and go out only while m_reconnect is clear.
 */
#include "plugins/Vidorra/RecorderLink.h"

#include <QJsonDocument>
#include <QUrlQuery>

const char *const RecorderLink::kOverlayConnected = "background-color:#00000000;";
const char *const RecorderLink::kOverlayDisabled
    = "background-color:#00000000;background-image: url(:/images/mainpage_btn_disable.png)";

RecorderLink::RecorderLink(Face face, QObject *parent, const QUrl &endpoint, int retryMs)
    : QObject(parent)
    , m_face(face)
    , m_endpoint(endpoint)
    , m_socket(QString(), QWebSocketProtocol::Version13)
{
    // Messages and frames over kMaxIncomingBytes are refused by the socket.
    m_socket.setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    m_socket.setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    // Connected before the first open, so the result of that attempt is handled.
    connect(&m_socket, &QWebSocket::connected, this, &RecorderLink::onOpened);
    connect(&m_socket, &QWebSocket::disconnected, this, &RecorderLink::onClosed);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RecorderLink::onMessage);
    m_reconnect = true;
    // The timer repeats at retryMs once started. Only onClosed starts it, and only onOpened and
    // the destructor stop it.
    m_retryTimer.setInterval(retryMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &RecorderLink::reconnectApp);
    startConnect();
}

RecorderLink::~RecorderLink()
{
    m_reconnect = false;
    m_retryTimer.stop();
    // The close must not run the close sequence on a half-destroyed face.
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    m_connected = false;
    // Listeners are told the link is down even though onClosed no longer runs.
    emit connectStateChange(false);
}

QUrl RecorderLink::defaultEndpoint()
{
    QUrl url(QStringLiteral("ws://127.0.0.1:4459/Vidorra4"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uid"), QStringLiteral("fr"));
    url.setQuery(query);
    return url;
}

void RecorderLink::startConnect()
{
    // Counts every open attempt, the first one included.
    ++m_attempts;
    m_socket.open(m_endpoint);
}

void RecorderLink::reconnectApp()
{
    // A timer tick that arrives after the link has opened does nothing.
    if (m_reconnect)
        startConnect();
}

void RecorderLink::onOpened()
{
    // Cleared before the request below, because send builds the frame but skips sending while
    // m_reconnect is set.
    m_reconnect = false;
    m_connected = true;
    emit lightLevel(m_instanceId, 100);
    QTimer::singleShot(kColourDelayMs, this, &RecorderLink::onUpdateFunctionKeyLedLevel);
    emit connectStateChange(true);
    m_retryTimer.stop();
    emit overlayChanged(QString::fromLatin1(kOverlayConnected));
    // Scene faces ask for the scene list and record or stream faces ask for the status; any other
    // face sends nothing.
    if (m_face == Face::Record || m_face == Face::Stream)
        sendRequestToApp(&m_socket, QStringLiteral("GetRecordStreamStatus"), QStringLiteral("9"));
    else if (m_face == Face::Scene)
        sendRequestToApp(&m_socket, QStringLiteral("GetSceneList"), QStringLiteral("3"));
}

void RecorderLink::onClosed()
{
    // Only a link that was up dims the light to 0 and schedules the colour update, so a close
    // after a failed attempt leaves the light unchanged.
    if (m_connected) {
        emit lightLevel(m_instanceId, 0);
        QTimer::singleShot(kColourDelayMs, this, &RecorderLink::onUpdateFunctionKeyLedLevel);
    }
    m_reconnect = true;
    m_connected = false;
    emit connectStateChange(false);
    // Retries then repeat every retry interval until an open succeeds.
    m_retryTimer.start();
    emit overlayChanged(QString::fromLatin1(kOverlayDisabled));
}

void RecorderLink::onMessage(const QString &text)
{
    emit messageReceived(getJsonFromQString(text), text);
}

void RecorderLink::onUpdateFunctionKeyLedLevel()
{
    emit lightColour(m_instanceId);
}

QJsonObject RecorderLink::getJsonFromQString(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Invalid JSON or a top-level array gives an empty object rather than an error.
    return !document.isNull() && document.isObject() ? document.object() : QJsonObject();
}

QString RecorderLink::requestFrame(const QString &requestType, const QString &messageId, const QString *sceneName)
{
    QJsonObject frame { { QStringLiteral("request-type"), requestType }, { QStringLiteral("message-id"), messageId } };
    // Only the set-scene path passes a scene name, so other frames carry just the type and the id.
    if (sceneName)
        frame.insert(QStringLiteral("scene-name"), *sceneName);
    QByteArray bytes = QJsonDocument(frame).toJson(QJsonDocument::Indented);
    // Anything from the first NUL byte on is dropped before the frame becomes a string.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

bool RecorderLink::send(
    QWebSocket *socket, const QString &requestType, const QString &messageId, const QString *sceneName)
{
    // The message id must parse as a positive integer: "9" passes, while "0" or "abc" give 0 and
    // are rejected.
    if (!socket || !socket->isValid() || requestType.isEmpty() || messageId.toInt() <= 0)
        return false;
    const QString frame = requestFrame(requestType, messageId, sceneName);
    // While reconnecting, a valid request still returns true even though nothing is sent.
    if (!m_reconnect)
        socket->sendTextMessage(frame);
    return true;
}

bool RecorderLink::sendRequestToApp(QWebSocket *socket, const QString &requestType, const QString &messageId)
{
    return send(socket, requestType, messageId, nullptr);
}

bool RecorderLink::sendRequestToAppSetScene(
    QWebSocket *socket, const QString &requestType, const QString &messageId, const QString &sceneName)
{
    return send(socket, requestType, messageId, &sceneName);
}

void RecorderLink::response(const QJsonObject &frame)
{
    // Frames without a "task" key and tasks other than the two below are ignored.
    if (!frame.contains(QStringLiteral("task")))
        return;
    const QString task = frame.value(QStringLiteral("task")).toString();
    if (task == QLatin1String("remote.command.register.to.server")) {
        emit subscribeSubject(QStringLiteral("remote.subject.functionkey.slot"));
        // After registering, the link subscribes to the function-key subject and reports 100 if
        // connected, otherwise 0; a slot query gets only the level.
        emit lightLevel(m_instanceId, m_connected ? 100 : 0);
    } else if (task == QLatin1String("remote.command.query.functionkey.slot")) {
        emit lightLevel(m_instanceId, m_connected ? 100 : 0);
    }
}
