#pragma once

#include "cloud/CollectSystemInfo.h"
#include "device/AudioMixer.h"
#include "profiles/ParserTaskCommand.h"
#include "profiles/PluginTaskCommand.h"

#include <QApplication>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSharedMemory>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QVariant>

#include <array>
#include <memory>

class CommonSettingController;
class EmulatedConsoleAudio;
class KdAudioEffectInterface;
class KdButtonInterface;
class KdDeviceInterface;
class KdHotKeyWidgetInterface;
class KdKnobInterface;
class KdLedInterface;
class KdOrvelPluginSystem;
class KdProfileController;
class MainWindow;
class OpenDeviceThread;
class ProfileControllerThread;
class QLockFile;
class QWebSocket;
class RemoteCommandController;
class UiController;

namespace KdSdk {
class KdCore;
class KdDeviceManager;
} // namespace KdSdk

// Whether the virtual audio driver can be reached: its version file is there.
bool isDriverInstall();

// The application object: the single-instance guard, the event dispatcher every code of the
// bus ends in, the start-up loaders, the console's connection lifecycle and the shutdown.
// Main thread only, except where a slot says otherwise.
class MainController : public QApplication {
    Q_OBJECT
public:
    // The settings version a first start stores ("v1.0.0.31").
    static QString settingsVersionText();
    static QString applicationVersionText();
    static constexpr int kTokenRefreshIntervalMs = 43200000;
    static constexpr int kNotificationPollMs = 1000;
    static constexpr int kDeviceCheckMs = 12000;
    static constexpr int kCodeTableSize = 1263;
    static constexpr int kDriverRestartDelayMs = 5000;
    static constexpr int kUpgradeFailDelayMs = 30000;
    static constexpr int kSettingsPushWaitMs = 2000;

    // First start: stores the settings version; false when a version was stored already.
    static bool storeFirstLaunchVersion(CommonSettingController *settings);
    // The codes main delivers after init, in order (131 goes with the device manager as
    // sender, the others with the application object); 0 ends them when the one argument
    // after the program name begins with "--run-from-launchd".
    static QList<int> startUpCodes(const QStringList &arguments);

    MainController(int &argc, char **argv, const QString &uniqueKey);
    ~MainController() override;

    void init();
    void installDriver();

    // Single instance.
    bool isRunning() const { return m_running; }
    bool sendNotifycation(const QString &message);
    // Lets a new process take the guard while this one still ends (restart).
    void releaseSingleInstance();

    bool event(QEvent *event) override;

    void notifySystemSleep();
    void notifySystemWakeUp();

    // Start-up loaders.
    void initCommonSettingProfile();
    void initLanguage();
    QString getLanguageFile();
    QString getLanguageFile(int index);
    QString getLanguageGA();
    void initRemoteCommandController();
    void initKdProfile();
    void initPluginCategory();
    void initWidgetsProfiles();
    void initWidgetsProfileContent(const QString &id);
    void initMixerProfiles();
    void initMixerProfileContent(const QString &id);

    // The start-up account gate: the sign-in page without a usable stored sign-in, else the
    // loading page.
    void checkAccountLogin(bool force);

    // Connection lifecycle.
    void createDeviceInterface(KdSdk::KdCore *core);
    void initDeviceInterface();
    bool needUpgradeFW(const QString &firmwareVersion, quint8 touchVersion);
    bool needUpgradeDriver(const QString &driverVersion);
    void notifyPluginDeviceConnected();
    void notifyPluginDeviceDisconnected();
    void removeDeviceInterface();
    // How long the settings push lets queued events run after switching the level reports
    // on (tests shorten it).
    void setSettingsPushWaitMs(int ms) { m_settingsPushWaitMs = ms; }
    // The plug-in host the profile controller uses instead of making its own (tests register
    // their plug-in classes there); it must outlive this object. Set before code 125.
    void setPluginHost(KdOrvelPluginSystem *host) { m_pluginHost = host; }

