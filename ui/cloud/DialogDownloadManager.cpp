/*
 * Runs one update download in a frameless dialog. The constructor builds the widgets, and then
 * initData either finds an earlier complete file and shows the finished state at once, or starts a
 * DownloadManager on the first URL. The manager's signals drive progress, finish and failure, and
 * the refresh button restarts the transfer on the second URL. The one footer button changes role:
 * it cancels while a transfer runs, then offers Update for firmware (code 4, only when verified)
 * or Open file for other kinds. The folder and the start delay are file-wide statics shared by
 * every instance.
 */
#include "ui/cloud/DialogDownloadManager.h"

#include "cloud/DownloadManager.h"
#include "platform/DesktopOpener.h"
#include "ui/DialogStyle.h"
#include "ui/ModalRunner.h"
#include "ui/cloud/DialogInternetError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDownloadDialog, "orvel.cloud.downloaddialog")

using namespace DialogStyle;

namespace {
// When empty, downloadFolder falls back to the user's Downloads location.
QString g_folder;
int g_startDelayMs = DownloadManager::kStartDelayMs;
} // namespace

void DialogDownloadManager::setDownloadFolder(const QString &folder)
{
    g_folder = folder;
}

QString DialogDownloadManager::downloadFolder()
{
    return g_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : g_folder;
}

void DialogDownloadManager::setStartDelay(int ms)
{
    g_startDelayMs = ms;
}

DialogDownloadManager::DialogDownloadManager(
    QWidget *parent, DOWNLOAD_TYPE kind, const QUrl &firstUrl, const QUrl &secondUrl, const QString &sha256)
    : QDialog(parent)
    , m_kind(kind)
    , m_firstUrl(firstUrl)
    , m_secondUrl(secondUrl)
    , m_sha256(sha256.trimmed().toLower())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setupUi();
    setWindowTitle(tr("LAB_DOWNLOAD"));
    initData();
}

DialogDownloadManager::~DialogDownloadManager()
{
    if (m_manager)
        m_manager->deleteLater();
}

void DialogDownloadManager::setupUi()
{
    initResources();
    setObjectName(QStringLiteral("DialogDownloadManager"));
    setFixedSize(526, 240);
    setStyleSheet(QStringLiteral("QDialog#DialogDownloadManager { background-color: rgb(20,20,20); }"));
    QWidget *titleBar = panel(this, "widgetTitlebar", QRect(3, 3, 520, 39), background("rgb(28,28,28)"));
    label(titleBar, "lblPluginInfoTitle", QRect(10, 10, 400, 18), titleLabel())->setText(tr("LAB_DOWNLOAD"));
    rule(titleBar, "line_1", QRect(0, 37, 520, 2), "rgb(71,71,71)");
    QWidget *content = panel(this, "widgetCotent", QRect(3, 42, 520, 133), background("rgb(41,41,41)"));
    labelDownloadFileName = label(content, "labelDownloadFileName", QRect(20, 14, 480, 36), textLabel(12, false));
    labelDownloadFileName->setWordWrap(true);
    progressBarPercent = new QProgressBar(content);
    progressBarPercent->setObjectName(QStringLiteral("progressBarPercent"));
    progressBarPercent->setGeometry(20, 60, 440, 14);
    progressBarPercent->setRange(0, 100);
    progressBarPercent->setValue(0);
    progressBarPercent->setTextVisible(false);
    progressBarPercent->setStyleSheet(
        QStringLiteral("QProgressBar { background-color: rgb(30,30,30); border: none; border-radius: 3px; }"
                       "QProgressBar::chunk { background-color: rgb(255,153,0); border-radius: 3px; }"));
    btnRefresh = button(content, "btnRefresh", QRect(474, 56, 22, 22),
        QStringLiteral("QPushButton { border: none; image: url(:/images/component_btn_refresh_n.png); }"
                       "QPushButton:hover { image: url(:/images/component_btn_refresh_m.png); }"));
    labelDownloadSpeed = label(content, "labelDownloadSpeed", QRect(20, 86, 480, 36), textLabel(12, false));
    labelDownloadSpeed->setWordWrap(true);
    QWidget *footer = panel(this, "widgetFooter", QRect(3, 175, 520, 62), background("rgb(41,41,41)"));
    rule(footer, "line_2", QRect(0, 0, 520, 2), "rgb(71,71,71)");
    btnOk = button(footer, "btnOk", QRect(380, 20, 120, 22), greyButton());
    btnOk->setText(tr("LAB_CANCEL"));
    QMetaObject::connectSlotsByName(this);
}

// A directory, a symlink or an empty file never counts. With no published hash, any non-empty
// regular file counts; otherwise the whole file is hashed and compared.
bool DialogDownloadManager::isUsableFile(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() <= 0)
        return false;
    if (m_sha256.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex()) == m_sha256;
}

