#include "hub/HubClientSocket.h"

#include <QWebSocket>

HubClientSocket::HubClientSocket(Close close)
    : m_socket(new QWebSocket(QString(), QWebSocketProtocol::Version13))
    , m_close(close)
    , m_state(std::make_shared<State>())
{
}

HubClientSocket::~HubClientSocket()
{
    // Nothing reaches the owner any more, whatever the socket still has buffered.
    m_socket->disconnect();
    m_state->released = true;
    if (m_state->depth == 0)
        finish(m_socket, m_close);
}

void HubClientSocket::deliver(const std::function<void()> &deliver)
{
    // Locals only after the call: this object may be gone by then.
    const std::shared_ptr<State> state = m_state;
    QWebSocket *socket = m_socket;
    const Close close = m_close;
    ++state->depth;
    deliver();
    if (--state->depth == 0 && state->released)
        finish(socket, close);
}

void HubClientSocket::finish(QWebSocket *socket, Close close)
{
    // A frame sent right before the teardown (a key light turned off) still leaves.
    socket->flush();
    if (close == Close::Normal)
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
    else
        socket->abort();
    // Later: a closing handshake can finish, and a signal of the socket may still be on the stack.
    socket->deleteLater();
}
