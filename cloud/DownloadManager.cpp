/*
 * Downloads one address into the download folder. execute() queues it, and a single-shot timer
 * starts the transfer, whose body is streamed into a ".part" file while a SHA-256 hash and a byte
 * count run alongside. When the reply finishes, the status, the length and the optional expected
 * hash are checked; only then is the part file renamed to its final name and dloadFinished()
 * emitted. fail() aborts the reply, removes the part file and emits dloadFail(), and progress is
 * reported through dloadInfo().
 */
#include "cloud/DownloadManager.h"

#include "cloud/SafeUrl.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <cmath>

Q_LOGGING_CATEGORY(lcDownload, "orvel.cloud.download")

namespace {

// Bytes the network layer may hold before we read them: the file is never held whole.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// Example: the decoded name "a\..\.cfg" keeps ".cfg", then loses its leading dot and gives "cfg";
// control and format characters are dropped along the way.
QString plainFileName(QString name)
{
    // Only the last component counts, whatever separator the decoded name holds.
    const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    QString clean;
    for (const QChar c : qAsConst(name)) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            clean.append(c);
    }
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    return clean.trimmed();
}

} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
{
    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &DownloadManager::startNextDownload);
}

DownloadManager::~DownloadManager()
{
    if (m_reply) {
        // m_reply is cleared before abort(), so any finished handling that abort sets off finds no
        // reply and returns at once.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        discardPartFile();
    }
}

QString DownloadManager::downloadFolder() const
{
    return m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : m_folder;
}

void DownloadManager::execute(const QUrl &url)
{
    // m_accepted is never reset, so after a stop or a failure the same manager still refuses a
    // second address.
    if (m_accepted) {
        qCWarning(lcDownload) << "A download manager serves one address; ignored" << url.toDisplayString();
        return;
    }
    m_accepted = true;
    m_queue.append(url);
    // The start is deferred by m_startDelayMs and runs from the event loop.
    m_startTimer.start(m_startDelayMs);
}

void DownloadManager::downloadStop()
{
    // Also drops a start still pending, so nothing is fetched after the user cancelled.
    m_startTimer.stop();
    m_queue.clear();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    discardPartFile();
}

bool DownloadManager::isRedirectAllowed(const QUrl &from, const QUrl &to)
{
    if (!SafeUrl::isAllowed(to))
        return false;
    const bool fromHttps = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool toHttps = to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // A redirect may keep its scheme or move to https, but an https address never leads to an http
    // one.
    return toHttps || !fromHttps;
}

QString DownloadManager::saveFileName(const QUrl &url)
{
    QString name = plainFileName(url.fileName(QUrl::FullyDecoded));
    // The name comes first from the address's own file name, then from m_defaultName, then is
    // "download"; e.g. an address ending in "/" has no file name.
    if (name.isEmpty())
        name = plainFileName(m_defaultName);
    if (name.isEmpty())
        name = QStringLiteral("download");
    QDir folder(downloadFolder());
    return QFileInfo(folder.absoluteFilePath(name)).absoluteFilePath();
}

