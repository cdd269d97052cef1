/*
 * Builds the volume-down key: a constructor that gives the base its face, page and "Vol Down"
 * defaults, and nothing more.
 */
#include "plugins/Spotify/PluginSpotifyVolDown.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyVolDown.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyVolDown.h"

const QString PluginSpotifyVolDown::kCategory = QStringLiteral("com.quorvex.spotify.volume.down");

PluginSpotifyVolDown::PluginSpotifyVolDown(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyVolDown, new WidgetPropertyPluginSpotifyVolDown,
        SpotifyButtonInfo { QStringLiteral("Vol Down"), QStringLiteral(":/images/mainpage_btn_spotify_volumedown.png"),
            QStringLiteral("VolDown") })
{
    Q_UNUSED(parent)
}
