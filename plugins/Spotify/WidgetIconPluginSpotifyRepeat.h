#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

// The face of the repeat button: three pairs, one per repeat mode (2 the on pair, 1 the off
// pair, 0 the repeat-off pair), following the player's reported mode. A press asks for the
// mode after the current one (the last push's, or the last press's since) in the cycle
// 0 -> 2 -> 1 -> 0; a burst of presses gives one delayed usage report.
class WidgetIconPluginSpotifyRepeat : public SpotifyKeyFace {
    Q_OBJECT
public:
    static constexpr int kUsageDelayMs = 3000;
    explicit WidgetIconPluginSpotifyRepeat(QWidget *parent = nullptr);
    ~WidgetIconPluginSpotifyRepeat() override;

    int currentMode() const { return m_nCurrentMode; }
    int shownMode() const { return m_nShownMode; }
    // The pair the key shows: 2, 1 or 0.
    int shownPair() const;
    QTimer *usageTimer() { return &m_usageTimer; }
    QMovie *repeatOffAnimation() const { return m_repeatOffMovie; }
    // Tests shorten the usage report's delay for faces made after the call.
    static void setUsageDelayForTests(int ms);

public slots:
    void setTitleRepeatOff(const QString &title);
    void setRepeatOffImage(const QString &path);
    void GA_WriteeExecuteWidgetRepeat();

protected:
    void sendAction() override;
    QString usageLabel() const override { return QStringLiteral("Repeat"); }
    void reportUsage() override;
    void showPair() override { showRepeatPair(0); }
    void onPlayingPush(const QJsonObject &params) override;
    void onClosedHook() override;
    void startCheckOnEntry() override;
    void showExtraSettings(QJsonObject &settings) override;
    void writeExtraSettings(QJsonObject &settings) const override;

private:
    void showRepeatPair(int mode);

    QLabel *imgPluginImageRepeatOff = nullptr;
    QLabel *lblPluginImageTextRepeatOff = nullptr;
    QString m_strTitleRepeatOff;
    QString m_repeatOffImagePath;
    QMovie *m_repeatOffMovie = nullptr;
    int m_nCurrentMode = 0;
    int m_nShownMode = 0;
    QString m_pendingLabel;
    bool m_bPressedAgain = false;
    QTimer m_usageTimer;
};
