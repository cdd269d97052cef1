/*
 * Builds the previous-track key: only a constructor that hands the base its face, page and
 * "Previous" defaults, so all behaviour comes from SpotifyButtonPlugin.
 */
#include "plugins/Spotify/PluginSpotifyPrevious.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyPrevious.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPrevious.h"

const QString PluginSpotifyPrevious::kCategory = QStringLiteral("com.quorvex.spotify.previous");

PluginSpotifyPrevious::PluginSpotifyPrevious(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyPrevious, new WidgetPropertyPluginSpotifyPrevious,
        SpotifyButtonInfo { QStringLiteral("Previous"), QStringLiteral(":/images/mainpage_btn_spotify_previous.png"),
            QStringLiteral("PreviousSong") })
{
    Q_UNUSED(parent)
}
