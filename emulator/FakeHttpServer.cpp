#include "FakeHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {
QString routeKey(const QByteArray &method, const QString &path)
{
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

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
    case 302:
        return "Found";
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
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
} // namespace

QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto &h : headers)
        if (h.first == wanted)
            return h.second;
    return QByteArray();
}

QUrlQuery FakeHttpServer::Request::form() const
{
    QByteArray text = body;
    text.replace('+', ' '); // a form encoder's blank
    return QUrlQuery(QString::fromUtf8(text));
}

FakeHttpServer::Response FakeHttpServer::Response::json(int status, const QByteArray &body)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    r.body = body;
    return r;
}

FakeHttpServer::Response FakeHttpServer::Response::empty(int status)
{
    Response r;
    r.status = status;
    return r;
}

FakeHttpServer::Response FakeHttpServer::Response::redirect(const QUrl &location)
{
    Response r;
    r.status = 302;
    r.headers.append(qMakePair(QByteArray("Location"), location.toEncoded()));
    return r;
}

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    // The sockets are children of the listener and go after this object's members.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool FakeHttpServer::listen(quint16 port)
{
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

void FakeHttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.insert(routeKey(method, path), std::move(handler));
}

void FakeHttpServer::setFault(const QByteArray &method, const QString &path, const Fault &fault)
{
    m_faults.insert(routeKey(method, path), fault);
}

void FakeHttpServer::clearFaults()
{
    m_faults.clear();
}

int FakeHttpServer::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const Request &r : m_requests)
        if (r.method == method && r.path == path)
            ++n;
    return n;
}

int FakeHttpServer::hangingCount() const
{
    int n = 0;
    for (const auto &socket : m_hanging)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++n;
    return n;
}

FakeHttpServer::Fault FakeHttpServer::takeFault(const QByteArray &method, const QString &path)
{
    auto it = m_faults.find(routeKey(method, path));
    if (it == m_faults.end())
        return Fault();
    const Fault fault = *it;
    if (it->times > 0 && --it->times == 0)
        m_faults.erase(it);
    return fault;
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > kMaxHead) {
                write(socket, Response::empty(413));
                socket->disconnectFromHost();
            }
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        Request request;
        request.method = start.value(0);
        request.target = start.value(1);
        const QUrl url = QUrl::fromEncoded("http://fake" + request.target);
        request.path = url.path();
        request.query = QUrlQuery(url);
        qint64 length = 0;
        for (const QByteArray &line : lines.mid(1)) {
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(name, value));
            if (name == "content-length")
                length = value.toLongLong();
        }
        if (length < 0 || length > kMaxBody) {
            write(socket, Response::empty(413));
            socket->disconnectFromHost();
            return;
        }
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, int(length));
        buffer.remove(0, headEnd + 4 + int(length));
        m_requests.append(request);
        emit requestReceived(request);
        serve(socket, request);
        if (!m_buffers.contains(socket))
            return; // the socket went while it was served
    }
}

void FakeHttpServer::serve(QTcpSocket *socket, const Request &request)
{
    const Fault fault = takeFault(request.method, request.path);
    // A fault that stands for a failure on the way (gateway, network) never reaches the
    // service behind the route, so it changes nothing there.
    const bool reachesRoute = fault.kind == Fault::None || fault.kind == Fault::Delay || fault.kind == Fault::EmptyBody;
    Response response;
    const auto handler = m_routes.constFind(routeKey(request.method, request.path));
    if (!reachesRoute) {
        response = Response::empty(fault.status);
    } else if (handler != m_routes.constEnd()) {
        response = (*handler)(request);
    } else {
        bool pathKnown = false;
        for (auto it = m_routes.constBegin(); it != m_routes.constEnd() && !pathKnown; ++it)
            pathKnown = it.key().section(QLatin1Char(' '), 1) == request.path;
        response = Response::json(pathKnown ? 405 : 404, pathKnown ? "{\"error\":\"method\"}" : "{\"error\":\"path\"}");
    }

    switch (fault.kind) {
    case Fault::None:
        break;
    case Fault::Status:
        response = Response::empty(fault.status);
        break;
    case Fault::EmptyBody:
        response.body.clear();
        break;
    case Fault::BadBody:
        response.status = 502;
        response.body = "<html><body>Bad gateway</body></html>";
        response.headers = { qMakePair(QByteArray("Content-Type"), QByteArray("text/html")) };
        break;
    case Fault::Hang:
        m_hanging.append(socket);
        return;
    case Fault::Reset:
        m_buffers.remove(socket);
        socket->abort();
        return;
    case Fault::Delay: {
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(fault.delayMs, this, [this, guarded, response] {
            if (guarded)
                write(guarded, response);
        });
        return;
    }
    }
    write(socket, response);
}

void FakeHttpServer::write(QTcpSocket *socket, const Response &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    if (response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    if (response.status != 204 && response.status != 304)
        out += response.body;
    socket->write(out);
}
