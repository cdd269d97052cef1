#pragma once

#include "plugins/Spotify/SpotifyButtonPlugin.h"

// The now-playing widget (3 x 2): the family's plug-in without a pressed state or an action.
class PluginSpotifyPlayInfo : public SpotifyButtonPlugin {
    Q_OBJECT
public:
    static const QString kCategory;
    explicit PluginSpotifyPlayInfo(QObject *parent = nullptr);
    void eventReceived(const QJsonObject &event, QJsonObject &reply) override;
};
