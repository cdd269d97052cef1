#include "plugins/Spotify/WidgetIconPluginSpotifyVolDown.h"

#include "plugins/Spotify/SpotifyVolume.h"

WidgetIconPluginSpotifyVolDown::WidgetIconPluginSpotifyVolDown(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyVolDown"),
        QStringLiteral(":/images/mainpage_btn_spotify_volumedown.png"), parent)
{
}

void WidgetIconPluginSpotifyVolDown::onPlayingPush(const QJsonObject &params)
{
    m_nVolume = SpotifyVolume::keptVolume(params);
}

void WidgetIconPluginSpotifyVolDown::sendAction()
{
    const int volume = qMax(m_nVolume - kStep, 0);
    if (volume == m_nVolume)
        return;
    m_spotifyDelegate->setVolume(volume);
    // The next press steps from here, not again from the last push; a push still overrides.
    m_nVolume = volume;
}

void WidgetIconPluginSpotifyVolDown::startCheckOnEntry()
{
    m_deviceCheckTimer.start(checkPeriodMs()); // every entry restarts the period
}
