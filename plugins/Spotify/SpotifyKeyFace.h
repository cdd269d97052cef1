#pragma once

#include "hub/DelegateSpotify.h"
#include "hub/KdMixerPluginDelegate.h"
#include "plugins/base/ButtonKeyFace.h"

#include <QJsonObject>
#include <QLabel>
#include <QMutex>
#include <QTimer>

#include <memory>

// The sign-in state of a Spotify button, passed around as an int.
enum SpotifyButtonState {
    STATE_SPOTIFY_UNKNOWN = -1,
    STATE_SPOTIFY_NORMAL = 1,
    STATE_SPOTIFY_WO_LOGIN = 2,
    STATE_SPOTIFY_NEED_PREMIUM = 3,
};

// Shared by every Spotify face of the process, so that only one face asks for the device list.
extern int g_nDeviceCount;
extern bool g_bGetDeviceListDone;
extern QMutex g_lockGetDeviceList;

// The face every Spotify button shows on its key. It owns two hub clients (function-key light
// and settings window; Spotify tasks and pushes), decides whether the key can act (premium
// account signed in, a device known, a player active) and sends the member's task on a
// trigger. Members give their task, usage label and check period and may change how pushes
// choose the shown pair.
class SpotifyKeyFace : public ButtonKeyFace {
    Q_OBJECT
public:
    static constexpr int kFaceWidth = 150;
    static constexpr int kFaceHeight = 108;
    static const QString kClickStyle;
    static const QString kReleaseStyle;
    static const QString kMaskStyle;
    static const QString kClearStyle;

    SpotifyKeyFace(const QString &objectName, const QString &defaultImage, QWidget *parent = nullptr);
    ~SpotifyKeyFace() override;

    virtual void showWidgetIconUi(QJsonObject &settings);
    virtual void exeAction();
    bool isClicked() const override;

    int state() const { return m_state; }
    bool isUsable() const { return m_bOpened; }
    bool isKeyUsable() const;
    bool isDeviceListAsker() const { return m_bDeviceListAsker; }
    QTimer *deviceCheckTimer() { return &m_deviceCheckTimer; }
    QString overlayStyle() const;
    QMovie *onAnimation() const { return m_onMovie; }
    QMovie *offAnimation() const { return m_offMovie; }
    QString onImagePath() const { return m_onImagePath; }
    QString offImagePath() const { return m_offImagePath; }

    // Whether the stored account is signed in; premium (optional) is whether it is premium.
    // Read afresh at each call.
    static bool isSpotifyLogin(bool *premium = nullptr);
    // The animation size that fits a w x h frame into the box, aspect kept, in single precision;
    // threshold is the ratio that counts as the box's own (0: the box's width over height).
    static QSize fitAnimation(int w, int h, const QSize &box, float threshold = 0);

public slots:
    void setTitle(const QString &title);
    void setTitleOff(const QString &title);
    void setImage(const QString &path);
    void setOffImage(const QString &path);
    void settingOpenLedSettingPage();
    void setImageClick(const QString &styleSheet);
    void response(const QJsonObject &frame);
    void OnDelegateSpotifyResponse(const QJsonObject &frame);
    void reconnectSpotify_OauthPass();

signals:
    void connectStateChange(int state);
    void callbackToSaveProfile(QJsonObject &settings);
    void cantFindPlayerDevice(bool zeroDevice);

protected:
    // The member's task, sent by a usable key's trigger.
    virtual void sendAction() = 0;
    virtual QString usageLabel() const = 0;
    virtual int checkPeriodMs() const { return 5000; }
    virtual bool logsFrames() const { return true; }
    // Shows the pair this key shows in its current condition (the model: always the on pair).
    virtual void showPair();
    // Extra members of the saved object, after the common ones.
    virtual void writeExtraSettings(QJsonObject &settings) const { Q_UNUSED(settings) }
    // A playing push in state 1, before the active-device flag is taken from it.
    virtual void onPlayingPush(const QJsonObject &params) { Q_UNUSED(params) }
    // The device check's timer on entry into state 1 by a push (the model starts it only
    // when it is not running) and on a push that leaves or refuses state 1.
    virtual void startCheckOnEntry();
    virtual void onRefusedByPush() { }
    // The usage report of a trigger (the model: at once, with usageValue()).
    virtual void reportUsage() { sendUsage(usageValue()); }
    virtual uint usageValue() const { return 0; }
    // The box user pictures are fitted into, and the ratio that counts as the box's own.
    virtual QSize imageBox() const { return QSize(kFaceWidth, kFaceHeight); }
    virtual float imageThreshold() const { return 0; }
    // Closing into state 2 or 3 on a greeting without success or a refusing push.
    virtual void enterClosedState(int state);
    // Every playing push, in any state, before anything else.
    virtual void onAnyPlayingPush() { }
    // The start of every device check.
    virtual void onDeviceCheckStart() { }
    // Settings the member shows beyond the model's.
    virtual void showExtraSettings(QJsonObject &settings) { Q_UNUSED(settings) }
    // A device-list push, after the count was taken.
    virtual void onDevicesPush(const QJsonArray &devices) { Q_UNUSED(devices) }
    // Entered state 1 (after the light and the signal) / closed.
    virtual void onOpened() { }
    virtual void onClosedHook() { }
    // A device check that found the count, for members that compare more.
    virtual void onDeviceCheck() { }

    void SpotifyStateChanged(int state);
    void onClosed();
    virtual void setHotkeyEnableState();
    void saveProfile();
    void sendUsage(uint value = 0);
    void showOnPair(bool on);
    // Loads path into label, replacing current (the label's animation), fitted to box.
    bool UpdateLabelImage(QLabel *label, const QString &path, QMovie *&current);
    virtual void updateNoDevices(bool noDevices);

    QWidget *widgetPluginImageBar = nullptr;
    QLabel *lblPluginImageText = nullptr;
    QLabel *lblPluginImageTextOff = nullptr;
    QLabel *imgPluginImage = nullptr;
    QLabel *imgPluginImageOff = nullptr;
    QLabel *imgPluginImageClick = nullptr;

    QString m_strUuid;
    QString m_strTitleOn;
    QString m_strTitleOff;
    QString m_onImagePath;
    QString m_offImagePath;
    bool m_bLedSwitch = false;
    int m_state = STATE_SPOTIFY_UNKNOWN;
    bool m_bOpened = false;
    bool m_bNoDevices = true;
    bool m_bLastNoDevices = true;
    bool m_bDeviceListAsker = false;
    bool m_bActiveDevice = false;
    QMovie *m_onMovie = nullptr;
    QMovie *m_offMovie = nullptr;
    QTimer m_deviceCheckTimer;
    std::unique_ptr<KdMixerPluginDelegate> m_hubDelegate;
    std::unique_ptr<DelegateSpotify> m_spotifyDelegate;
};
