/*
 * Downloads a driver installer while checking on a timer whether the driver is already present,
 * closing itself when it is or when the deadline passes. The body is written to a ".part" file and
 * hashed as it arrives. On a complete transfer the file is renamed to its final name, checked
 * against the pinned hash, unpacked, and the package found in it is handed to the installer under
 * a timeout. Every way of ending the dialog goes through stopAll, which aborts an unfinished
 * download and deletes its partial file. The static setters replace the timings, the presence
 * check and the folder for dialogs built after the call.
 */
#include "ui/cloud/DialogCheckDriver.h"

#include "cloud/DownloadManager.h"
#include "cloud/SafeUrl.h"
#include "device/FolderCompressor.h"
#include "device/KdStrings.h"
#include "platform/DriverInstaller.h"
#include "settings/CommonSettingController.h"
#include "ui/DialogStyle.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSlider>
#include <QStandardPaths>

bool isDriverInstall();

namespace {
struct Timings {
    // These are the defaults until setTimings replaces them. The constructor reads the poll and
    // deadline values, and downloadFinish reads the install timeout when it starts the installer.
    int pollMs = DialogCheckDriver::kPollMs;
    int deadlineMs = DialogCheckDriver::kDeadlineMs;
    int installTimeoutMs = DialogCheckDriver::kInstallTimeoutMs;
};

Timings &timings()
{
    static Timings values;
    return values;
}

std::function<bool()> &driverCheck()
{
    // While this is empty, doCheckDriver falls back to isDriverInstall.
    static std::function<bool()> check;
    return check;
}

QString &downloadFolderOverride()
{
    // An empty folder means the system download location.
    static QString folder;
    return folder;
}

const char *kLog = "[DialogCheckDriver]";
} // namespace

QString removeFileSuffix(const QString &text)
{
    // The cut is at the last dot anywhere in the text. "x.tar.gz" gives "x.tar", "a.b/c" gives
    // "a", and text without a dot comes back unchanged.
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

QString findFileInFolder(const QString &folder, const QString &text)
{
    // Matches any file or folder whose name contains the text, sorted by name without regard to
    // case, and takes the first. If nothing matches, including when the folder does not exist, the
    // result is empty.
    const QStringList names = QDir(folder).entryList({ QLatin1Char('*') + text + QLatin1Char('*') },
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : folder + QLatin1Char('/') + names.first();
}

void DialogCheckDriver::setTimings(int pollMs, int deadlineMs, int installTimeoutMs)
{
    timings() = { pollMs, deadlineMs, installTimeoutMs };
}

void DialogCheckDriver::setDriverCheck(std::function<bool()> check)
{
    driverCheck() = std::move(check);
}

void DialogCheckDriver::setDownloadFolder(const QString &folder)
{
    downloadFolderOverride() = folder;
}

DialogCheckDriver::DialogCheckDriver(QNetworkAccessManager *manager, QWidget *parent)
    : QDialog(parent)
    , m_manager(manager)
{
    setupUi();
    lblUpgrading->setMovie(m_animation);
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The poll starts before the download does, so a driver that is already present closes the
    // dialog on the first tick.
    m_poll.setInterval(timings().pollMs);
    connect(&m_poll, &QTimer::timeout, this, &DialogCheckDriver::doCheckDriver);
    connect(this, &DialogCheckDriver::dloadInfo, this, &DialogCheckDriver::downloadInfo);
    m_poll.start();
    downloadDrvier();
    m_deadline.setSingleShot(true);
    // At the deadline the dialog closes whatever stage the download is at; closeEvent then stops
    // it.
    connect(&m_deadline, &QTimer::timeout, this, &QDialog::close);
    m_deadline.start(timings().deadlineMs);
    m_installTimer.setSingleShot(true);
    // This is started only when the installer is launched. The finished handler stops it;
    // otherwise the timeout cancels the installer.
    connect(&m_installTimer, &QTimer::timeout, this, [this] {
        qWarning() << kLog << "the driver installer did not end in time: given up";
        if (m_installer)
            m_installer->cancel();
    });
    m_animation->start();
    // This replaces the translated text set in setupUi with the locale-based string.
    lblDriverInstall->setText(getLanguageFile());
    // No title bar: what it says is its name.
    setWindowTitle(lblDriverInstall->text());
}

DialogCheckDriver::~DialogCheckDriver()
{
    // Destroying the dialog mid-download aborts the reply and removes the ".part" file.
    stopAll();
}

void DialogCheckDriver::setupUi()
{
    using namespace DialogStyle;
    initResources();
    setObjectName(QStringLiteral("DialogCheckDriver"));
    setFixedSize(326, 326);
    setStyleSheet(
        QStringLiteral("QDialog#DialogCheckDriver { background-color: #292929; border: 3px solid #141414; }"));
    lblUpgrading = label(this, "lblUpgrading", QRect(83, 23, 160, 160), QStringLiteral("background: transparent;"));
    m_animation = new QMovie(QStringLiteral(":/images/img_updating.gif"), QByteArray(), this);
    progressBarPercent = new QSlider(Qt::Horizontal, this);
    progressBarPercent->setObjectName(QStringLiteral("progressBarPercent"));
    progressBarPercent->setGeometry(63, 207, 200, 12);
    progressBarPercent->setRange(0, 100);
    progressBarPercent->setValue(0);
    progressBarPercent->setEnabled(false);
    progressBarPercent->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 3px; background: #1e1e1e; border: none; }"
                       "QSlider::sub-page:horizontal { background: #FF9900; }"
                       "QSlider::handle:horizontal { width: 0px; margin: 0; background: transparent; }"));
    lblDriverInstall = label(this, "lblDriverInstall", QRect(13, 230, 300, 20),
        QStringLiteral("color: #A1A1A1; font-size: 14px; font-weight: bold; background: transparent;"));
    lblDriverInstall->setAlignment(Qt::AlignCenter);
    lblDriverInstall->setText(tr("LAB_DRIVER_INSTALL"));
}

