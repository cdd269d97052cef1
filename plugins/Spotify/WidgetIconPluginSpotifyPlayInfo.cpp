/*
 * Builds and drives the now-playing face, a 466 x 224 panel of scrolling title and artist, album
 * cover, times and a progress bar laid over a play or stop artwork. Playing pushes feed
 * onPlayingPush, which changes each part only when its value differs from the cached one, and
 * start a cover download whose reply is kept only while it is still the latest. Closed states
 * replace the panel with a sign-in or premium message, and the periodic device check switches it
 * to a no-music message once no push has arrived for kNoMusicAfterMs while the state is normal.
 * Every picture goes through updateLabelImageEx, which keeps one shared animation for the whole
 * face.
 */
#include "plugins/Spotify/WidgetIconPluginSpotifyPlayInfo.h"
#include "platform/ImageFile.h"

#include "cloud/SafeUrl.h"
#include "cloud/ServiceRequest.h"
#include "plugins/Spotify/ScrollText.h"
#include "plugins/Spotify/SpotifyVolume.h"
#include "plugins/base/ScaleImageToFill.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>

namespace {
const QSize kCover(160, 160);
const QSize kArtwork(466, 224);
// Covers are small; anything larger than this is not a cover.
constexpr int kCoverMaxSide = 4096;

const QString kTitleStyle
    = QStringLiteral("color: rgb(255,255,255); font-size: %1px; font-weight: normal; border: none; "
                     "background: transparent;");

// One process-wide clock, started on its first call; it returns the milliseconds since then and is
// the default behind m_now.
qint64 steadyNow()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

const QString WidgetIconPluginSpotifyPlayInfo::kPlayingBarStyle
    = QStringLiteral("QProgressBar { border-radius: 2px; background-color: #000000; } QProgressBar::chunk { "
                     "background-color: #1DB954; } ");
const QString WidgetIconPluginSpotifyPlayInfo::kPausedBarStyle
    = QStringLiteral("QProgressBar { border-radius: 2px; background-color: #000000; } QProgressBar::chunk { "
                     "background-color: #BCBCBC; } ");

// The times and the bar's 24 set below are layout values that stand only until a push, the
// disabled display or the no-music display replaces them.
WidgetIconPluginSpotifyPlayInfo::WidgetIconPluginSpotifyPlayInfo(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyPlayInfo"),
        QStringLiteral(":/images/img_spotify_song_infro_stop.png"), parent)
    , m_now(steadyNow)
{
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    widgetPluginImageBar->setGeometry(0, 0, kWidth, kHeight);
    widgetPluginImageBar->setMinimumSize(kWidth, kHeight);
    widgetPluginImageBar->setStyleSheet(
        QStringLiteral("QWidget#widgetPluginImageBar {\nbackground-color: rgb(30,30,30);\nborder-radius: 3px;\n}"));
    for (QLabel *picture : { imgPluginImage, imgPluginImageOff, imgPluginImageClick })
        picture->setGeometry(0, 0, kWidth, kHeight);
    for (QLabel *title : { lblPluginImageText, lblPluginImageTextOff }) {
        title->setGeometry(0, 180, 450, 30);
        title->hide();
    }
    imgPluginImageOff->hide();

    // Each overlay label is a named, transparent child of the bar widget at the given rectangle,
    // so it goes with that widget.
    const auto label = [this](const char *name, const QRect &rect) {
        auto *l = new QLabel(widgetPluginImageBar);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(rect);
        l->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        return l;
    };
    labelAlbumCover = label("labelAlbumCover", QRect(16, 20, 160, 160));
    labelSongName = label("labelSongName", QRect(250, 74, 200, 30));
    labelArtist = label("labelArtist", QRect(250, 104, 200, 22));
    m_bar = new QProgressBar(widgetPluginImageBar);
    m_bar->setObjectName(QStringLiteral("progressBarPlay"));
    m_bar->setGeometry(16, 200, 434, 4);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setInvertedAppearance(false);
    m_bar->setValue(24);
    m_bar->setStyleSheet(kPausedBarStyle);
    labelTimeDuration = label("labelTimeDuration", QRect(400, 170, 52, 22));
    labelTimeDuration->setMinimumSize(52, 22);
    labelTimeDuration->setStyleSheet(
        QStringLiteral("color: rgb(120,120,120); font-size: 16px; background: transparent; border: none;"));
    labelTimeDuration->setText(QStringLiteral(" / 05:12"));
    labelTimeCurrent = label("labelTimeCurrent", QRect(325, 170, 71, 22));
    labelTimeCurrent->setMinimumHeight(22);
    labelTimeCurrent->setStyleSheet(
        QStringLiteral("color: rgb(161,161,161); font-size: 16px; background: transparent; border: none;"));
    labelTimeCurrent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelTimeCurrent->setText(QStringLiteral("00:12"));
    // The overlay above the form; the scrolling labels above everything.
    for (QWidget *w : { static_cast<QWidget *>(labelAlbumCover), static_cast<QWidget *>(labelSongName),
             static_cast<QWidget *>(labelArtist), static_cast<QWidget *>(m_bar),
             static_cast<QWidget *>(labelTimeDuration), static_cast<QWidget *>(labelTimeCurrent),
             static_cast<QWidget *>(imgPluginImageClick) })
        w->raise();
    // The manager is a child of the face and is deleted with it; every cover request goes through
    // it.
    m_network = new QNetworkAccessManager(this);

    // The scroll texts sit just over labelSongName and labelArtist and take their widths; only
    // they receive the title and artist, the plain labels only lend their geometry.
    m_title = new ScrollText(widgetPluginImageBar, QStringLiteral("Arial"), 20);
    m_title->setObjectName(QStringLiteral("scrollTitle"));
    m_title->setStyleSheet(kTitleStyle.arg(20));
    m_title->move(250, 73);
    m_title->setFixedWidth(labelSongName->width());
    m_artist = new ScrollText(widgetPluginImageBar, QStringLiteral("Arial"), 16);
    m_artist->setObjectName(QStringLiteral("scrollArtist"));
    m_artist->setStyleSheet(
        QStringLiteral("color: rgb(161,161,161); font-size: 16px; font-weight: normal; border: none; "
                       "background: transparent;"));
    m_artist->move(250, 103);
    m_artist->setFixedWidth(labelArtist->width());
    m_title->show();
    m_artist->show();
    onClosed();
}

// Aborting finishes the pending reply with an error, so receiveHttpPicture returns before touching
// the cover; the animation has no parent, so it is stopped and freed here.
WidgetIconPluginSpotifyPlayInfo::~WidgetIconPluginSpotifyPlayInfo()
{
    if (m_coverReply)
        m_coverReply->abort();
    if (m_exMovie) {
        m_exMovie->stop();
        m_exMovie->deleteLater();
    }
}

QString WidgetIconPluginSpotifyPlayInfo::tr_(const char *key) const
{
    return QCoreApplication::translate("WidgetIconPluginSpotifyPlayInfo", key);
}

// Pads to two digits: 5 gives "05" and 12 gives "12"; values above 99, such as 125, stay as they
// are.
QString WidgetIconPluginSpotifyPlayInfo::normalizeTimeNumber(int n)
{
    return n > 9 ? QString::number(n) : QStringLiteral("0") + QString::number(n);
}

// Integer steps of one hundredth: a 200000 ms track at 50000 ms gives hundredth 2000 and 25 %; a
// 50 ms track has hundredth 0, so only the end reads 100.
int WidgetIconPluginSpotifyPlayInfo::progressPercent(int progressMs, int durationMs)
{
    if (durationMs <= 0)
        return 0;
    const int hundredth = durationMs / 100;
    if (hundredth == 0) // under 100 ms: the divisor would be zero
        return progressMs >= durationMs ? 100 : 0;
    return progressMs / hundredth;
}

// Only the artwork shows: both text labels and the off picture stay hidden, since this face shows
// its texts through the scroll labels.
void WidgetIconPluginSpotifyPlayInfo::showPair()
{
    imgPluginImage->show();
    imgPluginImageOff->hide();
    lblPluginImageTextOff->hide();
    lblPluginImageText->hide();
}

// Clearing the caches makes the next push write title and artist even when unchanged; the title
// goes back to its 74 px line and 20 px size, which the disabled display had moved to 101 and 18.
void WidgetIconPluginSpotifyPlayInfo::onOpened()
{
    m_cachedTitle.clear();
    m_cachedArtist.clear();
    m_title->move(250, 74);
    m_title->setStyleSheet(kTitleStyle.arg(20));
    m_title->setText(QString());
    m_artist->setText(QString());
}

// A repeat of the current state does nothing; the premium state picks the premium message and any
// other closed state the sign-in message.
void WidgetIconPluginSpotifyPlayInfo::enterClosedState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_cachedTitle.clear();
    m_cachedArtist.clear();
    disabledDisplay(state == STATE_SPOTIFY_NEED_PREMIUM ? "LAB_SP_WG_PREMIUM" : "LAB_SP_LOGIN_FIRST");
}

