/*
 * Runs the local command hub. A loopback TCP listener takes each connection, and the raw handshake
 * head is checked before a QWebSocketServer upgrades the line. Each client must then present the
 * hub token; it receives a register frame, and its TCP line is watched for unmasked frames.
 * processTask passes listed tasks on through eventDidDispatch, runs Spotify tasks against the
 * owned SpotifyService, and answers subscription and sign-in queries itself. Subject messages go
 * to every client whose entry holds that subject, and the Spotify service's signals become pushes
 * on the Spotify subject or stores of its configuration.
 */
#include "hub/RemoteCommandController.h"

#include "cloud/MemberSetting.h"
#include "cloud/spotify/SpotifyService.h"
#include "device/KdOrvelAttr.h"
#include "device/KdStrings.h"
#include "device/LogRedactor.h"
#include "settings/CommonSettingController.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {

using namespace KdRemoteCommands;

// Constant-time comparison, so the time a refusal takes says nothing about the token.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Differing sizes, or an empty first argument, are refused at once, so two empty texts never
    // match. Otherwise every byte pair is XORed into diff, which is tested only at the end: "abc"
    // against "abd" leaves diff 0x07.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool isLoopbackHost(const QString &host)
{
    // The name localhost in any letter case, or a literal loopback address, counts as loopback; a
    // bracketed IPv6 literal such as "[::1]" is unwrapped first. Any other name gives false,
    // because QHostAddress cannot parse it and stays null.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString bare = host;
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    const QHostAddress address(bare);
    return !address.isNull() && address.isLoopback();
}

// The host part of a Host header's value: "[::1]:80" -> "[::1]", "127.0.0.1:80" -> "127.0.0.1".
QString hostOfHeader(const QString &value)
{
    if (value.startsWith(QLatin1Char('['))) {
        const int end = value.indexOf(QLatin1Char(']'));
        return end < 0 ? value : value.left(end + 1);
    }
    // A single colon means host:port. More than one colon means a bare IPv6 address, which is kept
    // whole, so "::1" stays "::1".
    return value.count(QLatin1Char(':')) == 1 ? value.section(QLatin1Char(':'), 0, 0) : value;
}

// The opening handshake's own headers: exactly one Host, a loopback name or address, and
// no Origin of any kind (our clients send none; a browser always does, maybe empty).
bool handshakeHeadersAllowed(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    int hosts = 0;
    QString host;
    // Starts at 1 to skip the request line. Lines with no colon, or with a colon first, are not
    // counted as headers.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        // Any Origin header refuses the handshake, even one with an empty value.
        if (name == "origin" || name == "sec-websocket-origin")
            return false;
        if (name == "host") {
            ++hosts;
            host = QString::fromLatin1(line.mid(colon + 1).trimmed());
        }
    }
    return hosts == 1 && isLoopbackHost(hostOfHeader(host));
}

