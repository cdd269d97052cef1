#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the volume-up button.
class WidgetPropertyPluginSpotifyVolUp : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyVolUp(const QString &id = QString(), QWidget *parent = nullptr);
};
