/*
 * Declares the play/pause settings page. It is the shared page frame plus a device row (label,
 * combo box and refresh button) and its own DelegateSpotify, whose replies arrive through
 * OnDelegateSpotifyResponse. A chosen device leaves through deviceChanged as a name and id pair.
 * Both timers and the clock function are reachable from outside through reconnectTimer, stallTimer
 * and setClock.
 */
#pragma once

#include "hub/DelegateSpotify.h"
#include "plugins/Spotify/SpotifyPropertyPage.h"

#include <QStringList>
#include <QTimer>

#include <functional>

class QComboBox;

// The settings page of the play/pause button: the page frame with both sides editable, and
// the player device the button plays on, listed by the page's own hub client.
class WidgetPropertyPluginSpotifyPlayPause : public SpotifyPropertyPage {
    Q_OBJECT
public:
    static constexpr int kReconnectMs = 2000;
    static constexpr int kStallCheckMs = 5000;
    static constexpr int kStallMs = 11000;

    explicit WidgetPropertyPluginSpotifyPlayPause(const QString &id = QString(), QWidget *parent = nullptr);

    void showWidgetUi(QJsonObject &settings, bool stored);
    void SpotifyStateChanged(int state) override;
    static bool isSpotifyLogin(bool *premium = nullptr);
    QStringList deviceNames() const;
    // Returns a copy of the ids held in m_deviceIds.
    QStringList deviceIds() const { return m_deviceIds; }
    int currentDeviceIndex() const;
    // Both timers are members of the page, so the returned pointers stay valid for as long as the
    // page exists.
    QTimer *reconnectTimer() { return &m_reconnectTimer; }
    QTimer *stallTimer() { return &m_stallTimer; }
    // Moves the given function into m_now, replacing whatever clock was stored before.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

public slots:
    void onUpdateDeviceComboboxSelected(const QString &name, const QString &id);
    void setWarningZeroDevice(bool zeroDevice) override;
    void OnDelegateSpotifyResponse(const QJsonObject &frame);
    void reconnectSpotify();
    void reconnectSpotify_OauthPass();
    void on_combolstSpotifyPlayDeviceList_currentIndexChanged(int index);
    void on_pushButtonRefresh_clicked();

signals:
    void deviceChanged(const QString &name, const QString &id);

protected:
    void setTabColours(Side side) override;

private:
    void emptyDevices();
    void startStallWatch();

    QLabel *labelSpotifyPlayDevice = nullptr;
    QComboBox *combolstSpotifyPlayDeviceList = nullptr;
    QPushButton *pushButtonRefresh = nullptr;
    DelegateSpotify m_delegate;
    QString m_savedName;
    QString m_savedId;
    QStringList m_deviceIds;
    bool m_filling = false;
    bool m_hubReady = false;
    qint64 m_lastPush = 0;
    std::function<qint64()> m_now;
    QTimer m_reconnectTimer;
    QTimer m_stallTimer;
};