// RFC 6455 has clients mask every frame they send. The WebSocket reads a client's frames
// without checking that, so this reads along: every byte reaches readyRead here before the
// WebSocket (its reads are queued) takes it, and a read transaction shows how much the
// WebSocket took since, so each frame header is found and checked in the stream.
class MaskedFrameGuard : public QObject {
public:
    // Parented to the TCP socket, so the guard goes away with the line. The first scan opens the
    // read transaction that later scans measure against.
    MaskedFrameGuard(QTcpSocket *socket, std::function<void()> onUnmasked)
        : QObject(socket)
        , m_socket(socket)
        , m_onUnmasked(std::move(onUnmasked))
    {
        connect(socket, &QTcpSocket::readyRead, this, &MaskedFrameGuard::scan);
        scan();
    }

private:
    void scan()
    {
        // Rolling the transaction back moves the read position to where the transaction began, so
        // the growth in bytesAvailable is what the WebSocket read since then. Skipping that many
        // bytes restores its position, and m_taken turns stream positions into offsets. Example:
        // 20 bytes unread, 50 after the rollback, so 30 bytes were taken.
        if (m_socket->isTransactionStarted()) {
            const qint64 unread = m_socket->bytesAvailable();
            m_socket->rollbackTransaction();
            const qint64 taken = m_socket->bytesAvailable() - unread;
            m_socket->skip(taken);
            m_taken += taken;
        }
        const qint64 available = m_socket->bytesAvailable();
        // Offset of the next frame header within the peeked bytes. It can lie past them while a
        // long payload is still arriving.
        qint64 at = m_nextHeader - m_taken;
        // Nothing to look at while the rest of a payload is still on its way.
        const QByteArray bytes = at + 2 <= available ? m_socket->peek(available) : QByteArray();
        while (at + 2 <= bytes.size()) {
            const auto byte = [&bytes, at](int i) { return quint64(uchar(bytes.at(int(at) + i))); };
            // Bit 0x80 of the second byte is the mask flag. When it is clear, the guard stops
            // listening and reports exactly once.
            if (!(byte(1) & 0x80)) {
                disconnect(m_socket, nullptr, this, nullptr);
                m_onUnmasked();
                return;
            }
            // A 7-bit length of 126 or 127 marks a 16-bit or 64-bit extended length. If those
            // bytes have not all arrived, the scan waits for more.
            quint64 length = byte(1) & 0x7f;
            int header = 2;
            if (length == 126) {
                if (bytes.size() < at + 4)
                    break;
                length = byte(2) << 8 | byte(3);
                header = 4;
            } else if (length == 127) {
                if (bytes.size() < at + 10)
                    break;
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = length << 8 | byte(i);
                header = 10;
            }
            // Past the size any message may have, the WebSocket closes the line itself.
            length = qMin<quint64>(length, quint64(std::numeric_limits<qint32>::max()));
            // The next header lies past the header bytes, the 4-byte mask key and the payload.
            // Example: bytes 0x81 0x85 give length 5 and a 2-byte header, so the next frame starts
            // 11 bytes on.
            m_nextHeader += header + 4 + qint64(length);
            at = m_nextHeader - m_taken;
        }
        // A fresh transaction is opened after every scan, so the next scan can measure what the
        // WebSocket read in between.
        m_socket->startTransaction();
    }

    QTcpSocket *m_socket;
    std::function<void()> m_onUnmasked;
    qint64 m_taken = 0; // bytes of the stream the WebSocket has read
    qint64 m_nextHeader = 0; // where in the stream the next frame begins
};

const QString kErrorTooManySubjects = QStringLiteral("Too many subjects");
const QString kErrorSubjectTooLong = QStringLiteral("Subject too long");

// A Spotify task's whole number: anything but a whole number in the 32-bit range reads as 0.
int spotifyInteger(const QJsonValue &value)
{
    // Examples: 7.0 gives 7; 2.5 gives 0; "3" as text gives 0; 1e10 gives 0.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::floor(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return 0;
    return int(number);
}

} // namespace

