/*
 * Declares the shuffle plug-in, which overrides only setDefaults.
 */
#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The shuffle button.
class PluginSpotifyShuffle : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyShuffle(QObject *parent = nullptr);

protected:
    void setDefaults() override;
};