// The message takes the title's place, lower and smaller, with the artist empty and the bar paused
// at 0; clearing m_coverUrl makes the next push fetch the cover again even at the same address.
void WidgetIconPluginSpotifyPlayInfo::disabledDisplay(const char *key)
{
    onClosed();
    m_title->move(250, 101);
    m_title->setStyleSheet(kTitleStyle.arg(18));
    m_title->setText(tr_(key));
    m_artist->setText(QString());
    m_bar->setStyleSheet(kPausedBarStyle);
    m_bPlaying = false;
    updateLabelImageEx(labelAlbumCover, QStringLiteral(":/images/img_music_disable.png"), kCover);
    m_coverUrl.clear();
    labelTimeCurrent->clear();
    labelTimeDuration->clear();
    m_bar->setValue(0);
}

// Stamping the time here starts the no-music count from entry; while m_lastPush is still -1 the
// check never fires.
void WidgetIconPluginSpotifyPlayInfo::startCheckOnEntry()
{
    m_lastPush = m_now();
    m_deviceCheckTimer.start(checkPeriodMs());
}

// Every playing push restarts the no-music count, whichever face-specific handling follows.
void WidgetIconPluginSpotifyPlayInfo::onAnyPlayingPush()
{
    m_lastPush = m_now();
}

