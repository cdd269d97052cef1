/*
 * Provides a local WebSocket server that tests talk to as a client would. It numbers each accepted
 * connection, logs the request path, and journals every text frame in and out. Each incoming frame
 * is answered from the scripted queue while it lasts, and by handleText afterwards. The object may
 * live on its own QThread through startThread(). Calls that touch the server or sockets go through
 * runOnPeerThread, while the journal and paths sit behind m_journalLock so they can be read from
 * any thread.
 */
#include "FakeWebSocketPeer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>

FakeWebSocketPeer::FakeWebSocketPeer(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
{
    m_server = new QWebSocketServer(serverName, QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeWebSocketPeer::acceptPending);
}

FakeWebSocketPeer::~FakeWebSocketPeer()
{
    stopThread();
    // Runs after stopThread(), so the sockets belong to the current thread again. disconnect(this)
    // keeps the disconnected handler from touching m_sockets or calling hooks during teardown.
    for (const QPointer<QWebSocket> &socket : qAsConst(m_sockets)) {
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            delete socket.data();
        }
    }
    m_sockets.clear();
}

bool FakeWebSocketPeer::listen(quint16 port)
{
    bool ok = false;
    runOnPeerThread([&] {
        // Closing first lets a second listen() rebind. m_port changes only on success, so with
        // port 0 it takes the port the system chose.
        if (m_server->isListening())
            m_server->close();
        ok = m_server->listen(QHostAddress::LocalHost, port);
        if (ok)
            m_port = m_server->serverPort();
    });
    return ok;
}

void FakeWebSocketPeer::stop()
{
    runOnPeerThread([&] {
        m_server->close();
        dropConnections();
    });
}

void FakeWebSocketPeer::dropConnections()
{
    runOnPeerThread([&] {
        // abort() can run the disconnected handler, which removes entries from m_sockets;
        // iterating a copy keeps the loop valid.
        const auto sockets = m_sockets;
        for (const QPointer<QWebSocket> &socket : sockets) {
            // abort(): the peer sees the connection vanish as OBS Studio quitting would.
            if (socket)
                socket->abort();
        }
    });
}

bool FakeWebSocketPeer::isListening() const
{
    bool listening = false;
    runOnPeerThread([&] { listening = m_server->isListening(); });
    return listening;
}

quint16 FakeWebSocketPeer::port() const
{
    quint16 port = 0;
    runOnPeerThread([&] { port = m_port; });
    return port;
}

QUrl FakeWebSocketPeer::url() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port()));
}

int FakeWebSocketPeer::connectionCount() const
{
    int count = 0;
    runOnPeerThread([&] {
        // Counts only sockets still connected; the bool adds 0 or 1.
        for (const QPointer<QWebSocket> &socket : m_sockets)
            count += socket && socket->state() == QAbstractSocket::ConnectedState;
    });
    return count;
}

QStringList FakeWebSocketPeer::requestPaths() const
{
    QMutexLocker lock(&m_journalLock);
    return m_paths;
}

QList<FakeWebSocketPeer::Frame> FakeWebSocketPeer::journal() const
{
    QMutexLocker lock(&m_journalLock);
    return m_journal;
}

QStringList FakeWebSocketPeer::received() const
{
    QStringList out;
    // journal() takes one locked copy, so the filtering runs without holding the lock.
    for (const Frame &frame : journal())
        if (frame.direction == Direction::In)
            out.append(frame.text);
    return out;
}

QStringList FakeWebSocketPeer::sent() const
{
    QStringList out;
    for (const Frame &frame : journal())
        if (frame.direction == Direction::Out)
            out.append(frame.text);
    return out;
}

void FakeWebSocketPeer::clearJournal()
{
    QMutexLocker lock(&m_journalLock);
    m_journal.clear();
    m_paths.clear();
}

void FakeWebSocketPeer::sendRaw(const QString &text)
{
    runOnPeerThread([&] {
        for (int connection : connections())
            send(connection, text);
    });
}

void FakeWebSocketPeer::sendRaw(int connection, const QString &text)
{
    runOnPeerThread([&] { send(connection, text); });
}

void FakeWebSocketPeer::scriptReplies(const QStringList &texts)
{
    runOnPeerThread([&] { m_scripted.append(texts); });
}

void FakeWebSocketPeer::startThread()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(m_serverName);
    moveToThread(m_thread);
    m_thread->start();
}

void FakeWebSocketPeer::stopThread()
{
    if (!m_thread)
        return;
    // moveToThread must be called from the object's current thread, so the move back to the
    // caller's thread runs on the peer thread before it quits.
    QThread *home = QThread::currentThread();
    runOnPeerThread([&] { moveToThread(home); });
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

// Returns false for an unknown or disconnected id. The frame is journalled before it is sent.
bool FakeWebSocketPeer::send(int connection, const QString &text)
{
    QWebSocket *socket = m_sockets.value(connection);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    journalFrame(connection, Direction::Out, text);
    socket->sendTextMessage(text);
    socket->flush();
    emit frameSent(connection, text);
    return true;
}

void FakeWebSocketPeer::closeConnection(int connection, int closeCode, const QString &reason)
{
    if (QWebSocket *socket = m_sockets.value(connection))
        socket->close(QWebSocketProtocol::CloseCode(closeCode), reason);
}

QList<int> FakeWebSocketPeer::connections() const
{
    QList<int> out;
    for (auto it = m_sockets.constBegin(); it != m_sockets.constEnd(); ++it)
        if (it.value() && it.value()->state() == QAbstractSocket::ConnectedState)
            out.append(it.key());
    return out;
}

// From another thread this blocks until f has run, so the object's thread needs a running event
// loop.
void FakeWebSocketPeer::runOnPeerThread(const std::function<void()> &f) const
{
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(const_cast<FakeWebSocketPeer *>(this), f, Qt::BlockingQueuedConnection);
}

void FakeWebSocketPeer::acceptPending()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // Connection ids only grow and are never reused within one peer.
        const int connection = m_nextConnection++;
        socket->setParent(this);
        m_sockets.insert(connection, socket);
        const QUrl url = socket->requestUrl();
        {
            QMutexLocker lock(&m_journalLock);
            m_paths.append(url.path() + (url.hasQuery() ? QStringLiteral("?") + url.query() : QString()));
        }
        connect(socket, &QWebSocket::textMessageReceived, this, [this, connection](const QString &text) {
            journalFrame(connection, Direction::In, text);
            emit frameReceived(connection, text);
            // Each incoming frame, from any connection, takes one scripted reply. An empty entry
            // consumes the frame with no reply, and handleText is skipped either way.
            if (!m_scripted.isEmpty()) {
                const QString reply = m_scripted.takeFirst();
                if (!reply.isEmpty())
                    send(connection, reply);
                return;
            }
            handleText(connection, text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, connection, socket] {
            // The id is dropped before the hooks run, so connections() no longer lists it.
            m_sockets.remove(connection);
            socket->deleteLater();
            onClientDisconnected(connection);
            emit clientDisconnected(connection);
        });
        onClientConnected(connection);
        emit clientConnected(connection);
    }
}

// Frames from all connections share one journal, in the order they were handled.
void FakeWebSocketPeer::journalFrame(int connection, Direction direction, const QString &text)
{
    QMutexLocker lock(&m_journalLock);
    m_journal.append({ connection, direction, text });
}
