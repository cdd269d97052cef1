#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

// The face of the shuffle button: shows the player's shuffle state (the on pair while it is
// on, the off pair otherwise and while closed) and asks for the opposite on a press. It holds
// the state the last push reported or, after a press, the one the press asked for.
class WidgetIconPluginSpotifyShuffle : public SpotifyKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginSpotifyShuffle(QWidget *parent = nullptr);
    bool heldShuffle() const { return m_bShuffle; }
    bool showsOnPair() const { return !imgPluginImage->isHidden(); }

public slots:
    void uiSetOnState();
    void uiSetOffState();

protected:
    void sendAction() override;
    QString usageLabel() const override { return QStringLiteral("Shuffle"); }
    // Read after the press: the state it turned away from.
    uint usageValue() const override { return m_bShuffle ? 0 : 1; }
    void showPair() override { uiSetOffState(); }
    void onPlayingPush(const QJsonObject &params) override;
    void startCheckOnEntry() override;
    void showExtraSettings(QJsonObject &settings) override;

private:
    bool m_bShuffle = true;
};