// m_forwardedTasks lists the tasks the hub does not answer itself. processTask passes each of them
// on through eventDidDispatch, together with the sending client.
RemoteCommandController::RemoteCommandController(QObject *parent)
    : QObject(parent)
    , m_forwardedTasks { kQueryMixerMute, kUpdateMixerMute, kQueryHeadphoneOutput, kUpdateHeadphoneOutput,
        kQueryMonitor, kUpdateMonitor, kQueryHotkeyProfile, kUpdateHotkeyProfile, kQueryMixerProfile,
        kUpdateMixerProfile, kUpdateSettingLoginpage, kUpdateFunctionKeyLedLevel, kUpdateFunctionKeyLedAppControl,
        kUpdateFunctionKeyImageColor, kQueryFunctionkeySlot, kQueryPropertyDisplayItem, kUpdateCDNAccessToken,
        kUpdateRefreshCdnAccountToken, kLaunchSettingPage, kRequestMixerParams, kRequestObsWebsocketsInfo }
{
    m_spotifyService = new SpotifyService(this);
    initSpotifyHandlers();
    initSpotifyFromStore();
    connect(m_spotifyService, &SpotifyService::playingInfoDidUpdate, this,
        &RemoteCommandController::onSpotifyPlayingInfoDidUpdate);
    connect(m_spotifyService, &SpotifyService::queryDeviceListDidDone, this,
        &RemoteCommandController::onSpotifyDeviceListDidDone);
    connect(m_spotifyService, &SpotifyService::userProfileDidUpdate, this,
        &RemoteCommandController::onSpotifyUserProfileDidUpdate);
    // A refresh token rotated by the periodic refresh must reach the store, or the next
    // start-up presents a spent one. During a sign-in the application core stores the
    // record once the profile is read.
    connect(m_spotifyService, &SpotifyService::tokensDidChange, this, [this] {
        if (m_spotifyService->workPhase() != SpotifyService::LOGIN_IN_PROGRESS)
            storeSpotifyConfiguration("[Spotify][RCC][TokensDidChange]");
    });
    connect(m_spotifyService, &SpotifyService::authorizationRevoked, this,
        [this] { storeSpotifyConfiguration("[Spotify][RCC][AuthorizationRevoked]"); });
    // The one place the keys learn the account's state: a sign-in, a stored account loaded
    // late (the keyring answered after the keys asked), a refresh, a sign-out or a revoked grant.
    connect(m_spotifyService, &SpotifyService::authorizationDidChange, this,
        &RemoteCommandController::notifySpotifyAuthorizationState);

    // The cloud-linked keys learn of every sign-in and sign-out, whichever path brought it (a
    // kept sign-in the keyring gave late, the sign-in page, a sign-out, a refused token).
    connect(MemberSetting::notifier(), &MemberSettingNotifier::signedInChanged, this,
        &RemoteCommandController::notifyCloudLoginStatus);

    m_listener = new QTcpServer(this);
    // Port 0 lets the system choose a free loopback port. If listening fails, m_server stays null,
    // so init returns false and no client can connect.
    if (m_listener->listen(QHostAddress::LocalHost, 0)) {
        qDebug() << "[RCC][LISTENING ON PORT]" << m_listener->serverPort();
        m_server = new QWebSocketServer(kServerName, QWebSocketServer::NonSecureMode, this);
        connect(m_server, &QWebSocketServer::originAuthenticationRequired, this,
            &RemoteCommandController::onOriginAuthenticationRequired);
        connect(m_server, &QWebSocketServer::newConnection, this, &RemoteCommandController::onNewConnection);
        // The WebSocket server receives connections only through inspectHandshake, which hands
        // each checked TCP line to handleConnection.
        connect(m_listener, &QTcpServer::newConnection, this, &RemoteCommandController::onTcpConnection);
    } else {
        qCritical() << "[RCC][LISTEN PORT][NO AVAILABLE PORT]" << m_listener->serverPort() << m_listener->errorString();
        delete m_listener;
        m_listener = nullptr;
    }
}

RemoteCommandController::~RemoteCommandController()
{
    // The service first: its replies and timers must not reach a hub that is going.
    delete m_spotifyService;
    m_spotifyService = nullptr;
    // Say goodbye properly: clients see a normal close (1000) rather than a dropped line.
    const QList<ClientEntry> clients = m_clients;
    m_clients.clear();
    for (const ClientEntry &entry : clients) {
        if (!entry.connection)
            continue;
        entry.connection->disconnect(this);
        entry.connection->close(QWebSocketProtocol::CloseCodeNormal, QString());
    }
}

bool RemoteCommandController::init()
{
    if (!m_server)
        return false;
    // Publishes the port the system chose for the listener.
    KdOrvelAttr::getInstance()->setPort(m_listener->serverPort());
    return true;
}

quint16 RemoteCommandController::listeningPort() const
{
    // Gives 0 when listening failed.
    return m_listener ? m_listener->serverPort() : 0;
}

int RemoteCommandController::clientCount() const
{
    return m_clients.size();
}

void RemoteCommandController::onOriginAuthenticationRequired(QWebSocketCorsAuthenticator *authenticator)
{
    // Every client of the hub is an in-process socket, which sends no Origin; an Origin means
    // a web page is trying to reach the hub.
    const bool allowed = authenticator->origin().isEmpty();
    if (!allowed)
        qWarning() << "[RCC] refused a connection from a web origin" << LogRedactor::redact(authenticator->origin());
    authenticator->setAllowed(allowed);
}

bool RemoteCommandController::isOwnClient(const QWebSocket &socket) const
{
    // Three checks in order: no Origin, a loopback host in the request URL, and the token query
    // item equal to the hub token, compared in constant time. A missing query item reads as an
    // empty text, which sameSecret refuses.
    if (!socket.origin().isEmpty())
        return false;
    const QUrl url = socket.requestUrl();
    if (!isLoopbackHost(url.host()))
        return false;
    const QString presented = QUrlQuery(url).queryItemValue(KdOrvelAttr::hubTokenQueryKey(), QUrl::FullyDecoded);
    return sameSecret(presented.toUtf8(), KdOrvelAttr::getInstance()->hubToken().toUtf8());
}

