/*
 * Declares the volume-up plug-in, which adds only its category.
 */
#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The volume-up button.
class PluginSpotifyVolUp : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyVolUp(QObject *parent = nullptr);
};
