/*
 * Implements the one-shot catcher for the Spotify sign-in redirect on a loopback port the system
 * picks. Each accepted socket gets a Connection entry and a deadline timer, and its bytes build up
 * until an empty line ends the head or the size cap is passed. handleHead then checks, in turn,
 * the request line, the path, the method, a single matching Host and the state. Only after all of
 * these pass does it spend the state, close the listener and emit the query. Every reply closes
 * its connection, and start and stop bracket each sign-in on the shared instance from getInstance.
 */
#include "cloud/spotify/QrvHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <mutex>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's initialiser where it is used.
static void initSpotifyResources()
{
    Q_INIT_RESOURCE(spotify);
}

namespace {
const char kCallbackPath[] = "/callback";

// Constant time, so how long a refusal takes says nothing about the state.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Inputs of different lengths fail at once, and so does an empty one. This means a request
    // with no state can never match, even after the stored state has been cleared.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    // Each byte pair is XORed and the result ORed into diff, so any differing byte leaves a bit
    // set. The loop always runs the full length, whatever the content.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}
} // namespace

std::shared_ptr<QrvHttpServer> QrvHttpServer::getInstance()
{
    // call_once builds the object on the first call only. Every later call returns the same shared
    // object, which lives until static destruction at exit.
    static std::shared_ptr<QrvHttpServer> instance;
    static std::once_flag once;
    std::call_once(once, [] { instance = std::make_shared<QrvHttpServer>(); });
    return instance;
}

QrvHttpServer::QrvHttpServer(QObject *parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
{
    initSpotifyResources();
    connect(m_listener, &QTcpServer::newConnection, this, &QrvHttpServer::onNewConnection);
}

QrvHttpServer::~QrvHttpServer()
{
    stop();
}

bool QrvHttpServer::start(const QString &expectedState)
{
    // Stopping first means a second start drops the previous sign-in's connections and replaces
    // its state.
    stop();
    if (expectedState.isEmpty())
        return false;
    if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
        qWarning() << "[QrvHttpServer] cannot listen for the sign-in redirect:" << m_listener->errorString();
        return false;
    }
    // The state is stored only after listen succeeds, so a failed start leaves it empty and
    // handleHead refuses every request.
    m_expectedState = expectedState.toUtf8();
    qDebug() << "[QrvHttpServer] waiting for the sign-in redirect on port" << m_listener->serverPort();
    return true;
}

void QrvHttpServer::stop()
{
    m_expectedState.clear();
    if (m_listener->isListening())
        m_listener->close();
    // The keys are copied first because drop removes entries from the hash during the loop.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *socket : sockets)
        drop(socket);
}

bool QrvHttpServer::isListening() const
{
    return m_listener->isListening();
}

quint16 QrvHttpServer::port() const
{
    return m_listener->isListening() ? m_listener->serverPort() : 0;
}

QString QrvHttpServer::redirectUri() const
{
    if (!isListening())
        return QString();
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(kCallbackPath));
}

void QrvHttpServer::setHeadTimeout(int ms)
{
    m_headTimeoutMs = ms;
}

void QrvHttpServer::onNewConnection()
{
    // Drains every pending connection per signal. Parenting the socket to this ties its lifetime
    // to the server, and the deadline timer is a child of the socket, so it goes with it.
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        socket->setParent(this);
        Connection &connection = m_connections[socket];
        connection.deadline = new QTimer(socket);
        connection.deadline->setSingleShot(true);
        connect(connection.deadline, &QTimer::timeout, this, [this, socket] {
            qWarning() << "[QrvHttpServer] a request head took too long; connection closed";
            drop(socket);
        });
        // The whole head must arrive within m_headTimeoutMs, which defaults to 10000 ms, or the
        // timeout lambda drops the socket.
        connection.deadline->start(m_headTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

void QrvHttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // A head may arrive over several writes; it ends with an empty line.
    it->head += socket->read(kMaxHeadBytes + 1 - it->head.size());
    // The read above caps the buffer at kMaxHeadBytes + 1 bytes in total, for example 8193 when it
    // is empty. A head that long with no empty line is refused without reading more, and any bytes
    // after the empty line are ignored.
    const int end = it->head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (it->head.size() > kMaxHeadBytes) {
            qWarning() << "[QrvHttpServer] request head too large; refused";
            reply(socket, 431, "Request Header Fields Too Large", "Request too large.");
        }
        return;
    }
    const QByteArray head = it->head.left(end);
    // Stopping the deadline keeps the timer from dropping the socket while the reply is being
    // written.
    it->deadline->stop();
    handleHead(socket, head);
}

