#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the volume-down button.
class WidgetPropertyPluginSpotifyVolDown : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyVolDown(const QString &id = QString(), QWidget *parent = nullptr);
};
