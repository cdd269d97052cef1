#include "cloud/ServiceRequest.h"

#include "cloud/QReplyTimeout.h"
#include "cloud/SafeUrl.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcServiceRequest, "orvel.cloud.request")

namespace {
const char *const kTooLargeProperty = "orvelReplyTooLarge";

void refuseIfTooLarge(QNetworkReply *reply, qint64 cap)
{
    if (!reply->isRunning() || reply->property(kTooLargeProperty).toBool())
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (reply->bytesAvailable() <= cap && (!announced.isValid() || announced.toLongLong() <= cap))
        return;
    reply->setProperty(kTooLargeProperty, true);
    qCWarning(lcServiceRequest).noquote()
        << "reply from" << reply->url().host() << "refused: larger than" << cap << "bytes";
    reply->abort();
}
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
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return send(manager, request, limits, verb, body);
}

void ServiceRequest::limit(QNetworkReply *reply, const Limits &limits)
{
    if (!reply)
        return;
    if (limits.timeoutMs > 0)
        new QReplyTimeout(reply, limits.timeoutMs);
    const qint64 cap = limits.maxReplyBytes;
    // The network layer reads no further ahead than one byte past the cap, so a longer
    // reply stops there and is aborted; nothing ever holds it whole.
    reply->setReadBufferSize(cap + 1);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap] { refuseIfTooLarge(reply, cap); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap] { refuseIfTooLarge(reply, cap); });
}

bool ServiceRequest::wasTooLarge(const QNetworkReply *reply)
{
    return reply && reply->property(kTooLargeProperty).toBool();
}

QByteArray ServiceRequest::readBody(QNetworkReply *reply)
{
    if (!reply || !reply->isOpen() || wasTooLarge(reply))
        return QByteArray();
    return reply->readAll();
}

QString ServiceRequest::excerpt(const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    return text.left(maxChars) + QStringLiteral("… (%1 characters)").arg(text.size());
}