void QrvHttpServer::handleHead(QTcpSocket *socket, const QByteArray &head)
{
    // Lines are split on '\n' and keep their '\r', which the trims remove. "GET
    // /callback?code=x&state=y HTTP/1.1" gives three fields.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> fields = lines.value(0).trimmed().split(' ');
    if (fields.size() != 3) {
        reply(socket, 400, "Bad Request", "Bad request.");
        return;
    }
    // The fixed host makes the path-only target parse as an absolute URL. The path must be exactly
    // "/callback": "/callback/" gets 404, and because the path is checked first, a POST elsewhere
    // also gets 404 rather than 405.
    const QUrl target = QUrl::fromEncoded("http://catcher" + fields.at(1), QUrl::StrictMode);
    if (!fields.at(1).startsWith('/') || !target.isValid() || target.path() != QLatin1String(kCallbackPath)) {
        reply(socket, 404, "Not Found", "Not found.");
        return;
    }
    if (fields.at(0) != "GET") {
        reply(socket, 405, "Method Not Allowed", "Method not allowed.");
        return;
    }
    // Exactly one Host: with two, which one counts depends on who reads the request.
    QByteArray host;
    int hosts = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host") {
            host = line.mid(colon + 1).trimmed();
            ++hosts;
        }
    }
    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(port());
    if (hosts != 1 || host != expectedHost) {
        qWarning() << "[QrvHttpServer] redirect refused: unexpected Host";
        reply(socket, 400, "Bad Request", "Bad request.");
        return;
    }
    // The query is kept fully encoded for urlChanged, while the state is compared in its decoded
    // form.
    const QString query = target.query(QUrl::FullyEncoded);
    const QByteArray state = QUrlQuery(target).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toUtf8();
    if (m_expectedState.isEmpty() || !sameSecret(state, m_expectedState)) {
        qWarning() << "[QrvHttpServer] redirect refused: state does not match";
        reply(socket, 400, "Bad Request", "Bad request.");
        return;
    }
    // Good once: the state is spent and nothing more is accepted.
    m_expectedState.clear();
    // Only the listener closes; this socket stays open so the page can still be sent on it.
    m_listener->close();
    // Only a code means the user agreed; anything else (an "error" such as access_denied)
    // ends the sign-in without one, and the page must say so.
    const bool granted = !QUrlQuery(target).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).isEmpty();
    // Slots connected directly run inside this emit, before the page is written.
    emit urlChanged(query);
    reply(socket, 200, "OK", granted ? successPage() : refusedPage());
}

void QrvHttpServer::reply(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Connection: close\r\n\r\n";
    out += body;
    socket->write(out);
    socket->flush();
    // One request per connection; the page is on its way when the line closes.
    auto it = m_connections.find(socket);
    if (it != m_connections.end()) {
        it->deadline->stop();
        m_connections.erase(it);
    }
    // Disconnecting this object's slots stops the earlier disconnected lambda from calling drop.
    // The socket then deletes itself once the peer side has closed.
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void QrvHttpServer::drop(QTcpSocket *socket)
{
    // Sockets that already got a reply are gone from the hash, so a later drop for them does
    // nothing.
    if (!m_connections.remove(socket))
        return;
    socket->disconnect(this);
    // abort closes at once and discards unsent output, unlike reply, which uses disconnectFromHost
    // and lets the page go out first.
    socket->abort();
    socket->deleteLater();
}

QByteArray QrvHttpServer::refusedPage()
{
    // The page comes from the spotify resource registered in the constructor; the inline page is
    // used when it cannot be opened.
    QFile page(QStringLiteral(":/assets/refused.html"));
    if (page.open(QIODevice::ReadOnly))
        return page.readAll();
    return "<html><body><h1>The sign-in was refused.</h1></body></html>";
}

QByteArray QrvHttpServer::successPage()
{
    QFile page(QStringLiteral(":/assets/success.html"));
    if (page.open(QIODevice::ReadOnly))
        return page.readAll();
    return "<html><body><h1>OAuth did finish !!</h1></body></html>";
}