void RemoteCommandController::onTcpConnection()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        if (!socket)
            return;
        socket->setParent(this);
        // One that never completes its handshake is dropped.
        auto *timer = new QTimer(socket);
        // The timer is a child of the socket and has an object name, so inspectHandshake can find
        // and delete it once the head is complete. On timeout it aborts the socket and deletes it
        // later.
        timer->setObjectName(QStringLiteral("handshakeTimer"));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(timer, &QTimer::timeout, socket, &QObject::deleteLater);
        timer->start(kHandshakeTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectHandshake(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes may already be buffered before readyRead was connected, so the head is checked
        // once right away.
        inspectHandshake(socket);
    }
}

void RemoteCommandController::inspectHandshake(QTcpSocket *socket)
{
    // Peeked, not read: the WebSocket server reads the same bytes when it takes over.
    const QByteArray head = socket->peek(kMaxHandshakeSize + 1);
    // Up to kMaxHandshakeSize bytes without the blank line that ends the head means the rest is
    // still awaited. One byte more with no end refuses the line.
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHandshakeSize) {
            qWarning() << "[RCC] refused a connection with an oversized handshake";
            socket->abort();
            socket->deleteLater();
        }
        return; // wait for the rest
    }
    // From here the WebSocket server owns the line. The hub's readyRead handler, the self-deletion
    // on disconnect and the timeout are all removed, so nothing here acts on the line again.
    socket->disconnect(this);
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    delete socket->findChild<QTimer *>(QStringLiteral("handshakeTimer"), Qt::FindDirectChildrenOnly);
    // Entries whose socket has since been deleted are pruned from both maps; the maps are keyed by
    // the peer's port.
    for (auto it = m_refusedHandshakes.begin(); it != m_refusedHandshakes.end();)
        it = it.value() ? std::next(it) : m_refusedHandshakes.erase(it);
    for (auto it = m_upgrading.begin(); it != m_upgrading.end();)
        it = it.value() ? std::next(it) : m_upgrading.erase(it);
    // Refused the same way as a missing token, once the server has upgraded it.
    if (!handshakeHeadersAllowed(head.left(end)))
        m_refusedHandshakes.insert(socket->peerPort(), socket);
    else
        m_upgrading.insert(socket->peerPort(), socket);
    // The verdict travels by peer port: onNewConnection looks up the upgraded socket by that same
    // port to learn whether its head passed.
    m_server->handleConnection(socket);
}

void RemoteCommandController::onNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QWebSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        // The server hands the socket over: the hub owns it from here on.
        socket->setParent(this);
        // take removes the port from each map, so each verdict is used only once. A socket found
        // in neither map has no line and is refused as well.
        const bool refusedHandshake = !m_refusedHandshakes.take(socket->peerPort()).isNull();
        const QPointer<QTcpSocket> line = m_upgrading.take(socket->peerPort());
        if (refusedHandshake || !line || !isOwnClient(*socket)) {
            // The URL carries the token, so only the fact is logged.
            qWarning() << "[RCC] refused a connection without the hub's token or from a foreign host";
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QString());
            socket->deleteLater();
            continue;
        }
        // The WebSocket itself refuses any frame or message larger than kMaxIncomingMessageSize.
        socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageSize);
        socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageSize);
        const QPointer<QWebSocket> client = socket;
        // The guard watches the raw TCP line under the WebSocket. The QPointer lets its callback
        // do nothing if the client is already gone.
        new MaskedFrameGuard(line, [client] {
            if (!client)
                return;
            qWarning() << "[RCC] closed a connection that sent an unmasked frame";
            client->close(QWebSocketProtocol::CloseCodeProtocolError, QString());
        });
        // The client is registered with no subscriptions before the greeting frame is sent, so the
        // entry exists when its first task arrives.
        m_clients.append(ClientEntry { socket, {} });
        sendFrame(*socket, QJsonObject { { kTask, kRegisterToServer }, { kSuccess, true } });
        connect(socket, &QWebSocket::textMessageReceived, this, &RemoteCommandController::onTextMessageReceived);
        connect(socket, &QWebSocket::disconnected, this, &RemoteCommandController::onClientDisconnected);
        // Gone before the signal was connected: it will never report, so release it now.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            m_clients.removeLast();
            socket->disconnect(this);
            socket->deleteLater();
        }
    }
}

