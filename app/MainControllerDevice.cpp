// The console's connection lifecycle in MainController: the open attempt, the answer codes
// 250 to 253, the device interfaces, the version gates, the settings push and the teardown;
// and the rendered frames and key pictures on their way to the console.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "device/BackgroundSetting.h"
#include "device/ConsoleCloser.h"
#include "device/DeviceTaskThread.h"
#include "device/IsFwUpdating.h"
#include "device/KdAudioEffectInterface.h"
#include "device/KdButton.h"
#include "device/KdButtonInterface.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdLedInterface.h"
#include "device/KnobButton.h"
#include "device/LedSetting.h"
#include "device/OpenDeviceThread.h"
#include "device/Screen.h"
#include "hub/RemoteCommandController.h"
#include "profiles/KdProfileController.h"
#include "settings/CommonSettingController.h"
#include "ui/MainWindow.h"

#include <kd520core/KdCore.h>

#include <QDebug>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QMutexLocker>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The first `count` numeric parts of a dotted version; missing or non-numeric parts are 0.
QList<int> versionParts(const QString &text, int count)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << (i < parts.size() ? parts.at(i).toInt() : 0);
    return numbers;
}

} // namespace

void MainController::tryOpenDevice()
{
    qDebug("%s", Q_FUNC_INFO);
    // One held core at a time: a console already open (or being opened) keeps its core. A closing
    // lets the console go: nothing opens it again.
    if (deviceOpened || m_openThread || m_quitRequested)
        return;
    if (m_core) {
        // Left unopened by an earlier attempt (more than one console).
        delete m_core;
        m_core = nullptr;
    }
    m_core = new KdSdk::KdCore();
    auto *worker = new OpenDeviceThread();
    m_openThread = worker;
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // An attempt that found no console leaves the start on its loading page: that is the page
    // the start shows.
    connect(worker, &QObject::destroyed, this, [this] {
        if (m_startCodesDone && !m_startAnnounced)
            announceStartWhenShown();
    });
    connect(worker, SIGNAL(eventDidDispatch(QObject *, int, QVariant)), this,
        SLOT(eventReceived(QObject *, int, QVariant)));
    worker->setParameter(m_deviceManager, m_core);
    worker->start(QThread::InheritPriority);
}

void MainController::onTryOpenDevice(QObject *, const QVariant &)
{
    tryOpenDevice();
}

