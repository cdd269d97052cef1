#pragma once

#include "plugins/Spotify/SpotifyKeyFace.h"

#include <QStringList>
#include <QTimer>

// The ids of the player devices of the last device-list push, shared by every play/pause face.
extern QStringList g_ComboboxDeviceIdList;

// The face of the play/pause button: plays or pauses on the player device chosen in its page,
// moving playback there first when another device plays. It shows its on pair only while
// Spotify plays on the chosen device, and is usable only while that device is listed.
class WidgetIconPluginSpotifyPlayPause : public SpotifyKeyFace {
    Q_OBJECT
public:
    static constexpr int kSwitchDelayMs = 500;
    explicit WidgetIconPluginSpotifyPlayPause(QWidget *parent = nullptr);

    void showWidgetIconUi(QJsonObject &settings) override;
    void exeAction() override;
    bool playingOnChosen() const { return m_bPlayingOnChosen; }
    bool showsOnPair() const { return !imgPluginImage->isHidden(); }
    QString chosenDeviceId() const { return m_strDeviceId; }

public slots:
    void onDeviceChanged(const QString &name, const QString &id);
    void onSwitchPlayingDevice();

signals:
    void updateDeviceComboboxSelected(const QString &name, const QString &id);

protected:
    void sendAction() override { }
    QString usageLabel() const override { return QStringLiteral("Play/Pause"); }
    void setHotkeyEnableState() override;
    void updateNoDevices(bool noDevices) override;
    void showPair() override { showOnPair(false); }
    void onPlayingPush(const QJsonObject &params) override;
    void onDevicesPush(const QJsonArray &devices) override;
    void onClosedHook() override;
    void startCheckOnEntry() override;
    void writeExtraSettings(QJsonObject &settings) const override;
    void showExtraSettings(QJsonObject &settings) override;

private:
    bool isChosenListed() const;

    QString m_strDeviceName;
    QString m_strDeviceId;
    QString m_strPlayingDeviceId;
    bool m_bPlayingOnChosen = false; // the pair shown: as the last push reported
    bool m_bPlayAsked = false; // what a press steps from: the last push's or the last press's
    bool m_bLastListed = false;
    QTimer m_switchTimer; // the play after a move of playback
};