void RemoteCommandController::onClientDisconnected()
{
    // sender() yields the socket only during a signal, so a direct call returns early.
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    // A profile switch re-creates every plug-in and its connection: drop the entry and free
    // the socket, so the list holds live clients only.
    const int index = findClient(socket);
    if (index >= 0)
        m_clients.removeAt(index);
    socket->disconnect(this);
    socket->deleteLater();
}

void RemoteCommandController::onTextMessageReceived(const QString &message)
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8());
    LogRedactor::learnSecrets(document);
    // A frame that is not a JSON object is processed as an empty object, which draws the
    // no-valid-task error.
    processTask(*socket, document.isObject() ? document.object() : QJsonObject());
}

bool RemoteCommandController::subscribe(ClientEntry &entry, const QString &subject)
{
    // A subject already held returns true without being counted again. Otherwise both the count
    // limit and the total-character limit apply. Example: with 90 characters used, a 20-character
    // subject that would pass kMaxSubjectCharsPerClient is refused.
    if (entry.subscriptions.contains(subject))
        return true;
    if (entry.subscriptions.size() >= kMaxSubjectsPerClient
        || entry.subjectChars + subject.size() > kMaxSubjectCharsPerClient)
        return false;
    entry.subscriptions.insert(subject);
    entry.subjectChars += subject.size();
    return true;
}

int RemoteCommandController::findClient(const QWebSocket *socket) const
{
    for (int i = 0; i < m_clients.size(); ++i)
        if (m_clients.at(i).connection == socket)
            return i;
    return -1;
}