void DownloadManager::startNextDownload()
{
    // Nothing starts while a reply is live, so one transfer runs at a time.
    if (m_queue.isEmpty() || m_reply)
        return;
    const QUrl url = m_queue.takeFirst();
    if (!SafeUrl::isAllowed(url)) {
        fail(QStringLiteral("refused address (https only): ") + url.toDisplayString());
        return;
    }
    QDir().mkpath(downloadFolder());
    m_targetPath = saveFileName(url);
    m_file.setFileName(m_targetPath + QStringLiteral(".part"));
    // A part file left by an earlier run (or a link planted there) is replaced, never followed.
    QFile::remove(m_file.fileName());
    // NewOnly makes the open fail if the file appeared again after the removal.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(QStringLiteral("cannot create ") + m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
        return;
    }
    m_hash.reset();
    m_written = 0;
    m_writeFailed = false;
    m_verification = NotVerified;
    m_https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;

    QNetworkRequest request(url);
    // With this policy each redirect waits until redirectAllowed() is emitted, which only the
    // handler below does.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply = m_manager.get(request);
    m_reply->setReadBufferSize(kReadBufferBytes);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadManager::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &DownloadManager::downloadFinished);
    connect(reply, &QNetworkReply::readyRead, this, &DownloadManager::downloadReadyRead);
    // from is a mutable copy that follows the chain, so a relative target resolves against the
    // last hop and the downgrade rule compares consecutive hops.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, from = url](const QUrl &to) mutable {
        // A signal from a reply that has already been replaced or dropped is ignored.
        if (reply != m_reply)
            return;
        const QUrl target = from.resolved(to);
        if (!isRedirectAllowed(from, target)) {
            fail(QStringLiteral("refused redirect to ") + target.toDisplayString());
            return;
        }
        from = target;
        m_https = target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        emit reply->redirectAllowed();
    });
    m_stopwatch.start();
}

void DownloadManager::downloadReadyRead()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return; // a redirect being followed
    if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    // The same bytes feed the hash and the file, so the hash covers exactly what is written, and
    // m_written is later compared with the announced length.
    m_hash.addData(data);
    if (m_file.write(data) != data.size()) {
        fail(QStringLiteral("cannot write ") + m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
        return;
    }
    m_written += data.size();
}

void DownloadManager::downloadProgress(qint64 received, qint64 total)
{
    // An unknown total (-1) gives no report rather than a negative one.
    if (!m_reply || total <= 0 || m_reply->error() != QNetworkReply::NoError
        || m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    // Example: 2,500,000 of 10,000,000 bytes after 5000 ms gives 25 percent and 500,000 bytes per
    // second, shown as 488.3 "KB / " plus the seconds label. It also gives 15 seconds remaining.
    const int percent = int(received * 100 / total);
    QString speedText;
    QString remainingText;
    const qint64 ms = m_stopwatch.elapsed();
    if (ms > 0 && received > 0) {
        const double speed = received * 1000.0 / double(ms);
        speedText = speedUnitFormat(speed);
        remainingText = timeFormat(int(std::ceil(double(total - received) / speed)));
    }
    emit dloadInfo(percent, speedText, remainingText, fileSizeFormat(received), fileSizeFormat(total));
}

void DownloadManager::downloadFinished()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200)
        downloadReadyRead(); // what the last readyRead left
    // The drain above may have failed and cleared the reply.
    if (!m_reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        // An error with an HTTP status other than 200 is a refusal by the server and is reported;
        // without such a status it is a cut transfer.
        if (status > 0 && status != 200) {
            fail(QStringLiteral("HTTP status %1").arg(status));
            return;
        }
        // A transfer cut short: nothing is reported (the dialog keeps its state), and no
        // partial file is left to pass for a finished one.
        qCWarning(lcDownload) << "Download ended early:" << reply->errorString();
        releaseReply();
        discardPartFile();
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != m_written) {
        // A transfer cut short that the network layer did not flag: the same as one it did.
        qCWarning(lcDownload) << "Download ended early:" << m_written << "of" << announced.toLongLong() << "bytes";
        releaseReply();
        discardPartFile();
        return;
    }
    if (!m_file.flush()) {
        fail(QStringLiteral("cannot write ") + m_file.fileName());
        return;
    }
    m_file.close();
    if (!m_expectedSha256.isEmpty()) {
        // toHex() gives lowercase digits, so the expected text must be lowercase hex to match.
        if (QString::fromLatin1(m_hash.result().toHex()) != m_expectedSha256) {
            fail(QStringLiteral("SHA-256 does not match"));
            return;
        }
        m_verification = Sha256Match;
    } else {
        m_verification = m_https ? CompleteHttpsTransfer : NotVerified;
    }
    // QFile::rename does not replace an existing file, so an earlier download of that name is
    // removed first.
    QFile::remove(m_targetPath);
    if (!QFile::rename(m_file.fileName(), m_targetPath)) {
        fail(QStringLiteral("cannot rename to ") + m_targetPath);
        return;
    }
    qCInfo(lcDownload) << "Downloaded" << m_targetPath << "checked by"
                       << (m_verification == Sha256Match                    ? "SHA-256"
                                  : m_verification == CompleteHttpsTransfer ? "complete https transfer"
                                                                            : "complete loopback transfer");
    releaseReply();
    // dloadFinished() waits until no address is queued.
    if (m_queue.isEmpty())
        emit dloadFinished();
}

