#pragma once

#include "cloud/CollectSystemInfo.h"
#include "device/AudioMixer.h"
#include "profiles/ParserTaskCommand.h"
#include "profiles/PluginTaskCommand.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsSecrets.h"

#include <QApplication>
#include <QFont>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class CloudAccountClient;
class ConsoleCloser;
class CommonSettingController;
class AudioBackend;
class KdAudioEffectInterface;
class KdButtonInterface;
class KdDeviceInterface;
class KdHotKeyWidgetInterface;
class KdKnobInterface;
class KdLedInterface;
class KdOrvelPluginSystem;
class KdProfileController;
class LedSetting;
class Screen;
class MainWindow;
class OpenDeviceThread;
class ProfileControllerThread;
class QEventLoop;
class QWebSocket;
class QWidget;
class RemoteCommandController;
class SingleInstanceGuard;
class UiController;
class WidgetTrayIcon;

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
    // The quit's moment for the keyring to take what the user set last, counted from the start of
    // the closing; what it has not taken then is marked in the settings file and stays on its way.
    static constexpr int kSecretsAtQuitMs = 1500;
    // After the console's closing, for what the keyring answered as it ended; how often the end of
    // that wait is looked for.
    static constexpr int kKeyringAfterClosingMs = 500;
    static constexpr int kKeyringCheckMs = 20;
    static constexpr int kUpgradeFailDelayMs = 30000;
    static constexpr int kSettingsPushWaitMs = 2000;
    static constexpr int kQuitDelayMs = 300;
    // A restricted microphone is looked at again this often, a second apart, then counts as denied.
    static constexpr int kPrivacyLooks = 10;
    static constexpr int kPrivacyLookMs = 1000;
    void setPrivacyLookMs(int ms) { m_privacyLookMs = ms; }
    // The wait for a console after the loading page (12000 ms) and the token refresh
    // interval (12 hours), for tests.
    void setDeviceCheckMs(int ms) { m_deviceCheckMs = ms; }
    void setTokenRefreshIntervalMs(int ms) { m_tokenRefreshTimer.setInterval(ms); }
    const QTimer &tokenRefreshTimer() const { return m_tokenRefreshTimer; }

    // The firmware image shipped with the application ("<executable folder>/../Resources")
    // and the working copy the console is upgraded from (the per-user data folder).
    static QString firmwareImagePath();
    // Another image in place of the one in the Resources folder (tests, hand runs); empty
    // puts that one back.
    static void setFirmwareSource(const QString &path);
    static QString firmwareWorkingCopyPath();
    // Whether there is an image to upgrade from (a build tree has none).
    static bool firmwareImageAvailable();
    int firmwareUpgradeCount() const { return firmwareUpgradeStarts; }

    // First start: stores the settings version; false when a version was stored already.
    static bool storeFirstLaunchVersion(CommonSettingController *settings);
    // The codes main delivers after init, in order (131 goes with the device manager as
    // sender, the others with the application object); 0 ends them when the one argument
    // after the program name begins with "--run-from-launchd".
    static QList<int> startUpCodes(const QStringList &arguments);
    // What every end of a run does for the store files, the quit's and a lost display's alike:
    // the profile store's waiting saves handed over and its write under way waited for, then a
    // last try for what a failed write left in memory and for a file damaged or emptied since the
    // run read it (made whole). Any thread; needs neither the event loop nor the display.
    static void saveStoresAtEnd();

    MainController(int &argc, char **argv, const QString &uniqueKey);
    ~MainController() override;

    void init();
    void installDriver();

    // main's start-up and run: the codes in order (131 with the device manager as sender,
    // the others with this object), each finished before the next, then the event loop. A
    // quit asked for meanwhile ends the codes there and the loop never starts. The exit code.
    int run(const QList<int> &codes, QObject *deviceManager);
    // Codes 6 and 7 started the closing (it runs once).
    bool quitRequested() const { return m_quitRequested; }
    // The console is still being closed (see ConsoleCloser); its end is heard in the event loop.
    bool consoleClosing() const { return m_closer != nullptr; }

    // Single instance, per user (the guard's folder: SingleInstanceGuard).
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
    // Installs the catalogue over the English one, so that a key it lacks shows English.
    void installCatalogue(const QString &catalogue);
    // Qt's own texts (file chooser, standard buttons) in the language of that index.
    void installQtCatalogue(int index);
    // The font of the language of that index: the base font with the language's families.
    static QFont languageFont(int index, QFont font);
    QString getLanguageFile();
    QString getLanguageFile(int index);
    QString getLanguageGA();
    void initRemoteCommandController();
    void initKdProfile();
    void initPluginCategory();
    void initWidgetsProfiles();
    // After a refused change was undone: the device page shows the profiles and the current
    // profile's buttons as the store holds them again.
    void showWidgetsProfilesAsStored();
    void initWidgetsProfileContent(const QString &id);
    void initMixerProfiles();
    void initMixerProfileContent(const QString &id);

    // The start-up account gate: the sign-in page without a usable stored sign-in, else the
    // loading page.
    void checkAccountLogin(bool force);
    // After a sign-in: the main page with a console, else the loading page and the wait for one.
    void enterApplication();

    // Connection lifecycle.
    void createDeviceInterface(KdSdk::KdCore *core);
    // Takes an already opened console as if it had just been opened (tests on the in-process
    // emulated console); it is closed and deleted like any other.
    void attachOpenedConsole(KdSdk::KdCore *core, const QString &deviceId);
    // Pushes the stored settings to the console; false when none was pushed or the console
    // went away meanwhile.
    bool initDeviceInterface();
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

    // The cloud account client, made on first use once the settings store is loaded (its
    // address and credentials come from there). Tests set their own before.
    CloudAccountClient *accountClient();
    void setAccountClient(CloudAccountClient *client);
    // The debug line and usage label of a light change.
    static QString ledLogText(const LedSetting &setting);
    // Whether the member's linked-account list has arrived once.
    bool accountListReceived() const;
    // The Spotify sign-in of code 305 with 6: the waiting dialog, the browser sign-in, the
    // profile reads, the stored record and the push to the Spotify buttons.
    void loginSpotify();
    // Its pacing: the wait between looks at the sign-in's end, the wait between profile reads
    // and how many reads before giving up (tests shorten them).
    void setSpotifySignInPacing(int pollMs, int profileMs, int profileReads)
    {
        m_spotifyPollMs = pollMs;
        m_spotifyProfileMs = profileMs;
        m_spotifyProfileReads = profileReads;
    }
    static constexpr int kSpotifyPollMs = 100;
    static constexpr int kSpotifyProfileMs = 1000;
    static constexpr int kSpotifyProfileReads = 30;
    // Surround lights for the running recordings and streams.
    void runInteractiveLed();

    // Read access for the owner of the process and for tests.
    MainWindow *mainWindow() const { return m_mainWindow; }
    WidgetTrayIcon *trayIcon() const { return m_trayIcon; }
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
    QString currentPluginId() const { return m_currentPluginId; }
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
    // A termination signal (TerminationSignals): the quit, with the signal and its sender named
    // in the closing line.
    void quitOnSignal(int signalNumber, qint64 senderPid);

    void tryOpenDevice();
    // Lets the console go (see ConsoleCloser) and returns once it is closed.
    void closeDevice();
    void onDeviceLeft();
    void onDeviceLeftWithId(const QString &deviceId);
    void showDeviceDisconnected();
    void showUpgradeFirmwareFail();
    void onProgressChanged(int percent);
    void onUpgradeFailed();

    // Refreshes the cloud access token.
    void onAccessTokeInvalid();

    // The cloud account requests, through the account client.
    void doRequestId(const QVariant &purpose, bool addAccount, bool retry);
    void doCheckAddAccount(const QString &requestId, bool retry);
    void doRequestProfile(const QString &accessToken, bool retry);
    void doRequestCdnList(const QString &accessToken);
    void doRemoveAccount(const QString &accessToken, const QString &accountId, bool retry);
    void doRevokeToken(const QString &accessToken, const QString &refreshToken, bool retry);
    void doRefreshToken(const QString &accessToken, const QString &refreshToken, bool retry);
    void doRefreshCdnAccountToken(const QString &accountId);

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

    // Device and application setting codes.
    void onSetPowerSaving(QObject *sender, const QVariant &value);
    void onSetupPowerSavingDisable(QObject *sender, const QVariant &value);
    void onSetScreenBrightness(QObject *sender, const QVariant &value);
    void onAddScreenBgThemes(QObject *sender, const QVariant &value);
    void onSetScreenBg(QObject *sender, const QVariant &value);
    void onSetLed(QObject *sender, const QVariant &value);
    void onSetInteractiveLed(QObject *sender, const QVariant &value);
    void onSetStreamFirst(QObject *sender, const QVariant &value);
    void onSetInteractiveLedStreamFirst(QObject *sender, const QVariant &value);
    void onSetSampleRate(QObject *sender, const QVariant &value);
    void onSetLineoutSource(QObject *sender, const QVariant &value);
    void onSetMicSource(QObject *sender, const QVariant &value);
    void onSetScreenGridAlpha(QObject *sender, const QVariant &value);
    void onSetScreenGridAutoHide(QObject *sender, const QVariant &value);
    void onQueryAudioFormat(QObject *sender, const QVariant &value);
    void onSetLanguage(QObject *sender, const QVariant &value);
    void onOpenAppSettingPage5(QObject *sender, const QVariant &value);
    void onOpenAppSettingPage4(QObject *sender, const QVariant &value);
    void onSetUserGa(QObject *sender, const QVariant &value);
    void onSetUserBetaRelease(QObject *sender, const QVariant &value);
    Screen *firstScreen() const;

    // Microphone effect codes: three per effect (switch, restore, parameters).
    template <int Code> void onEffect(QObject *sender, const QVariant &value) { onEffectCode(sender, value, Code); }
    void onEffectCode(QObject *sender, const QVariant &value, int code);
    template <typename Record> bool effectRecord(const QVariant &value, Record &record, int code);
    void applyNoiseGate(const AudioMixer::MicNoiseGate &record, bool defaults);
    void applyCompressor(const AudioMixer::MicCompressor &record, bool defaults);
    void applyEcho(const AudioMixer::MicEcho &record, bool defaults);
    void applyReverb(const AudioMixer::MicReverb &record, bool defaults);
    void applyEqualizer(const AudioMixer::MicEQ &record, bool defaults);

    // Firmware, confirmation and sign-in codes.
    void onStartRemoteCommandServer(QObject *sender, const QVariant &value);
    void onStartFirmwareUpgrade(QObject *sender, const QVariant &value);
    void onFirmwareUpdateDone(QObject *sender, const QVariant &value);
    void onSetPluginDeleteTip(QObject *sender, const QVariant &value);
    void onSetPluginOverwriteTip(QObject *sender, const QVariant &value);
    void onKeepAutoLogin(QObject *sender, const QVariant &value);
    void onEmailLogin(QObject *sender, const QVariant &value);
    void onFacebookLogin(QObject *sender, const QVariant &value);
    void onQuitApDelayed(QObject *sender, const QVariant &value);
    void onCheckPrivacy(QObject *sender, const QVariant &value);

    // Account and service codes.
    void onAddPlatformAccount(QObject *sender, const QVariant &value);
    void onLogout(QObject *sender, const QVariant &value);
    void onRequestMemberProfile(QObject *sender, const QVariant &value);
    void onRequestPlatformAccounts(QObject *sender, const QVariant &value);
    void onAddServiceAccount(QObject *sender, const QVariant &value);
    void onSetStreamlabsToken(QObject *sender, const QVariant &value);
    void onSetObsWebSocketsInfo(QObject *sender, const QVariant &value);
    void onClearStreamlabsToken(QObject *sender, const QVariant &value);
    void onClearObsWebSocketsInfo(QObject *sender, const QVariant &value);
    void onSpotifyLogout(QObject *sender, const QVariant &value);
    void onRemovePlatformAccount(QObject *sender, const QVariant &value);
    void publishStreamlabsToken(const QString &token, int port);
    void publishObsWebSocketsInfo(int port, const QString &password);
    // The stored OBS Studio and Streamlabs OBS settings, to the hub's subscribers.
    void sendStoredObsWebSocketsInfo();
    void sendStoredStreamlabsToken();
    void sendCdnAccessToken();
    // A secret became known (the keyring answered, or nothing was stored): its readers get it.
    void onSecretChanged(SettingsSecrets::Secret secret);
    // Shows what a start waiting for the keyring waits for.
    void onKeyringChanged(SettingsSecrets::Keyring keyring);
    // The user asks to sign in without waiting for the keyring.
    void signInWithoutKeyring();
    // The user goes to the console without waiting for the keyring: the kept sign-in still
    // comes once it answers.
    void useConsoleWithoutKeyring();
    void refreshAccountList();
    // Waits on the event loop, never by sleeping: the sign-in needs it running.
    void waitWithEventLoop(int ms);

    // Plug-in placement codes.
    void onCreatePlugin(QObject *sender, const QVariant &value);
    void onUpdatePlugin(QObject *sender, const QVariant &value);
    void onDeletePlugin(QObject *sender, const QVariant &value);
    void onQueryPluginWidget(QObject *sender, const QVariant &value);
    void onRestorePluginWidget(QObject *sender, const QVariant &value);
    void onExecPlugin(QObject *sender, const QVariant &value);
    void onQueryPluginProperty(QObject *sender, const QVariant &value);
    void labelPluginFace(QWidget *face, const QString &id, const QString &title, const QString &category);
    void restorePageSettings();
    void restoreGridTransparency();

    // Profile codes.
    void onCreateWidgetsProfile(QObject *sender, const QVariant &value);
    void onCopyWidgetsProfile(QObject *sender, const QVariant &value);
    void onDeleteWidgetsProfile(QObject *sender, const QVariant &value);
    void onRenameWidgetsProfile(QObject *sender, const QVariant &value);
    void onSwitchWidgetsProfile(QObject *sender, const QVariant &value);
    void onRestoreWidgetsProfile(QObject *sender, const QVariant &value);
    void onSwitchWidgetsPage(QObject *sender, const QVariant &value);
    void onCreateMixerProfile(QObject *sender, const QVariant &value);
    void onCopyMixerProfile(QObject *sender, const QVariant &value);
    void onDeleteMixerProfile(QObject *sender, const QVariant &value);
    void onRenameMixerProfile(QObject *sender, const QVariant &value);
    void onSwitchMixerProfile(QObject *sender, const QVariant &value);
    void onRestoreMixerProfile(QObject *sender, const QVariant &value);
    QString runProfileTaskForNewId(const QJsonObject &request);
    void pingProfileSubject(const QString &subject);
    void setWidgetsPage(int page);
    void runProfileTaskOnly(const QJsonObject &request);
    // Forwarded hub commands.
    void updateMixerMutesFromHub(const QJsonObject &request);
    void updateFunctionKeyFromHub(const QString &sender, int level, bool keepBrightness);
    void updateAppLightsFromHub(const QString &app, const QString &function, bool status);
    void refreshFunctionKeyLights();
    // "part" of the hub's mixer messages: 0 in single-mix mode, else 1 or 2 by mix.
    int hubPart(int mix) const;

    void initMainUi();
    // Tells the user once per run which local ports another program holds.
    void tellTakenPorts();
    // Tells the user once per run which settings or data folders (or files) could not be read
    // or written, once both the store's answer and the window are there.
    void tellStoreProblems();
    // What became of the settings files (a failed write, a damaged file made anew), told once
    // the windows are there.
    void watchSettingsFiles();
    void tellSettingsFiles();
    // Tells the user which secrets the last run set and could not save before it ended.
    void tellSecretsNotSaved();
    // The closing of a quit or a restart, once: the keyring's last moment and the console's closing
    // run side by side while the event loop runs; the loop ends when the keyring's moment is over
    // (and, for a restart, the console closed), after m_afterClosing.
    void closeEverything();
    void closingStepDone();
    // In the destructor: the event loop runs again while a word is on its way to the keyring.
    void hearKeyringUntilTheEnd();
    // The event loop until the closing is done (a quit asked before the loop ran); the exit code.
    int runUntilClosed();
    // Lets the console go without waiting for it; done runs on this thread once it is closed.
    void closeDeviceThen(std::function<void()> done);
    // The console and its worker taken from the interfaces, for a closer not started yet; null
    // when no console is held.
    ConsoleCloser *takeConsoleForClosing();
    // What asked for the closing, for its log line; the first to ask is the one named.
    void setClosingReason(const QString &reason);
    // Runs the closing for a quit asked while nobody heard the code (see quitAp); true once
    // the closing has started.
    bool closeIfQuitAsked();
    void createProfileWorker();
    void showPage(int id);
    // "[MAIN] started", once, when the start's page shows: the main page, the sign-in page or
    // another the start ends on, or the loading page with no console on its way; told once the
    // event loop is free, so the window has drawn it.
    void announceStartWhenShown();
    void runProfileTask(const QJsonObject &request, QJsonObject &reply);
    void showDeviceStatusPage();
    // No image to upgrade an old console with: the log and the user are told.
    void reportFirmwareUnavailable();
    // False when the console went away during the wait inside.
    bool pushConsoleSettings();

    // What the device core's audio runs on: chosen once, kept for the process's lifetime.
    std::unique_ptr<AudioBackend> m_audioBackend;
    QMutex deviceMutex;
    bool m_running = false;
    std::unique_ptr<SingleInstanceGuard> m_instanceGuard;
    QTimer *m_notificationTimer = nullptr;
    bool m_quitRequested = false;
    // Steps of the closing the event loop waits for (the keyring; the console for a restart).
    int m_closingSteps = 0;
    bool m_closingDone = false;
    std::function<void()> m_afterClosing;
    // The console's closing under way, if any (closeDeviceThen); the destructor waits for it.
    ConsoleCloser *m_closer = nullptr;
    bool m_quitAsked = false;
    // The start's codes have run; the start has been told ready (announceStartWhenShown).
    bool m_startCodesDone = false;
    bool m_startAnnounced = false;
    QString m_closingReason;
    MainWindow *m_mainWindow = nullptr;
    WidgetTrayIcon *m_trayIcon = nullptr;
    UiController *m_uiController = nullptr;
    CollectSystemInfo m_systemInfo;
    bool m_systemInfoConnected = false;
    bool m_takenPortsTold = false;
    QList<CommonSettingController::StoreProblem> m_storeProblems;
    CommonSettingController::RunSettings m_runSettings = CommonSettingController::RunSettings::Saved;
    bool m_storeProblemsTold = false;
    QList<std::function<void(UiController *)>> m_settingsFileNotices;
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
    // The plug-in instance last created or placed.
    QString m_currentPluginId;
    bool m_applyMixerAfterProfileChange = false;
    QList<AudioMixer::PluginAudioMixerNode> m_mixerNodes;
    QTimer m_tokenRefreshTimer;
    QPointer<CloudAccountClient> m_accountClient;
    int m_privacyLookMs = kPrivacyLookMs;
    int m_deviceCheckMs = kDeviceCheckMs;
    int m_spotifyPollMs = kSpotifyPollMs;
    int m_spotifyProfileMs = kSpotifyProfileMs;
    int m_spotifyProfileReads = kSpotifyProfileReads;
    bool m_spotifySignInRunning = false;
    QStringList recordingApps;
    QStringList streamingApps;
    QTranslator m_translator;
    QTranslator m_englishTranslator;
    QTranslator m_qtTranslator;
    bool deviceOpened = false;
    // The account check's last word was the sign-in page rather than letting the member in: a
    // console opening then, or the keyring's late answer, must not pass it by.
    bool m_signInAsked = false;
    // A kept sign-in waits on the loading page for its token, which the keyring has not given yet.
    bool m_waitingForKeyring = false;
    // ...and the member went on to the console meanwhile, or chose to sign in anew.
    bool m_consoleBeforeKeyring = false;
    bool m_signInBeforeKeyring = false;
    int firmwareUpgradeStarts = 0;
    QString m_serialNumber;
    QString m_driverVersion;
    QString m_firmwareVersion;
    quint8 m_touchVersion = 0;
    bool touchUpgradeNeeded = false;
    bool sleepPending = false;
};
