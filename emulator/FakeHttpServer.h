#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;
class QTimer;

// One request as the fake server read it off the wire.
struct FakeHttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QString path; // percent-encoded, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-case, in arrival order
    QByteArray body;
    QString route; // the name of the route that served it; empty when none matched
    QStringList captures; // the route pattern's captured groups, percent-decoded

    QByteArray header(const QByteArray &name) const;
    // The form fields of an "application/x-www-form-urlencoded" body, decoded as a form
    // decoder reads them ("+" is a blank).
    QList<QPair<QString, QString>> formFields() const;
    QString formField(const QString &name) const;
    // The same form as a query ("+" read as a blank first).
    QUrlQuery form() const;
    QString bearerToken() const; // the token of "Authorization: Bearer <token>", or empty
};

// An answer. A streamed answer produces its body piece by piece (never all in memory),
// optionally without announcing a length (the connection then closes at its end) and
// spaced in time to throttle it.
struct FakeHttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    qint64 streamLength = -1; // >= 0: the body comes from stream instead of body
    std::function<QByteArray(qint64 offset, qint64 maxBytes)> stream;
    bool announceLength = true; // false: no Content-Length, close-delimited
    int chunkBytes = 256 * 1024;
    int chunkIntervalMs = 0; // > 0: one chunk per interval

    static FakeHttpResponse json(const QJsonObject &object, int status = 200);
    static FakeHttpResponse json(const QJsonArray &array, int status = 200);
    static FakeHttpResponse text(const QByteArray &text, int status = 200, const QByteArray &type = "text/plain");
    static FakeHttpResponse redirect(const QByteArray &location, int status = 302);
    // size blanks, streamed (a body of any size costs no memory), with or without a
    // Content-Length: the "huge reply" of the cap tests.
    static FakeHttpResponse generated(qint64 size, bool announceLength = true);
    // The forms the Spotify fake was written with: a JSON text, no body at all, a redirect.
    static FakeHttpResponse json(int status, const QByteArray &body);
    static FakeHttpResponse empty(int status);
    static FakeHttpResponse redirect(const QUrl &location);
};

// What a route does wrong on purpose, for failure tests.
struct FakeHttpFault {
    int status = 0; // > 0: answer with this status (the route's body is kept)
    int delayMs = 0; // answer this much later
    bool hang = false; // never answer (the connection stays open)
    bool emptyBody = false;
    bool badBody = false; // a body that is not JSON
    bool reset = false; // send the head and half the body, then drop the connection
    bool drop = false; // drop the connection without answering
    int times = -1; // how many requests it applies to; -1 every one
    bool handled = true; // false: the route's handler never sees the request (a gateway failed)
};

// A small HTTP/1.1 server on 127.0.0.1 (a port the system picks unless one is given) for
// the fakes of outside peers: named routes (method and an anchored path pattern), a log of
// every request, and per-route faults. Keep-alive connections are served one request at a
// time, in order.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Request = FakeHttpRequest;
    using Response = FakeHttpResponse;
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest &)>;

    // A fault by kind, for routes made with route(): Status answers that status with an
    // empty body, BadBody a 502 page, Reset drops the connection without an answer. Status,
    // BadBody, Hang and Reset never reach the route's handler.
    struct Fault {
        enum Kind { None, Status, Delay, Hang, EmptyBody, BadBody, Reset };
        Kind kind = None;
        int status = 500;
        int delayMs = 0;
        int times = -1;
    };

    // Largest request head and body accepted; bigger requests get 413 and a closed line.
    static constexpr int kMaxHead = 16 * 1024;
    static constexpr int kMaxBody = 8 * 1024 * 1024;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>", without a trailing "/".
    QUrl baseUrl() const;
    // This server as an HTTP proxy. Set as the application's proxy it records, in process,
    // what would have left for any address that is not loopback (Qt never proxies
    // loopback), so tests see what reached the network layer without contacting it: such
    // requests arrive with an absolute target ("http://host:port/path") and match no route.
    QNetworkProxy asProxy() const
    {
        return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port());
    }

    // pattern matches the whole percent-encoded path; its groups become captures.
    void addRoute(const QString &name, const QByteArray &method, const QString &pattern, Handler handler);
    // Swaps the handler of a named route (a test's one-off answer); false when none has that name.
    bool overrideRoute(const QString &name, Handler handler);
    void setFault(const QString &route, const FakeHttpFault &fault);
    void clearFaults();

    // Exact-path routes, named "<method> <path>".
    void route(const QByteArray &method, const QString &path, Handler handler);
    void setFault(const QByteArray &method, const QString &path, const Fault &fault);
    // Requests with that method and path so far, routed or not.
    int count(const QByteArray &method, const QString &path) const;
    // Connections held open by a hang.
    int hangingCount() const;

    const QList<FakeHttpRequest> &requests() const { return m_requests; }
    QList<FakeHttpRequest> requests(const QString &route) const;
    int requestCount(const QString &route) const;
    void clearRequests() { m_requests.clear(); }
    int openConnections() const;

signals:
    void requestReceived(const FakeHttpRequest &request);

private:
    struct Route {
        QString name;
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };
    struct Connection;

    void onNewConnection();
    void readFrom(QTcpSocket *socket);
    void serveNext(Connection &c);
    void respond(Connection &c, FakeHttpResponse response, const FakeHttpFault &fault);
    void refuseTooLarge(Connection &c);
    void pump(Connection &c);
    void finishResponse(Connection &c);
    void drop(QTcpSocket *socket);

    QTcpServer m_server;
    QList<Route> m_routes;
    QHash<QString, FakeHttpFault> m_faults;
    QHash<QTcpSocket *, Connection *> m_connections;
    QList<FakeHttpRequest> m_requests;
};
