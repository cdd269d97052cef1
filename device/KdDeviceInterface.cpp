/*
 * Single front object for the console. init builds the key, screen, knob, LED and audio-effect
 * interfaces over one core. It routes their events out through eventDidDispatch with device event
 * codes, and their deviceTask signals to the DeviceTaskThread worker. The other methods wrap core
 * calls behind usable(), debounce the mic gain, scale mixer levels and drive a firmware upgrade
 * from a package. During an upgrade the shared isFwUpdating flag, set and cleared here, keeps the
 * other interfaces from reaching the device. init must succeed before anything else is used;
 * uninit removes everything init built.
 */
#include "device/KdDeviceInterface.h"

#include "device/DeviceTaskThread.h"
#include "device/FolderCompressor.h"
#include "device/IsFwUpdating.h"
#include "device/KdAudioEffectInterface.h"
#include "device/KdButtonInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdLedInterface.h"
#include "device/RenderTransferFPS.h"
#include "libkd520core/src/UsbIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <limits>
#include <utility>

namespace {
// The first entry of the folder whose name holds the word, in case-insensitive name order.
QString packageEntry(const QString &folder, const QString &word)
{
    // Matches "*word*" among files and folders, sorted by name ignoring case, and returns the
    // first match as a full path. It returns an empty string when nothing matches.
    const QDir dir(folder);
    const QStringList names = dir.entryList(QStringList { QStringLiteral("*") + word + QStringLiteral("*") },
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : folder + QLatin1Char('/') + names.first();
}

QVariant intList(std::initializer_list<int> values)
{
    QVariantList list;
    for (const int value : values)
        list << value;
    return list;
}

quint16 scaledLevel(quint16 first, quint16 second)
{
    // The two channels are summed and scaled by 2.5, then capped at 65535. Inputs 10 and 20 give
    // 75, while 30000 and 30000 would give 150000 and are capped.
    const double value = (int(first) + int(second)) * 2.5;
    return quint16(qMin(value, double(std::numeric_limits<quint16>::max())));
}
} // namespace

KdDeviceInterface *KdDeviceInterface::getInstance(DEVICE_TYPE type)
{
    // Never destroyed: device interfaces are reached from timers until the process ends.
    static KdDeviceInterface *instance = new KdDeviceInterface(type);
    // The type only counts on the first call; later calls return the same object whatever type
    // they pass.
    return instance;
}

KdDeviceInterface::KdDeviceInterface(DEVICE_TYPE type, QObject *parent)
    : QObject(parent)
    , m_deviceType(type)
    , m_vendorId(KdSdk::UsbIds::kVendorId)
    , m_productId(KdSdk::UsbIds::kProductId)
{
    m_micGainTimer.setSingleShot(true);
    m_micGainTimer.setInterval(kMicGainDelayMs);
}

KdDeviceInterface::~KdDeviceInterface()
{
    KdDeviceInterface::uninit();
}

bool KdDeviceInterface::init(KdSdk::KdCore *core)
{
    // A second init without uninit would orphan the previous interfaces and worker.
    if (m_buttonInterface || m_screenInterface || m_knobInterface || m_ledInterface || m_audioEffectInterface
        || m_taskThread)
        uninit();

    m_core = core;
    if (!m_core) {
        // Nothing is built over a missing core: the worker would run on nothing.
        qWarning("[%s] memory allocate failed.", Q_FUNC_INFO);
        return false;
    }
    // Each interface is parented to this object and deleted explicitly by uninit, in the reverse
    // of this order.
    m_buttonInterface = new KdButtonInterface(m_core, this);
    m_screenInterface = new KdHotKeyWidgetInterface(m_core, this);
    m_knobInterface = new KdKnobInterface(m_core, this);
    m_ledInterface = new KdLedInterface(m_core, this);
    m_audioEffectInterface = new KdAudioEffectInterface(m_core, this);
    m_taskThread = DeviceTaskThread::getInstance(m_core);

    // Each failed step calls uninit, so a false return leaves no interfaces and no worker behind.
    if (!m_buttonInterface->init(kButtonCount)) {
        qWarning("[%s] buttonInterface init failed.", Q_FUNC_INFO);
        uninit();
        return false;
    }
    connect(m_buttonInterface, &KdButtonInterface::buttonEvent, this, &KdDeviceInterface::onButtonEvent);

    if (!m_screenInterface->init(kScreenCount)) {
        qWarning("[%s] hotKeyWidgetInterface init failed.", Q_FUNC_INFO);
        uninit();
        return false;
    }
    connect(m_screenInterface, &KdHotKeyWidgetInterface::triggered, this, &KdDeviceInterface::onScreenTriggered);
    connect(m_screenInterface, &KdHotKeyWidgetInterface::screenKeyDown, this, &KdDeviceInterface::onScreenKeyDown);
    connect(m_screenInterface, &KdHotKeyWidgetInterface::screenKeyUp, this, &KdDeviceInterface::onScreenKeyUp);
    connect(m_screenInterface, &KdHotKeyWidgetInterface::screenEvent, this, &KdDeviceInterface::onScreenEvent);
    connect(m_screenInterface, &KdHotKeyWidgetInterface::deviceTask, m_taskThread, &DeviceTaskThread::taskReceived);

    if (!m_knobInterface->init(kKnobCount)) {
        qWarning("[%s] knobInterface init failed.", Q_FUNC_INFO);
        uninit();
        return false;
    }
    connect(m_knobInterface, &KdKnobInterface::knobTurned, this, &KdDeviceInterface::onKnobTurned);
    connect(m_knobInterface, &KdKnobInterface::knobEvent, this, &KdDeviceInterface::onKnobEvent);

    if (!m_ledInterface->init()) {
        qWarning("[%s] ledInterface init failed.", Q_FUNC_INFO);
        uninit();
        return false;
    }
    connect(m_ledInterface, &KdLedInterface::deviceTask, m_taskThread, &DeviceTaskThread::taskReceived);

    if (!m_audioEffectInterface->init()) {
        qWarning("[%s] audioEffectInterface init failed.", Q_FUNC_INFO);
        uninit();
        return false;
    }
    connect(m_audioEffectInterface, &KdAudioEffectInterface::deviceTask, m_taskThread, &DeviceTaskThread::taskReceived);

    // Qt::UniqueConnection is used because this object, the core and the timer all outlive uninit.
    // A later init with the same core would otherwise deliver each signal twice.
    connect(m_core, &KdSdk::KdCore::upgradeProgress, this, &KdDeviceInterface::onUpgradeProgress, Qt::UniqueConnection);
    connect(m_core, &KdSdk::KdCore::upgradeStatus, this, &KdDeviceInterface::onUpgradeStatus, Qt::UniqueConnection);
    connect(m_core, &KdSdk::KdCore::mixerLevel, this, &KdDeviceInterface::onMixerLevel, Qt::UniqueConnection);
    connect(m_core, &KdSdk::KdCore::renderStatus, this, &KdDeviceInterface::onRenderStatus, Qt::UniqueConnection);
    connect(&m_micGainTimer, &QTimer::timeout, this, &KdDeviceInterface::onSendMicGainTask, Qt::UniqueConnection);
    connect(this, &KdDeviceInterface::deviceTask, m_taskThread, &DeviceTaskThread::taskReceived, Qt::UniqueConnection);

    // The connected event goes out only after every interface has initialised.
    raise(DEVICE_EVENT_DEVICE_CONNECTED, QVariant(0));
    return true;
}

void KdDeviceInterface::uninit()
{
    // The interfaces that send tasks are deleted before the worker they send to.
    delete m_audioEffectInterface;
    m_audioEffectInterface = nullptr;
    delete m_ledInterface;
    m_ledInterface = nullptr;
    delete m_knobInterface;
    m_knobInterface = nullptr;
    delete m_screenInterface;
    m_screenInterface = nullptr;
    delete m_buttonInterface;
    m_buttonInterface = nullptr;
    // A gain still waiting would go to a worker of the next connection.
    m_micGainTimer.stop();
    if (m_taskThread) {
        DeviceTaskThread::deleteInstance();
        m_taskThread = nullptr;
    }
}

DeviceTaskThread *KdDeviceInterface::takeTaskThread()
{
    // After a hand-over, m_taskThread is null, so uninit no longer deletes the worker; the caller
    // gets it or null if there was none.
    if (!std::exchange(m_taskThread, nullptr))
        return nullptr;
    return DeviceTaskThread::takeInstance();
}

void KdDeviceInterface::getUniqueId(quint16 &vendorId, quint16 &productId, QString &id) const
{
    vendorId = m_vendorId;
    productId = m_productId;
    id = m_uniqueId;
}

void KdDeviceInterface::setButtonInterface(KdButtonInterface *buttons)
{
    if (buttons == m_buttonInterface)
        return;
    // The old interface is deleted, and the new one is owned from here on and deleted by uninit.
    delete m_buttonInterface;
    m_buttonInterface = buttons;
}

bool KdDeviceInterface::usable() const
{
    return !isFwUpdating && m_core;
}

void KdDeviceInterface::raise(int code, const QVariant &value)
{
    emit eventDidDispatch(this, code, value);
}

bool KdDeviceInterface::getAudioFormats(QList<KdSdk::AudioFormat> &formats) const
{
    return usable() && m_core->getAudioFormats(formats) == 0;
}

bool KdDeviceInterface::setSampleRate(const KdSdk::AudioFormat *format)
{
    return usable() && format && m_core->setAudioFormat(*format) == 0;
}

bool KdDeviceInterface::getSampleRate(KdSdk::AudioFormat *format)
{
    return usable() && format && m_core->getAudioFormat(*format) == 0;
}

bool KdDeviceInterface::saveToFlash()
{
    return usable() && m_core->saveToFlash() == 0;
}

bool KdDeviceInterface::setMicType(AudioMixer::MicType type)
{
    if (!usable())
        return false;
    // Only the XLR condenser type turns 48 V phantom power on; every other type turns it off.
    const bool phantom = type == AudioMixer::MIC_TYPE_XLR_CONDENSER;
    return m_core->set48V(phantom) == 0;
}

bool KdDeviceInterface::setMixerLevelEnable(bool enable)
{
    if (!usable())
        return false;
    if (m_core->setMixerLevelEnable(enable) != 0) {
        qWarning("[%s] peak init failed.", Q_FUNC_INFO);
        return false;
    }
    return true;
}

bool KdDeviceInterface::getSN(QString &serial)
{
    if (!usable())
        return false;
    if (m_core->getN9h26SerialNumber(serial) != 0) {
        qWarning("[%s] get N9h26 serial number failed.", Q_FUNC_INFO);
        return false;
    }
    return true;
}

bool KdDeviceInterface::getDriverVersion(QString &version) const
{
    if (!usable())
        return false;
    // The core's result is not checked, so this returns true whenever usable() holds.
    m_core->getDriverVersion(version);
    return true;
}

bool KdDeviceInterface::readFirmwareVersion(KdSdk::FirmwareVersion &version) const
{
    return usable() && m_core->getFirmwareVersion(version) == 0;
}

bool KdDeviceInterface::getTouchVersion(quint8 &version) const
{
    KdSdk::FirmwareVersion record;
    if (!readFirmwareVersion(record))
        return false;
    version = record.touchVersion;
    return true;
}

bool KdDeviceInterface::getFirmwareMajorVersion(QString &version) const
{
    KdSdk::FirmwareVersion record;
    if (!readFirmwareVersion(record))
        return false;
    version = QStringLiteral("%1.%2.%3.%4")
                  .arg(record.mainVersion[0])
                  .arg(record.mainVersion[1])
                  .arg(record.mainVersion[2])
                  .arg(record.mainVersion[3]);
    return true;
}

bool KdDeviceInterface::getFirmwareVersion(QString &version) const
{
    KdSdk::FirmwareVersion record;
    if (!readFirmwareVersion(record))
        return false;
    QString text = QStringLiteral("%1.%2.%3.%4 (")
                       .arg(record.mainVersion[0])
                       .arg(record.mainVersion[1])
                       .arg(record.mainVersion[2])
                       .arg(record.mainVersion[3]);
    for (int group = 0; group < 3; ++group) {
        text += QLatin1Char(' ');
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("%1").arg(record.componentVersion[group * 4 + i], 2, 10, QLatin1Char('0'));
        text += QStringLiteral(" /");
    }
    text += QStringLiteral(" %1 )").arg(record.touchVersion, 2, 16, QLatin1Char('0'));
    version = text;
    return true;
}

bool KdDeviceInterface::setPGAGain(const int &gain)
{
    if (!usable())
        return false;
    // Each call overwrites the gain and restarts the timer. Only the last gain of a burst is sent,
    // kMicGainDelayMs after that call.
    m_pendingGain = gain;
    m_micGainTimer.start(kMicGainDelayMs);
    return true;
}

void KdDeviceInterface::onSendMicGainTask()
{
    emit deviceTask(this, DeviceTaskThread::TASK_MIC_GAIN, QVariant(m_pendingGain));
}

QString KdDeviceInterface::unpackFolderOf(const QString &packagePath)
{
    const QFileInfo info(packagePath);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that is all suffix (".pkg") would unpack into the folder that holds it.
    if (dot <= 0)
        return packagePath;
    // The suffix from the last dot is cut off: "/tmp/fw.pkg" gives "/tmp/fw" and "a.b.zip" gives
    // "a.b".
    return packagePath.left(packagePath.size() - (name.size() - dot));
}

bool KdDeviceInterface::upgradeFirmware(const QString &packagePath, bool withTouch)
{
    if (isFwUpdating)
        return false;

    QString versionText = QStringLiteral("0.0.0.0");
    const QString folder = unpackFolderOf(packagePath);
    QString n9h26, nuc100, xmos, touch;
    FolderCompressor archiver;
    if (archiver.decompressFolder(packagePath, folder)) {
        n9h26 = packageEntry(folder, QStringLiteral("CTPM"));
        nuc100 = packageEntry(folder, QStringLiteral("MCU"));
        xmos = packageEntry(folder, QStringLiteral("Mixer"));
        touch = packageEntry(folder, QStringLiteral("CTP"));
        const QString versionPath = packageEntry(folder, QStringLiteral("Version"));
        QFile versionFile(versionPath);
        if (!versionPath.isEmpty() && versionFile.open(QIODevice::ReadOnly))
            versionText = QString::fromUtf8(versionFile.readAll()).simplified();
    }
    // The version is announced before the core check, so listeners hear it even when no upgrade
    // follows.
    emit upgradeFwVersion(versionText, packagePath);

    if (!m_core)
        return false;
    // Mixer level reports are switched off before the images are handed over.
    m_core->setMixerLevelEnable(false);

    // Only images that were found and exist on disk are registered; a package may therefore update
    // just some of the chips.
    const auto registerImage = [](const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); };
    if (registerImage(n9h26)) {
        qDebug("[%s] set N9h26 upgrade file(%s)", Q_FUNC_INFO, qUtf8Printable(n9h26));
        m_core->setN9h26UpgradeFile(n9h26, false);
    }
    if (registerImage(nuc100)) {
        qDebug("[%s] set Ncu100 upgrade file(%s)", Q_FUNC_INFO, qUtf8Printable(nuc100));
        m_core->setNuc100UpgradeFile(nuc100, false);
    }
    if (registerImage(xmos)) {
        qDebug("[%s] set Xmos upgrade file(%s)", Q_FUNC_INFO, qUtf8Printable(xmos));
        m_core->setXmosUpgradeFile(xmos, false);
    }
    if (withTouch && registerImage(touch)) {
        qDebug("[%s] set Touch upgrade file(%s)", Q_FUNC_INFO, qUtf8Printable(touch));
        m_core->setTouchUpgradeFile(touch, false);
    }

