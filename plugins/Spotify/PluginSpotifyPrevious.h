/*
 * Declares the previous-track plug-in, which adds only its category and constructor.
 */
#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The previous-track button.
class PluginSpotifyPrevious : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyPrevious(QObject *parent = nullptr);
};
