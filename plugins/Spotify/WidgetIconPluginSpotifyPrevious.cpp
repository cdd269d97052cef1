/*
 * Builds the previous-track key on the shared key face, with its name and picture, and makes each
 * press ask the Spotify delegate for the previous track.
 */
#include "plugins/Spotify/WidgetIconPluginSpotifyPrevious.h"

WidgetIconPluginSpotifyPrevious::WidgetIconPluginSpotifyPrevious(QWidget *parent)
    : SpotifyKeyFace(QStringLiteral("WidgetIconPluginSpotifyPrevious"),
        QStringLiteral(":/images/mainpage_btn_spotify_previous.png"), parent)
{
}

void WidgetIconPluginSpotifyPrevious::sendAction()
{
    m_spotifyDelegate->prevTrack();
}