void MainController::onDeviceConnected(QObject *sender, const QVariant &)
{
    qDebug(
        "[%s] DEVICE_EVENT_DEVICE_CONNECTED", "void MainController::eventReceived(QObject *, int, const QVariant &)");
    // Only the open worker reports a console being opened; a wake finds one open or does nothing.
    auto *worker = qobject_cast<OpenDeviceThread *>(sender);
    if (!m_core || (!worker && !deviceOpened))
        return;
    if (worker)
        m_openedDeviceId = worker->deviceId();
    if (m_uiController)
        m_uiController->disableWidgetMixer(false);
    createDeviceInterface(m_core);
    if (m_deviceInterface && m_deviceInterface->getSN(m_serialNumber))
        DelegateGoogleAnalytics::getInstance()->setClientId(m_serialNumber);
    eventReceived(this, EVENT_INIT_USAGE_STATISTICS, QVariant(0));

    bool driverRead = false;
    bool firmwareRead = false;
    bool touchRead = false;
    if (m_deviceInterface) {
        driverRead = m_deviceInterface->getDriverVersion(m_driverVersion);
        firmwareRead = m_deviceInterface->getFirmwareMajorVersion(m_firmwareVersion);
        touchRead = m_deviceInterface->getTouchVersion(m_touchVersion);
    }
    // Only versions actually read may start an upgrade: a failed read is not "too old".
    if (firmwareRead && touchRead && needUpgradeFW(m_firmwareVersion, m_touchVersion)) {
        if (firmwareImageAvailable()) {
            emit eventDidDispatch(this, EVENT_START_FW_UPGRADE, QVariant(0));
            return;
        }
        // An upgrade that cannot run must not hold the console: it is used as it is.
        touchUpgradeNeeded = false;
        reportFirmwareUnavailable();
    }
    if (driverRead && needUpgradeDriver(m_driverVersion)) {
        showPage(UiController::PAGE_DRIVER_INSTALL);
        installDriver();
        // Restart only when the install is verified, or the old driver restarts us forever.
        QString installed;
        if (m_deviceInterface && m_deviceInterface->getDriverVersion(installed) && !needUpgradeDriver(installed))
            QTimer::singleShot(kDriverRestartDelayMs, this, [this] {
                setClosingReason(QStringLiteral("restart after the audio driver install"));
                rebootAp();
            });
        else
            qCritical() << "void MainController::installDriver()"
                        << "Failed to install ORVEL driver(QRVAudioMixerPlugin.driver)";
        return;
    }
    showPage(UiController::PAGE_LOADING);
    QTimer::singleShot(m_deviceCheckMs, this, &MainController::showDeviceDisconnected);
    // The account check may have run before the console came (or the console came back after a
    // wake or an unplug): with a token the member is let in again, unless the check asked for a
    // sign-in; without one the check runs now.
    if (m_settingController && m_settingController->getAccessTokenInfo().accessToken.isEmpty())
        checkAccountLogin(false);
    else if (m_signInAsked)
        showPage(UiController::PAGE_LOGIN);
    else
        enterApplication();
    // The push lets queued events run: the console may leave meanwhile, and the plug-ins,
    // told so already, must not hear "connected" after it.
    if (!initDeviceInterface())
        return;
    notifyPluginDeviceConnected();
    if (m_uiController)
        m_uiController->onFunctionKeyRender();
}

void MainController::onDeviceConnectFailed(QObject *sender, const QVariant &)
{
    qDebug("[%s] DEVICE_EVENT_DEVICE_CONNECT_FAILED",
        "void MainController::eventReceived(QObject *, int, const QVariant &)");
    deviceOpened = false;
    if (firmwareUpgradeStarts >= 1)
        QTimer::singleShot(kUpgradeFailDelayMs, this, &MainController::showUpgradeFirmwareFail);
    else
        showDeviceStatusPage();
    delete m_core;
    m_core = nullptr;
    if (sender)
        sender->deleteLater();
}

void MainController::onMultiDevice(QObject *, const QVariant &)
{
    deviceOpened = false;
    if (m_uiController)
        m_uiController->showMultiDevWarningMessage();
}

void MainController::showDeviceStatusPage()
{
    showPage(UiController::PAGE_ORVEL_INFO);
    if (m_uiController)
        m_uiController->setOrvelInfoStackPage(AudioMixer::ORVEL_INFO_CONNECT_PAGE);
}

void MainController::createDeviceInterface(KdSdk::KdCore *core)
{
    if (!core || !m_core || m_deviceInterface)
        return;
    m_deviceInterface = KdDeviceInterface::getInstance(KdDeviceInterface::DEVICE_TYPE_ORVEL);
    if (!m_deviceInterface || !m_deviceInterface->init(core)) {
        qDebug("[%s] Device init failed.", Q_FUNC_INFO);
        return;
    }
    deviceOpened = true;
    qDebug("[%s] Device init success.", Q_FUNC_INFO);
    m_buttonInterface = m_deviceInterface->getButtonInterface();
    m_screenInterface = m_deviceInterface->getScreenInterface();
    m_knobInterface = m_deviceInterface->getKnobInterface();
    m_ledInterface = m_deviceInterface->getLedInterface();
    m_audioEffectInterface = m_deviceInterface->getAudioEffectInterface();
    connect(m_deviceInterface, &KdDeviceInterface::eventDidDispatch, this, &MainController::eventReceived,
        Qt::UniqueConnection);
}