QString DialogCheckDriver::getLanguageFile()
{
    return getLanguageFile(QLocale::system().name());
}

QString DialogCheckDriver::getLanguageFile(const QString &localeName)
{
    // Only the exact locale names match; "zh_CN", for example, gets the English text.
    if (localeName == QLatin1String("zh_TW"))
        return QStringLiteral("安裝驅動中…");
    if (localeName == QLatin1String("ja_JP"))
        return QStringLiteral("ドライバーをインストールしています…");
    return QStringLiteral("Installing Driver…");
}

QUrl DialogCheckDriver::installerUrl()
{
    const QUrl fixed { QString(KdApp::kMacDriverInstallerUrl) };
    const QUrl storage(CommonSettingController::getInstance()->getDriverStorageUrl());
    // The fixed installer address supplies the path, fully encoded, and SafeUrl::withPath combines
    // it with the configured storage address.
    return SafeUrl::withPath(storage, fixed.path(QUrl::FullyEncoded));
}

QString DialogCheckDriver::saveFileName(const QUrl &url)
{
    QString folder = downloadFolderOverride();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Only the last segment of the address: it cannot leave the folder.
    QString name = QFileInfo(url.fileName(QUrl::FullyDecoded)).fileName();
    // An address ending in "/" has an empty last segment and gets the fallback name.
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        name = QStringLiteral("driver-installer.bin");
    // The absolute path is taken because the override folder may be relative.
    return QFileInfo(folder + QLatin1Char('/') + name).absoluteFilePath();
}

int DialogCheckDriver::percent() const
{
    return progressBarPercent->value();
}

QString DialogCheckDriver::statusText() const
{
    return lblDriverInstall->text();
}

void DialogCheckDriver::downloadInfo(int percent)
{
    progressBarPercent->setValue(percent);
}

void DialogCheckDriver::downloadDrvier()
{
    const QUrl url = installerUrl();
    // With no network manager or a refused address, no file is created and only dloadFail is sent.
    if (!m_manager || !SafeUrl::isAllowed(url)) {
        qWarning() << kLog << "no usable download storage address:" << url.toDisplayString();
        emit dloadFail();
        return;
    }
    m_target = saveFileName(url);
    QDir().mkpath(QFileInfo(m_target).absolutePath());
    // Data goes to "<target>.part"; the target name appears only after a complete transfer.
    m_file.setFileName(m_target + QStringLiteral(".part"));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << kLog << "cannot write" << m_file.fileName() << m_file.errorString();
        emit dloadFail();
        return;
    }
    // The hash and the write-failure flag belong to this one download.
    m_hash.reset();
    m_writeFailed = false;
    QNetworkRequest request(url);
    // Under this policy Qt follows a redirect only after redirectAllowed is emitted. The lambda
    // checks each hop against the one before it, because from is updated after every hop. So for
    // A→B→C, C is judged against B.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_reply = m_manager->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::redirected, this, [reply, from = url](const QUrl &to) mutable {
        const QUrl target = from.resolved(to);
        if (!DownloadManager::isRedirectAllowed(from, target)) {
            qWarning() << kLog << "refused redirect to" << target.toDisplayString();
            reply->abort();
            return;
        }
        from = target;
        emit reply->redirectAllowed();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &DialogCheckDriver::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &DialogCheckDriver::downloadFinished);
    connect(reply, &QNetworkReply::readyRead, this, &DialogCheckDriver::downloadReadyRead);
}

int DialogCheckDriver::statusCode() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void DialogCheckDriver::downloadReadyRead()
{
    if (!m_reply)
        return;
    const int status = statusCode();
    // The body of a 3xx response is not part of the installer and is neither written nor hashed.
    if (status >= 300 && status < 400)
        return; // a redirect being followed
    if (status == 200) {
        const QByteArray data = m_reply->readAll();
        m_hash.addData(data);
        if (m_file.write(data) != data.size())
            m_writeFailed = true;
        return;
    }
    // Any status other than 200 or 3xx fails the download at once, and the partial file is
    // removed.
    emit dloadFail();
    qDebug("statusCode: %d, errorCode: %d", status, int(m_reply->error()));
    releaseReply();
    dropPartFile();
}

