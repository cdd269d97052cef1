/*
 * Applies the address rule for outside services and builds request addresses from a base address
 * and encoded path pieces.
 */
#include "cloud/SafeUrl.h"

#include <QHostAddress>

// A host counts as loopback when it is "localhost" in any letter case or an IP literal that
// QHostAddress reports as loopback; any other host name parses to a null address and fails.
bool SafeUrl::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool SafeUrl::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

// Trailing slashes of the base path are dropped first, so base path "/api/" and path "/software/x"
// give "/api/software/x".
QUrl SafeUrl::withPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::TolerantMode);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString SafeUrl::pathSegment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return QString();
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}
