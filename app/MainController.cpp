#include "app/MainController.h"

#include "platform/TerminationSignals.h"

#include "app/AudioBackend.h"
#include "app/EventCode.h"
#include "app/UiController.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "cloud/MemberSetting.h"
#include "cloud/SafeUrl.h"
#include "device/ConsoleCloser.h"
#include "device/FixedPortNotice.h"
#include "device/KdDeviceInterface.h"
#include "device/OpenDeviceThread.h"
#include "hub/RemoteCommandController.h"
#include "platform/AppLauncher.h"
#include "platform/DisplayLoss.h"
#include "platform/DriverInstaller.h"
#include "platform/SingleInstanceGuard.h"
#include "platform/WindowPlaces.h"
#include "profiles/KdProfileController.h"
#include "profiles/ProfileControllerThread.h"
#include "settings/CommonSettingController.h"
#include "settings/SettingsFile.h"
#include "ui/MainWindow.h"
#include "ui/WidgetTrayIcon.h"

#include "KdThreadSlice.h"
#include <kd520core/KdCore.h>

#include "AudioMixer.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <utility>

namespace {
constexpr int kDeferredDeletePasses = 4;
}

QString MainController::settingsVersionText()
{
    return QStringLiteral("v%1.%2.%3.%4").arg(1).arg(0).arg(0).arg(31);
}

QString MainController::applicationVersionText()
{
    return QStringLiteral("%1.%2.%3.%4").arg(1).arg(0).arg(0).arg(31);
}

bool MainController::storeFirstLaunchVersion(CommonSettingController *settings)
{
    // A settings folder that could not be read may hold a version: nothing is written there.
    if (!settings->getVersion().isEmpty() || settings->settingsUnreadable())
        return false;
    const QString version = settingsVersionText();
    settings->setVersion(version);
    qDebug().noquote() << "[MAIN][CommonSettingController][CHECK FIRST TIME TO LAUNCH APPLICATION][SETTING VERSION]"
                       << version;
    return true;
}

QList<int> MainController::startUpCodes(const QStringList &arguments)
{
    QList<int> codes { EVENT_WATCH_DEVICE_MANAGER, EVENT_INIT_COMMON_SETTING_PROFILE, EVENT_INIT_LANGUAGE,
        EVENT_INIT_MAIN_UI, EVENT_INIT_TRAY_ICON, EVENT_TRY_OPEN_DEVICE, EVENT_INIT_REMOTE_COMMAND_AND_PROFILE,
        EVENT_INIT_PLUGIN_CATEGORY, EVENT_INIT_WIDGETS_PROFILES, EVENT_INIT_MIXER_PROFILES, EVENT_CHECK_PRIVACY,
        EVENT_CHECK_ACCOUNT_LOGIN };
    if (arguments.size() == 2 && arguments.at(1).left(18) == QLatin1String("--run-from-launchd"))
        codes << EVENT_RUN_FROM_LAUNCHD;
    return codes;
}

MainController::MainController(int &argc, char **argv, const QString &uniqueKey)
    : QApplication(argc, argv)
    , m_instanceGuard(std::make_unique<SingleInstanceGuard>(uniqueKey))
{
    // This thread hands every key and touch to the plug-ins: short scheduler turns let it in
    // soon after the event wakes it while an encoder keeps the cores busy. Threads started
    // from here on (the console's among them) inherit them.
    KdSdk::requestShortTimeSlice();
    // Qt learns where the window manager really put each window, so what opens over one opens
    // over it from its first showing.
    WindowPlaces::watch();
    m_running = m_instanceGuard->otherInstanceRunning();
    if (m_instanceGuard->isOwner()) {
        m_notificationTimer = new QTimer(this);
        connect(m_notificationTimer, &QTimer::timeout, this, &MainController::checkForNotifycation);
        m_notificationTimer->start(kNotificationPollMs);
    } else if (!m_running) {
        // Runs on, but not unnoticed: a second start of this user would run beside this one.
        qInfo().noquote() << "[MainController] running without the single-instance guard:" << m_instanceGuard->problem()
                          << "- another OrvelHub of this user would not be noticed";
    }

    m_tokenRefreshTimer.setInterval(kTokenRefreshIntervalMs);
    connect(&m_tokenRefreshTimer, &QTimer::timeout, this, &MainController::onAccessTokeInvalid);
    m_tokenRefreshTimer.start();
}