    // Read access for the owner of the process and for tests.
    MainWindow *mainWindow() const { return m_mainWindow; }
    UiController *uiController() const { return m_uiController; }
    CommonSettingController *settingController() const { return m_settingController; }
    RemoteCommandController *remoteCommandController() const { return m_remoteCommandController; }
    KdProfileController *profileController() const { return m_profileController; }
    ProfileControllerThread *profileWorker() const { return m_profileWorker; }
    KdSdk::KdDeviceManager *deviceManager() const { return m_deviceManager; }
    KdDeviceInterface *deviceInterface() const { return m_deviceInterface; }
    KdSdk::KdCore *core() const { return m_core; }
    bool isDeviceOpened() const { return deviceOpened; }
    int mixerMode() const { return m_mixerMode; }
    int mixerOutput() const { return m_mixerOutput; }
    QString mixerProfileId() const { return m_mixerProfileId; }
    QList<AudioMixer::PluginAudioMixerNode> mixerNodes() const { return m_mixerNodes; }
    bool hasHandler(int code) const;
    // The knob number of the hub's mixer messages (knob 0 is 3).
    static int knobHubNumber(int knob);
    // The codes of the table that have a handler, ascending.
    QList<int> handledCodes() const;

signals:
    void eventDidDispatch(QObject *sender, int code, const QVariant &value);
    void profileTask(QObject *sender, int task, const QVariant &value);

public slots:
    // The dispatcher: runs the handler of the code; unknown codes are dropped silently.
    void eventReceived(QObject *sender, int code, const QVariant &value);
    // Commands forwarded by the command hub.
    void remoteEventReceived(QWebSocket *connection, const QJsonObject &request);

    void checkForNotifycation();
    void quitAp();
    void rebootAp();

    void tryOpenDevice();
    void closeDevice();
    void onDeviceLeft();
    void onDeviceLeftWithId(const QString &deviceId);
    void showDeviceDisconnected();
    void showUpgradeFirmwareFail();
    void onProgressChanged(int percent);
    void onUpgradeFailed();

    // Refreshes the cloud access token (the account service joins with the cloud services).
    void onAccessTokeInvalid();

private:
    using Handler = void (MainController::*)(QObject *sender, const QVariant &value);
    static const std::array<Handler, kCodeTableSize> &handlerTable();

    // Application and start-up codes.
    void onRunFromLaunchd(QObject *sender, const QVariant &value);
    void onMinimizeAp(QObject *sender, const QVariant &value);
    void onOpenAppSetting(QObject *sender, const QVariant &value);
    void onRebootAp(QObject *sender, const QVariant &value);
    void onQuitAp(QObject *sender, const QVariant &value);
    void onGotoMixerMicMode(QObject *sender, const QVariant &value);
    void onCheckAccountLogin(QObject *sender, const QVariant &value);
    void onRetryDeviceConnection(QObject *sender, const QVariant &value);
    void onInitMainUi(QObject *sender, const QVariant &value);
    void onInitTrayIcon(QObject *sender, const QVariant &value);
    void onShowMainWindow(QObject *sender, const QVariant &value);
    void onInitRemoteCommandAndProfile(QObject *sender, const QVariant &value);
    void onInitPluginCategory(QObject *sender, const QVariant &value);
    void onInitWidgetsProfiles(QObject *sender, const QVariant &value);
    void onInitMixerProfiles(QObject *sender, const QVariant &value);
    void onInitCommonSettingProfile(QObject *sender, const QVariant &value);
    void onInitLanguage(QObject *sender, const QVariant &value);
    void onWatchDeviceManager(QObject *sender, const QVariant &value);
    void onInitUsageStatistics(QObject *sender, const QVariant &value);

    // Connection codes.
    void onTryOpenDevice(QObject *sender, const QVariant &value);
    void onDeviceConnected(QObject *sender, const QVariant &value);
    void onDeviceConnectFailed(QObject *sender, const QVariant &value);
    void onMultiDevice(QObject *sender, const QVariant &value);

