/*
 * Sends requests to outside services only after the SafeUrl check, then fits each reply with an
 * optional time-out and a size cap. A CappedBody child drains the reply as data comes; on refusal
 * it marks the reply with a property and aborts it, and wasTooLarge and readBody read that mark.
 * Callers send, wait for the reply to end, then call readBody.
 */
#include "cloud/ServiceRequest.h"

#include "cloud/QReplyTimeout.h"
#include "cloud/SafeUrl.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcServiceRequest, "orvel.cloud.request")

namespace {
const char *const kTooLargeProperty = "orvelReplyTooLarge";

// What a capped reply has delivered so far: the reply is drained into it as data comes,
// so the network layer's own buffer stays small and never stalls on a full one.
class CappedBody : public QObject {
public:
    CappedBody(QNetworkReply *reply, qint64 cap)
        : QObject(reply)
        , m_cap(cap)
    {
        setObjectName(QLatin1String(kObjectName));
    }
    static constexpr const char *kObjectName = "orvelCappedBody";

    // Returns early on a closed or already refused reply. An announced Content-Length over the cap
    // is refused before any byte is read; otherwise at most cap + 1 minus what is held is read, so
    // one byte past the cap shows the overrun: with a cap of 4 and 3 bytes held, up to 2 more are
    // read, and holding 5 refuses.
    void take(QNetworkReply *reply)
    {
        if (!reply->isOpen() || reply->property(kTooLargeProperty).toBool())
            return;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > m_cap) {
            refuse(reply);
            return;
        }
        m_body += reply->read(m_cap + 1 - m_body.size());
        if (m_body.size() > m_cap)
            refuse(reply);
    }
    QByteArray body() const { return m_body; }

private:
    void refuse(QNetworkReply *reply)
    {
        m_body.clear();
        m_body.squeeze();
        reply->setProperty(kTooLargeProperty, true);
        qCWarning(lcServiceRequest).noquote()
            << "reply from" << reply->url().host() << "refused: larger than" << m_cap << "bytes";
        reply->abort();
    }

    qint64 m_cap;
    QByteArray m_body;
};

// How far the network layer may read ahead of the drain.
constexpr qint64 kReadAheadBytes = 64 * 1024;
} // namespace

QNetworkReply *ServiceRequest::send(QNetworkAccessManager &manager, const QNetworkRequest &request,
    const Limits &limits, const QByteArray &verb, const QByteArray &body)
{
    if (!SafeUrl::isAllowed(request.url())) {
        qCWarning(lcServiceRequest).noquote()
            << "not sent: the address of" << request.url().host() << "is neither https nor http to loopback";
        return nullptr;
    }
    QNetworkReply *reply = nullptr;
    // GET uses get, POST with a body post, DELETE without a body deleteResource; any other
    // combination, such as a POST with an empty body, goes through sendCustomRequest with the verb
    // as given.
    if (verb == "GET")
        reply = manager.get(request);
    else if (verb == "POST" && !body.isEmpty())
        reply = manager.post(request, body);
    else if (verb == "DELETE" && body.isEmpty())
        reply = manager.deleteResource(request);
    else
        reply = manager.sendCustomRequest(request, verb, body);
    limit(reply, limits);
    return reply;
}

QNetworkReply *ServiceRequest::sendWithToken(QNetworkAccessManager &manager, QNetworkRequest request,
    const QString &token, const Limits &limits, const QByteArray &verb, const QByteArray &body)
{
    if (!SafeUrl::isAllowed(request.url())) {
        qCWarning(lcServiceRequest).noquote()
            << "no token sent: the address of" << request.url().host() << "is neither https nor http to loopback";
        return nullptr;
    }
    // The header is set only after the check above, so a refused address never gets the token;
    // send then checks the address once more.
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return send(manager, request, limits, verb, body);
}

void ServiceRequest::limit(QNetworkReply *reply, const Limits &limits)
{
    if (!reply)
        return;
    // A timeoutMs of zero or below puts no time-out on the reply.
    if (limits.timeoutMs > 0)
        new QReplyTimeout(reply, limits.timeoutMs);
    reply->setReadBufferSize(kReadAheadBytes);
    auto *body = new CappedBody(reply, limits.maxReplyBytes);
    // metaDataChanged lets an announced length be refused as soon as the headers arrive; both
    // connections use body as context, so they end with it.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, body, [reply, body] { body->take(reply); });
    QObject::connect(reply, &QNetworkReply::readyRead, body, [reply, body] { body->take(reply); });
}

bool ServiceRequest::wasTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

QByteArray ServiceRequest::readBody(QNetworkReply *reply)
{
    if (!reply || wasTooLarge(reply))
        return QByteArray();
    auto *body = static_cast<CappedBody *>(
        reply->findChild<QObject *>(QLatin1String(CappedBody::kObjectName), Qt::FindDirectChildrenOnly));
    if (!body)
        return reply->isOpen() ? reply->readAll() : QByteArray();
    // A reply aborted for its time keeps nothing: what came is not the whole answer.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QByteArray();
    // A last drain picks up bytes that came after the final readyRead; this drain may itself
    // refuse, hence the second check.
    body->take(reply);
    return wasTooLarge(reply) ? QByteArray() : body->body();
}

QString ServiceRequest::excerpt(const QString &text, int maxChars)
{
    // For example, a 600-character text with the default 512 keeps its first 512 characters and
    // appends "… (600 characters)".
    if (text.size() <= maxChars)
        return text;
    return text.left(maxChars) + QStringLiteral("… (%1 characters)").arg(text.size());
}
