/*
 * Fetches a batch of picture addresses into a private folder and records one Asset per address.
 * downloadAssets checks each address with isAllowed, starts the allowed requests with an idle
 * time-out, a redirect limit and a byte cap, and records refused ones at once. downloadFinished
 * stores each finished reply through saveFileName and saveToDisk and records it. record counts the
 * batch down and emits assetsDidDownload at zero, after which getAssets copies the list out.
 */
#include "plugins/feeds/AssetDownloader.h"

#include "cloud/ServiceRequest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
Q_LOGGING_CATEGORY(lcAssets, "orvel.feeds.assets")

bool g_loopbackAllowed = false;
// Read when each request is built, so setTimeoutForTests affects only later batches.
int g_timeoutMs = AssetDownloader::kTimeoutMs;

// A plain file name: letters, digits and "._-", never leading with a dot.
QString plainName(const QString &name)
{
    // Every character other than an ASCII letter or digit, '.', '_' or '-' becomes '_'; e.g.
    // "..cat pic.png" becomes "..cat_pic.png", then loses its leading dots to "cat_pic.png", and
    // the result is cut to 120 characters.
    QString plain;
    for (const QChar c : name)
        plain += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('_')
                || c == QLatin1Char('-')
            ? c
            : QLatin1Char('_');
    while (plain.startsWith(QLatin1Char('.')))
        plain.remove(0, 1);
    return plain.left(120);
}
} // namespace

void AssetDownloader::setLoopbackAllowedForTests(bool allowed)
{
    g_loopbackAllowed = allowed;
}

void AssetDownloader::setTimeoutForTests(int ms)
{
    g_timeoutMs = ms;
}

QString AssetDownloader::assetFolder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/chat_assets");
    // Owner-only permissions are set only when this call creates the folder.
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

void AssetDownloader::emptyAssetFolder()
{
    // Only an existing folder is emptied; the first download creates it.
    QDir folder(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/chat_assets"));
    if (!folder.exists())
        return;
    // Only files are removed, hidden and system ones included; subfolders stay.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(entry.absoluteFilePath());
}

bool AssetDownloader::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // A host name gives a null address, so the address checks below apply only to literal IP
    // hosts; "localhost" is matched by name instead.
    const QHostAddress address(url.host());
    const bool loopback = url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || (!address.isNull() && address.isLoopback());
    // The test switch opens plain http to loopback only; otherwise loopback is refused under any
    // scheme and everything else must be https.
    if (g_loopbackAllowed && loopback && url.scheme() == QLatin1String("http"))
        return true;
    if (url.scheme() != QLatin1String("https") || loopback)
        return false;
    // No literal addresses inside the machine or the local network.
    if (!address.isNull()
        && (address.isLinkLocal() || address.isSiteLocal() || address.isUniqueLocalUnicast()
            || address.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8)
            || address.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12)
            || address.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16)
            || address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16) || address.isMulticast()
            || address == QHostAddress(QHostAddress::AnyIPv4)))
        return false;
    return true;
}

AssetDownloader::AssetDownloader(QObject *parent)
    : QObject(parent)
{
    connect(&m_network, &QNetworkAccessManager::finished, this, &AssetDownloader::downloadFinished);
}

AssetDownloader::~AssetDownloader()
{
    // Requests still running end here, without a signal.
    m_network.disconnect(this);
    for (QNetworkReply *reply : qAsConst(m_replies)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_replies.clear();
}

void AssetDownloader::downloadAssets(const QStringList &addresses)
{
    if (addresses.isEmpty())
        return;
    // Refused addresses count too, since each is recorded below; e.g. three addresses with one
    // refused start at 3, drop to 2 at once and reach 0 when both replies finish.
    m_running = addresses.size();
    m_replies.clear();
    QStringList refused;
    for (const QString &address : addresses) {
        const QUrl url(address, QUrl::TolerantMode);
        if (!isAllowed(url)) {
            refused << url.toString();
            continue;
        }
        QNetworkRequest request(url);
        request.setTransferTimeout(g_timeoutMs);
        // This policy refuses a redirect from https to http; at most three hops are followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(3);
        QNetworkReply *reply = m_network.get(request);
        // The transfer time-out above; the cap holds even before progress is reported.
        ServiceRequest::limit(reply, { kMaxBytes, 0 });
        m_replies.append(reply);
    }
    // A refused address is recorded without a file and counted, so the signal still comes.
    for (const QString &url : qAsConst(refused)) {
        qCWarning(lcAssets) << "[AssetDownloader] refused" << url;
        record(url, QString());
    }
}

void AssetDownloader::downloadFinished(QNetworkReply *reply)
{
    // A reply not in the current list produces no record and leaves the count unchanged.
    if (!m_replies.contains(reply))
        return;
    const QUrl url = reply->url();
    QString path;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The reply was drained as it came (its cap): the bytes are in hand, not in the reply.
    QBuffer body;
    body.setData(ServiceRequest::readBody(reply));
    // Only a clean reply with status exactly 200 is stored; any other outcome, a failed save
    // included, is still recorded with an empty path so the count goes down.
    if (reply->error() == QNetworkReply::NoError && status == 200 && body.open(QIODevice::ReadOnly)) {
        path = saveFileName(url);
        if (saveToDisk(path, &body))
            qCDebug(lcAssets) << "[AssetDownloader][Download]" << url.toString() << "[SaveTo]" << path;
        else
            path.clear();
    }
    m_replies.removeAll(reply);
    reply->deleteLater();
    record(url.toString(), path);
}

void AssetDownloader::record(const QString &url, const QString &path)
{
    // Called once per address; assets are appended in the order records happen, refused ones
    // first.
    --m_running;
    m_assets.append(ASSET_DOWNLOADER::Asset { url, path });
    if (m_running == 0) {
        qCDebug(lcAssets) << "[AssetDownloader][AllItemDidDownload]";
        emit assetsDidDownload();
    }
}

void AssetDownloader::getAssets(QVector<ASSET_DOWNLOADER::Asset> &assets) const
{
    assets = m_assets;
}

QString AssetDownloader::saveFileName(const QUrl &url) const
{
    const QString decoded = url.path(QUrl::FullyDecoded);
    QString last = plainName(decoded.mid(decoded.lastIndexOf(QLatin1Char('/')) + 1));
    if (last.isEmpty())
        last = QStringLiteral("orvel_chatbox");
    const QString candidate = assetFolder() + QLatin1Char('/') + last;
    qCDebug(lcAssets) << "[AssetDownloader][SaveFileTo]" << candidate;
    QString path = candidate;
    // Skips names taken on disk or by an unfinished ".part" file: with "a.png" present, candidates
    // run "a.png_0", "a.png_1" and so on.
    for (int n = 0; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++n)
        path = candidate + QLatin1Char('_') + QString::number(n);
    qCDebug(lcAssets) << "[AssetDownloader][SaveFileTo]" << path;
    return path;
}

bool AssetDownloader::saveToDisk(const QString &path, QIODevice *body)
{
    const QString part = path + QStringLiteral(".part");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = body->readAll();
    const bool written = bytes.size() <= kMaxBytes && file.write(bytes) == bytes.size();
    file.close();
    // Bodies over kMaxBytes (2097152 bytes) or short writes never get the final name, and
    // QFile::rename refuses to replace an existing file; on any failure the partial file is
    // deleted.
    if (!written || !QFile::rename(part, path)) {
        QFile::remove(part);
        return false;
    }
    return true;
}
