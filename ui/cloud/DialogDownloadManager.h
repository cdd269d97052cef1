#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

class DownloadManager;
class QLabel;
class QProgressBar;
class QPushButton;

// The download of one update: progress, the finished state, and what follows it. A firmware
// package goes on (code 4) only when its file matches the published SHA-256; other kinds
// open the Downloads folder for the user.
class DialogDownloadManager : public QDialog {
    Q_OBJECT
public:
    enum DOWNLOAD_TYPE : int { OTHER = 0, APPLICATION = 1, FIRMWARE = 2, DRIVER = 3 };
    static constexpr int CodeFirmwareDownloaded = 4;

    DialogDownloadManager(QWidget *parent, DOWNLOAD_TYPE kind, const QUrl &firstUrl, const QUrl &secondUrl,
        const QString &sha256 = QString());
    ~DialogDownloadManager() override;

    // Test seams: where downloads go (the user's Downloads folder unless set) and the delay
    // before a transfer starts.
    static void setDownloadFolder(const QString &folder);
    static QString downloadFolder();
    static void setStartDelay(int ms);

    QString targetPath() const { return m_targetPath; }
    bool isDownloaded() const { return m_downloaded; }
    QString statusText() const;
    int percent() const;
    QString buttonText() const;

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);

public slots:
    void downloadInfo(
        int percent, const QString &speed, const QString &remaining, const QString &received, const QString &total);
    void downloadFail();
    void downloadFinish();

private slots:
    void on_btnRefresh_clicked();
    void on_btnOk_clicked();

private:
    void setupUi();
    void initData();
    void startDownload(const QUrl &url);
    void showFinished();
    // A finished file of that path: regular, not empty, and matching the published SHA-256.
    bool isUsableFile(const QString &path) const;

    DOWNLOAD_TYPE m_kind;
    QUrl m_firstUrl;
    QUrl m_secondUrl;
    QString m_sha256;
    QString m_fileName;
    QString m_targetPath;
    bool m_downloaded = false;
    bool m_verified = false;
    QPointer<DownloadManager> m_manager;

    QLabel *labelDownloadFileName = nullptr;
    QProgressBar *progressBarPercent = nullptr;
    QLabel *labelDownloadSpeed = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnRefresh = nullptr;
};
