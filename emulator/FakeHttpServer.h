#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the fakes of the services OrvelHub talks to
// (cloud account, Spotify, feeds). Routes map a method and a path to a handler; every
// request is logged; a fault set on a route changes how it answers (status, delay, hang,
// empty or broken body, connection reset). Keep-alive and requests split over several
// writes are handled, as real clients need them.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // as sent: path and query
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        // The body read as an application/x-www-form-urlencoded form.
        QUrlQuery form() const;
    };

    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        static Response json(int status, const QByteArray &body);
        static Response empty(int status);
        static Response redirect(const QUrl &location);
    };

    // Status, BadBody (502 with a page), Hang and Reset stand for failures on the way: the
    // route's handler does not run. Delay and EmptyBody alter what the handler answered.
    struct Fault {
        enum Kind { None, Status, Delay, Hang, EmptyBody, BadBody, Reset };
        Kind kind = None;
        int status = 500; // Status: the status sent with an empty body
        int delayMs = 0; // Delay: the answer leaves this much later
        int times = -1; // how many requests it hits; -1: until cleared
    };

    using Handler = std::function<Response(const Request &)>;

    // Largest request head and body accepted; bigger requests get 413 and a closed line.
    static constexpr int kMaxHead = 16 * 1024;
    static constexpr int kMaxBody = 1024 * 1024;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on 127.0.0.1; port 0 lets the system pick one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    // A path with no route answers 404; a known path with another method 405.
    void route(const QByteArray &method, const QString &path, Handler handler);
    void setFault(const QByteArray &method, const QString &path, const Fault &fault);
    void clearFaults();

    QList<Request> requests() const { return m_requests; }
    // Requests for method and path so far.
    int count(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // Connections held open by a Hang fault.
    int hangingCount() const;

signals:
    void requestReceived(const FakeHttpServer::Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void serve(QTcpSocket *socket, const Request &request);
    void write(QTcpSocket *socket, const Response &response);
    Fault takeFault(const QByteArray &method, const QString &path);

    QTcpServer m_server;
    QHash<QString, Handler> m_routes; // "METHOD path"
    QHash<QString, Fault> m_faults;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_hanging;
    QList<Request> m_requests;
};
