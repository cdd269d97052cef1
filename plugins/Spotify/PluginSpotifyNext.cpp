/*
 * Defines the next-track button. It gives SpotifyButtonPlugin its icon widget, its property widget
 * and an info triple of display name, image path and the string NextSong, and ignores the parent
 * argument.
 */
#include "plugins/Spotify/PluginSpotifyNext.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyNext.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyNext.h"

const QString PluginSpotifyNext::kCategory = QStringLiteral("com.quorvex.spotify.next");

PluginSpotifyNext::PluginSpotifyNext(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyNext, new WidgetPropertyPluginSpotifyNext,
        SpotifyButtonInfo { QStringLiteral("Next"), QStringLiteral(":/images/mainpage_btn_spotify_next.png"),
            QStringLiteral("NextSong") })
{
    Q_UNUSED(parent)
}
