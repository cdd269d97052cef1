#include "plugins/OBS/COBSConnector.h"

#include "device/LogRedactor.h"
#include "plugins/streaming/LoopbackListener.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace QrvPluginObsStudio {

COBSConnector *g_ObsConnector = nullptr;
int g_nextObjId = 1;
QReadWriteLock g_ObsConnectorLock;

namespace {
COBSConnector::Timing &currentTiming()
{
    static COBSConnector::Timing timing;
    return timing;
}
int &defaultPort()
{
    static int port = 4444;
    return port;
}
QString base64Sha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

// A key's request goes out at once, never held back behind an earlier one still waiting
// for its acknowledgement; and what OBS Studio sends is acknowledged at once, because it
// writes an answer and the events that follow it separately, and the later ones would
// wait for our delayed acknowledgement (40 ms on Linux). The TCP socket is the web
// socket's child.
void sendWithoutDelay(QWebSocket &socket)
{
    auto *tcp = socket.findChild<QTcpSocket *>();
    if (!tcp || tcp->property("orvelLowDelay").toBool())
        return;
    tcp->setProperty("orvelLowDelay", true);
    tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
#ifdef TCP_QUICKACK
    // Linux falls back to delayed acknowledgements by itself: ask again after every read.
    QObject::connect(tcp, &QIODevice::readyRead, tcp, [tcp] {
        const int on = 1;
        setsockopt(int(tcp->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    });
#endif
}
} // namespace

namespace {
bool &refusalTold()
{
    static bool told = false;
    return told;
}
bool &noPasswordTold()
{
    static bool told = false;
    return told;
}
} // namespace

void COBSConnector::setTiming(const Timing &timing)
{
    currentTiming() = timing;
}

COBSConnector::Timing COBSConnector::timing()
{
    return currentTiming();
}

void COBSConnector::setDefaultPort(int port)
{
    defaultPort() = port;
}

void COBSConnector::resetGlobalsForTests()
{
    delete g_ObsConnector;
    g_ObsConnector = nullptr;
    g_nextObjId = 1;
    refusalTold() = false;
    noPasswordTold() = false;
}

COBSConnector::COBSConnector(QObject *parent)
    : QObject(parent)
    , m_port(defaultPort())
    , m_reconnectDelay(currentTiming().reconnectFirstMs)
{
    connect(&m_socket, &QWebSocket::connected, this, &COBSConnector::onOpened);
    connect(&m_socket, &QWebSocket::disconnected, this, &COBSConnector::onClosed);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &COBSConnector::onMessage);
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        &COBSConnector::onSocketError);
    connect(this, &COBSConnector::doAuthentication, this, &COBSConnector::onAuthenticationProcess);
    // A larger message is refused by the socket, which then closes: nothing of it is parsed.
    m_socket.setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    m_socket.setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));

    for (QTimer *timer : { &m_pollTimer, &m_retryTimer, &m_reconnectTimer })
        timer->setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &COBSConnector::ReconnectToObs);
    connect(&m_retryTimer, &QTimer::timeout, this, &COBSConnector::ReconnectToObs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        // A connection already under way (a new port) is left alone.
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            ConnectToObs();
    });
}

COBSConnector::~COBSConnector()
{
    m_deleting = true;
    m_pollTimer.stop();
    m_retryTimer.stop();
    m_reconnectTimer.stop();
    if (m_socket.isValid())
        m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    // Nothing the socket reports while it goes may reach a half-destroyed connector.
    m_socket.disconnect(this);
    m_socket.abort();
}

int COBSConnector::getObjId()
{
    ++m_userCount;
    return ++g_nextObjId;
}

int COBSConnector::deleteObj()
{
    return --m_userCount;
}

void COBSConnector::ConnectToObs()
{
    if (!m_closed || m_deleting)
        return;
    m_reconnectTimer.stop();
    // Whoever listens there gets the password and drives the buttons: never another user.
    // Nobody listening: the attempt is refused and retried like any other.
    if (LoopbackListener::ownerNow(quint16(m_port)) == LoopbackListener::Owner::Someone) {
        qDebug().noquote() << "[COBSConnector] Port" << m_port << "is another user's; not connecting";
        m_connecting = false;
        m_reconnectTimer.start(m_reconnectDelay);
        m_reconnectDelay = std::min(m_reconnectDelay * 2, currentTiming().reconnectMaxMs);
        return;
    }
    m_connecting = true;
    QUrl url(QStringLiteral("ws://127.0.0.1:") + QString::number(m_port) + QStringLiteral("/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uid"), QStringLiteral("fr"));
    url.setQuery(query);
    m_socket.open(url);
}

