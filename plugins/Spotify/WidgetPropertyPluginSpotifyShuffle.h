#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the shuffle button: both sides editable through its tab strip.
class WidgetPropertyPluginSpotifyShuffle : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyShuffle(const QString &id = QString(), QWidget *parent = nullptr);
};