void MainController::attachOpenedConsole(KdSdk::KdCore *core, const QString &deviceId)
{
    if (!core || m_core)
        return;
    m_core = core;
    m_openedDeviceId = deviceId;
    createDeviceInterface(core);
}

bool MainController::needUpgradeFW(const QString &firmwareVersion, quint8 touchVersion)
{
    const QList<int> p = versionParts(firmwareVersion, 4);
    const qint64 value = qint64(p[0]) * 1000000 + qint64(p[1]) * 10000 + qint64(p[2]) * 100 + p[3];
    if (value <= 1040913)
        return true;
    if (touchVersion > 164)
        return false;
    touchUpgradeNeeded = true;
    return true;
}

bool MainController::needUpgradeDriver(const QString &driverVersion)
{
    if (driverVersion.isEmpty())
        return false;
    const QList<int> p = versionParts(driverVersion, 3);
    return qint64(p[0]) * 10000 + qint64(p[1]) * 100 + p[2] < 10005;
}

bool MainController::initDeviceInterface()
{
    if (!m_deviceInterface) {
        qCritical("[%s] Device init failed.", "void MainController::initDeviceInterface(KdSdk::KdCore *)");
        return false;
    }
    // The wait below runs queued events: an unplug, a close or a wake may come in the middle,
    // and none of them may start a second push inside this one.
    if (m_pushingSettings)
        return false;
    m_pushingSettings = true;
    const bool stillOpen = pushConsoleSettings();
    m_pushingSettings = false;
    if (!stillOpen)
        qDebug("[%s] the console went away during the settings push", Q_FUNC_INFO);
    return stillOpen;
}

