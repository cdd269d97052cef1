#include "plugins/feeds/ChatboxSessionManager.h"

#include "device/FixedPortNotice.h"
#include "device/LogRedactor.h"
#include "pluginhost/KdBuiltInPluginClasses.h"
#include "plugins/feeds/AssetDownloader.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace {
Q_LOGGING_CATEGORY(lcChatbox, "orvel.feeds.chatbox")

QPointer<ChatboxSessionManager> g_instance;
// setDefaultPort affects only servers created afterwards.
quint16 g_defaultPort = ChatboxSessionManager::kDefaultPort;
int g_listenRetryMs = ChatboxSessionManager::kDefaultListenRetryMs;

QString randomToken()
{
    // 24 random bytes encode in base64url without padding to exactly 32 characters, so a token is
    // never empty.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(random->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The session token never reaches a log line.
QString withoutId(const QJsonObject &object)
{
    // Works on a copy so the dispatched message keeps its real ids; only top-level "id" and
    // "params.id" are masked.
    QJsonObject copy = object;
    if (copy.contains(QStringLiteral("id")))
        copy.insert(QStringLiteral("id"), QString(LogRedactor::kMask));
    QJsonObject params = copy.value(QStringLiteral("params")).toObject();
    if (params.contains(QStringLiteral("id"))) {
        params.insert(QStringLiteral("id"), QString(LogRedactor::kMask));
        copy.insert(QStringLiteral("params"), params);
    }
    return LogRedactor::toLogText(copy);
}
} // namespace

ChatboxSessionManager::ChatboxSessionManager(quint16 port, QObject *parent)
    : QObject(parent)
{
    // Pictures of an earlier run are stale: the folder starts empty.
    AssetDownloader::emptyAssetFolder();
    // A message whose "method" is not a key of this table is dropped in onTextMessage.
    m_methods.insert(QStringLiteral("UpdateContent"), [this](const QJsonObject &params) { updateContent(params); });
    m_server = new QWebSocketServer(QStringLiteral("Chatbox Session Server"), QWebSocketServer::NonSecureMode, this);
    // Refused before the upgrade: a foreign page does not even see a socket open.
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this,
        [this](QWebSocketCorsAuthenticator *authenticator) {
            const QString origin = authenticator->origin();
            const bool allowed = !origin.isEmpty() && m_origins.contains(origin);
            if (!allowed)
                qCWarning(lcChatbox) << "ChatboxSession refused a connection from" << LogRedactor::redact(origin);
            authenticator->setAllowed(allowed);
        });
    connect(m_server, &QWebSocketServer::newConnection, this, &ChatboxSessionManager::onNewConnection);
    // Published before listening, so getInstance works even while the port is taken.
    g_instance = this;
    m_wantedPort = port;
    if (listen())
        return;
    // Another program holds the port: no page script is sent there. Said where the default
    // log filter keeps it, and to the user once; the port may come free later.
    qCCritical(lcChatbox).noquote() << QStringLiteral("Failed to list port#%1").arg(port);
    qCInfo(lcChatbox).noquote()
        << QStringLiteral("[ChatboxSession] port %1 is taken by another program: chat boxes and counters stay "
                          "empty until it is free")
               .arg(port);
    // The returned handle is kept so the destructor can tell whether the wait is still active;
    // listening is emitted only from the success callback.
    m_listenRetry = FixedPortNotice::getInstance()->retryUntilListening(
        this, port, g_listenRetryMs, [this] { return listen(); },
        [this, port] {
            qCInfo(lcChatbox).noquote() << QStringLiteral("[ChatboxSession] listening on port %1 now").arg(port);
            emit listening();
        });
}

ChatboxSessionManager::~ChatboxSessionManager()
{
    // The check keeps a different published instance in place.
    if (g_instance == this)
        g_instance = nullptr;
    if (m_listenRetry && m_listenRetry->isActive())
        FixedPortNotice::getInstance()->reportFree(m_wantedPort); // no longer waited for
    // Closing stops new connections; every file recorded through insertUrlAndFilename is then
    // deleted, skipping files already gone.
    m_server->close();
    for (const QString &file : qAsConst(m_pictures))
        if (QFileInfo::exists(file))
            QFile::remove(file);
}

quint16 ChatboxSessionManager::defaultPort()
{
    return g_defaultPort;
}

void ChatboxSessionManager::setDefaultPort(quint16 port)
{
    g_defaultPort = port;
}

void ChatboxSessionManager::setListenRetryInterval(int ms)
{
    g_listenRetryMs = ms;
}

bool ChatboxSessionManager::listen()
{
    // Binds to IPv4 loopback only; with port 0 the system picks a free port, which port() then
    // reports.
    return m_server->listen(QHostAddress::LocalHost, m_wantedPort);
}

ChatboxSessionManager *ChatboxSessionManager::getInstance()
{
    return g_instance;
}

bool ChatboxSessionManager::isListening() const
{
    return m_server->isListening();
}

quint16 ChatboxSessionManager::port() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}

