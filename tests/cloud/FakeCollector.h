/*
 * Serves HTTP on a loopback port that the system picks. It buffers the bytes of each socket until
 * a whole request has arrived, then stores it as a Request, answers 200 with the body "accepted"
 * and emits received(). Request keeps the method, path, content type and raw body, and decodes the
 * body as form fields. Buffers are kept per socket in a hash and removed on disconnect. The
 * destructor detaches the sockets' signals before the members are destroyed.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A usage-statistics collector on 127.0.0.1 (a port the system picks): it answers every
// HTTP request with 200 and keeps what it received.
class FakeCollector : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;

        // The form fields as a form decoder reads them ("+" is a blank there).
        QList<QPair<QString, QString>> fields() const
        {
            QList<QPair<QString, QString>> result;
            // '+' becomes a blank before percent-decoding, so a literal plus must arrive as %2B. A
            // pair without '=' gives index -1, so both name and value are the whole pair; an empty
            // body yields one pair of empty strings.
            for (QByteArray pair : body.split('&')) {
                pair.replace('+', ' ');
                const int equals = pair.indexOf('=');
                result.append({ QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(equals))),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))) });
            }
            return result;
        }
        // Returns the first field with that name, or an empty string when there is none.
        QString field(const QString &name) const
        {
            for (const auto &f : fields()) {
                if (f.first == name)
                    return f.second;
            }
            return QString();
        }
    };

    FakeCollector()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
        // Port 0 lets the system choose a free port, which url() reads back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    ~FakeCollector() override
    {
        // The sockets close after this object's members are gone.
        for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
            socket->disconnect(this);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/collect").arg(m_server.serverPort())); }
    const QList<Request> &requests() const { return m_requests; }

signals:
    void received();

private:
    void serve(QTcpSocket *socket)
    {
        // operator[] creates an empty buffer on the first data from a socket.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Loops so that several requests arriving in one read are each answered, and leaves any
        // partial request in the buffer.
        for (;;) {
            const int headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            Request request;
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            request.method = start.value(0);
            request.path = start.value(1);
            // Without a Content-Length header the body is taken as empty.
            int length = 0;
            for (const QByteArray &line : lines.mid(1)) {
                const int colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = value.toInt();
                else if (name == "content-type")
                    request.contentType = value;
            }
            // Waits for the whole body: with the header end at 100 and a length of 12, the buffer
            // needs 116 bytes.
            if (buffer.size() < headerEnd + 4 + length)
                return;
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            m_requests.append(request);
            // The 8 in Content-Length is the length of "accepted".
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 8\r\n\r\naccepted");
            emit received();
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};
