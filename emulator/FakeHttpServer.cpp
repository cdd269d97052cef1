/*
 * A loopback HTTP/1.1 server for tests, built on QTcpServer, where each accepted socket gets a
 * Connection record. readFrom buffers incoming bytes, and serveNext parses one request: the head
 * up to the blank line, then the body by Content-Length. serveNext matches the request against the
 * routes in the order added, applies any fault registered under the route name, records the
 * request and emits requestReceived. respond then writes the head, and pump feeds the body either
 * as fast as the socket drains or one chunk per timer tick. finishResponse resets the connection
 * and serves any pipelined request already buffered.
 */
#include "FakeHttpServer.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// An unthrottled body is topped up only while less than this waits in the socket.
constexpr qint64 kHighWaterBytes = 1024 * 1024;

// Unlisted codes get the word "Status", so a 502 goes out as "HTTP/1.1 502 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

QByteArray FakeHttpRequest::header(const QByteArray &name) const
{
    // serveNext stores header names lower-cased, so the asked name is lowered too. With repeated
    // headers the first wins, and a missing header gives an empty array.
    const QByteArray lower = name.toLower();
    for (const auto &h : headers) {
        if (h.first == lower)
            return h.second;
    }
    return QByteArray();
}

QList<QPair<QString, QString>> FakeHttpRequest::formFields() const
{
    QList<QPair<QString, QString>> result;
    if (body.isEmpty())
        return result;
    for (QByteArray pair : body.split('&')) {
        // '+' becomes a space before percent-decoding, so an encoded "%2B" survives as '+'. For
        // example, "a=1&b+c=%2B" gives ("a","1") and ("b c","+"). A segment without '=' gets an
        // empty value.
        pair.replace('+', ' ');
        const int equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        result.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
            QString::fromUtf8(QByteArray::fromPercentEncoding(value)) });
    }
    return result;
}

QString FakeHttpRequest::formField(const QString &name) const
{
    // The body is reparsed on every call and the first field with the name wins. An absent name
    // gives a null QString.
    for (const auto &field : formFields()) {
        if (field.first == name)
            return field.second;
    }
    return QString();
}

QUrlQuery FakeHttpRequest::form() const
{
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

QString FakeHttpRequest::bearerToken() const
{
    const QByteArray value = header("authorization");
    // The prefix is matched case-sensitively, so "Bearer abc" gives "abc" while "bearer abc" gives
    // an empty string.
    if (!value.startsWith("Bearer "))
        return QString();
    return QString::fromLatin1(value.mid(7));
}

FakeHttpResponse FakeHttpResponse::json(const QJsonObject &object, int status)
{
    FakeHttpResponse r;
    r.status = status;
    // Only status and body are set; the content type keeps the response's default.
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

FakeHttpResponse FakeHttpResponse::json(const QJsonArray &array, int status)
{
    FakeHttpResponse r;
    r.status = status;
    r.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return r;
}

FakeHttpResponse FakeHttpResponse::text(const QByteArray &text, int status, const QByteArray &type)
{
    FakeHttpResponse r;
    r.status = status;
    r.contentType = type;
    r.body = text;
    return r;
}

FakeHttpResponse FakeHttpResponse::generated(qint64 size, bool announceLength)
{
    FakeHttpResponse r;
    r.streamLength = size;
    r.announceLength = announceLength;
    // The producer ignores the offset and returns maxBytes spaces. With announceLength false,
    // respond sends "Connection: close" instead of a length and closes after the last byte.
    r.stream = [](qint64, qint64 maxBytes) { return QByteArray(int(maxBytes), ' '); };
    return r;
}

FakeHttpResponse FakeHttpResponse::json(int status, const QByteArray &body)
{
    FakeHttpResponse r;
    r.status = status;
    r.contentType = "application/json; charset=utf-8";
    r.body = body;
    return r;
}

FakeHttpResponse FakeHttpResponse::empty(int status)
{
    FakeHttpResponse r;
    r.status = status;
    // An empty content type makes respond write no Content-Type header.
    r.contentType.clear();
    return r;
}

FakeHttpResponse FakeHttpResponse::redirect(const QUrl &location)
{
    return redirect(location.toEncoded());
}

FakeHttpResponse FakeHttpResponse::redirect(const QByteArray &location, int status)
{
    // The body is empty, and the only header added is Location.
    FakeHttpResponse r = text(QByteArray(), status);
    r.headers.append({ "Location", location });
    return r;
}

// Per-socket state, created in onNewConnection and deleted in drop or the destructor.
struct FakeHttpServer::Connection {
    // QPointer lets delayed and throttled timer callbacks notice a socket that has gone.
    QPointer<QTcpSocket> socket;
    // Bytes not yet parsed; the buffer may hold several pipelined requests.
    QByteArray buffer;
    // While this is set, readFrom only buffers; finishResponse clears it and parses what arrived
    // meanwhile.
    bool busy = false; // a response is being produced
    // the response being streamed
    FakeHttpResponse response;
    qint64 offset = 0;
    qint64 length = 0;
    qint64 resetAt = -1; // drop the connection once this many body bytes are out
    bool closeAtEnd = false;
    // Set by a hang fault and counted by hangingCount until the client disconnects.
    bool hanging = false;
    QTimer *timer = nullptr; // paces delays and throttled chunks; a child of the socket
};

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    // Each socket is detached from this before abort, so its disconnected signal cannot reach drop
    // during the loop. The timer goes with its parent socket.
    const auto connections = m_connections;
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        QTcpSocket *socket = it.key();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        delete it.value();
    }
}