    KdSdk::FirmwareVersion version;
    const QStringList parts = versionText.split(QLatin1Char('.'));
    // Up to four dot-separated numbers are read, each cut to 8 bits, so "300" is stored as 44.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        version.mainVersion[i] = quint8(parts.at(i).toInt()); // not a number: 0

    // The flag is raised before the call so the other interfaces stop at once. It drops here on an
    // immediate failure, and otherwise when onUpgradeStatus reports.
    isFwUpdating = true;
    if (m_core->upgradeFirmware(version) != 0) {
        qWarning("[%s] Fw upgrade failed", Q_FUNC_INFO);
        isFwUpdating = false;
        return false;
    }
    qDebug("[%s] Fw upgrading...", Q_FUNC_INFO);
    return true;
}

void KdDeviceInterface::onUpgradeProgress(quint64 done, quint64 total)
{
    // The library may report an empty total before it knows the image sizes.
    const quint64 percent = total == 0 ? 0 : done * 100 / total;
    emit upgradeProgress(int(percent));
}

void KdDeviceInterface::onUpgradeStatus(int code)
{
    // Any status ends the upgrade. Only a nonzero code is reported, as a failure; success emits
    // nothing here.
    isFwUpdating = false;
    if (code != 0) {
        qWarning("[%s] Fw upgrade failed(ERROR_CODE: %d)", Q_FUNC_INFO, code);
        emit upgradeFailed();
    }
}

