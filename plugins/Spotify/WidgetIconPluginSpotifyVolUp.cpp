#include "plugins/Spotify/WidgetIconPluginSpotifyVolUp.h"

#include "plugins/Spotify/SpotifyVolume.h"

#include <QDebug>
#include <QLoggingCategory>

WidgetIconPluginSpotifyVolUp::WidgetIconPluginSpotifyVolUp(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyVolUp"),
        QStringLiteral(":/images/mainpage_btn_spotify_volumeup.png"), parent)
{
    // Each tick says what it does before the family's work.
    connect(&m_deviceCheckTimer, &QTimer::timeout, this, [] {
        qDebug() << "[MSG][SPOTIFY_INFO] timeout process...";
        if (isSpotifyLogin())
            qDebug() << "[MSG][SPOTIFY_INFO] timeout process...logined and Oauth again.";
    });
}

void WidgetIconPluginSpotifyVolUp::onPlayingPush(const QJsonObject &params)
{
    qDebug() << "[MSG][OnDelegateSpotifyResponse] Parsing song info...";
    m_nVolume = SpotifyVolume::keptVolume(params);
    qDebug() << "[MSG][Notify_VOL_UP] vol=" << m_nVolume;
}

void WidgetIconPluginSpotifyVolUp::sendAction()
{
    const int volume = qMin(m_nVolume + kStep, 100);
    if (volume == m_nVolume)
        return;
    m_spotifyDelegate->setVolume(volume);
    // The next press steps from here, not again from the last push; a push still overrides.
    m_nVolume = volume;
}

void WidgetIconPluginSpotifyVolUp::startCheckOnEntry()
{
    m_deviceCheckTimer.start(checkPeriodMs()); // every entry restarts the period
}

void WidgetIconPluginSpotifyVolUp::onRefusedByPush()
{
    m_deviceCheckTimer.stop();
}