bool FakeHttpServer::listen(quint16 port)
{
    // Binds to loopback only.
    return m_server.listen(QHostAddress::LocalHost, port);
}

quint16 FakeHttpServer::port() const
{
    return m_server.serverPort();
}

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeHttpServer::addRoute(const QString &name, const QByteArray &method, const QString &pattern, Handler handler)
{
    // The pattern is anchored and must match the whole path, so "/img/x" will not match
    // "/img/x.png".
    m_routes.append({ name, method, QRegularExpression(QRegularExpression::anchoredPattern(pattern)), handler });
}

void FakeHttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    // The escaped path matches only itself. The route is named "METHOD path", e.g. "GET /a.b", the
    // same key setFault(method, path) builds.
    addRoute(QString::fromLatin1(method) + QLatin1Char(' ') + path, method, QRegularExpression::escape(path),
        std::move(handler));
}

void FakeHttpServer::setFault(const QByteArray &method, const QString &path, const Fault &fault)
{
    // Status, BadBody (a 502 page), Hang and Reset stand for failures on the way: the
    // route's handler does not run. Delay and EmptyBody alter what the handler answered.
    FakeHttpFault f;
    f.times = fault.times;
    switch (fault.kind) {
    case Fault::None: break;
    // The handler is skipped, and respond replaces the status and empties the body. A 503 fault
    // thus gives "HTTP/1.1 503 Service Unavailable" with Content-Length 0.
    case Fault::Status:
        f.status = fault.status;
        f.emptyBody = true;
        f.handled = false;
        break;
    case Fault::Delay: f.delayMs = fault.delayMs; break;
    case Fault::Hang:
        f.hang = true;
        f.handled = false;
        break;
    case Fault::EmptyBody: f.emptyBody = true; break;
    case Fault::BadBody:
        f.status = 502;
        f.badBody = true;
        f.handled = false;
        break;
    case Fault::Reset:
        // With drop set, serveNext aborts the socket right after recording the request, before any
        // response byte is written.
        f.drop = true;
        f.handled = false;
        break;
    }
    setFault(QString::fromLatin1(method) + QLatin1Char(' ') + path, f);
}

int FakeHttpServer::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const FakeHttpRequest &r : m_requests)
        n += r.method == method && r.path == path;
    return n;
}

int FakeHttpServer::hangingCount() const
{
    int n = 0;
    for (const Connection *c : m_connections)
        n += c->hanging;
    return n;
}

