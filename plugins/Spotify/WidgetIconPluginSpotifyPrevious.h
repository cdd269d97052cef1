/*
 * Declares the previous-track face. It overrides only the press action, its usage label, a 2000 ms
 * check period and turning frame logging off.
 */
#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

// The face of the previous-track button.
class WidgetIconPluginSpotifyPrevious : public SpotifyKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginSpotifyPrevious(QWidget *parent = nullptr);

protected:
    void sendAction() override;
    QString usageLabel() const override { return QStringLiteral("PreviousSong"); }
    int checkPeriodMs() const override { return 2000; }
    bool logsFrames() const override { return false; }
};
