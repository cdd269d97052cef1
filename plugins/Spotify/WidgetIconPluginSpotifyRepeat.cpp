/*
 * Drives the repeat key. It adds a third picture and title pair for repeat off beside the base's
 * on and off pairs, and shows the pair that matches the repeat_state each playing push reports. A
 * press asks the delegate for the next mode in the cycle 0 -> 2 -> 1 -> 0. A burst of presses
 * starts or extends one single-shot usage timer, and when the timer fires with no press since, one
 * analytics record carries the last press's label. The extra-settings hooks carry the repeat-off
 * title and picture.
 */
#include "plugins/Spotify/WidgetIconPluginSpotifyRepeat.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/Spotify/SpotifyVolume.h"

#include <QDebug>
#include <QLabel>
#include <QMovie>

namespace {
// Read only when a face is constructed, so a later call to setUsageDelayForTests leaves the timers
// of existing faces unchanged.
int g_usageDelayMs = WidgetIconPluginSpotifyRepeat::kUsageDelayMs;
}

void WidgetIconPluginSpotifyRepeat::setUsageDelayForTests(int ms)
{
    g_usageDelayMs = ms;
}

WidgetIconPluginSpotifyRepeat::WidgetIconPluginSpotifyRepeat(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyRepeat"),
        QStringLiteral(":/images/mainpage_btn_spotify_repeat_on.gif"), parent)
{
    // %1 takes a resource path. The off pair's picture becomes the repeat-track animation, so mode
    // 1 shows that picture.
    const QString picture = QStringLiteral("border:0px;background-color:#00000000;\nbackground-image: url(%1);");
    imgPluginImageOff->setStyleSheet(picture.arg(QStringLiteral(":/images/mainpage_btn_spotify_repeat_track_on.gif")));
    // Parented to the picture bar and sized like the face, so it stacks exactly over the other two
    // pictures.
    imgPluginImageRepeatOff = new QLabel(widgetPluginImageBar);
    imgPluginImageRepeatOff->setObjectName(QStringLiteral("imgPluginImageRepeatOff"));
    imgPluginImageRepeatOff->setGeometry(0, 0, kFaceWidth, kFaceHeight);
    imgPluginImageRepeatOff->setMinimumSize(75, 54);
    imgPluginImageRepeatOff->setAlignment(Qt::AlignCenter);
    imgPluginImageRepeatOff->setStyleSheet(picture.arg(QStringLiteral(":/images/mainpage_btn_spotify_repeat_off.png")));
    lblPluginImageTextRepeatOff = new QLabel(widgetPluginImageBar);
    lblPluginImageTextRepeatOff->setObjectName(QStringLiteral("lblPluginImageTextRepeatOff"));
    // Copies the geometry, font and style of the on title, so all three titles look alike in one
    // place.
    lblPluginImageTextRepeatOff->setGeometry(lblPluginImageText->geometry());
    lblPluginImageTextRepeatOff->setMinimumSize(75, 18);
    lblPluginImageTextRepeatOff->setFont(lblPluginImageText->font());
    lblPluginImageTextRepeatOff->setStyleSheet(lblPluginImageText->styleSheet());
    lblPluginImageTextRepeatOff->setAlignment(Qt::AlignCenter);
    // Bottom to top: the repeat-off pair under the other two, the overlay on top.
    lblPluginImageTextRepeatOff->lower();
    imgPluginImageRepeatOff->lower();
    // Single-shot: one timeout per start. GA_WriteeExecuteWidgetRepeat restarts the timer itself
    // when presses went on.
    m_usageTimer.setSingleShot(true);
    m_usageTimer.setInterval(g_usageDelayMs);
    connect(&m_usageTimer, &QTimer::timeout, this, &WidgetIconPluginSpotifyRepeat::GA_WriteeExecuteWidgetRepeat);
    // Starts on the repeat-off pair, which matches the initial mode of 0.
    showRepeatPair(0);
}

WidgetIconPluginSpotifyRepeat::~WidgetIconPluginSpotifyRepeat()
{
    // A pending usage report is dropped with the face.
    m_usageTimer.stop();
    if (m_repeatOffMovie) {
        m_repeatOffMovie->stop();
        m_repeatOffMovie->deleteLater();
    }
}

// Checks the on picture, then the off picture. Anything else counts as the repeat-off pair, so the
// result is 0 even if every picture were hidden.
int WidgetIconPluginSpotifyRepeat::shownPair() const
{
    if (!imgPluginImage->isHidden())
        return 2;
    if (!imgPluginImageOff->isHidden())
        return 1;
    return 0;
}

// Modes 0 to 2 leave exactly one pair visible, and any other value hides the on and off pairs. The
// repeat-off labels are touched only once they exist.
void WidgetIconPluginSpotifyRepeat::showRepeatPair(int mode)
{
    imgPluginImage->setVisible(mode == 2);
    lblPluginImageText->setVisible(mode == 2);
    imgPluginImageOff->setVisible(mode == 1);
    lblPluginImageTextOff->setVisible(mode == 1);
    if (imgPluginImageRepeatOff) {
        imgPluginImageRepeatOff->setVisible(mode == 0);
        lblPluginImageTextRepeatOff->setVisible(mode == 0);
    }
}

