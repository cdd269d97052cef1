#pragma once

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class DriverInstaller;
class QLabel;
class QMovie;
class QNetworkAccessManager;

class QSlider;

// Everything before the last "." of the text; the whole text without one. Only the text
// is looked at.
QString removeFileSuffix(const QString &text);
// folder + "/" + the first entry (case-blind name order, hidden ones left out) whose name
// holds text, whatever its case; empty when none does or the folder is missing.
QString findFileInFolder(const QString &folder, const QString &text);

// Fetches the virtual audio driver's installer archive from the vendor's download storage,
// unpacks it and hands its driver package to the driver installer, then closes as soon as
// the driver is there (one look a second) or after 30 s.
//
// The archive is only unpacked once it arrived whole (a ".part" file renamed after a
// complete 200 answer) and matches the SHA-256 pinned in the settings; without a pinned
// value nothing is unpacked or installed. The installer runs without blocking this thread
// and is given up after 30 s. Closing stops the looks, the deadline and a running download.
class DialogCheckDriver : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;
    static constexpr int kDeadlineMs = 30000;
    static constexpr int kInstallTimeoutMs = 30000;

    DialogCheckDriver(QNetworkAccessManager *manager, QWidget *parent = nullptr);
    ~DialogCheckDriver() override;

    // Seams, read at construction: the intervals, the driver check (default
    // isDriverInstall) and the folder the archive goes to (default Downloads).
    static void setTimings(int pollMs, int deadlineMs, int installTimeoutMs);
    static void setDriverCheck(std::function<bool()> check);
    static void setDownloadFolder(const QString &folder);

    // The status text in the system's language, or in that of the locale name given.
    static QString getLanguageFile();
    static QString getLanguageFile(const QString &localeName);
    // The installer archive on the configured download storage.
    static QUrl installerUrl();

    QString saveFileName(const QUrl &url);
    int percent() const;
    QString statusText() const;
    bool isDownloading() const { return m_reply; }
    bool isPolling() const { return m_poll.isActive(); }

signals:
    void dloadInfo(int percent);
    void dloadFinished();
    void dloadFail();

public slots:
    void downloadInfo(int percent);
    void downloadDrvier();
    void downloadProgress(qint64 received, qint64 total);
    void downloadReadyRead();
    void downloadFinished();
    void downloadFinish();
    void doCheckDriver();

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void stopAll();
    void releaseReply();
    void dropPartFile();
    int statusCode() const;

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QString m_target;
    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
    bool m_writeFailed = false;
    QTimer m_poll;
    QTimer m_deadline;
    QTimer m_installTimer;
    std::shared_ptr<DriverInstaller> m_installer;

    QLabel *lblUpgrading = nullptr;
    QMovie *m_animation = nullptr;
    QSlider *progressBarPercent = nullptr;
    QLabel *lblDriverInstall = nullptr;
};