void KdDeviceInterface::onButtonEvent(int id, KdButton::Event event)
{
    switch (event) {
    case ClickableButton::PRESS:
        raise(DEVICE_EVENT_BTN_KEY_DOWN, QVariant(id));
        break;
    case ClickableButton::RELEASE:
        raise(DEVICE_EVENT_BTN_KEY_UP, QVariant(id));
        break;
    case ClickableButton::CLICK:
        raise(DEVICE_EVENT_BTN_CLICKED, QVariant(id));
        break;
    case ClickableButton::HOLD:
        raise(DEVICE_EVENT_BTN_LONG_PRESSED, QVariant(id));
        break;
    // Long clicks raise no device event.
    case ClickableButton::LONG_CLICK:
        break;
    }
}

void KdDeviceInterface::onScreenTriggered(int screen, int column, int row)
{
    raise(DEVICE_EVENT_SCREEN_TRIGGERED, intList({ screen, column, row }));
}

void KdDeviceInterface::onScreenKeyDown(int screen, int column, int row)
{
    raise(DEVICE_EVENT_SCREEN_KEY_DOWN, intList({ screen, column, row }));
}

void KdDeviceInterface::onScreenKeyUp(int screen, int column, int row)
{
    raise(DEVICE_EVENT_SCREEN_KEY_UP, intList({ screen, column, row }));
}