void DialogDownloadManager::initData()
{
    btnRefresh->hide();
    m_fileName = m_firstUrl.fileName(QUrl::FullyDecoded);
    // The name comes from the first URL only, so both URLs are expected to carry the same file
    // name.
    m_targetPath = QFileInfo(downloadFolder() + QLatin1Char('/') + m_fileName).absoluteFilePath();
    labelDownloadFileName->setText(tr("LAB_FILELOCATION") + m_targetPath);
    // Every ".zip" in the path becomes ".dmg", e.g. ".../Setup.zip" gives ".../Setup.dmg". A path
    // without ".zip" leaves the twin equal to the target, which is then checked twice.
    QString twin = m_targetPath;
    twin.replace(QStringLiteral(".zip"), QStringLiteral(".dmg"));
    // Only a complete, matching file counts as an earlier download; the manager's atomic
    // writes leave nothing else under the final name, but a folder or an emptied file might be.
    for (const QString &candidate : { m_targetPath, twin }) {
        // An empty file name (a URL ending in "/") would point the target at the folder itself, so
        // an earlier download is never looked for in that case.
        if (!m_fileName.isEmpty() && isUsableFile(candidate)) {
            // An existing file is only trusted for flashing when a hash was published and matched.
            // Without a hash it still shows as finished, but the firmware button later refuses it.
            m_verified = !m_sha256.isEmpty();
            showFinished();
            return;
        }
    }
    startDownload(m_firstUrl);
}

// Settings are copied from the statics at each start, so a new folder or delay takes effect on the
// next start or refresh; the previous manager is deleted later.
void DialogDownloadManager::startDownload(const QUrl &url)
{
    if (m_manager)
        m_manager->deleteLater();
    auto *manager = new DownloadManager(this);
    m_manager = manager;
    manager->setDownloadFolder(downloadFolder());
    manager->setStartDelay(g_startDelayMs);
    // The manager receives the expected hash so that downloadFinish can read its verification
    // result.
    manager->setExpectedSha256(m_sha256);
    connect(manager, &DownloadManager::dloadFinished, this, &DialogDownloadManager::downloadFinish);
    connect(manager, &DownloadManager::dloadFail, this, &DialogDownloadManager::downloadFail);
    connect(manager, &DownloadManager::dloadInfo, this, &DialogDownloadManager::downloadInfo);
    manager->execute(url);
}

void DialogDownloadManager::showFinished()
{
    // m_downloaded switches the footer button in on_btnOk_clicked from cancelling to acting on the
    // file.
    m_downloaded = true;
    progressBarPercent->setValue(100);
    labelDownloadSpeed->setText(tr("LAB_DOWNLOAD_FIN"));
    btnOk->setText(m_kind == FIRMWARE ? tr("LAB_UPDATE") : tr("LAB_OPENFILE"));
}

void DialogDownloadManager::downloadInfo(
    int percent, const QString &speed, const QString &remaining, const QString &received, const QString &total)
{
    Q_UNUSED(speed)
    Q_UNUSED(remaining)
    progressBarPercent->setValue(qBound(0, percent, 100));
    labelDownloadSpeed->setText(QStringLiteral("%1 / %2").arg(received, total));
    btnRefresh->hide();
}

void DialogDownloadManager::downloadFinish()
{
    // A finished transfer is only verified when the manager reports a SHA-256 match. The path is
    // taken from the manager, which decides the final file name.
    m_verified = m_manager && m_manager->verification() == DownloadManager::Sha256Match;
    if (m_manager)
        m_targetPath = m_manager->targetPath();
    showFinished();
}

void DialogDownloadManager::downloadFail()
{
    btnRefresh->hide();
    auto *notice = new DialogInternetError(this);
    notice->change2NoResponsePage();
    notice->raise();
    notice->activateWindow();
    // The notice runs modally and is then deleted later; the download dialog stays open without a
    // running transfer.
    ModalRunner::exec(notice);
    notice->deleteLater();
}

void DialogDownloadManager::on_btnRefresh_clicked()
{
    startDownload(m_secondUrl);
}

void DialogDownloadManager::on_btnOk_clicked()
{
    // While a transfer runs, the button stops it, and the dialog still closes below.
    if (m_manager && !m_downloaded) {
        m_manager->downloadStop();
    } else if (m_kind == FIRMWARE) {
        if (m_verified) {
            // Only a verified firmware package is passed on, as an absolute path with code 4.
            emit eventDidDispatch(this, CodeFirmwareDownloaded, QFileInfo(m_targetPath).absoluteFilePath());
        } else {
            // A package that cannot be shown to be the published one is never flashed.
            qCWarning(lcDownloadDialog) << "firmware package not verified; not installed:" << m_targetPath;
            auto *notice = new DialogInternetError(this);
            notice->change2InternetInteruptPage();
            ModalRunner::exec(notice);
            notice->deleteLater();
        }
    } else {
        const QString folder = downloadFolder();
        // For non-firmware kinds the folder is opened, not the file; the result is only logged.
        const bool opened = DesktopOpener::instance()->openUrl(QUrl::fromLocalFile(folder));
        qCInfo(lcDownloadDialog).noquote() << "into open driver" << folder << (opened ? "true" : "false");
    }
    close();
}

QString DialogDownloadManager::statusText() const
{
    return labelDownloadSpeed->text();
}

int DialogDownloadManager::percent() const
{
    return progressBarPercent->value();
}

QString DialogDownloadManager::buttonText() const
{
    return btnOk->text();
}
