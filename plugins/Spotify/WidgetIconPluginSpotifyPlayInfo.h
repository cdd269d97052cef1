#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class ScrollText;

// The face of the now-playing widget (3 x 2 cells): title and artist scrolling, the album
// cover, elapsed and total time and a progress bar over a play or stop artwork. It shares the
// family's sign-in states and device values; it has no action of its own.
class WidgetIconPluginSpotifyPlayInfo : public SpotifyKeyFace {
    Q_OBJECT
public:
    static constexpr int kWidth = 466;
    static constexpr int kHeight = 224;
    static constexpr int kNoMusicAfterMs = 11000;
    static constexpr int kCoverTimeoutMs = 10000;
    static constexpr qint64 kCoverMaxBytes = 4 * 1024 * 1024;
    static const QString kPlayingBarStyle;
    static const QString kPausedBarStyle;

    explicit WidgetIconPluginSpotifyPlayInfo(QWidget *parent = nullptr);
    ~WidgetIconPluginSpotifyPlayInfo() override;

    void showWidgetIconUi(QJsonObject &settings) override;
    static QString normalizeTimeNumber(int n);
    // The bar's percentage; never divides by zero.
    static int progressPercent(int progressMs, int durationMs);
    // The clock behind "no music data" (milliseconds); tests inject their own.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

    ScrollText *titleLabel() const { return m_title; }
    ScrollText *artistLabel() const { return m_artist; }
    QProgressBar *progressBar() const { return m_bar; }
    bool isPlaying() const { return m_bPlaying; }
    QString coverAddress() const { return m_coverUrl; }
    QMovie *artworkAnimation() const { return m_exMovie; }

public slots:
    void LoadHttpImage(const QString &address);

protected:
    void sendAction() override { }
    QString usageLabel() const override { return QString(); }
    void reportUsage() override { }
    QSize imageBox() const override { return QSize(450, 216); }
    float imageThreshold() const override { return 8.333333f; }
    void showPair() override;
    void onOpened() override;
    void enterClosedState(int state) override;
    void startCheckOnEntry() override;
    void onAnyPlayingPush() override;
    void onPlayingPush(const QJsonObject &params) override;
    void onDeviceCheckStart() override;

private:
    void disabledDisplay(const char *key);
    void showNoMusicData();
    void updateLabelImageEx(QLabel *label, const QString &path, const QSize &size);
    void receiveHttpPicture(QNetworkReply *reply);
    QString tr_(const char *key) const;

    QLabel *labelAlbumCover = nullptr;
    QLabel *labelSongName = nullptr;
    QLabel *labelArtist = nullptr;
    QLabel *labelTimeDuration = nullptr;
    QLabel *labelTimeCurrent = nullptr;
    QProgressBar *m_bar = nullptr;
    ScrollText *m_title = nullptr;
    ScrollText *m_artist = nullptr;
    bool m_bPlaying = false;
    QString m_cachedTitle;
    QString m_cachedArtist;
    QString m_coverUrl;
    int m_lastProgress = 0;
    qint64 m_lastPush = -1; // not started
    std::function<qint64()> m_now;
    QMovie *m_exMovie = nullptr;
    QNetworkAccessManager *m_network = nullptr; // child
    QPointer<QNetworkReply> m_coverReply;
};
