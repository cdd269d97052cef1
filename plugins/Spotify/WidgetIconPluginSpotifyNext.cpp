#include "plugins/Spotify/WidgetIconPluginSpotifyNext.h"

WidgetIconPluginSpotifyNext::WidgetIconPluginSpotifyNext(QWidget *parent)
    : SpotifyKeyFace(
        QStringLiteral("WidgetIconPluginSpotifyNext"), QStringLiteral(":/images/mainpage_btn_spotify_next.png"), parent)
{
}

void WidgetIconPluginSpotifyNext::sendAction()
{
    m_spotifyDelegate->nextTrack();
}

// The device values every Spotify face of the process shares.
int g_nDeviceCount = 0;
bool g_bGetDeviceListDone = false;
QMutex g_lockGetDeviceList;