void RemoteCommandController::sendFrame(QWebSocket &socket, const QJsonObject &frame)
{
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void RemoteCommandController::processTask(QWebSocket &client, const QJsonObject &request)
{
    // A frame without a task field gets only an error. A task that is not text reads as an empty
    // task.
    if (!request.contains(kTask)) {
        sendFrame(client, QJsonObject { { kError, kErrorNoValidTask } });
        return;
    }
    const QString task = request.value(kTask).toString();
    // Every frame the hub answers itself echoes the task. An unknown task falls through every
    // branch and gets only that echo.
    QJsonObject answer { { kTask, task } };

    if (m_forwardedTasks.contains(task)) {
        // Forwarded tasks get no answer from here. The receiver of eventDidDispatch gets the
        // client pointer together with the request.
        emit eventDidDispatch(&client, request);
        return;
    }
    if (const auto handler = m_spotifyHandlers.constFind(task); handler != m_spotifyHandlers.constEnd()) {
        qDebug() << "Spotify Events" << task;
        // spotifyTaskDidArrive is emitted before the handler runs. Spotify tasks get no direct
        // answer: their results reach clients as pushes on the Spotify subject.
        emit spotifyTaskDidArrive(request);
        (*handler)(client, request);
        return;
    }

    if (task == kSubscribeSubject) {
        const QString subject = request.value(kSubject).toString();
        const int index = findClient(&client);
        if (index < 0) {
            answer.insert(kError, kErrorNoClient);
        } else if (subject.size() > kMaxSubjectLength) {
            answer.insert(kError, kErrorSubjectTooLong);
        } else {
            // The entry is taken out, changed and appended again, so a client that subscribes
            // moves to the end of m_clients.
            ClientEntry entry = m_clients.takeAt(index);
            const bool full = !subscribe(entry, subject);
            m_clients.append(entry);
            if (full)
                answer.insert(kError, kErrorTooManySubjects);
            else
                answer.insert(kSuccess, QJsonObject { { kSubject, subject } });
        }
    } else if (task == kSubscribeSubjects) {
        // A single text stands for a one-element list.
        const QJsonValue given = request.value(kSubjects);
        // Example: "a" becomes ["a"]. A number or an object is neither a string nor an array, so
        // it reads as an empty list and gets the no-subject error.
        const QJsonArray values = given.isString() ? QJsonArray { given } : given.toArray();
        const int index = findClient(&client);
        QStringList subjects;
        bool tooLong = false;
        if (values.size() <= kMaxSubjectsPerClient) {
            for (const QJsonValue &value : values) {
                // toVariant().toString() turns a number element into its text and a null into an
                // empty subject.
                subjects.append(value.toVariant().toString());
                tooLong = tooLong || subjects.last().size() > kMaxSubjectLength;
            }
        }
        if (values.size() > kMaxSubjectsPerClient) {
            answer.insert(kError, kErrorTooManySubjects); // refused whole, before any is looked at
        } else if (tooLong) {
            answer.insert(kError, kErrorSubjectTooLong); // refused whole too
        } else if (values.isEmpty()) {
            answer.insert(kError, kErrorNoSubjectAdded);
        } else {
            // Subjects are added in order until a limit is hit, and those added before it stay, so
            // a too-many-subjects error can follow a partial success. result is true only if at
            // least one new subject went in; a list of duplicates alone gives false.
            bool added = false;
            bool full = false;
            // A client missing from the list subscribes to nothing and still gets result false.
            if (index >= 0) {
                ClientEntry &entry = m_clients[index];
                for (const QString &subject : qAsConst(subjects)) {
                    if (entry.subscriptions.contains(subject))
                        continue;
                    if (!subscribe(entry, subject)) {
                        full = true;
                        break;
                    }
                    added = true;
                }
            }
            if (full)
                answer.insert(kError, kErrorTooManySubjects);
            else
                answer.insert(kSuccess, QJsonObject { { kResult, added } });
        }
    } else if (task == kSubjectSendMessage) {
        // The requester gets only the task echo, while the subject's subscribers get the
        // subject-message frame.
        sendSubjectMessage(request.value(kSubject).toString(), QJsonObject { { kTask, kSubjectMessage } });
    } else if (task == kQueryLoginStatus) {
        qDebug() << "Query Access Token Info" << LogRedactor::toLogText(request);
        const AccessTokenInfo info = MemberSetting::getInstance()->getTokenInfo();
        // A non-empty access token alone counts as signed in here, and that token is sent to the
        // client in the answer.
        if (!info.accessToken.isEmpty())
            answer.insert(kSuccess, QJsonObject { { kLoginStatus, true }, { kAccessToken, info.accessToken } });
        else
            answer.insert(kSuccess, QJsonObject { { kLoginStatus, false } });
    } else if (task == kQueryCdnAccountInfo) {
        const AccessTokenInfo info = MemberSetting::getInstance()->getTokenInfo();
        // Both tokens must be set, unlike in the login-status query; the log line goes through the
        // redactor.
        if (!info.accessToken.isEmpty() && !info.refreshToken.isEmpty()) {
            answer.insert(kSuccess,
                QJsonObject { { kCdnAccessToken, info.accessToken }, { kCdnRefreshToken, info.refreshToken } });
            qDebug() << "Query Youtube account info" << LogRedactor::toLogText(answer);
        } else {
            answer.insert(kError, kErrorNotSignedIn);
        }
    }
    sendFrame(client, answer);
}

QList<QWebSocket *> RemoteCommandController::subscribers(const QString &subject) const
{
    QList<QWebSocket *> out;
    // An entry whose socket has been deleted has a null connection and is skipped.
    for (const ClientEntry &entry : m_clients)
        if (entry.connection && entry.subscriptions.contains(subject))
            out.append(entry.connection);
    return out;
}

void RemoteCommandController::sendSubjectMessage(const QString &subject, const QJsonObject &message)
{
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    // Guarded pointers: a socket whose write fails reports its disconnection at once, and
    // the hub frees it.
    const QList<QWebSocket *> targets = subscribers(subject);
    for (const QPointer<QWebSocket> socket : targets)
        if (socket)
            socket->sendTextMessage(text);
    // Emitted even when no client holds the subject.
    emit subjectMessageDidSend(subject, message);
}

void RemoteCommandController::sendObsWebSocketsInfo(int port, const QString &password, bool passwordFinal)
{
    sendSubjectMessage(QStringLiteral("remote.subject.obs.websockets.info"),
        { { kTask, QStringLiteral("remote.command.update.obs.websockets.info") },
            { kParams,
                QJsonObject { { QStringLiteral("port"), port }, { QStringLiteral("password"), password },
                    { QStringLiteral("passwordFinal"), passwordFinal } } } });
}

void RemoteCommandController::notifyCloudLoginStatus(bool signedIn)
{
    qDebug() << "[RCC][Notify][CloudLoginStatus]" << signedIn;
    // Signing in pushes a query-login frame of type SignIn; signing out pushes a query-logout
    // frame.
    if (signedIn)
        sendSubjectMessage(kSubjectLoginStatus,
            QJsonObject { { kTask, kQueryLogin }, { kSuccess, QJsonObject { { "type", "SignIn" } } } });
    else
        sendSubjectMessage(kSubjectLoginStatus, QJsonObject { { kTask, kQueryLogout } });
}

void RemoteCommandController::setMixerParams(const QJsonObject &params, bool notify)
{
    // With notify set, the params are pushed on the audio-mixer subject under the
    // update-mixer-params method while the lock is held.
    QMutexLocker locker(&m_mixerParamsLock);
    if (!notify)
        return;
    sendSubjectMessage(kSubjectAudioMixerParams, QJsonObject { { kMethod, kUpdateMixerParams }, { kParams, params } });
}

// --- Spotify ----------------------------------------------------------------------------

void RemoteCommandController::initSpotifyHandlers()
{
    SpotifyService *service = m_spotifyService;
    // add wraps a handler that takes only the frame into the two-argument form that
    // m_spotifyHandlers stores. The client argument is ignored, because results go out on the
    // Spotify subject.
    const auto add = [this](const QString &task, std::function<void(const QJsonObject &)> handler) {
        m_spotifyHandlers.insert(task, [handler](QWebSocket &, const QJsonObject &frame) { handler(frame); });
    };
    // A missing params value, or one that is not an object, reads as an empty object.
    const auto params = [](const QJsonObject &frame) { return frame.value(kParams).toObject(); };

    // Answers by pushing the state to every Spotify subscriber, not only to the client that asked.
    add(kSpotifyQueryAuthorizationState, [this, service](const QJsonObject &) {
        qDebug() << "[Spotify][Event]Query Authorization State" << service->oauthorized();
        notifySpotifyAuthorizationState();
    });
    add(kSpotifyQueryDevices, [service](const QJsonObject &) {
        qDebug() << "[Spotify][Event]Query Devices";
        service->queryDevices(QJsonObject());
    });
    add(kSpotifyTransferDevice, [service, params](const QJsonObject &frame) {
        const QJsonObject p = params(frame);
        if (!p.contains("device_id"))
            return;
        qDebug() << "[Spotify][Event]Transfer device";
        service->transferDevice(p.value("device_id").toString());
    });
    add(kSpotifyPlay, [service](const QJsonObject &) {
        qDebug() << "[Spotify][Event]Play";
        service->play();
    });
    add(kSpotifyPause, [service](const QJsonObject &) {
        qDebug() << "[Spotify][Event]Pause";
        service->pause();
    });
    add(kSpotifyNextTrack, [service](const QJsonObject &) {
        qDebug() << "[Spotify][Event]Next Track";
        service->nextTrack();
    });
    add(kSpotifyPrevTrack, [service](const QJsonObject &) {
        qDebug() << "[Spotify][Event][Previous Track]";
        service->prevTrack();
    });
    add(kSpotifyShuffleState, [service, params](const QJsonObject &frame) {
        const QJsonValue value = params(frame).value("state");
        // Only a JSON true turns shuffle on; a text "true" or the number 1 turns it off.
        const bool state = value.isBool() && value.toBool();
        qDebug() << "[Spotify][Event][Plugin Set Shuffle State]" << state;
        qDebug() << "[Spotify][Event][Service Set Shuffle State]" << state;
        service->setShuffle(state);
    });
    add(kSpotifyRepeatMode, [service, params](const QJsonObject &frame) {
        const int received = spotifyInteger(params(frame).value("state"));
        // Clamped to 0..2: 5 gives 2, -3 gives 0, and 1.5 gives 0 through spotifyInteger.
        int mode = received >= 3 ? 2 : received;
        mode = mode < 0 ? 0 : mode;
        qDebug() << "[Spotify][Event][Plugin Set Repeat Mode]" << received;
        qDebug() << "[Spotify][Event][Service Set Repeat Mode]" << mode;
        service->setRepeatMode(mode);
    });
    add(kSpotifySetVolume, [service, params](const QJsonObject &frame) {
        const int received = spotifyInteger(params(frame).value("volume"));
        // Clamped to 0..100: 150 gives 100, -5 gives 0, and "50" as text gives 0.
        int volume = received >= 101 ? 100 : received;
        volume = volume < 0 ? 0 : volume;
        qDebug() << "[Spotify][Event][Plugin Set Volume]" << received;
        qDebug() << "[Spotify][Event][Service Set Volume]" << volume;
        service->setVolume(volume);
    });
}

void RemoteCommandController::notifySpotifyAuthorizationState()
{
    // params is a bare boolean, and it is false when the service is gone.
    const QJsonObject push { { kTask, kSpotifyQueryAuthorizationState },
        { kParams, m_spotifyService && m_spotifyService->oauthorized() } };
    qDebug() << "[Spotify][Notify][AuthorizationState]" << LogRedactor::toLogText(push);
    sendSubjectMessage(kSubjectSpotify, push);
}

void RemoteCommandController::onSpotifyPlayingInfoDidUpdate(const QJsonObject &info)
{
    // Only an info object with a success member is pushed, and only that member's object is sent.
    if (!info.contains(kSuccess))
        return;
    sendSubjectMessage(kSubjectSpotify,
        QJsonObject { { kTask, kNotificationSpotifyCurrentlyPlaying }, { kParams, info.value(kSuccess).toObject() } });
}

void RemoteCommandController::onSpotifyDeviceListDidDone()
{
    QJsonArray devices;
    // The list is read from the service once the service signals completion, then pushed to every
    // Spotify subscriber.
    m_spotifyService->getDevicesJson(devices);
    sendSubjectMessage(kSubjectSpotify, QJsonObject { { kTask, kSpotifyQueryDevices }, { kParams, devices } });
    qDebug() << "[Spotify][Event]Notify all plugins that device list had been updated" << devices.size();
}

void RemoteCommandController::onSpotifyUserProfileDidUpdate(bool ok)
{
    if (ok)
        storeSpotifyConfiguration("[Spotify][RCC][UserProfileDidUpdate]");
}

void RemoteCommandController::storeSpotifyConfiguration(const char *why)
{
    // The record read from the service replaces the stored Spotify info as a whole.
    QJsonObject record;
    m_spotifyService->getConfiguration(record);
    qDebug() << why << LogRedactor::toLogText(record);
    CommonSettingController::getInstance()->setSpotifyInfo(record);
}

void RemoteCommandController::loginSpotify(const SpotifyCompletion &completion)
{
    if (!m_spotifyService) {
        if (completion)
            completion(QJsonObject());
        return;
    }
    // login completes before it returns: no waiting loop here, and never a hang.
    bool finished = false;
    m_spotifyService->login([&finished, &completion](const QJsonObject &result) {
        qDebug() << "[Spotify][LoginDidFinish][Tokens]" << LogRedactor::toLogText(result);
        if (finished)
            return;
        finished = true;
        if (completion)
            completion(result);
    });
    // If login returned without calling back, the caller gets an error object instead, so
    // completion runs once either way.
    if (!finished) {
        finished = true;
        if (completion)
            completion(QJsonObject { { kError, "Failed to Login !!" } });
    }
    qDebug() << "[Spotify][LoginDidFinish][Everything is DONE]";
}

void RemoteCommandController::cancelLoginSpotify()
{
    if (m_spotifyService)
        m_spotifyService->cancelLogin();
}

void RemoteCommandController::initSpotifyFromStore()
{
    QJsonObject record;
    CommonSettingController::getInstance()->getSpotifyInfo(record);
    qDebug() << "[Spotify][Init][Configuration]" << LogRedactor::toLogText(record);
    // Both tokens must be present; otherwise the service is initialised with an empty object,
    // which means no stored account.
    const bool stored
        = !record.value("access token").toString().isEmpty() && !record.value("refresh token").toString().isEmpty();
    m_spotifyService->init(stored ? QJsonObject { { "payload", record } } : QJsonObject());
}

void RemoteCommandController::reloadSpotifyAccount()
{
    // Only a service that holds no account yet: a sign-in or a signed-in service is newer.
    if (m_spotifyService->oauthorized() || m_spotifyService->workPhase() != SpotifyService::WORK_PHASE_NONE)
        return;
    initSpotifyFromStore();
}

void RemoteCommandController::logoutSpotify()
{
    if (!m_spotifyService)
        return;
    m_spotifyService->logout();
    // Stored right after logout, so the record in the settings store matches the signed-out
    // service.
    storeSpotifyConfiguration("Update spotify configuration to common settings when logout");
}

void RemoteCommandController::requestSpotifyUserProfile()
{
    if (!m_spotifyService)
        return;
    QJsonObject result;
    m_spotifyService->execute(QJsonObject { { "method", SpotifyMethod::kQueryUserProfile } }, result);
}

void RemoteCommandController::querySpotifyUserProfile(QJsonObject &record)
{
    // Cleared first, so the caller gets an empty record when the service is gone or not
    // authorised.
    record = QJsonObject();
    if (m_spotifyService && m_spotifyService->oauthorized())
        m_spotifyService->getConfiguration(record);
}