    // Device input and output codes.
    void onFunctionKeyDown(QObject *sender, const QVariant &value);
    void onFunctionKeyUp(QObject *sender, const QVariant &value);
    void onFunctionKeyClicked(QObject *sender, const QVariant &value);
    void onFunctionKeyLongPressed(QObject *sender, const QVariant &value);
    void onScreenKeyDown(QObject *sender, const QVariant &value);
    void onScreenKeyUp(QObject *sender, const QVariant &value);
    void onScreenTriggered(QObject *sender, const QVariant &value);
    void onScreenPageSwitch(QObject *sender, const QVariant &value);
    void onKnobClicked(QObject *sender, const QVariant &value);
    void onKnobTurned(QObject *sender, const QVariant &value);
    void onMixerLevel(QObject *sender, const QVariant &value);
    void onTouchPanelRendered(QObject *sender, const QVariant &value);
    void onFunctionKeyIconRendered(QObject *sender, const QVariant &value);
    void onFunctionKeyBrightness(QObject *sender, const QVariant &value);
    void sendKeyEvent(const QString &id, bool down);

    // Mixer and microphone codes.
    void onDeckMuted(QObject *sender, const QVariant &value);
    void onDeckVolume(QObject *sender, const QVariant &value);
    void onKnobMuted(QObject *sender, const QVariant &value);
    void onKnobVolume(QObject *sender, const QVariant &value);
    void onKnobMonitor(QObject *sender, const QVariant &value);
    void onSyncKnobMuted(QObject *sender, const QVariant &value);
    void onMixerModeAndDeck(QObject *sender, const QVariant &value);
    void onMicType(QObject *sender, const QVariant &value);
    void onMicGain(QObject *sender, const QVariant &value);
    void runProfileTaskOnly(const QJsonObject &request);
    void refreshFunctionKeyLights();
    // "part" of the hub's mixer messages: 0 in single-mix mode, else 1 or 2 by mix.
    int hubPart(int mix) const;

    void initMainUi();
    void closeEverything();
    void createProfileWorker();
    void showPage(int id);
    void runProfileTask(const QJsonObject &request, QJsonObject &reply);
    void showDeviceStatusPage();
    // False when the console went away during the wait inside.
    bool pushConsoleSettings();

    // The stand-in audio side of a run on the emulated console.
    std::unique_ptr<EmulatedConsoleAudio> m_emulatedAudio;
    QMutex deviceMutex;
    bool m_running = false;
    QSharedMemory singleInstanceMemory;
    // Held for the life of the first instance: a guard left by a crashed owner is stale.
    std::unique_ptr<QLockFile> m_instanceLock;
    QTimer *m_notificationTimer = nullptr;
    MainWindow *m_mainWindow = nullptr;
    UiController *m_uiController = nullptr;
    CollectSystemInfo m_systemInfo;
    bool m_systemInfoConnected = false;
    CommonSettingController *m_settingController = nullptr;
    RemoteCommandController *m_remoteCommandController = nullptr;
    KdProfileController *m_profileController = nullptr;
    KdOrvelPluginSystem *m_pluginHost = nullptr;
    ProfileControllerThread *m_profileWorker = nullptr;
    KdSdk::KdCore *m_core = nullptr;
    QString m_openedDeviceId;
    QPointer<OpenDeviceThread> m_openThread;
    bool m_pushingSettings = false;
    int m_settingsPushWaitMs = kSettingsPushWaitMs;
    KdSdk::KdDeviceManager *m_deviceManager = nullptr;
    KdDeviceInterface *m_deviceInterface = nullptr;
    KdButtonInterface *m_buttonInterface = nullptr;
    KdHotKeyWidgetInterface *m_screenInterface = nullptr;
    KdKnobInterface *m_knobInterface = nullptr;
    KdLedInterface *m_ledInterface = nullptr;
    KdAudioEffectInterface *m_audioEffectInterface = nullptr;
    PluginTaskCommand m_taskCommand;
    ParserTaskCommand m_parserCommand;
    int m_mixerMode = 0;
    int m_mixerOutput = 0;
    QString m_mixerProfileId;
    bool m_applyMixerAfterProfileChange = false;
    QList<AudioMixer::PluginAudioMixerNode> m_mixerNodes;
    QTimer m_tokenRefreshTimer;
    QStringList recordingApps;
    QStringList streamingApps;
    QTranslator m_translator;
    bool deviceOpened = false;
    int firmwareUpgradeStarts = 0;
    QString m_serialNumber;
    QString m_driverVersion;
    QString m_firmwareVersion;
    quint8 m_touchVersion = 0;
    bool touchUpgradeNeeded = false;
    bool sleepPending = false;
};
