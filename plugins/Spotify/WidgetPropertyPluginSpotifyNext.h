#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the next-track button.
class WidgetPropertyPluginSpotifyNext : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyNext(const QString &id = QString(), QWidget *parent = nullptr);
};