bool MainController::pushConsoleSettings()
{
    KdDeviceInterface *device = m_deviceInterface;
    if (m_uiController && m_settingController) {
        // Each stored value is shown in the windows, then applied to the console by its handler.
        const int lineOut = m_settingController->getLineoutSource();
        m_uiController->setupLineOutSource(KnobButton::MIXER(lineOut));
        emit eventDidDispatch(this, EVENT_SET_LINEOUT_SOURCE, lineOut);
        const int micSource = m_settingController->getMicSource();
        m_uiController->setupMicSource(AudioMixer::MicSource(micSource));
        emit eventDidDispatch(this, EVENT_SET_MIC_SOURCE, micSource);
        const int micType = m_settingController->getMicType();
        m_uiController->setupMicType(AudioMixer::MicType(micType));
        emit eventDidDispatch(this, EVENT_CHANCE_MIC_XLR, micType);
        // An odd or out-of-range stored gain (a first start stores 15) is applied as the panel shows it.
        const int micGain = AudioMixer::micGainShown(micType, m_settingController->getMicGain());
        m_uiController->setupMicGain(micGain);
        emit eventDidDispatch(this, EVENT_CHANCE_MIC_GAIN, micGain);
        device->setMixerLevelEnable(true);
        // A precise timer: Qt makes a wait of two seconds or more coarse by default, which
        // may end it up to 5 % early or late, and the first frame waits for its end.
        QEventLoop loop;
        QTimer::singleShot(m_settingsPushWaitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        if (m_deviceInterface != device || !deviceOpened)
            return false;
        m_uiController->showDisconnectMask(false);
    }

    QString firmware;
    if (device->getFirmwareVersion(firmware)) {
        if (m_uiController)
            m_uiController->setupFirmwareVersion(firmware);
        isFwUpdating = false;
        DelegateGoogleAnalytics::getInstance()->updateTrackingData(
            QStringLiteral("Device"), QStringLiteral("Firmware Version"), firmware, 0);
        qInfo().noquote() << "[Customer Service Information][Firmware Version]" << firmware;
    }
    QString driver;
    if (device->getDriverVersion(driver)) {
        if (m_uiController)
            m_uiController->setupDriverVersion(driver);
        DelegateGoogleAnalytics::getInstance()->updateTrackingData(
            QStringLiteral("Device"), QStringLiteral("Driver Version"), driver, 0);
        qInfo().noquote() << "[Customer Service Information][Device Driver Version]" << driver;
    }
    const QString app = applicationVersionText();
    DelegateGoogleAnalytics::getInstance()->updateTrackingData(
        QStringLiteral("Device"), QStringLiteral("App Version"), app, 0);
    qInfo().noquote() << "[Customer Service Information][ORVEL App Version]" << app;

    QList<KdSdk::AudioFormat> formats;
    if (device->getAudioFormats(formats) && m_uiController)
        m_uiController->setupAudioFormatList(formats);
    if (m_settingController) {
        const QJsonObject stored = QJsonDocument::fromJson(m_settingController->getAudioSampleRate().toUtf8()).object();
        if (stored.contains(QStringLiteral("sampleRate")) && stored.contains(QStringLiteral("depth"))
            && stored.contains(QStringLiteral("channel"))) {
            KdSdk::AudioFormat format;
            format.sampleRate = quint32(stored.value(QStringLiteral("sampleRate")).toInt());
            format.bitsPerSample = quint8(stored.value(QStringLiteral("depth")).toInt());
            format.channels = quint8(stored.value(QStringLiteral("channel")).toInt());
            if (m_uiController)
                m_uiController->setupAudioFormat(format);
            device->setSampleRate(&format);
        }
    }

    if (m_buttonInterface && m_mainWindow) {
        for (int i = 0; i < m_buttonInterface->count(); ++i) {
            if (KdButton *button = m_buttonInterface->findButton(i))
                button->setPluginIcon(m_mainWindow->getFunctionKeySnapshot(i));
        }
    }

    if (m_screenInterface) {
        m_screenInterface->setGridRule(5, 4);
        Screen *screen = m_screenInterface->findScreen(0);
        if (screen)
            screen->stopPowerSaving();
        if (screen && m_uiController && m_settingController) {
            uchar minimum = 0;
            uchar maximum = 0;
            screen->getBrightnessRange(minimum, maximum);
            m_uiController->setupScreenBrightnessRangeSetting(minimum, maximum);
            screen->setBrightness(uchar(m_settingController->getScreenBrightness()));
            screen->setPowerSaving(m_settingController->getPowerSaving());
            const QString text = m_settingController->getScreenBgSetting();
            if (!text.isNull()) {
                BackgroundSetting background;
                background.fromString(text);
                screen->setBackgroundSetting(background);
                m_uiController->setWidgetsBg(screen->getBackground(QSize(800, 480)));
                m_uiController->onFunctionKeyRender();
            }
        }
    }

    if (m_ledInterface && m_settingController) {
        struct LightPush {
            CommonSettingController::LED_SETTING_ID id;
            LedSetting::LED_SECTION section;
        };
        for (const LightPush &push :
            { LightPush { CommonSettingController::LED_ID_BUTTON, LedSetting::SECTION_FUNCTION_KEY },
                LightPush { CommonSettingController::LED_ID_AURA, LedSetting::SECTION_SURROUND },
                LightPush { CommonSettingController::LED_ID_KNOB, LedSetting::SECTION_VOLUME } }) {
            LedSetting setting(push.section);
            const QString text = m_settingController->getLedSetting(push.id);
            if (!text.isNull())
                setting.fromString(text);
            emit eventDidDispatch(this, EVENT_SET_LED, QVariant::fromValue(setting));
        }
    }

    if (m_knobInterface) {
        m_knobInterface->setMicMode(KnobButton::CREATOR_MIX, AudioMixer::MIC_SOURCE_1);
        m_knobInterface->setMicMode(KnobButton::AUDIENCE_MIX, AudioMixer::MIC_SOURCE_1);
        m_knobInterface->setMixerMode(m_mixerMode, m_mixerOutput);
        if (m_uiController) {
            const AudioMixer::PluginAudioMixerNode node = m_uiController->getMixerData(0);
            if (m_mixerOutput == 1)
                m_knobInterface->enableMonitor(node, 1);
            else
                m_knobInterface->enableMonitor(node);
        }
        m_knobInterface->setSpeakerSource(KnobButton::MIXER(m_mixerOutput));
        if (m_remoteCommandController)
            m_remoteCommandController->sendSubjectMessage(QStringLiteral("remote.subject.monitor"),
                QJsonObject { { QStringLiteral("task"), QStringLiteral("remote.command.subject.message") } });
    }

    if (m_audioEffectInterface && m_settingController) {
        CommonSettingController *settings = m_settingController;
        m_audioEffectInterface->setEchoEnable(settings->getEchoEnable());
        KdEffect::Echo echo;
        settings->getEcho(echo);
        m_audioEffectInterface->setEcho(echo);
        m_audioEffectInterface->setNoiseGateEnable(settings->getNoiseGateEnable());
        KdEffect::NoiseGate gate;
        settings->getNoiseGate(gate);
        m_audioEffectInterface->setNoiseGate(gate);
        m_audioEffectInterface->setDRCEnable(settings->getDRCEnable());
        KdEffect::DynamicRangeCompression first;
        KdEffect::DynamicRangeCompression second;
        int gain = 0;
        settings->getDRC(first, second, gain);
        m_audioEffectInterface->setDRC(first, second, gain);
        int reverbPreset = 1;
        settings->getReverbCurrentPresetId(reverbPreset);
        m_audioEffectInterface->setReverbEnable(settings->getReverbEnable());
        KdEffect::Reverb reverb;
        settings->getReverb(reverbPreset, reverb);
        m_audioEffectInterface->setReverb(reverb);
        int eqPreset = 0;
        settings->getEQCurrentPresetId(eqPreset);
        m_audioEffectInterface->setEQEnable(settings->getEqEnable());
        KdEffect::Equalizer bands[8];
        settings->getEQ(eqPreset, bands);
        for (int band = 0; band < 8; ++band)
            m_audioEffectInterface->setEQ(KdEffect::Equalizer::BAND(band), bands[band]);
        if (m_uiController)
            m_uiController->setupMicCoreData(m_parserCommand.getMicCoreData(settings));
    }
    return true;
}

void MainController::notifyPluginDeviceConnected()
{
    if (!m_profileController)
        return;
    const QJsonObject task = m_taskCommand.deviceDidConnect(QString());
    qDebug().noquote() << "[MainController][NotifyPluginDeviceConnected]"
                       << QJsonDocument(task).toJson(QJsonDocument::Compact);
    QJsonObject reply;
    m_profileController->executeTask(task, reply);
}

void MainController::notifyPluginDeviceDisconnected()
{
    if (!m_profileController)
        return;
    const QJsonObject task = m_taskCommand.deviceDidDisconnect(QString());
    qDebug().noquote() << "[MainController][NotifyPluginDeviceConnected]"
                       << QJsonDocument(task).toJson(QJsonDocument::Compact);
    QJsonObject reply;
    m_profileController->executeTask(task, reply);
}

void MainController::closeDevice()
{
    // Callers that go on with the console gone (tests, the system's Close event) wait for it.
    QPointer<OpenDeviceThread> opener = m_openThread;
    const std::unique_ptr<ConsoleCloser> closer(takeConsoleForClosing());
    if (!closer)
        return;
    if (opener)
        opener->wait();
    closer->start();
    closer->wait();
}

void MainController::closeDeviceThen(std::function<void()> done)
{
    QPointer<OpenDeviceThread> opener = m_openThread;
    ConsoleCloser *closer = takeConsoleForClosing();
    if (!closer) {
        done();
        return;
    }
    m_closer = closer;
    connect(closer, &QThread::finished, this, [this, closer, done = std::move(done)] {
        if (m_closer == closer)
            m_closer = nullptr;
        delete closer;
        done();
    });
    if (opener) {
        // An open still under way on that core: its answer is for nobody now, and the core goes
        // once the open has ended (the opener is released on this thread when it has).
        disconnect(opener, nullptr, this, nullptr);
        connect(opener, &QObject::destroyed, closer, [closer] { closer->start(); });
        return;
    }
    closer->start();
}

ConsoleCloser *MainController::takeConsoleForClosing()
{
    QMutexLocker lock(&deviceMutex);
    // The closing the console must receive, unless an upgrade owns it: level reports off, settings
    // saved to flash, the screen into power saving and its device-opening frame, the closing lights.
    ConsoleCloser::Steps steps;
    const bool sends = m_core && !isFwUpdating;
    steps.levelsAndFlash = sends && m_deviceInterface;
    steps.screen = sends && m_screenInterface && m_screenInterface->count() > 0 && m_screenInterface->findScreen(0);
    steps.lights = sends && m_ledInterface;
    // The interfaces (their timers, frames and light sync) end here; the worker and the core go to
    // the closer, which talks to the console off this thread.
    DeviceTaskThread *worker = m_deviceInterface ? m_deviceInterface->takeTaskThread() : nullptr;
    KdSdk::KdCore *core = std::exchange(m_core, nullptr);
    removeDeviceInterface();
    m_openedDeviceId.clear();
    if (!core && !worker)
        return nullptr;
    return new ConsoleCloser(core, worker, m_deviceManager, steps);
}

void MainController::onDeviceLeft()
{
    QMutexLocker lock(&deviceMutex);
    removeDeviceInterface();
    notifyPluginDeviceDisconnected();
    if (!deviceOpened) {
        if (firmwareUpgradeStarts >= 1)
            QTimer::singleShot(kUpgradeFailDelayMs, this, &MainController::showUpgradeFirmwareFail);
        else
            showDeviceStatusPage();
    }
}

void MainController::onDeviceLeftWithId(const QString &deviceId)
{
    // Another console going away leaves the one in use alone.
    if (m_core && !m_openedDeviceId.isEmpty() && m_openedDeviceId.compare(deviceId, Qt::CaseInsensitive) != 0)
        return;
    onDeviceLeft();
}

void MainController::removeDeviceInterface()
{
    if (m_deviceInterface) {
        disconnect(m_deviceInterface, &KdDeviceInterface::eventDidDispatch, this, nullptr);
        // Stops and joins the device task worker, which uses the core.
        m_deviceInterface->uninit();
        deviceOpened = false;
        m_deviceInterface = nullptr;
        m_buttonInterface = nullptr;
        m_screenInterface = nullptr;
        m_knobInterface = nullptr;
        m_ledInterface = nullptr;
        m_audioEffectInterface = nullptr;
        isFwUpdating = false;
    }
    if (m_core) {
        if (m_deviceManager)
            m_deviceManager->closeDevice(m_core);
        delete m_core;
        m_core = nullptr;
        m_openedDeviceId.clear();
    }
    if (m_uiController)
        m_uiController->showDisconnectMask(true);
}

void MainController::showDeviceDisconnected()
{
    if (deviceOpened)
        return;
    if (firmwareUpgradeStarts >= 1)
        QTimer::singleShot(kUpgradeFailDelayMs, this, &MainController::showUpgradeFirmwareFail);
    else
        showDeviceStatusPage();
}

void MainController::showUpgradeFirmwareFail()
{
    showPage(UiController::PAGE_FW_FAILED);
}

void MainController::onUpgradeFailed()
{
    showPage(UiController::PAGE_FW_FAILED);
}

void MainController::onProgressChanged(int percent)
{
    if (m_uiController)
        m_uiController->updateFwProgress(percent);
    // The restart waits for the other listeners of this report: the firmware dialog's
    // clean-up of the package (802) must not be cut off by it.
    if (percent == 100)
        QTimer::singleShot(0, this, [this] {
            setClosingReason(QStringLiteral("restart after a firmware update"));
            rebootAp();
        });
    else if (percent == 95)
        showPage(UiController::PAGE_FW_DONE);
}
