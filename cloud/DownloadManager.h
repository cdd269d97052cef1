#pragma once

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;

// Fetches one file into the user's Downloads folder, writing the bytes as they arrive, and
// reports progress as ready-made texts. One address per manager: a retry makes a new one.
//
// The address and the name come from the software-information reply, so both are checked:
// https only (plain http to loopback only, for the fakes), no redirect to a less safe
// address, and a plain file name kept inside the folder. Bytes go to "<name>.part", which
// becomes "<name>" only after a complete 200 answer (of the announced length, and of the
// expected SHA-256 when one is given); anything else deletes it.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    // Which check the finished file passed.
    enum Verification { NotVerified, CompleteHttpsTransfer, Sha256Match };

    static constexpr int kStartDelayMs = 1000;

    explicit DownloadManager(QObject *parent = nullptr);
    ~DownloadManager() override;

    // Queues the address; the download starts kStartDelayMs later. Only the first address
    // is taken.
    void execute(const QUrl &url);
    // Cancels the pending start or the running transfer; the partial file is deleted.
    void downloadStop();

    // Test and dialog seams.
    void setStartDelay(int ms) { m_startDelayMs = ms; }
    void setDownloadFolder(const QString &folder) { m_folder = folder; }
    QString downloadFolder() const;
    // Used when the address names no usable file (for example "…/").
    void setDefaultFileName(const QString &name) { m_defaultName = name; }
    // Hex SHA-256 the file must have; empty: none published.
    void setExpectedSha256(const QString &hex) { m_expectedSha256 = hex.trimmed().toLower(); }

    Verification verification() const { return m_verification; }
    // A start is pending or a transfer runs.
    bool isRunning() const { return m_reply || m_startTimer.isActive(); }
    QString targetPath() const { return m_targetPath; }

    QString saveFileName(const QUrl &url);
    QString fileSizeFormat(qint64 size);
    QString speedUnitFormat(double speed);
    QString timeFormat(int seconds);

    // true when a redirect from one address to the other keeps to the rules above.
    static bool isRedirectAllowed(const QUrl &from, const QUrl &to);

signals:
    void dloadInfo(
        int percent, const QString &speed, const QString &remaining, const QString &received, const QString &total);
    void dloadFinished();
    void dloadFail();

public slots:
    void startNextDownload();
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();
    void downloadReadyRead();

private:
    void fail(const QString &why);
    void releaseReply();
    void discardPartFile();

    QNetworkAccessManager m_manager;
    QList<QUrl> m_queue;
    bool m_accepted = false; // an address was taken
    QNetworkReply *m_reply = nullptr;
    QFile m_file;
    QElapsedTimer m_stopwatch;
    QTimer m_startTimer;
    int m_startDelayMs = kStartDelayMs;
    QString m_folder;
    QString m_defaultName = QStringLiteral("download");
    QString m_targetPath;
    QString m_expectedSha256;
    QCryptographicHash m_hash { QCryptographicHash::Sha256 };
    qint64 m_written = 0;
    bool m_writeFailed = false;
    bool m_https = false;
    Verification m_verification = NotVerified;
};
