/*
 * Declares the volume-down plug-in, which adds only its category.
 */
#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The volume-down button.
class PluginSpotifyVolDown : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyVolDown(QObject *parent = nullptr);
};
