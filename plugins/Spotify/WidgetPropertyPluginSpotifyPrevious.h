#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the previous-track button.
class WidgetPropertyPluginSpotifyPrevious : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyPrevious(const QString &id = QString(), QWidget *parent = nullptr);
};
