#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QNetworkReply;

namespace ASSET_DOWNLOADER {
struct Asset {
    QString url;
    QString filePath; // empty when nothing was stored for the address
};
} // namespace ASSET_DOWNLOADER

// Fetches the pictures chat lines refer to, all at once, into a folder of its own and records
// every finished request (stored or not) in finishing order; assetsDidDownload follows the
// last one. Only https addresses on public hosts are fetched, each within a time-out and a
// size cap, written under a ".part" name and renamed only when complete.
class AssetDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    explicit AssetDownloader(QObject *parent = nullptr);
    ~AssetDownloader() override;

    void downloadAssets(const QStringList &addresses);
    void getAssets(QVector<ASSET_DOWNLOADER::Asset> &assets) const;
    QString saveFileName(const QUrl &url) const;
    bool saveToDisk(const QString &path, QIODevice *body);
    int runningCount() const { return m_running; }

    // The folder the pictures go to, created 0700; emptied once per run.
    static QString assetFolder();
    static void emptyAssetFolder();
    // Whether an address may be fetched at all.
    static bool isAllowed(const QUrl &url);
    // Tests reach their loopback fixture through this switch, set in code only.
    static void setLoopbackAllowedForTests(bool allowed);
    // Tests shorten the transfer time-out.
    static void setTimeoutForTests(int ms);

signals:
    void assetsDidDownload();

public slots:
    void downloadFinished(QNetworkReply *reply);

private:
    void record(const QString &url, const QString &path);

    QNetworkAccessManager m_network;
    QVector<QNetworkReply *> m_replies;
    QVector<ASSET_DOWNLOADER::Asset> m_assets;
    int m_running = 0;
};