void KdDeviceInterface::onScreenEvent(int screen, KdScreen::EVENT event)
{
    raise(DEVICE_EVENT_SCREEN_PAGE_SWITCH, intList({ screen, int(event) }));
}

void KdDeviceInterface::onKnobEvent(int id, KdKnob::Event event)
{
    // Only a knob press counts as a click; the knob's other events are dropped.
    if (event == ClickableButton::PRESS)
        raise(DEVICE_EVENT_KNOB_CLICKED, QVariant(id));
}

void KdDeviceInterface::onKnobTurned(int id, quint8 value)
{
    raise(DEVICE_EVENT_KNOB_TURNED, intList({ id, int(value) }));
}

void KdDeviceInterface::onMixerLevel(
    int mix, const KdSdk::MixerLevel &first, const KdSdk::MixerLevel &second, const quint16 x, const quint16 y)
{
    KdSdk::MixerLevel level;
    level.system = scaledLevel(first.system, second.system);
    level.game = scaledLevel(first.game, second.game);
    level.chat = scaledLevel(first.chat, second.chat);
    level.mic = scaledLevel(first.mic, second.mic);
    level.lineIn = scaledLevel(first.lineIn, second.lineIn);
    level.console = scaledLevel(first.console, second.console);

    // The list starts with kLevelListSize null entries; only the mix, level and output slots are
    // filled.
    QVariantList values;
    values.reserve(kLevelListSize);
    for (int i = 0; i < kLevelListSize; ++i)
        values << QVariant();
    values[kLevelMixPosition] = mix;
    values[kLevelPosition] = QVariant::fromValue(level);
    // The output pair is summed, scaled by 2.5 and truncated: 3 and 4 give 17.
    values[kLevelOutputPosition] = int((int(x) + int(y)) * 2.5);
    raise(DEVICE_EVENT_MIXER_LEVEL, values);
}

void KdDeviceInterface::onRenderStatus(int, qint64 milliseconds)
{
    // 1000 is divided by the frame time as integers first: 40 ms gives 25.0, 30 ms gives 33.0, and
    // zero or less gives 0.0.
    renderTransferFPS = milliseconds > 0 ? double(1000 / milliseconds) : 0.0;
}
