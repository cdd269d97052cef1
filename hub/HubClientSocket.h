#pragma once

#include <functional>
#include <memory>

class QWebSocket;

// The WebSocket a hub client owns. A client hands every frame to its owner through a
// signal, and the owner may delete the client from that handler (a profile switch while a
// dialog opened there runs its own event loop): the socket whose signal is still on the
// stack must outlive the client then. So the socket is closed and deleted later, and only
// once no frame is being handed on; nothing is handed on after the client is gone.
class HubClientSocket {
public:
    enum class Close { Abort, Normal };

    explicit HubClientSocket(Close close);
    ~HubClientSocket();
    HubClientSocket(const HubClientSocket &) = delete;
    HubClientSocket &operator=(const HubClientSocket &) = delete;

    QWebSocket *get() const { return m_socket; }
    QWebSocket *operator->() const { return m_socket; }

    // Runs deliver, which may destroy this object (and its owner); what follows the call
    // never touches them then.
    void deliver(const std::function<void()> &deliver);

private:
    struct State {
        int depth = 0; // frames being handed on, nested loops included
        bool released = false; // the owner is gone: the outermost delivery finishes the socket
    };
    static void finish(QWebSocket *socket, Close close);

    QWebSocket *m_socket; // owned: finished (closed, deleted later) by the destructor or the last delivery
    Close m_close;
    std::shared_ptr<State> m_state;
};
