/*
 * Builds the volume-up key: a constructor that gives the base its face, page and "Vol Up"
 * defaults, and nothing more.
 */
#include "plugins/Spotify/PluginSpotifyVolUp.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyVolUp.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyVolUp.h"

const QString PluginSpotifyVolUp::kCategory = QStringLiteral("com.quorvex.spotify.volume.up");

PluginSpotifyVolUp::PluginSpotifyVolUp(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyVolUp, new WidgetPropertyPluginSpotifyVolUp,
        SpotifyButtonInfo { QStringLiteral("Vol Up"), QStringLiteral(":/images/mainpage_btn_spotify_volumeup.png"),
            QStringLiteral("VolUp") })
{
    Q_UNUSED(parent)
}
