#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// The one way out for requests to outside services (the cloud account service, the
// software information, the feeds' cloud queries, Spotify):
// - the address rule of SafeUrl for every request, so no token or password ever travels
//   in plain text or to an address that is not the configured service's kind;
// - a time-out on every request;
// - a cap on every reply: one that announces or grows past it is aborted before it is
//   held whole, and reads as empty.
namespace ServiceRequest {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * kKiB;

struct Limits {
    qint64 maxReplyBytes;
    int timeoutMs;
};

// nullptr (and a warning naming only the host) when the address is not allowed.
QNetworkReply *send(QNetworkAccessManager &manager, const QNetworkRequest &request, const Limits &limits,
    const QByteArray &verb = QByteArrayLiteral("GET"), const QByteArray &body = QByteArray());
// The same with "Authorization: Bearer <token>", added only once the address passed.
QNetworkReply *sendWithToken(QNetworkAccessManager &manager, QNetworkRequest request, const QString &token,
    const Limits &limits, const QByteArray &verb = QByteArrayLiteral("GET"), const QByteArray &body = QByteArray());

// Puts the time-out and the cap on a reply made elsewhere.
void limit(QNetworkReply *reply, const Limits &limits);
// Whether the reply was aborted for its size.
bool wasTooLarge(const QNetworkReply *reply);
// The whole body; empty when the reply was aborted (for its size or its time).
QByteArray readBody(QNetworkReply *reply);

// At most maxChars characters of text for a log line, with the full size when cut.
QString excerpt(const QString &text, int maxChars = 512);

} // namespace ServiceRequest