MainController::~MainController()
{
    // The quit's event loop has ended; the console may still be being let go.
    DisplayLoss::pauseAt("after-loop");
    // The plug-ins go first, while the windows that show their faces still exist; their web
    // views must be gone before the application object, with which the web engine releases
    // its profiles (a page still alive then takes the process down).
    if (m_profileController)
        m_profileController->deleteLivePlugins();
    delete m_remoteCommandController;
    m_remoteCommandController = nullptr;
    delete m_mainWindow;
    m_mainWindow = nullptr;
    delete m_trayIcon;
    m_trayIcon = nullptr;
    // The event loop has ended: a deleteLater would never run.
    delete m_uiController;
    m_uiController = nullptr;
    // The worker writes into the profile controller: stop and join it first.
    delete m_profileWorker;
    m_profileWorker = nullptr;
    if (m_profileController)
        m_profileController->leaveStoreToProcessEnd();
    delete m_profileController;
    m_profileController = nullptr;
    // The console's closing ran beside the closing above; it ends before the device manager and
    // the audio backend it uses go. One still waiting for an open under way was to be started by
    // the event loop, which has ended: the open ends first, then the closing runs here.
    if (m_closer && !m_closer->isRunning() && !m_closer->isFinished()) {
        if (m_openThread) {
            qInfo("[MainController] the console's open under way ends before the console is let go");
            m_openThread->wait();
        }
        m_closer->start();
    }
    // A word on its way to the keyring keeps its chance while the console closes.
    hearKeyringUntilTheEnd();
    delete std::exchange(m_closer, nullptr);
    // The event loop has ended, so what was handed to deleteLater goes now. A deletion may
    // hand on another (a key face its web view): a few passes empty the queue.
    for (int pass = 0; pass < kDeferredDeletePasses; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What a failed write left in memory gets its last try once the windows and controllers
    // above have written theirs; the log's last word on each file is then true. A file damaged or
    // emptied since the run read it, and met by none of their writes, is made whole there too.
    DisplayLoss::pauseAt("last-try");
    saveStoresAtEnd();
    // What the keyring never took is named, now that nothing more can reach it.
    SettingsSecrets::endOfRun();
}

void MainController::saveStoresAtEnd()
{
    // At a quit the profile controller has done its part in its destructor, after its plug-ins
    // handed over their last settings; a lost display's end reaches it here.
    KdProfileController::endSavesOfAll();
    SettingsFile::lastTryForUnsaved();
}

bool isDriverInstall()
{
    return QFileInfo(KdSdk::AudioMixer::driverVersionFile()).isFile();
}

void MainController::init()
{
    installDriver();
}

void MainController::installDriver()
{
    // No privileged installer: the driver's stand-in runs inside this process, on the
    // backend chosen once (emulated console, sound server, or none).
    if (!m_audioBackend) {
        m_audioBackend = std::make_unique<AudioBackend>();
        m_audioBackend->start();
    }
    DriverInstaller::instance()->install(QString());
    if (!isDriverInstall())
        qCritical() << "void MainController::installDriver()"
                    << "Failed to install ORVEL driver(QRVAudioMixerPlugin.driver)";
}

// ----- single instance -----------------------------------------------------------------

bool MainController::sendNotifycation(const QString &)
{
    if (!m_running)
        return false;
    // One byte reaches the first copy: "1", whatever the message says.
    return m_instanceGuard->notifyOwner();
}

void MainController::checkForNotifycation()
{
    const SingleInstanceGuard::Request request = m_instanceGuard->takeNotification();
    if (request == SingleInstanceGuard::NoRequest)
        return;
    if (request == SingleInstanceGuard::QuitRequest) {
        // The uninstaller removes what this run keeps once it has ended: the usual quit, which
        // saves what it saves before the process ends.
        if (m_quitAsked)
            return;
        qInfo() << "[MainController] the uninstaller asked to quit";
        setClosingReason(QStringLiteral("asked by the uninstaller"));
        quitAp();
        return;
    }
    qInfo() << "[MainController] another copy was started: showing the main window";
    if (m_mainWindow) {
        m_mainWindow->showNormal();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

void MainController::releaseSingleInstance()
{
    if (m_notificationTimer)
        m_notificationTimer->stop();
    m_instanceGuard->release();
}

// ----- events and ending ---------------------------------------------------------------

bool MainController::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        qDebug("[%s] EVENT_QUIT_AP", Q_FUNC_INFO);
        closeDevice();
        closeAllWindows();
        return true;
    }
    return QApplication::event(event);
}

void MainController::quitAp()
{
    // Before code 100 the dispatcher does not hear its own codes, and a termination signal
    // may come then (inside a start-up code's wait for the keyring): the start-up acts on it.
    m_quitAsked = true;
    emit eventDidDispatch(this, EVENT_QUIT_AP, QVariant(0));
}

void MainController::quitOnSignal(int signalNumber, qint64 senderPid)
{
    // A quit goes to its end once begun: a further signal is told, and changes nothing.
    if (m_quitAsked || m_quitRequested) {
        TerminationSignals::tellAlreadyClosing(signalNumber, senderPid);
        return;
    }
    setClosingReason(TerminationSignals::describe(signalNumber, senderPid));
    quitAp();
}

void MainController::setClosingReason(const QString &reason)
{
    if (!m_quitRequested && m_closingReason.isEmpty())
        m_closingReason = reason;
}

void MainController::rebootAp()
{
    emit eventDidDispatch(this, EVENT_REBOOT_AP, QVariant(0));
}

void MainController::notifySystemSleep()
{
    sleepPending = true;
}

void MainController::notifySystemWakeUp()
{
    if (!sleepPending)
        return;
    sleepPending = false;
    eventReceived(this, DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
}

int MainController::run(const QList<int> &codes, QObject *deviceManager)
{
    for (const int code : codes) {
        // A quit may come while a code waits (the start-up dialog, the settings push): the
        // codes after it would undo the closing, and the event loop would forget the quit.
        if (closeIfQuitAsked())
            return runUntilClosed();
        QObject *sender = code == EVENT_WATCH_DEVICE_MANAGER && deviceManager ? deviceManager : this;
        eventReceived(sender, code, QVariant(0));
    }
    if (closeIfQuitAsked())
        return runUntilClosed();
    m_startCodesDone = true;
    announceStartWhenShown();
    return exec();
}

bool MainController::closeIfQuitAsked()
{
    // The signal's notifier runs only in an event loop, and a start-up step may wait without one.
    int signalNumber = 0;
    qint64 senderPid = 0;
    if (!m_quitAsked && TerminationSignals::takePending(&signalNumber, &senderPid))
        quitOnSignal(signalNumber, senderPid);
    if (m_quitAsked && !m_quitRequested)
        eventReceived(this, EVENT_QUIT_AP, QVariant(0));
    return m_quitRequested;
}

void MainController::closeEverything()
{
    // Once: a second request during the closing (another signal, a click) finds it done.
    if (m_quitRequested)
        return;
    m_quitRequested = true;
    // Who asked, so a log can tell a signal from a click.
    qInfo().noquote() << "[MainController] closing:"
                      << (m_closingReason.isEmpty() ? QStringLiteral("asked inside the program") : m_closingReason);
    DisplayLoss::pauseAt("quit");
    // The profile store's last write runs beside the console's closing: the end then waits for
    // little, within the grace a session or the console gives the quit.
    if (m_profileController)
        m_profileController->beginEndSaves();
    // A restart's new process opens the console and reads the keyring: it waits for the keyring's
    // moment and the console's closing. A quit's event loop waits for neither: the windows and
    // plug-ins are taken down while the console closes, and the process ends once it is done
    // (~MainController), the keyring heard meanwhile.
    const bool waitForConsole = bool(m_afterClosing);
    m_closingSteps = waitForConsole ? 2 : 1;
    const QPointer<MainController> self(this);
    // The keyring first: its moment for what the user set last (a refreshed sign-in, a password
    // just typed) runs from now; what it has not taken then stays on its way until the process
    // ends, and what it never took is named for the next start.
    SettingsSecrets::finish(kSecretsAtQuitMs, [self, waitForConsole](const auto &) {
        if (self && waitForConsole)
            self->closingStepDone();
    });
    closeDeviceThen([self, waitForConsole] {
        if (self && waitForConsole)
            self->closingStepDone();
    });
    if (m_mainWindow)
        m_mainWindow->close();
    closeAllWindows();
    if (!waitForConsole)
        closingStepDone();
}

namespace {
// Holds back the deletions queued for later while the console closes beside the event loop:
// what goes with the console's interfaces would go under the closing that still uses the
// console. They are queued again when the hold ends, for the deletions after the closing.
class LaterDeletionsHeld : public QObject {
public:
    LaterDeletionsHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~LaterDeletionsHeld() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QObject> &object : qAsConst(m_held)) {
            if (object)
                object->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        m_held << QPointer<QObject>(watched);
        return true;
    }

private:
    QList<QPointer<QObject>> m_held;
};
} // namespace

void MainController::hearKeyringUntilTheEnd()
{
    // After a quit's own event loop only (none runs around this one), and only while a word is on
    // its way to the keyring: its answers come through the event loop.
    if (!m_quitRequested || QThread::currentThread()->loopLevel() > 0 || !SettingsSecrets::wordsOnTheirWay())
        return;
    // While the console closes, and the quit's moment for the keyring lasts, then a moment more for
    // what the keyring answered as the closing ended (a store takes a few exchanges); not a moment
    // once every word is taken.
    QElapsedTimer closed;
    const auto over = [this, &closed] {
        if (!SettingsSecrets::wordsOnTheirWay())
            return true;
        if (m_closer && !m_closer->isFinished())
            return false;
        if (!closed.isValid())
            closed.start();
        return SettingsSecrets::quitMomentOver() && closed.elapsed() >= kKeyringAfterClosingMs;
    };
    if (over())
        return;
    const LaterDeletionsHeld held;
    QEventLoop wait;
    QTimer check;
    check.setInterval(kKeyringCheckMs);
    connect(&check, &QTimer::timeout, &wait, [&wait, &over] {
        if (over())
            wait.quit();
    });
    check.start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void MainController::closingStepDone()
{
    if (--m_closingSteps > 0)
        return;
    m_closingDone = true;
    if (m_afterClosing) {
        // The new process reads the settings: what a failed write left in memory is tried first
        // (the last try, with its word in the log, comes when this process ends).
        SettingsFile::writeUnsaved();
        std::exchange(m_afterClosing, nullptr)();
    }
    quit();
}

int MainController::runUntilClosed()
{
    // The closing ends the loop; one already done left nothing to wait for.
    return m_closingDone ? 0 : exec();
}

// ----- the dispatcher ------------------------------------------------------------------

const std::array<MainController::Handler, MainController::kCodeTableSize> &MainController::handlerTable()
{
    static const std::array<Handler, kCodeTableSize> table = [] {
        std::array<Handler, kCodeTableSize> t {};
        t[EVENT_RUN_FROM_LAUNCHD] = &MainController::onRunFromLaunchd;
        t[EVENT_MINIMIZE_AP] = &MainController::onMinimizeAp;
        t[EVENT_OPEN_APP_SETTING] = &MainController::onOpenAppSetting;
        t[EVENT_REBOOT_AP] = &MainController::onRebootAp;
        t[EVENT_QUIT_AP] = &MainController::onQuitAp;
        t[EVENT_GOTO_MIXER_MIC_MODE] = &MainController::onGotoMixerMicMode;
        t[EVENT_CHECK_ACCOUNT_LOGIN] = &MainController::onCheckAccountLogin;
        t[EVENT_RETRY_DEVICE_CONNECTION] = &MainController::onRetryDeviceConnection;
        t[EVENT_INIT_MAIN_UI] = &MainController::onInitMainUi;
        t[EVENT_INIT_TRAY_ICON] = &MainController::onInitTrayIcon;
        t[EVENT_SHOW_MAIN_WINDOW] = &MainController::onShowMainWindow;
        t[EVENT_INIT_REMOTE_COMMAND_AND_PROFILE] = &MainController::onInitRemoteCommandAndProfile;
        t[EVENT_INIT_PLUGIN_CATEGORY] = &MainController::onInitPluginCategory;
        t[EVENT_INIT_WIDGETS_PROFILES] = &MainController::onInitWidgetsProfiles;
        t[EVENT_INIT_MIXER_PROFILES] = &MainController::onInitMixerProfiles;
        t[EVENT_INIT_COMMON_SETTING_PROFILE] = &MainController::onInitCommonSettingProfile;
        t[EVENT_INIT_LANGUAGE] = &MainController::onInitLanguage;
        t[EVENT_WATCH_DEVICE_MANAGER] = &MainController::onWatchDeviceManager;
        t[EVENT_INIT_USAGE_STATISTICS] = &MainController::onInitUsageStatistics;
        t[EVENT_TRY_OPEN_DEVICE] = &MainController::onTryOpenDevice;
        t[DEVICE_EVENT_DEVICE_CONNECTED] = &MainController::onDeviceConnected;
        t[DEVICE_EVENT_DEVICE_CONNECT_FAILED] = &MainController::onDeviceConnectFailed;
        t[DEVICE_EVENT_MULTI_DEVICE] = &MainController::onMultiDevice;
        t[DEVICE_EVENT_BTN_KEY_DOWN] = &MainController::onFunctionKeyDown;
        t[DEVICE_EVENT_BTN_KEY_UP] = &MainController::onFunctionKeyUp;
        t[DEVICE_EVENT_BTN_CLICKED] = &MainController::onFunctionKeyClicked;
        t[DEVICE_EVENT_BTN_LONG_PRESSED] = &MainController::onFunctionKeyLongPressed;
        t[DEVICE_EVENT_SCREEN_KEY_DOWN] = &MainController::onScreenKeyDown;
        t[DEVICE_EVENT_SCREEN_KEY_UP] = &MainController::onScreenKeyUp;
        t[DEVICE_EVENT_SCREEN_TRIGGERED] = &MainController::onScreenTriggered;
        t[DEVICE_EVENT_SCREEN_PAGE_SWITCH] = &MainController::onScreenPageSwitch;
        t[DEVICE_EVENT_KNOB_CLICKED] = &MainController::onKnobClicked;
        t[DEVICE_EVENT_KNOB_TURNED] = &MainController::onKnobTurned;
        t[DEVICE_EVENT_MIXER_LEVEL] = &MainController::onMixerLevel;
        t[EVENT_CHANGE_DECK_AUDIO_MUTED] = &MainController::onDeckMuted;
        t[EVENT_CHANGE_DECK_AUDIO_VOLUME] = &MainController::onDeckVolume;
        t[EVENT_CHANGE_KNOB_AUDIO_MUTED] = &MainController::onKnobMuted;
        t[EVENT_CHANGE_KNOB_AUDIO_VOLUME] = &MainController::onKnobVolume;
        t[EVENT_CHANGE_KNOB_MIC_MONITOR] = &MainController::onKnobMonitor;
        t[EVENT_SYNC_KNOB_AUDIO_MUTED] = &MainController::onSyncKnobMuted;
        t[EVENT_CHANGE_AUDIO_MIXER_MODE_AND_DECK] = &MainController::onMixerModeAndDeck;
        t[EVENT_CHANCE_MIC_XLR] = &MainController::onMicType;
        t[EVENT_CHANCE_MIC_GAIN] = &MainController::onMicGain;
        t[EVENT_ADD_PLATFORM_ACCOUNT] = &MainController::onAddPlatformAccount;
        t[EVENT_LOGOUT] = &MainController::onLogout;
        t[EVENT_REQUEST_MEMBER_PROFILE] = &MainController::onRequestMemberProfile;
        t[EVENT_REQUEST_PLATFORM_ACCOUNTS] = &MainController::onRequestPlatformAccounts;
        t[EVENT_ADD_SERVICE_ACCOUNT] = &MainController::onAddServiceAccount;
        t[EVENT_SET_STREAMLABS_TOKEN] = &MainController::onSetStreamlabsToken;
        t[EVENT_SET_OBS_WEBSOCKETS_INFO] = &MainController::onSetObsWebSocketsInfo;
        t[EVENT_CLEAR_STREAMLABS_TOKEN] = &MainController::onClearStreamlabsToken;
        t[EVENT_CLEAR_OBS_WEBSOCKETS_INFO] = &MainController::onClearObsWebSocketsInfo;
        t[EVENT_SPOTIFY_LOGOUT] = &MainController::onSpotifyLogout;
        t[EVENT_REMOVE_PLATFORM_ACCOUNT] = &MainController::onRemovePlatformAccount;
        t[EVENT_SET_POWER_SAVING] = &MainController::onSetPowerSaving;
        t[EVENT_SETUP_POWER_SAVING_DISABLE] = &MainController::onSetupPowerSavingDisable;
        t[EVENT_SET_SCREEN_BRIGHTNESS] = &MainController::onSetScreenBrightness;
        t[EVENT_ADD_SCREEN_BG_THEMES] = &MainController::onAddScreenBgThemes;
        t[EVENT_SET_SCREEN_BG] = &MainController::onSetScreenBg;
        t[EVENT_SET_LED] = &MainController::onSetLed;
        t[EVENT_SET_INTERACTIVE_LED] = &MainController::onSetInteractiveLed;
        t[EVENT_SET_STREAM_FIRST] = &MainController::onSetStreamFirst;
        t[EVENT_SET_INTERACTIVE_LED_STREAM_FIRST] = &MainController::onSetInteractiveLedStreamFirst;
        t[EVENT_SET_SAMPLE_RATE] = &MainController::onSetSampleRate;
        t[EVENT_SET_LINEOUT_SOURCE] = &MainController::onSetLineoutSource;
        t[EVENT_SET_MIC_SOURCE] = &MainController::onSetMicSource;
        t[EVENT_SET_SCREEN_GRID_ALPHA] = &MainController::onSetScreenGridAlpha;
        t[EVENT_SET_SCREEN_GRID_AUTO_HIDE] = &MainController::onSetScreenGridAutoHide;
        t[EVENT_QUERY_AUDIO_FORMAT] = &MainController::onQueryAudioFormat;
        t[EVENT_SET_LANGUAGE] = &MainController::onSetLanguage;
        t[EVENT_OPEN_APP_SETTING_PAGE_5] = &MainController::onOpenAppSettingPage5;
        t[EVENT_OPEN_APP_SETTING_PAGE_4] = &MainController::onOpenAppSettingPage4;
        t[EVENT_SET_USER_GA] = &MainController::onSetUserGa;
        t[EVENT_SET_USER_BETA_RELEASE] = &MainController::onSetUserBetaRelease;
        t[1050] = &MainController::onEffect<1050>;
        t[1051] = &MainController::onEffect<1051>;
        t[1052] = &MainController::onEffect<1052>;
        t[1053] = &MainController::onEffect<1053>;
        t[1054] = &MainController::onEffect<1054>;
        t[1055] = &MainController::onEffect<1055>;
        t[1056] = &MainController::onEffect<1056>;
        t[1057] = &MainController::onEffect<1057>;
        t[1058] = &MainController::onEffect<1058>;
        t[1059] = &MainController::onEffect<1059>;
        t[1060] = &MainController::onEffect<1060>;
        t[1061] = &MainController::onEffect<1061>;
        t[1062] = &MainController::onEffect<1062>;
        t[1063] = &MainController::onEffect<1063>;
        t[1064] = &MainController::onEffect<1064>;
        t[EVENT_START_REMOTE_COMMAND_SERVER] = &MainController::onStartRemoteCommandServer;
        t[EVENT_START_FW_UPGRADE] = &MainController::onStartFirmwareUpgrade;
        t[EVENT_TYPE_FW_UPDATE_DONE] = &MainController::onFirmwareUpdateDone;
        t[EVENT_SET_PLUGIN_DELETE_TIP] = &MainController::onSetPluginDeleteTip;
        t[EVENT_SET_PLUGIN_OVERWRITE_TIP] = &MainController::onSetPluginOverwriteTip;
        t[EVENT_KEEP_AUTO_LOGIN] = &MainController::onKeepAutoLogin;
        t[EVENT_EMAIL_LOGIN] = &MainController::onEmailLogin;
        t[EVENT_FACEBOOK_LOGIN] = &MainController::onFacebookLogin;
        t[EVENT_QUIT_AP_DELAYED] = &MainController::onQuitApDelayed;
        t[EVENT_CHECK_PRIVACY] = &MainController::onCheckPrivacy;
        t[EVENT_CREATE_PLUGIN] = &MainController::onCreatePlugin;
        t[EVENT_UPDATE_PLUGIN] = &MainController::onUpdatePlugin;
        t[EVENT_DELETE_PLUGIN] = &MainController::onDeletePlugin;
        t[EVENT_QUERY_PLUGIN_WIDGET] = &MainController::onQueryPluginWidget;
        t[EVENT_RESTORE_PLUGIN_WIDGET] = &MainController::onRestorePluginWidget;
        t[EVENT_EXEC_PLUGIN] = &MainController::onExecPlugin;
        t[EVENT_QUERY_PLUGIN_PROPERTY] = &MainController::onQueryPluginProperty;
        t[EVENT_CREATE_WIDGETS_PROFILE] = &MainController::onCreateWidgetsProfile;
        t[EVENT_COPY_WIDGETS_PROFILE] = &MainController::onCopyWidgetsProfile;
        t[EVENT_DELETE_WIDGETS_PROFILE] = &MainController::onDeleteWidgetsProfile;
        t[EVENT_RENAME_WIDGETS_PROFILE] = &MainController::onRenameWidgetsProfile;
        t[EVENT_SWITCH_WIDGETS_PROFILE] = &MainController::onSwitchWidgetsProfile;
        t[EVENT_RESTORE_WIDGETS_PROFILE] = &MainController::onRestoreWidgetsProfile;
        t[EVENT_SWITCH_WIDGETS_PAGE] = &MainController::onSwitchWidgetsPage;
        t[EVENT_CREATE_MIXER_PROFILE] = &MainController::onCreateMixerProfile;
        t[EVENT_COPY_MIXER_PROFILE] = &MainController::onCopyMixerProfile;
        t[EVENT_DELETE_MIXER_PROFILE] = &MainController::onDeleteMixerProfile;
        t[EVENT_RENAME_MIXER_PROFILE] = &MainController::onRenameMixerProfile;
        t[EVENT_SWITCH_MIXER_PROFILE] = &MainController::onSwitchMixerProfile;
        t[EVENT_RESTORE_MIXER_PROFILE] = &MainController::onRestoreMixerProfile;
        t[EVENT_TOUCH_PANEL_RENDERED] = &MainController::onTouchPanelRendered;
        t[EVENT_FUNCTION_KEY_ICON_RENDERED] = &MainController::onFunctionKeyIconRendered;
        t[EVENT_FUNCTION_KEY_BRIGHTNESS] = &MainController::onFunctionKeyBrightness;
        return t;
    }();
    return table;
}

bool MainController::hasHandler(int code) const
{
    return code >= 0 && code < kCodeTableSize && handlerTable()[size_t(code)] != nullptr;
}

QList<int> MainController::handledCodes() const
{
    QList<int> codes;
    for (int code = 0; code < kCodeTableSize; ++code) {
        if (hasHandler(code))
            codes << code;
    }
    return codes;
}

void MainController::eventReceived(QObject *sender, int code, const QVariant &value)
{
    if (code < 0 || code >= kCodeTableSize)
        return;
    const Handler handler = handlerTable()[size_t(code)];
    if (handler)
        (this->*handler)(sender, value);
}

// ----- application and start-up codes --------------------------------------------------

void MainController::showPage(int id)
{
    if (m_uiController)
        m_uiController->showWidgetById(id);
    if (m_startCodesDone && !m_startAnnounced)
        announceStartWhenShown();
}

void MainController::announceStartWhenShown()
{
    // After what the event loop holds now (the console's start, the profiles' pages): the page is
    // drawn by then, and the work that keeps the window from showing it is done.
    QTimer::singleShot(0, this, [this] {
        if (m_startAnnounced || m_quitRequested)
            return;
        const bool loading = m_uiController && m_uiController->currentPageId() == UiController::PAGE_LOADING;
        // A console being opened or open is on its way to the main page.
        if (loading && (deviceOpened || m_openThread))
            return;
        m_startAnnounced = true;
        qInfo() << "[MAIN] started";
    });
}

void MainController::onRunFromLaunchd(QObject *sender, const QVariant &value)
{
    if (m_deviceInterface)
        m_deviceInterface->saveToFlash();
    onMinimizeAp(sender, value);
}

void MainController::onMinimizeAp(QObject *, const QVariant &)
{
    if (m_mainWindow)
        m_mainWindow->showMinimized();
}

void MainController::onOpenAppSetting(QObject *, const QVariant &)
{
    if (m_uiController)
        m_uiController->openAppSetting(0);
}

void MainController::onRebootAp(QObject *, const QVariant &)
{
    qDebug("[%s] EVENT_REBOOT_AP", "void MainController::eventReceived(QObject *, int, const QVariant &)");
    setClosingReason(QStringLiteral("restart"));
    // The new process starts once the console is let go (it opens it) and the keyring has had its
    // moment (it reads what this one stored).
    const auto restart = [this] {
        // The new process must find the guard free, or it takes itself for a second instance.
        releaseSingleInstance();
        // Again through what the user starts, which holds termination signals while this loads.
        QString program = applicationFilePath();
        const QFileInfo file(program);
        if (file.fileName() == QLatin1String("OrvelHub-core")
            && QFileInfo(file.dir().filePath(QStringLiteral("OrvelHub"))).isExecutable())
            program = file.dir().filePath(QStringLiteral("OrvelHub"));
        AppLauncher::instance().startDetached(program, QStringList());
    };
    if (m_closingDone) {
        restart();
        return;
    }
    if (!m_afterClosing)
        m_afterClosing = restart;
    closeEverything();
}

void MainController::onQuitAp(QObject *sender, const QVariant &)
{
    qDebug("[%s] EVENT_QUIT_AP", "void MainController::eventReceived(QObject *, int, const QVariant &)");
    if (sender && sender == m_trayIcon)
        setClosingReason(QStringLiteral("Quit from the tray menu"));
    else if (sender && sender == m_uiController) // the only window that asks: more than one console
        setClosingReason(QStringLiteral("Close in the message about more than one console"));
    closeEverything();
}

void MainController::onGotoMixerMicMode(QObject *, const QVariant &)
{
    if (m_uiController)
        m_uiController->gotoMixerMicMode();
}

void MainController::onCheckAccountLogin(QObject *, const QVariant &)
{
    checkAccountLogin(false);
}

void MainController::onRetryDeviceConnection(QObject *, const QVariant &)
{
    showPage(UiController::PAGE_LOADING);
    QTimer::singleShot(m_deviceCheckMs, this, &MainController::showDeviceDisconnected);
}

void MainController::onInitMainUi(QObject *, const QVariant &)
{
    initMainUi();
}

void MainController::initMainUi()
{
    if (!m_mainWindow) {
        m_mainWindow = new MainWindow();
        // Without a tray, closing the window is the way out: the tray's own quit.
        connect(
            m_mainWindow, &MainWindow::quitRequested, this,
            [this] {
                setClosingReason(QStringLiteral("the main window was closed"));
                quitAp();
            },
            Qt::QueuedConnection);
        m_mainWindow->show();
    }
    if (m_uiController)
        return;
    connect(this, &MainController::eventDidDispatch, this, &MainController::eventReceived);
    m_uiController = new UiController();
    connect(m_uiController, &UiController::eventDidDispatch, this, &MainController::eventReceived);
    connect(m_uiController, &UiController::signInWithoutKeyringAsked, this, &MainController::signInWithoutKeyring);
    connect(
        m_uiController, &UiController::useConsoleWithoutKeyringAsked, this, &MainController::useConsoleWithoutKeyring);
    m_uiController->setupWidgetTitleBar(m_mainWindow->getWidgetById(UiController::PAGE_TITLE_BAR));
    m_uiController->setupWidgetMixer(m_mainWindow->getWidgetById(UiController::PAGE_MIXER));
    m_uiController->setupWidgetLoginAndSignUp(m_mainWindow->getWidgetById(UiController::PAGE_LOGIN));
    m_uiController->setupWidgetOrvelInfo(m_mainWindow->getWidgetById(UiController::PAGE_ORVEL_INFO));
    m_uiController->setupWidgetUpgradeFirmwareFail(m_mainWindow->getWidgetById(UiController::PAGE_FW_FAILED));
    m_uiController->setupWidgetLoading(m_mainWindow->getWidgetById(UiController::PAGE_LOADING));
    // The web plug-in and chat-box servers report a taken port while the plug-in host starts.
    connect(FixedPortNotice::getInstance(), &FixedPortNotice::portTaken, this, &MainController::tellTakenPorts,
        Qt::QueuedConnection);
    if (!FixedPortNotice::getInstance()->takenPorts().isEmpty())
        QMetaObject::invokeMethod(this, &MainController::tellTakenPorts, Qt::QueuedConnection);
    if (m_settingController) {
        m_uiController->initLanguage(m_settingController->getLanguage());
        const bool userGa = m_settingController->getUserGa();
        DelegateGoogleAnalytics::getInstance()->setUserGa(userGa);
        m_uiController->initUserGa(userGa);
        m_uiController->initUserBetaRelease(m_settingController->getUserBetaRelease());
    }
    if (!m_storeProblems.isEmpty())
        QMetaObject::invokeMethod(this, &MainController::tellStoreProblems, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &MainController::tellSettingsFiles, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &MainController::tellSecretsNotSaved, Qt::QueuedConnection);
}

void MainController::tellSecretsNotSaved()
{
    if (!m_uiController || !m_settingController)
        return;
    // A secret the keyring holds a newer word of than the last run's mark is not lost: told once
    // the keyring has said so.
    if (!SettingsSecrets::lastRunChecked()) {
        connect(SettingsSecrets::notifier(), &SecretsNotifier::lastRunChecked, this,
            &MainController::tellSecretsNotSaved, Qt::UniqueConnection);
        return;
    }
    bool noKeyring = false;
    const QList<SettingsSecrets::Secret> secrets = SettingsSecrets::takeNotSavedLastRun(&noKeyring);
    if (!secrets.isEmpty())
        m_uiController->showSecretsNotSavedAtQuit(secrets, noKeyring);
}

void MainController::tellStoreProblems()
{
    if (m_storeProblemsTold || !m_uiController || m_storeProblems.isEmpty())
        return;
    m_storeProblemsTold = true;
    m_uiController->showStoreProblemsMessage(m_storeProblems, m_runSettings);
}

void MainController::tellTakenPorts()
{
    const QList<quint16> ports = FixedPortNotice::getInstance()->takenPorts();
    if (m_takenPortsTold || !m_uiController || ports.isEmpty())
        return;
    m_takenPortsTold = true;
    m_uiController->showPortTakenMessage(ports);
}

void MainController::onInitTrayIcon(QObject *, const QVariant &)
{
    if (m_trayIcon)
        return;
    m_trayIcon = new WidgetTrayIcon();
    m_trayIcon->init();
    connect(m_trayIcon, &WidgetTrayIcon::eventDidDispatch, this, &MainController::eventReceived);
}

void MainController::onShowMainWindow(QObject *, const QVariant &)
{
    if (m_mainWindow)
        m_mainWindow->showNormal();
}

void MainController::onInitRemoteCommandAndProfile(QObject *, const QVariant &)
{
    initRemoteCommandController();
    initKdProfile();
}

void MainController::onInitPluginCategory(QObject *, const QVariant &)
{
    initPluginCategory();
}

void MainController::onInitWidgetsProfiles(QObject *, const QVariant &)
{
    initWidgetsProfiles();
    // The console may have been set up first (its answer is taken whenever an event loop runs,
    // a start-up step's wait included): its key lights and pictures came from keys not loaded
    // yet, and follow the loaded ones now.
    if (m_buttonInterface && m_ledInterface && m_uiController)
        m_uiController->onFunctionKeyRender();
}

void MainController::onInitMixerProfiles(QObject *, const QVariant &)
{
    initMixerProfiles();
    // Mute keys made before the mixer profile was known asked too early: they ask again.
    pingProfileSubject(QStringLiteral("remote.subject.mixer.mute"));
}

void MainController::onInitCommonSettingProfile(QObject *, const QVariant &)
{
    qDebug() << "void MainController::eventReceived(QObject *, int, const QVariant &)"
             << "[macOS System]";
    initCommonSettingProfile();
}

void MainController::onInitLanguage(QObject *, const QVariant &)
{
    initLanguage();
}

void MainController::onWatchDeviceManager(QObject *sender, const QVariant &)
{
    auto *manager = qobject_cast<KdSdk::KdDeviceManager *>(sender);
    if (!manager || manager == m_deviceManager)
        return;
    m_deviceManager = manager;
    connect(m_deviceManager, &KdSdk::KdDeviceManager::deviceArrived, this, &MainController::tryOpenDevice);
    connect(m_deviceManager, &KdSdk::KdDeviceManager::deviceLeft, this, &MainController::onDeviceLeftWithId);
}

void MainController::onInitUsageStatistics(QObject *, const QVariant &)
{
    DelegateGoogleAnalytics::getInstance();
    // One connection for the life of the process, so each collection is reported once.
    if (!m_systemInfoConnected) {
        m_systemInfoConnected = true;
        connect(&m_systemInfo, &CollectSystemInfo::done, this, [this] {
            qDebug() << Q_FUNC_INFO << "[GA][ModelId]" << m_systemInfo.modelId() << m_systemInfo.processor()
                     << m_systemInfo.memory();
            m_systemInfo.reportTrackingData();
        });
    }
    m_systemInfo.exec();
}

void MainController::checkAccountLogin(bool force)
{
    if (!m_settingController)
        return;
    if (m_signInBeforeKeyring && !force) {
        // The member chose to sign in anew while the keyring kept the kept sign-in: that, however
        // late it comes, neither takes the page back nor becomes the member's.
        m_signInAsked = true;
        showPage(UiController::PAGE_LOGIN);
        return;
    }
    const bool keep = m_settingController->getKeepAutoLogin();
    const AccessTokenInfo info = m_settingController->getAccessTokenInfo();
    MemberSetting::getInstance()->setTokenInfo(info);
    // Without a usable account service address nobody could ever sign in, and the sign-in
    // page would lock the console away: the gate stands open until one is configured.
    const bool serviceConfigured = SafeUrl::isAllowed(QUrl(m_settingController->getCloudAccountUrl()));
    if (!serviceConfigured) {
        // Checked again whenever the console comes: told once a run.
        static bool told = false;
        if (!std::exchange(told, true))
            qInfo() << "[MainController] no cloud account service configured: no sign-in asked";
    } else if (keep && !force && !m_signInBeforeKeyring
        && !SettingsSecrets::isKnown(SettingsSecrets::Secret::CloudSignIn)) {
        // A kept sign-in whose token the keyring has not given yet: its page is not the sign-in
        // page, which would tell a signed-in member they were signed out. Once the member asked
        // for the sign-in page, it stays until the keyring answers.
        if (!std::exchange(m_waitingForKeyring, true))
            qInfo() << "[MainController] the kept sign-in waits for the keyring";
        m_signInAsked = false;
        if (m_consoleBeforeKeyring) {
            enterApplication();
            return;
        }
        showPage(UiController::PAGE_LOADING);
        if (m_uiController)
            m_uiController->showKeyringWait(SettingsSecrets::keyring());
        return;
    } else if (info.accessToken.isEmpty() || !keep || force) {
        m_waitingForKeyring = false;
        m_consoleBeforeKeyring = false;
        m_signInAsked = true;
        showPage(UiController::PAGE_LOGIN);
        return;
    }
    m_waitingForKeyring = false;
    m_consoleBeforeKeyring = false;
    enterApplication();
    if (serviceConfigured)
        onAccessTokeInvalid();
}

void MainController::enterApplication()
{
    m_signInAsked = false;
    m_signInBeforeKeyring = false;
    if (m_uiController)
        m_uiController->clearLoginPassword();
    if (deviceOpened) {
        showPage(UiController::PAGE_MIXER);
        if (m_settingController && m_settingController->getFirstRun()) {
            if (m_uiController)
                m_uiController->showDialogTutorialHintMessage();
            m_settingController->setFirstRun(false);
        }
    } else {
        showPage(UiController::PAGE_LOADING);
        QTimer::singleShot(m_deviceCheckMs, this, &MainController::showDeviceDisconnected);
    }
}
