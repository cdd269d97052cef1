/*
 * Defines the song-information plug-in on SpotifyButtonPlugin, built like the other Spotify
 * buttons. It drops key-down and key-up events before the base class sees them.
 */
#include "plugins/Spotify/PluginSpotifyPlayInfo.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyPlayInfo.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyPlayInfo.h"

const QString PluginSpotifyPlayInfo::kCategory = QStringLiteral("com.quorvex.spotify.info");

PluginSpotifyPlayInfo::PluginSpotifyPlayInfo(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyPlayInfo, new WidgetPropertyPluginSpotifyPlayInfo,
        SpotifyButtonInfo { QStringLiteral("Song Information"),
            QStringLiteral(":/images/touchpanel_widget_spotify_songinfor.png"), QStringLiteral("PlayingInfo") })
{
    Q_UNUSED(parent)
}

void PluginSpotifyPlayInfo::eventReceived(const QJsonObject &event, QJsonObject &reply)
{
    // The widget shows no pressed state: key events change nothing.
    const QString type = event.value(QStringLiteral("event")).toObject().value(QStringLiteral("type")).toString();
    // The type is read from event.event.type. A missing level gives a type that matches neither
    // key event, so such events still go to the base handler.
    if (type == QLatin1String("qrv.kd.plugin.event.key.down") || type == QLatin1String("qrv.kd.plugin.event.key.up"))
        return;
    SpotifyButtonPlugin::eventReceived(event, reply);
}
