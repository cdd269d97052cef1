#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

// The face of the volume-up button: steps the playing device's volume by five points from
// the volume the last playing push reported, or the one its last press asked for since.
class WidgetIconPluginSpotifyVolUp : public SpotifyKeyFace {
    Q_OBJECT
public:
    static constexpr int kStep = 5;
    explicit WidgetIconPluginSpotifyVolUp(QWidget *parent = nullptr);
    int keptVolume() const { return m_nVolume; }

protected:
    void sendAction() override;
    QString usageLabel() const override { return QStringLiteral("VolUp"); }
    void onPlayingPush(const QJsonObject &params) override;
    void startCheckOnEntry() override;
    void onRefusedByPush() override;

private:
    int m_nVolume = 0;
};