bool ChatboxSessionManager::joinSession(QObject *receiver, const QString &uuid, int kind)
{
    // One session per receiver: a second join by the same receiver fails and keeps the first
    // token; duplicate uuids are not checked.
    for (const Session &session : qAsConst(m_sessions))
        if (session.receiver == receiver)
            return false;
    m_sessions.append(Session { uuid, receiver, kind, randomToken() });
    return true;
}

void ChatboxSessionManager::leaveSession(const QString &uuid)
{
    // Removes only the first session with this uuid.
    for (int i = 0; i < m_sessions.size(); ++i)
        if (m_sessions.at(i).uuid == uuid) {
            m_sessions.removeAt(i);
            return;
        }
}

QString ChatboxSessionManager::sessionToken(const QObject *receiver) const
{
    for (const Session &session : m_sessions)
        if (session.receiver == receiver)
            return session.token;
    return QString();
}

void ChatboxSessionManager::registerPageOrigin(const QString &origin)
{
    if (origin.isEmpty() || origin == QLatin1String("null") || origin.startsWith(QLatin1String("file:")))
        return; // never an origin anyone can take
    m_origins.insert(origin);
}

void ChatboxSessionManager::unregisterPageOrigin(const QString &origin)
{
    // Origins live in a set, so one call removes an origin however many times it was registered.
    m_origins.remove(origin);
}

bool ChatboxSessionManager::isUrlExisted(const QUrl &url) const
{
    return m_pictures.contains(url);
}

bool ChatboxSessionManager::insertUrlAndFilename(const QUrl &url, const QString &fileName)
{
    // The first file stored for an address wins; a later insert returns false and leaves it.
    if (m_pictures.contains(url))
        return false;
    m_pictures.insert(url, fileName);
    return true;
}

QString ChatboxSessionManager::urlToFilename(const QUrl &url) const
{
    return m_pictures.value(url);
}

bool ChatboxSessionManager::acceptable(QWebSocket *socket) const
{
    const QString origin = socket->origin();
    if (origin.isEmpty() || !m_origins.contains(origin))
        return false;
    const QString host = socket->requestUrl().host();
    return host == QLatin1String("127.0.0.1") || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

void ChatboxSessionManager::onNewConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        qCDebug(lcChatbox) << "ChatboxSession::newConnection";
        if (!acceptable(socket)) {
            qCWarning(lcChatbox) << "ChatboxSession refused a connection from" << socket->origin();
            // A refused socket is closed with the policy-violation code and freed without joining
            // m_clients.
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            socket->deleteLater();
            continue;
        }
        // Both caps are 1048576 bytes, so an oversized single frame and an oversized message built
        // from many frames are rejected alike.
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageSize);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageSize);
        m_clients.append(socket);
        qCDebug(lcChatbox) << "ChatboxSession::newConnection appended";
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            qCDebug(lcChatbox) << "[Chatbox seesion manager][disconnected][from JS]";
            // Pages reconnect at every load: a closed client is freed, not kept.
            m_clients.removeAll(socket);
            socket->deleteLater();
        });
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { onTextMessage(socket, message); });
    }
}

void ChatboxSessionManager::onTextMessage(QWebSocket *, const QString &message)
{
    // Anything not a JSON object with a "method" naming a known handler is dropped without reply;
    // a non-object "params" reaches the handler as an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("method")))
        return;
    qCDebug(lcChatbox).noquote() << "[ChatboxSession][New RPC]" << withoutId(object);
    const auto handler = m_methods.constFind(object.value(QStringLiteral("method")).toString());
    if (handler == m_methods.constEnd())
        return;
    (*handler)(object.value(QStringLiteral("params")).toObject());
}

void ChatboxSessionManager::updateContent(const QJsonObject &params)
{
    if (!params.contains(QStringLiteral("id")))
        return;
    qCDebug(lcChatbox).noquote() << "[Update Webview Content]" << withoutId(params);
    const QString token = params.value(QStringLiteral("id")).toString();
    if (token.isEmpty())
        return;
    const QJsonValue payload = params.value(QStringLiteral("payload"));
    // Every session whose token matches and whose receiver still exists gets the payload; the
    // queued call runs later through the receiver's event loop, and a receiver without an
    // invokable updateChatboxContent(QJsonValue) gets nothing.
    for (const Session &session : qAsConst(m_sessions))
        if (session.token == token && session.receiver)
            QMetaObject::invokeMethod(
                session.receiver, "updateChatboxContent", Qt::QueuedConnection, Q_ARG(QJsonValue, payload));
}

namespace {
// The server must exist before any streaming-platform plug-in is made, so every plug-in host makes
// one. One server per process: a second host (tests make several) uses the first one's.
std::unique_ptr<QObject> makeChatboxSessionServer()
{
    // Returning null makes a later host reuse the first server.
    if (ChatboxSessionManager::getInstance())
        return nullptr;
    return std::make_unique<ChatboxSessionManager>(ChatboxSessionManager::defaultPort());
}

// The registration runs during static initialization of this file; the constant itself is never
// read, hence the attribute.
[[maybe_unused]] const bool kChatboxSessionService = addPluginFamilyService(&makeChatboxSessionServer);
} // namespace