// Title and artist are written to the scroll texts only when they differ from the cached ones.
void WidgetIconPluginSpotifyPlayInfo::onPlayingPush(const QJsonObject &params)
{
    qDebug() << "[MSG][OnDelegateSpotifyResponse] Parsing song info...";
    const QJsonObject track = params.value(QStringLiteral("track")).toObject();
    const QString title = track.value(QStringLiteral("name")).toString();
    if (title != m_cachedTitle) {
        m_cachedTitle = title;
        m_title->setText(title);
    }
    const QString artist = params.value(QStringLiteral("artist")).toObject().value(QStringLiteral("name")).toString();
    if (artist != m_cachedArtist) {
        m_cachedArtist = artist;
        m_artist->setText(artist);
    }
    // Minutes and seconds from milliseconds: 312000 gives 312000 / 60000 = 5 and 312 - 60 * 5 =
    // 12, so "/ 05:12"; a missing or fractional value reads as 0 and gives "/ 00:00".
    const int d = SpotifyVolume::wholeNumber(track.value(QStringLiteral("duration_ms")));
    labelTimeDuration->setText(QStringLiteral("/ ") + normalizeTimeNumber(d / 60000) + QLatin1Char(':')
        + normalizeTimeNumber(d / 1000 - 60 * (d / 60000)));
    const int p = SpotifyVolume::wholeNumber(track.value(QStringLiteral("progress_ms")));
    labelTimeCurrent->setText(
        normalizeTimeNumber(p / 60000) + QLatin1Char(':') + normalizeTimeNumber(p / 1000 - 60 * (p / 60000)));
    const QString cover
        = params.value(QStringLiteral("album")).toObject().value(QStringLiteral("image_url")).toString();
    // An empty address keeps the current cover, and an address equal to the last one is not
    // fetched again.
    if (!cover.isEmpty() && cover != m_coverUrl) {
        m_coverUrl = cover;
        LoadHttpImage(cover);
    }
    const bool playing = params.value(QStringLiteral("is_playing")).toBool(false);
    // A change of playing state swaps the artwork between the animated play picture and the still
    // stop picture, and the bar's colour further down.
    const bool playingChanged = playing != m_bPlaying;
    if (playingChanged) {
        m_bPlaying = playing;
        updateLabelImageEx(imgPluginImage,
            playing ? QStringLiteral(":/images/img_spotify_song_infro_play.gif")
                    : QStringLiteral(":/images/img_spotify_song_infro_stop.png"),
            kArtwork);
    }
    // The bar is set only when the whole percentage changes, so most pushes within one percent
    // leave it alone.
    const int percent = progressPercent(p, d);
    if (percent != m_lastProgress) {
        m_lastProgress = percent;
        m_bar->setValue(percent);
    }
    if (playingChanged)
        m_bar->setStyleSheet(playing ? kPlayingBarStyle : kPausedBarStyle);
    qDebug() << "[MSG][OnDelegateSpotifyResponse] Parsing song info...Completed.";
}

// Fires only after a check has started, only in the normal state, and only once at least
// kNoMusicAfterMs passed: a push at 3000 and a tick at 14000 give 11000, enough.
void WidgetIconPluginSpotifyPlayInfo::onDeviceCheckStart()
{
    if (m_lastPush >= 0 && m_now() - m_lastPush >= kNoMusicAfterMs && m_state == STATE_SPOTIFY_NORMAL)
        showNoMusicData();
}

// The cached title guards the whole reset, so later ticks repeat nothing; since the cache then
// holds the no-music text, the next push with a real title differs and replaces it.
void WidgetIconPluginSpotifyPlayInfo::showNoMusicData()
{
    qDebug() << "[MSG][SPOTIFY_INFO] timeout process...";
    const QString noMusic = tr_("LAB_SP_WG_NO_MUSIC_DATA");
    if (m_cachedTitle != noMusic) {
        m_cachedTitle = noMusic;
        m_title->setText(noMusic);
        m_bar->setStyleSheet(kPausedBarStyle);
        m_bPlaying = false;
        updateLabelImageEx(labelAlbumCover, QStringLiteral(":/images/img_no_music.png"), kCover);
        m_coverUrl.clear();
        labelTimeCurrent->clear();
        labelTimeDuration->clear();
        m_bar->setValue(0);
    }
    if (!m_cachedArtist.isEmpty()) {
        m_cachedArtist.clear();
        m_artist->setText(QString());
    }
}

