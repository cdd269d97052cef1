/*
 * Declares the next-track button and its category string, defined in the matching source.
 */
#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The next-track button.
class PluginSpotifyNext : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyNext(QObject *parent = nullptr);
};