void DownloadManager::fail(const QString &why)
{
    qCWarning(lcDownload) << "Download failed:" << why;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    discardPartFile();
    emit dloadFail();
}

void DownloadManager::releaseReply()
{
    if (m_reply) {
        // Only called from downloadFinished, where the reply is already complete, so no abort is
        // needed.
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void DownloadManager::discardPartFile()
{
    if (m_file.isOpen())
        m_file.close();
    // Removal goes by name, so it also works on a part file that is already closed.
    if (!m_file.fileName().isEmpty())
        QFile::remove(m_file.fileName());
}

QString DownloadManager::fileSizeFormat(qint64 size)
{
    // Sizes step by 1000: 999 gives "999.0 bytes", 1500 gives "1.5 Kb", 2500000 gives "2.5 Mb".
    if (size < 1000)
        return QString::number(double(size), 'f', 1) + QStringLiteral(" bytes");
    if (size < 1000000)
        return QString::number(size / 1000.0, 'f', 1) + QStringLiteral(" Kb");
    if (size < 1000000000)
        return QString::number(size / 1000000.0, 'f', 1) + QStringLiteral(" Mb");
    return QString::number(size / 1000000000.0, 'f', 1) + QStringLiteral(" Gb");
}

QString DownloadManager::speedUnitFormat(double speed)
{
    QString prefix = QStringLiteral("bytes / ");
    // Unlike the sizes, speeds step by 1024: 1536 bytes per second gives 1.5 with "KB / " and the
    // seconds label.
    if (speed >= 1048576) {
        speed /= 1048576;
        prefix = QStringLiteral("MB / ");
    } else if (speed >= 1024) {
        speed /= 1024;
        prefix = QStringLiteral("KB / ");
    }
    return QString::number(speed, 'f', 1) + QLatin1Char(' ') + prefix + tr("LAB_UNIT_SECOND");
}

QString DownloadManager::timeFormat(int seconds)
{
    // Zero or less means nothing is left and shows the completion label.
    if (seconds <= 0)
        return tr("LAB_UPLOAD_COMPLETE");
    QString text = tr("LAB_REAMIN");
    if (seconds < 60)
        return text + QStringLiteral(" %1 ").arg(seconds) + tr("LAB_UNIT_SECOND");
    if (seconds < 3600) {
        text += QStringLiteral(" %1 ").arg(seconds / 60) + tr("LAB_UNIT_MIMUTE");
        if (seconds % 60 > 0)
            text += QStringLiteral(" %1 ").arg(seconds % 60) + tr("LAB_UNIT_SECOND");
        return text;
    }
    // Example: 3725 seconds give 1 hour, and the rest of 125 gives 2 minutes and 5 seconds; a unit
    // whose count is zero is left out.
    text += QStringLiteral(" %1 ").arg(seconds / 3600) + tr("LAB_UNIT_HOUR");
    const int rest = seconds % 3600;
    if (rest >= 60)
        text += QStringLiteral(" %1 ").arg(rest / 60) + tr("LAB_UNIT_MIMUTE");
    if (rest % 60 > 0)
        text += QStringLiteral(" %1 ").arg(rest % 60) + tr("LAB_UNIT_SECOND");
    return text;
}
