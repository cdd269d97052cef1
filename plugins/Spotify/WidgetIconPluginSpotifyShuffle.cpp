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
    // The press asks for the opposite of the held state and holds what it asked for, so that a
    // second press before the next push asks back. The pair shown follows the pushes only.
    m_bShuffle = !m_bShuffle;
    m_spotifyDelegate->setShuffleState(m_bShuffle);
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
