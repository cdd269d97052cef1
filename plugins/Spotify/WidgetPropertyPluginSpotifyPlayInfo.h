#pragma once

#include "plugins/Spotify/SpotifyPropertyPage.h"

// The settings page of the now-playing widget: the family's page frame with the title edit
// and the warning line only; the picture editing and tabs are hidden for good.
class WidgetPropertyPluginSpotifyPlayInfo : public SpotifyPropertyPage {
    Q_OBJECT
public:
    explicit WidgetPropertyPluginSpotifyPlayInfo(const QString &id = QString(), QWidget *parent = nullptr);
};
