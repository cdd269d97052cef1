/*
 * Builds the shuffle key: the base's constructor defaults, with only the off picture replaced in
 * setDefaults.
 */
#include "plugins/Spotify/PluginSpotifyShuffle.h"

#include "plugins/Spotify/WidgetIconPluginSpotifyShuffle.h"
#include "plugins/Spotify/WidgetPropertyPluginSpotifyShuffle.h"

const QString PluginSpotifyShuffle::kCategory = QStringLiteral("com.quorvex.spotify.shuffle");

PluginSpotifyShuffle::PluginSpotifyShuffle(QObject *parent)
    : SpotifyButtonPlugin(new WidgetIconPluginSpotifyShuffle, new WidgetPropertyPluginSpotifyShuffle,
        SpotifyButtonInfo { QStringLiteral("Shuffle"), QStringLiteral(":/images/mainpage_btn_spotify_shuffle_on.gif"),
            QStringLiteral("Shuffle") })
{
    Q_UNUSED(parent)
}

// Only the off picture differs; the off title stays "Shuffle", the same as the on title.
void PluginSpotifyShuffle::setDefaults()
{
    SpotifyButtonPlugin::setDefaults();
    m_data.ImageOffFilename = QStringLiteral(":/images/mainpage_btn_spotify_shuffle_off.png");
}