void DialogCheckDriver::downloadProgress(qint64 received, qint64 total)
{
    if (!m_reply || total <= 0 || statusCode() != 200 || m_reply->error() != QNetworkReply::NoError)
        return;
    // For example, 512 of 2048 bytes gives 25. When the total is unknown (0 or less), no progress
    // is reported.
    emit dloadInfo(int(received * 100 / total));
}

void DialogCheckDriver::downloadFinished()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    const int status = statusCode();
    if (reply->error() == QNetworkReply::NoError && status == 200)
        downloadReadyRead(); // what the last readyRead left
    if (!m_reply)
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A Content-Length that disagrees with the written size fails the transfer; 1000 announced
    // against 998 written fails. The flush must also succeed.
    const bool complete = reply->error() == QNetworkReply::NoError && status == 200 && !m_writeFailed
        && (!announced.isValid() || announced.toLongLong() == m_file.size()) && m_file.flush();
    // Clearing m_reply before the rename means a later stopAll will not delete the finished file.
    releaseReply();
    if (!complete) {
        // Nothing of a failed transfer is unpacked or run.
        qWarning() << kLog << "the driver installer download failed, status" << status;
        dropPartFile();
        emit dloadFail();
        return;
    }
    m_file.close();
    // QFile::rename does not overwrite an existing file, so the old target is removed first.
    QFile::remove(m_target);
    if (!QFile::rename(m_file.fileName(), m_target)) {
        qWarning() << kLog << "cannot rename" << m_file.fileName() << "to" << m_target;
        dropPartFile();
        return;
    }
    // dloadFinished reports the transfer only; the hash check and unpacking follow.
    emit dloadFinished();
    downloadFinish();
}

void DialogCheckDriver::downloadFinish()
{
    const QString archive = m_target;
    // The pinned value is trimmed and lowercased to match the lowercase hex of the computed hash.
    const QString pinned = CommonSettingController::getInstance()->getDriverInstallerSha256().trimmed().toLower();
    if (pinned.isEmpty()) {
        qWarning() << kLog << "no SHA-256 pinned for the driver installer: not unpacked";
        return;
    }
    // The hash covers every body byte accepted in downloadReadyRead, in order.
    const QString actual = QString::fromLatin1(m_hash.result().toHex());
    if (actual != pinned) {
        qWarning() << kLog << "the driver installer does not match its pinned SHA-256: removed";
        QFile::remove(archive);
        return;
    }
    const QString folder = removeFileSuffix(archive);
    QString package;
    FolderCompressor compressor;
    // Only the file name's suffix: a dotted folder above it must not become the target.
    const bool unpacked = folder != archive && QFileInfo(folder).absolutePath() == QFileInfo(archive).absolutePath()
        && compressor.decompressFolder(archive, folder);
    if (unpacked)
        package = findFileInFolder(folder, QStringLiteral("Drv"));
    if (package.isEmpty()) {
        qWarning() << kLog << "no driver package in" << archive;
        return;
    }
    m_installer = DriverInstaller::instance();
    connect(m_installer.get(), &DriverInstaller::finished, this, [this](bool ok) {
        m_installTimer.stop();
        qInfo() << kLog << "driver installer ended" << (ok ? "true" : "false");
    });
    // The timeout runs from just before install is called.
    m_installTimer.start(timings().installTimeoutMs);
    m_installer->install(package);
}

void DialogCheckDriver::doCheckDriver()
{
    // An injected check takes precedence over the system check.
    const bool present = driverCheck() ? driverCheck()() : isDriverInstall();
    if (!present)
        return;
    // The poll stops first so that a later tick cannot close the dialog again.
    m_poll.stop();
    close();
}

void DialogCheckDriver::done(int result)
{
    // accept and reject end here rather than in closeEvent, so both paths stop the download.
    stopAll();
    QDialog::done(result);
}

void DialogCheckDriver::closeEvent(QCloseEvent *event)
{
    stopAll();
    QDialog::closeEvent(event);
}

void DialogCheckDriver::stopAll()
{
    // A download ending after the dialog closed must not go on to install.
    m_poll.stop();
    // m_installTimer is left running, so an installer that has already started can still be
    // cancelled by its timeout.
    m_deadline.stop();
    if (m_reply) {
        releaseReply();
        dropPartFile();
    }
}

void DialogCheckDriver::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    // Disconnecting first keeps the finished signal that abort may send away from
    // downloadFinished. deleteLater is used because this can run inside one of the reply's own
    // signals.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void DialogCheckDriver::dropPartFile()
{
    if (m_file.isOpen())
        m_file.close();
    // Only a ".part" name is ever deleted. After a successful rename that file no longer exists,
    // so the finished target is never removed here.
    if (m_file.fileName().endsWith(QLatin1String(".part")))
        QFile::remove(m_file.fileName());
}
