#include "plugins/Spotify/WidgetIconPluginSpotifyShuffle.h"

#include <QLabel>

WidgetIconPluginSpotifyShuffle::WidgetIconPluginSpotifyShuffle(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyShuffle"),
        QStringLiteral(":/images/mainpage_btn_spotify_shuffle_on.gif"), parent)
{
    imgPluginImageOff->setStyleSheet(QStringLiteral("border:0px;background-color:#00000000;\nbackground-image: "
                                                    "url(:/images/mainpage_btn_spotify_shuffle_off.png);"));
    uiSetOffState(); // closed from construction on
}

void WidgetIconPluginSpotifyShuffle::uiSetOnState()
{
    showOnPair(true);
}

void WidgetIconPluginSpotifyShuffle::uiSetOffState()
{
    showOnPair(false);
}

void WidgetIconPluginSpotifyShuffle::onPlayingPush(const QJsonObject &params)
{
    const QJsonValue state = params.value(QStringLiteral("shuffle_state"));
    m_bShuffle = state.isBool() && state.toBool();
    if (m_bShuffle)
        uiSetOnState();
    else
        uiSetOffState();
}

void WidgetIconPluginSpotifyShuffle::sendAction()
{
    // The press asks for the opposite of what the player last reported; the face follows the
    // next push, never the press.
    m_spotifyDelegate->setShuffleState(!m_bShuffle);
}

void WidgetIconPluginSpotifyShuffle::startCheckOnEntry()
{
    m_deviceCheckTimer.start(checkPeriodMs());
}

void WidgetIconPluginSpotifyShuffle::showExtraSettings(QJsonObject &settings)
{
    UpdateLabelImage(imgPluginImageOff, m_offImagePath, m_offMovie);
    Q_UNUSED(settings)
}
