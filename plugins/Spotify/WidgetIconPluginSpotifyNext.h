/*
 * Declares the next-track face: a press asks the delegate for the next track, usage reads
 * NextSong, devices are checked every 5 s.
 */
#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

// The face of the next-track button.
class WidgetIconPluginSpotifyNext : public SpotifyKeyFace {
    Q_OBJECT
public:
    explicit WidgetIconPluginSpotifyNext(QWidget *parent = nullptr);

protected:
    void sendAction() override;
    QString usageLabel() const override { return QStringLiteral("NextSong"); }
    int checkPeriodMs() const override { return 5000; }
    bool logsFrames() const override { return true; }
};