void WidgetIconPluginSpotifyRepeat::onPlayingPush(const QJsonObject &params)
{
    qDebug() << "[MSG][OnDelegateSpotifyResponse](repeat) Parsing song info...";
    m_nCurrentMode = SpotifyVolume::wholeNumber(params.value(QStringLiteral("repeat_state")));
    // m_nCurrentMode takes the pushed value before this comparison, so a push always overrides a
    // press's stepping, even when nothing is redrawn.
    if (m_nCurrentMode == m_nShownMode)
        return;
    m_nShownMode = m_nCurrentMode;
    // For example, a pushed 3 is stored in both fields, but the previously shown pair stays
    // visible.
    if (m_nShownMode < 0 || m_nShownMode > 2)
        return; // remembered, but no pair of its own
    showRepeatPair(m_nShownMode);
    qDebug() << (m_nShownMode == 2 ? "[MSG][Notification] Repeat state=All."
            : m_nShownMode == 1    ? "[MSG][Notification] Repeat state=Track One."
                                   : "[MSG][Notification] Repeat state=OFF.");
}

void WidgetIconPluginSpotifyRepeat::onClosedHook()
{
    // After closing, both fields read repeat off, so the next press asks for mode 2 and a push of
    // 0 redraws nothing.
    m_nCurrentMode = 0;
    m_nShownMode = 0;
}

void WidgetIconPluginSpotifyRepeat::startCheckOnEntry()
{
    // Each entry restarts the device check with the base's period.
    m_deviceCheckTimer.start(checkPeriodMs());
}

void WidgetIconPluginSpotifyRepeat::sendAction()
{
    // Zero or below goes to 2, and anything else steps down by one: 0 -> 2, 2 -> 1, 1 -> 0.
    const int next = m_nCurrentMode <= 0 ? 2 : m_nCurrentMode - 1;
    m_spotifyDelegate->setRepeateState(next);
    // The next press goes on from here; the next push still says what the player holds.
    m_nCurrentMode = next;
    qDebug() << (next == 2 ? "[MSG][Exe_repeat] Set Repeat state=All."
            : next == 1    ? "[MSG][Exe_repeat] Set Repeat state=Track One."
                           : "[MSG][Exe_repeat] Set Repeat state=OFF.");
    const QString label = next == 2 ? QStringLiteral("PluginSpotifyRepeatAll")
        : next == 1                 ? QStringLiteral("PluginSpotifyRepeatOne")
                                    : QStringLiteral("PluginSpotifyRepeatOff");
    // An empty label means no report is pending. The first press of a burst starts the timer, and
    // later presses only set a flag, so the flag adds one more full period when the timer fires.
    if (m_pendingLabel.isEmpty())
        m_usageTimer.start();
    else
        m_bPressedAgain = true;
    // The eventual report names only the mode of the last press.
    m_pendingLabel = label;
}

void WidgetIconPluginSpotifyRepeat::reportUsage()
{
    // Reported later, once the presses stop (GA_WriteeExecuteWidgetRepeat).
}

void WidgetIconPluginSpotifyRepeat::GA_WriteeExecuteWidgetRepeat()
{
    qDebug() << "[MSG][GA_WriteeExecuteWidgetRepeat]ENTRY";
    // Presses during the last period cost one more wait. For example, with 3000 ms and presses at
    // 0 s and 2 s, the timer fires at 3 s, sees the flag, restarts, and writes at 6 s.
    if (m_bPressedAgain) {
        m_bPressedAgain = false;
        m_usageTimer.start();
        qDebug() << "[MSG][GA_WriteeExecuteWidgetRepeat]wait next!";
        return;
    }
    // Without an analytics object nothing is written, but the label is still cleared below.
    if (m_analytics) {
        m_analytics->updateTrackingData(
            QStringLiteral("ExecuteWidget"), QStringLiteral("PluginSpotify"), m_pendingLabel, 1);
        qDebug() << "[MSG][GA_WriteeExecuteWidgetRepeat]..Wrote=" << m_pendingLabel;
    }
    // An empty label lets the next press start a new burst.
    m_pendingLabel.clear();
    qDebug() << "[MSG][GA_WriteeExecuteWidgetRepeat]..Completed!";
}

void WidgetIconPluginSpotifyRepeat::setTitleRepeatOff(const QString &title)
{
    m_strTitleRepeatOff = title;
    lblPluginImageTextRepeatOff->setText(title);
    // Saves the profile on every title change, even when the title is unchanged.
    saveProfile();
}

void WidgetIconPluginSpotifyRepeat::setRepeatOffImage(const QString &path)
{
    m_repeatOffImagePath = path;
    // The path is kept in any case, but the profile is saved only when UpdateLabelImage reports
    // success.
    if (UpdateLabelImage(imgPluginImageRepeatOff, path, m_repeatOffMovie))
        saveProfile();
}

void WidgetIconPluginSpotifyRepeat::showExtraSettings(QJsonObject &settings)
{
    m_strTitleRepeatOff = settings.value(QStringLiteral("titleRepeatOff")).toString();
    lblPluginImageTextRepeatOff->setText(m_strTitleRepeatOff);
    // Reapplies the off pair's picture from the path the base holds.
    UpdateLabelImage(imgPluginImageOff, m_offImagePath, m_offMovie);
    m_repeatOffImagePath = settings.value(QStringLiteral("ImageRepeatOffFilename")).toString();
    UpdateLabelImage(imgPluginImageRepeatOff, m_repeatOffImagePath, m_repeatOffMovie);
}

void WidgetIconPluginSpotifyRepeat::writeExtraSettings(QJsonObject &settings) const
{
    settings.insert(QStringLiteral("TitleTextRepeatOff"), m_strTitleRepeatOff);
    settings.insert(QStringLiteral("ImageRepeatOffFilename"), m_repeatOffImagePath);
}