bool FakeHttpServer::overrideRoute(const QString &name, Handler handler)
{
    // Keeps the route's pattern and its place in the match order. Returns false if no route has
    // that name.
    for (Route &route : m_routes) {
        if (route.name == name) {
            route.handler = std::move(handler);
            return true;
        }
    }
    return false;
}

void FakeHttpServer::setFault(const QString &route, const FakeHttpFault &fault)
{
    // One fault per route name; a new fault replaces the old one along with its remaining times.
    m_faults.insert(route, fault);
}

void FakeHttpServer::clearFaults()
{
    m_faults.clear();
}

QList<FakeHttpRequest> FakeHttpServer::requests(const QString &route) const
{
    QList<FakeHttpRequest> result;
    for (const FakeHttpRequest &r : m_requests) {
        if (r.route == route)
            result.append(r);
    }
    return result;
}

int FakeHttpServer::requestCount(const QString &route) const
{
    return requests(route).size();
}

int FakeHttpServer::openConnections() const
{
    return m_connections.size();
}

void FakeHttpServer::onNewConnection()
{
    // Loops because one signal may announce several pending connections.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection;
        c->socket = socket;
        // As the socket's child, the timer is deleted with it. respond makes it repeat for
        // throttled streams, and finishResponse restores single-shot.
        c->timer = new QTimer(socket);
        c->timer->setSingleShot(true);
        m_connections.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            Connection *c = m_connections.value(socket);
            // Only unthrottled streams are driven by write progress; throttled ones advance on the
            // timer.
            if (c && c->busy && c->response.stream && c->response.chunkIntervalMs <= 0)
                pump(*c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

void FakeHttpServer::drop(QTcpSocket *socket)
{
    // take looks the socket up and removes it at once, so a repeated disconnected finds nothing.
    Connection *c = m_connections.take(socket);
    if (!c)
        return;
    socket->disconnect(this);
    socket->deleteLater();
    delete c;
}

void FakeHttpServer::readFrom(QTcpSocket *socket)
{
    Connection *c = m_connections.value(socket);
    if (!c)
        return;
    c->buffer += socket->readAll();
    // The cap is a full head, the blank line and a full body. Beyond it the socket is aborted with
    // no answer, and the abort frees c, hence the immediate return.
    if (c->buffer.size() > kMaxHead + kMaxBody + 4) {
        socket->abort();
        return;
    }
    // While a response is under way, bytes only accumulate.
    if (!c->busy)
        serveNext(*c);
}

void FakeHttpServer::serveNext(Connection &c)
{
    const int headEnd = c.buffer.indexOf("\r\n\r\n");
    // A head still without its blank line waits for more data until it grows past kMaxHead.
    if (headEnd < 0 && c.buffer.size() <= kMaxHead)
        return;
    if (headEnd < 0 || headEnd > kMaxHead) {
        refuseTooLarge(c);
        return;
    }
    const QList<QByteArray> lines = c.buffer.left(headEnd).split('\n');
    FakeHttpRequest request;
    // trimmed drops the '\r' before splitting on spaces; the HTTP version is ignored.
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    qint64 length = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        // Lines with no colon, or with the colon first, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        // Leading blanks go, trailing ones stay: tests pin the exact header value.
        QByteArray value = line.mid(colon + 1);
        if (value.endsWith('\r'))
            value.chop(1);
        while (value.startsWith(' ') || value.startsWith('\t'))
            value.remove(0, 1);
        request.headers.append({ name, value });
        // If Content-Length repeats, the last value wins; a non-numeric value reads as 0.
        if (name == "content-length")
            length = value.toLongLong();
    }
    if (length < 0 || length > kMaxBody) {
        refuseTooLarge(c);
        return;
    }
    // With headEnd 50 and Content-Length 5, the request needs 59 bytes. Bytes 54 to 58 become the
    // body and all 59 are removed, leaving any next request in the buffer.
    if (c.buffer.size() < headEnd + 4 + length)
        return;
    request.body = c.buffer.mid(headEnd + 4, int(length));
    c.buffer.remove(0, headEnd + 4 + int(length));
    const int question = request.target.indexOf('?');
    // The path keeps its percent-escapes; only the query is parsed.
    request.path = QString::fromLatin1(question < 0 ? request.target : request.target.left(question));
    if (question >= 0)
        request.query = QUrlQuery(QString::fromUtf8(request.target.mid(question + 1)));

    FakeHttpResponse response = FakeHttpResponse::json(QJsonObject { { "detail", "Not found." } }, 404);
    const Route *matched = nullptr;
    bool methodMismatch = false;
    for (const Route &route : qAsConst(m_routes)) {
        const QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        // A path match with the wrong method turns a 404 into a 405, but only if no later route
        // fits.
        if (route.method != request.method) {
            methodMismatch = true;
            continue;
        }
        matched = &route;
        request.route = route.name;
        // Captures are percent-decoded, so "(/.*)" yields "/a b" for "/a%20b".
        for (int i = 1; i <= route.pattern.captureCount(); ++i)
            request.captures.append(QString::fromUtf8(QByteArray::fromPercentEncoding(match.captured(i).toLatin1())));
        break;
    }
    if (!matched && methodMismatch)
        response = FakeHttpResponse::json(QJsonObject { { "detail", "Method not allowed." } }, 405);

    FakeHttpFault fault;
    auto faultIt = m_faults.find(request.route);
    // Faults apply only to matched routes. A positive times counts down and removes the fault at
    // zero, so times 2 affects two requests and the third runs normally. Zero or less keeps the
    // fault until it is cleared.
    if (matched && faultIt != m_faults.end()) {
        fault = *faultIt;
        if (faultIt->times > 0 && --faultIt->times == 0)
            m_faults.erase(faultIt);
    }
    if (matched) {
        if (fault.handled)
            response = matched->handler(request);
        else
            response = FakeHttpResponse::text(QByteArray(), 200, "text/plain");
    }
    // The request is recorded and marked busy before any delay, hang or drop, so each request
    // counts even if no answer follows.
    m_requests.append(request);
    c.busy = true;
    emit requestReceived(request);

    if (fault.hang) {
        c.hanging = true; // busy for ever: the connection never answers
        return;
    }
    if (fault.drop) {
        QTcpSocket *socket = c.socket;
        socket->abort(); // frees c
        return;
    }
    if (fault.delayMs > 0) {
        QPointer<QTcpSocket> socket = c.socket;
        // The timer is reused per connection, so earlier callbacks are disconnected first.
        // response and fault are copied, and the connection is looked up again when the timer
        // fires.
        c.timer->disconnect();
        connect(c.timer, &QTimer::timeout, this, [this, socket, response, fault] {
            if (Connection *c = socket ? m_connections.value(socket) : nullptr)
                respond(*c, response, fault);
        });
        c.timer->start(fault.delayMs);
        return;
    }
    respond(c, response, fault);
}

void FakeHttpServer::refuseTooLarge(Connection &c)
{
    c.busy = true; // nothing more is read from this connection
    c.buffer.clear();
    c.socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // disconnectFromHost lets the written refusal flush before closing.
    c.socket->disconnectFromHost();
}

void FakeHttpServer::respond(Connection &c, FakeHttpResponse response, const FakeHttpFault &fault)
{
    // Fault overrides come first, so a 204 status fault still loses its body below.
    if (fault.status > 0)
        response.status = fault.status;
    if (fault.emptyBody) {
        response.body.clear();
        response.streamLength = -1;
    } else if (fault.badBody) {
        response.body = "<html>not json";
        response.contentType = "text/html";
        response.streamLength = -1;
    }
    // 204 and 304 get neither a body nor a Content-Length header.
    const bool noBody = response.status == 204 || response.status == 304;
    if (noBody) {
        response.body.clear();
        response.streamLength = -1;
    }
    const bool streamed = response.streamLength >= 0 && response.stream;
    c.length = streamed ? response.streamLength : response.body.size();
    c.offset = 0;
    // A reset fault stops halfway: with length 1000, the connection drops after 500 body bytes.
    c.resetAt = fault.reset ? c.length / 2 : -1;
    // An unannounced stream marks its end by closing, so it gets "Connection: close" instead of a
    // length.
    c.closeAtEnd = streamed && !response.announceLength;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool typed = false;
    // A Content-Type among the custom headers, in any letter case, suppresses the one from
    // contentType.
    for (const auto &h : qAsConst(response.headers))
        typed = typed || h.first.toLower() == "content-type";
    if (!typed && !response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    if (c.closeAtEnd)
        head += "Connection: close\r\n";
    else if (!noBody)
        head += "Content-Length: " + QByteArray::number(c.length) + "\r\n";
    for (const auto &h : qAsConst(response.headers))
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";
    c.socket->write(head);

    if (!streamed) {
        // A plain body becomes a producer over its own copy, with one chunk covering the whole
        // length (at least 1), so pump writes it in one step.
        response.stream = [body = response.body](qint64 offset, qint64 max) { return body.mid(int(offset), int(max)); };
        response.chunkIntervalMs = 0;
        response.chunkBytes = qMax(1, int(c.length));
    }
    c.response = response;
    // Each timer tick pumps one chunk; the call below sends the first chunk at once.
    if (c.response.chunkIntervalMs > 0) {
        QPointer<QTcpSocket> socket = c.socket;
        c.timer->disconnect();
        c.timer->setSingleShot(false);
        connect(c.timer, &QTimer::timeout, this, [this, socket] {
            if (Connection *c = socket ? m_connections.value(socket) : nullptr)
                pump(*c);
        });
        c.timer->start(c.response.chunkIntervalMs);
    }
    pump(c);
}

void FakeHttpServer::pump(Connection &c)
{
    // Unthrottled streams refill only while little is queued, so a large body never sits
    // in memory; throttled ones send one chunk per tick.
    const bool throttled = c.response.chunkIntervalMs > 0;
    do {
        // A reset waits until queued bytes are out; bytesWritten or the next tick brings the
        // stream back here.
        if (c.resetAt >= 0 && c.offset >= c.resetAt) {
            // Dropped once what was written has gone out; the abort frees c.
            if (c.socket->bytesToWrite() > 0)
                return;
            QTcpSocket *socket = c.socket;
            c.timer->stop();
            socket->abort();
            return;
        }
        // A zero-length body finishes at once.
        if (c.offset >= c.length) {
            finishResponse(c);
            return;
        }
        if (!throttled && c.socket->bytesToWrite() > kHighWaterBytes)
            return;
        // With length 10, chunkBytes 4 and a 100 ms interval, pump sends 4, 4 and 2 bytes at 0,
        // 100 and 200 ms, then finishes on the 300 ms tick.
        qint64 want = qMin<qint64>(c.response.chunkBytes, c.length - c.offset);
        if (c.resetAt >= 0)
            want = qMin(want, c.resetAt - c.offset);
        const QByteArray piece = want > 0 ? c.response.stream(c.offset, want) : QByteArray();
        if (piece.isEmpty() && want > 0) {
            QTcpSocket *socket = c.socket;
            socket->abort(); // the producer ran dry before the announced end; frees c
            return;
        }
        c.socket->write(piece);
        c.offset += piece.size();
    } while (!throttled);
}

void FakeHttpServer::finishResponse(Connection &c)
{
    c.timer->stop();
    c.timer->setSingleShot(true);
    c.busy = false;
    // Resetting the response releases its producer and the body it holds.
    c.response = FakeHttpResponse();
    if (c.closeAtEnd) {
        c.socket->disconnectFromHost();
        return;
    }
    // readFrom parses only when new data arrives, so a request that came in during the response is
    // served from here.
    if (!c.buffer.isEmpty())
        serveNext(c);
}