// After the base shows its settings, the off picture is reloaded and the artwork forced back to
// the one matching m_bPlaying, at the panel's full size.
void WidgetIconPluginSpotifyPlayInfo::showWidgetIconUi(QJsonObject &settings)
{
    SpotifyKeyFace::showWidgetIconUi(settings);
    UpdateLabelImage(imgPluginImageOff, m_offImagePath, m_offMovie);
    imgPluginImage->setScaledContents(true);
    updateLabelImageEx(imgPluginImage,
        m_bPlaying ? QStringLiteral(":/images/img_spotify_song_infro_play.gif")
                   : QStringLiteral(":/images/img_spotify_song_infro_stop.png"),
        kArtwork);
}

// Backslashes become slashes before reading; a still picture scaled to fill the size is set first,
// and a gif then replaces it with the shared animation.
void WidgetIconPluginSpotifyPlayInfo::updateLabelImageEx(QLabel *label, const QString &rawPath, const QSize &size)
{
    QString path = rawPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    label->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;"));
    label->setMovie(nullptr);
    label->setPixmap(QPixmap::fromImage(scaleImageToFill(ImageFile::read(path, size), size)));
    // One animation slot for the whole face: any new picture ends the running animation.
    if (m_exMovie) {
        m_exMovie->stop();
        m_exMovie->deleteLater();
        m_exMovie = nullptr;
    }
    // Only gif paths animate; the movie has no parent, so it is freed either here on the next
    // picture or in the destructor.
    if (path.endsWith(QLatin1String(".gif"))) {
        m_exMovie = new QMovie();
        ImageFile::play(*m_exMovie, path);
        m_exMovie->setScaledSize(size);
        label->setMovie(m_exMovie);
        m_exMovie->start();
    }
}

// The caller has already stored the address in m_coverUrl, so a refused address is not tried again
// until the address changes or the display clears it.
void WidgetIconPluginSpotifyPlayInfo::LoadHttpImage(const QString &address)
{
    qDebug() << "[MSG][LoadHttpImage]" << address;
    // Only the latest address counts: a slow reply for the track before must not win.
    if (m_coverReply) {
        // m_coverReply is cleared before the abort so that the aborted reply's finished handler
        // finds a mismatch and returns at once.
        QNetworkReply *old = m_coverReply;
        m_coverReply = nullptr;
        old->abort();
    }
    const QUrl url(address);
    if (!SafeUrl::isAllowed(url)) {
        qWarning() << "[MSG][LoadHttpImage] refused cover address";
        return;
    }
    // The request gives up after kCoverTimeoutMs without transfer, and redirects may not move from
    // a secure scheme to a less secure one.
    QNetworkRequest request(url);
    request.setTransferTimeout(kCoverTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_coverReply = reply;
    // The transfer time-out above; the cap holds even before progress is reported.
    ServiceRequest::limit(reply, { kCoverMaxBytes, 0 });
    // The reply is captured so that its handler can tell whether it is still the latest request.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { receiveHttpPicture(reply); });
}

// Every check that fails (error, body over kCoverMaxBytes, probe refusal, a side over
// kCoverMaxSide, failed decode) leaves the current cover as it is.
void WidgetIconPluginSpotifyPlayInfo::receiveHttpPicture(QNetworkReply *reply)
{
    qDebug() << "[MSG][receiveHttpPicture] ENTRY";
    // Scheduling the deletion first frees the reply on every return path, stale ones included.
    reply->deleteLater();
    if (reply != m_coverReply)
        return; // a cover of an earlier address
    m_coverReply = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QByteArray body = ServiceRequest::readBody(reply);
    if (body.size() > kCoverMaxBytes)
        return;
    // The size read from the picture's own structure, not a header's word.
    const ImageFile::Probe probe = ImageFile::probe(body, kCover);
    const QSize size = probe.size;
    if (!probe.refusal.isEmpty() || size.width() > kCoverMaxSide || size.height() > kCoverMaxSide) {
        qWarning() << "[MSG][receiveHttpPicture] not a cover picture" << size << probe.refusal;
        return;
    }
    const QImage cover = ImageFile::decode(body, kCover);
    if (cover.isNull())
        return;
    // The label's movie is cleared before the pixmap so the downloaded cover is what the label
    // shows.
    labelAlbumCover->setMovie(nullptr);
    labelAlbumCover->setPixmap(QPixmap::fromImage(scaleImageToFill(cover, kCover)));
}