void COBSConnector::DisconnectToObs()
{
    if (m_socket.isValid())
        m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void COBSConnector::ReconnectToObs()
{
    sendAuthRequired();
}

void COBSConnector::sendAuthRequired()
{
    // Each question draws a new challenge that replaces the one before: an answer made to a
    // challenge that was replaced meanwhile is refused.
    if (m_challengeAsked || m_closed)
        return;
    m_challengeAsked = true;
    sendObsRequest(&m_socket, QStringLiteral("GetAuthRequired"), QStringLiteral("2"));
}

bool COBSConnector::sendObsRequest(QWebSocket *socket, const QString &requestType, const QString &messageId)
{
    Q_UNUSED(socket)
    if (requestType.isEmpty() || messageId.toInt() <= 0) {
        qDebug() << "[COBSConnector]OBS Send CMD::[FAIL] Invalid input parameters!";
        return false;
    }
    // While OBS Studio waits for a password only the question itself may pass.
    if (m_authPending && requestType != QLatin1String("GetAuthRequired"))
        return false;
    const QJsonObject request { { "request-type", requestType }, { "message-id", messageId } };
    const QString text = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
    write(text);
    qDebug().noquote() << text;
    return true;
}

void COBSConnector::sendObsRequest(const QString &request)
{
    write(request);
}

void COBSConnector::write(const QString &text)
{
    if (m_closed)
        return;
    m_socket.sendTextMessage(text);
    // Now, while the key is being handled, not when the event loop next gets round to it.
    m_socket.flush();
}

void COBSConnector::setWebsocketPortNumber(int port)
{
    if (port == 0 || port == m_port)
        return;
    m_port = port;
    DisconnectToObs();
    m_connected = false;
    m_ready = false;
    m_closed = true;
    m_reconnectDelay = currentTiming().reconnectFirstMs;
    ConnectToObs();
}

void COBSConnector::setWebsocketPassword(const QString &password, bool isFinal)
{
    if (password == m_password && isFinal == m_passwordFinal)
        return;
    if (password != m_password) {
        m_passwordChanged = true;
        m_password = password;
        m_refusedOnce = false;
    }
    m_passwordFinal = isFinal;
    if (!isFinal)
        return;
    if (m_password.isEmpty()) {
        // None set: a held challenge stays unanswered, and a session signed in goes on.
        if (m_challengeHeld)
            passwordNeeded();
        if (m_challengeHeld || m_authenticated)
            return;
    } else if (std::exchange(m_challengeHeld, false)) {
        // The held challenge may be stale by now (OBS Studio's password, and so its salt,
        // changed meanwhile): the answer goes to a fresh one.
        sendAuthRequired();
        return;
    }
    // After a refusal the new password goes at once, not at the next retry; an answer still
    // awaited is seen to first (a refusal of the old one then tries the new one).
    if (!m_authPending || m_retryTimer.isActive()) {
        m_retryTimer.stop();
        sendAuthRequired();
    }
}

void COBSConnector::beDeleted()
{
    m_deleting = true;
}

void COBSConnector::onOpened()
{
    sendWithoutDelay(m_socket);
    m_connected = true;
    m_closed = false;
    m_reconnectTimer.stop();
    m_reconnectDelay = currentTiming().reconnectFirstMs;
    m_connecting = false;
    m_challengeAsked = false;
    m_challengeHeld = false;
    // The controllers' opening queries wait for the answer: sent before a login, OBS Studio
    // would refuse them and the buttons would read the refusals as missing items.
    sendAuthRequired();
}

void COBSConnector::becomeReady()
{
    m_ready = true;
    emit onOpen();
}

void COBSConnector::onClosed()
{
    if (m_deleting)
        return;
    if (m_socket.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
        qDebug().noquote() << "[COBSConnector] OBS Studio sent a message over" << kMaxMessageBytes
                           << "bytes; connection dropped:" << m_socket.closeReason();
    m_authenticated = false;
    m_ready = false;
    m_pollPending = false;
    m_challengeAsked = false;
    m_challengeHeld = false;
    m_pollTimer.stop();
    m_retryTimer.stop();
    m_connected = false;
    m_closed = true;
    // A refused attempt ends here within a fraction of a millisecond: wait before the next
    // one, longer each time, instead of spinning.
    m_reconnectTimer.start(m_reconnectDelay);
    m_reconnectDelay = std::min(m_reconnectDelay * 2, currentTiming().reconnectMaxMs);
    emit onClose();
}

void COBSConnector::onMessage(const QString &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (!document.isObject() || document.object().isEmpty())
        return;
    const QJsonObject object = document.object();
    emit onRxMessage(message);
    emit onRxObject(object);

    if (!object.contains(QStringLiteral("status")))
        return;
    qDebug() << "OBS Ack::[status]";
    const QString messageId = object.value(QStringLiteral("message-id")).toString();
    qDebug().noquote() << "OBS Ack::message-id " + messageId;
    const int id = messageId.toInt();
    if (id == 2)
        m_challengeAsked = false;
    const QString status = object.value(QStringLiteral("status")).toString();
    qDebug().noquote() << "OBS Ack::status " + status;
    if (status.isEmpty())
        return;

    if (status == QLatin1String("error")) {
        if (!object.contains(QStringLiteral("error")))
            return;
        const QString error = object.value(QStringLiteral("error")).toString();
        if (error == QLatin1String("Not Authenticated")) {
            qDebug() << "[MSG][COBSConnector::onMessage]got error-Not Authenticated!";
            if (!m_authPending)
                sendAuthRequired();
        } else if (error == QLatin1String("Authentication Failed.")) {
            qDebug() << "[MSG][COBSConnector::onMessage]got error-Authentication Failed!";
            if (m_attemptPassword != m_password) {
                // The refused answer was made with a password replaced since: try the new one now.
                sendAuthRequired();
                return;
            }
            // Told when the retry with the same password is refused too. The retries go on
            // quietly: the user hears of a refusal once a run.
            if (std::exchange(m_refusedOnce, true) && !std::exchange(refusalTold(), true))
                qInfo() << "[OBS] OBS Studio refused the sign-in on port" << m_port
                        << ": the OBS WebSockets password in OrvelHub's settings is not the one OBS Studio expects";
            m_retryTimer.start(currentTiming().authRetryMs);
            if (!m_failureSignalled || m_passwordChanged) {
                qDebug() << "[MSG][COBSConnector::onMessage]got error-Authentication Failed!..emit(true)";
                m_failureSignalled = true;
                emit NotifyObsAuthenticationFail(true);
                m_passwordChanged = false;
            }
        } else if (error == QLatin1String("already authenticated")) {
            qDebug() << "[MSG][COBSConnector::onMessage]got error-already authenticated!";
            // A password changed while signed in: the session goes on with the sign-in it has,
            // and the requests held while the answer was awaited may pass again.
            if (m_authPending && m_authenticated) {
                m_authPending = false;
                m_retryTimer.stop();
                if (!m_ready)
                    becomeReady();
            }
        }
        return;
    }
    if (status != QLatin1String("ok"))
        return;

    if (id == 3) {
        qDebug() << "[MSG][COBSConnector::onMessage]get Authenticate-response";
        m_authenticated = true;
        m_authPending = false;
        m_refusedOnce = false;
        m_retryTimer.stop();
        if (m_failureSignalled) {
            qDebug() << "[MSG][COBSConnector::onMessage]got Authentication PASS!..emit(false)";
            m_failureSignalled = false;
            emit NotifyObsAuthenticationFail(false);
        }
        becomeReady();
    } else if (id == 2) {
        m_pollPending = false;
        m_authRequired = object.value(QStringLiteral("authRequired")).toBool(false);
        if (m_authRequired) {
            m_authPending = true;
            m_ready = false;
            m_pollTimer.stop();
            m_challenge = object.value(QStringLiteral("challenge")).toString();
            m_salt = object.value(QStringLiteral("salt")).toString();
            // Answered with a password that is not final, or with none, OBS Studio would count
            // a refused sign-in: the challenge waits, unanswered and not asked again, for the
            // final one or for one the user sets.
            m_challengeHeld = !m_passwordFinal || m_password.isEmpty();
            if (!m_challengeHeld)
                emit doAuthentication();
            else if (m_passwordFinal)
                passwordNeeded();
            return;
        }
        m_challengeHeld = false;
        if (m_authPending) {
            m_authPending = false;
            m_retryTimer.stop();
            if (m_failureSignalled) {
                qDebug() << "[MSG][COBSConnector::onMessage]user cancel Authentication...emit(false)";
                m_failureSignalled = false;
                emit NotifyObsAuthenticationFail(false);
            }
        }
        if (!m_ready)
            becomeReady();
        if (!m_authenticated && !m_pollPending) {
            m_pollPending = true;
            m_pollTimer.start(currentTiming().authPollMs);
        }
    }
}

void COBSConnector::passwordNeeded()
{
    m_retryTimer.stop();
    if (!std::exchange(noPasswordTold(), true))
        qInfo() << "[OBS] OBS Studio on port" << m_port
                << "asks for a password and none is set in OrvelHub: enter the OBS WebSockets password in "
                   "OrvelHub's settings (OBS WebSockets Server Settings)";
    // The keys stay grey and the pages ask for the password until it is set.
    if (!std::exchange(m_failureSignalled, true)) {
        m_passwordChanged = false;
        emit NotifyObsAuthenticationFail(true);
    }
}

void COBSConnector::onAuthenticationProcess()
{
    m_attemptPassword = m_password;
    const QString secret = base64Sha256(m_password + m_salt);
    const QString auth = base64Sha256(secret + m_challenge);
    QJsonObject request { { "request-type", "Authenticate" }, { "auth", auth }, { "message-id", "3" } };
    write(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented)));
    // The answer to the challenge proves the password: never in a log.
    request.insert(QStringLiteral("auth"), QString(LogRedactor::kMask));
    qDebug().noquote() << LogRedactor::toLogText(request);
}

void COBSConnector::onSocketError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error)
    const QString text = m_socket.errorString();
    qDebug().noquote() << "[ERROR] QWebsocket Write Data Fail!_" + text;
    if (text == QLatin1String("Connection refused"))
        emit onConnectRefused();
}

} // namespace QrvPluginObsStudio
