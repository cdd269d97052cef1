/*
 * Queues light settings for three sections (function keys, volume ring, surround) and sends only
 * those that changed or were forced, on a 300 ms timer, through the deviceTask signal. m_requested
 * holds what callers last asked for and m_applied what was last queued; m_dirty decides whether a
 * tick looks at them at all. Per-key image colours, the closing pattern and the upgrade pattern go
 * straight to the core instead. While isFwUpdating is set, the sync returns early and keeps
 * m_dirty, so pending requests go out on the first tick after the flag clears. Leaving
 * image-colour mode marks each key button for refresh, so its colour is sent again when image mode
 * returns.
 */
#include "device/KdLedInterface.h"

#include "device/DeviceTaskThread.h"
#include "device/FunctionKeyLedColorList.h"
#include "device/IsFwUpdating.h"
#include "device/KdButtonInterface.h"
#include "device/KdDeviceInterface.h"

namespace {
// Function keys 0 to 3; setSingleButtonLed maps them to groups 2 to 5.
constexpr int kKeyCount = 4;

// Only these five fields count as a change. A setting that differs in any other LedSetting field
// is treated as equal and is not resent.
bool sameSetting(const LedSetting &a, const LedSetting &b)
{
    return a.getMode() == b.getMode() && a.getColor() == b.getColor() && a.getSpeed() == b.getSpeed()
        && a.getSection() == b.getSection() && a.getPeakEnable() == b.getPeakEnable();
}

// Null when no device instance exists, so each caller checks the result before using it.
KdButtonInterface *buttonInterface()
{
    KdDeviceInterface *device = KdDeviceInterface::getInstance();
    return device ? device->getButtonInterface() : nullptr;
}
} // namespace

// Both arrays start with the default setting of each section, in the slot order indexOf uses.
// Because they start equal, nothing is sent until a setLeds call brings a different or forced
// setting. The timer starts here, before init is called.
KdLedInterface::KdLedInterface(KdSdk::KdCore *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_applied { LedSetting(LedSetting::SECTION_FUNCTION_KEY), LedSetting(LedSetting::SECTION_VOLUME),
        LedSetting(LedSetting::SECTION_SURROUND) }
    , m_requested { LedSetting(LedSetting::SECTION_FUNCTION_KEY), LedSetting(LedSetting::SECTION_VOLUME),
        LedSetting(LedSetting::SECTION_SURROUND) }
{
    m_syncTimer.setInterval(kSyncIntervalMs);
    connect(&m_syncTimer, &QTimer::timeout, this, &KdLedInterface::onSyncLedStatus);
    m_syncTimer.start();
}

KdLedInterface::~KdLedInterface() = default;

bool KdLedInterface::init()
{
    return true;
}

void KdLedInterface::uninit()
{
}

// Slots 0, 1 and 2 index m_applied, m_requested and m_force alike. The -1 for any other section
// makes callers skip it.
int KdLedInterface::indexOf(LedSetting::LED_SECTION section)
{
    switch (section) {
    case LedSetting::SECTION_FUNCTION_KEY:
        return 0;
    case LedSetting::SECTION_VOLUME:
        return 1;
    case LedSetting::SECTION_SURROUND:
        return 2;
    default:
        return -1;
    }
}

// Reads m_applied, so a setLeds call is not reflected until the next tick has sent it.
LedSetting KdLedInterface::getLeds(LedSetting::LED_SECTION section) const
{
    const int index = indexOf(section);
    return index < 0 ? LedSetting(LedSetting::SECTION_NONE) : m_applied[index];
}

// Calls between two ticks overwrite each other: the last setting and the last force flag win. For
// example, force=true followed by force=false leaves nothing forced. An unknown section stores
// nothing but still sets m_dirty, so the next tick runs its checks anyway.
void KdLedInterface::setLeds(const KdLedsGroupSetting &setting, bool force)
{
    const int index = indexOf(setting.getSection());
    if (index >= 0) {
        m_requested[index] = setting;
        m_force[index] = force;
    }
    m_dirty = true;
}

// Writes to the core at once and bypasses the queue. m_applied is left unchanged, so getLeds still
// reports the earlier settings.
void KdLedInterface::setClosingLeds()
{
    if (isFwUpdating || !m_core)
        return;
    for (const KdSdk::LedControl &control : closingLedControls())
        m_core->setLedControl(control);
}

// Each entry is a default-constructed section setting, so the closing pattern is whatever
// LedSetting's constructor holds.
QList<KdSdk::LedControl> KdLedInterface::closingLedControls()
{
    QList<KdSdk::LedControl> controls;
    for (LedSetting::LED_SECTION section :
        { LedSetting::SECTION_FUNCTION_KEY, LedSetting::SECTION_VOLUME, LedSetting::SECTION_SURROUND })
        controls << LedSetting(section).getLedControl();
    return controls;
}

void KdLedInterface::setFwUpdateLeds()
{
    // Sent as the upgrade starts, so it does not wait for the upgrade flag to clear.
    if (!m_core)
        return;
    // m_applied is not touched here. A later tick resends a section only when its request differs
    // from what was last queued or is forced.
    for (LedSetting::LED_SECTION section :
        { LedSetting::SECTION_FUNCTION_KEY, LedSetting::SECTION_VOLUME, LedSetting::SECTION_SURROUND }) {
        LedSetting setting(section);
        setting.setMode(LedSetting::MODE_CONSTANT);
        setting.setColor(QColor(0, 0, 255));
        m_core->setLedControl(setting.getLedControl());
    }
}

// Sends only for a button that exists and is marked for refresh. It writes group and colour into
// the caller's control, so after a loop the control holds the last key's values; mode and the
// other fields come from the caller.
void KdLedInterface::setSingleButtonLed(const int key, KdSdk::LedControl &control)
{
    if (isFwUpdating || !m_core)
        return;
    KdButtonInterface *buttons = buttonInterface();
    KdButton *button = buttons ? buttons->findButton(key) : nullptr;
    if (!button || !button->isNeedRefresh())
        return;
    // The mark is cleared before the send. The early returns above leave it set, so the key is
    // retried on a later call.
    button->setRefresh(false);
    // Takes the colour only for an index inside the list and only when it is valid. Otherwise the
    // key gets red, green and blue of 0.
    const QColor color = key >= 0 && key < functionKeyLedColorList.size() ? functionKeyLedColorList.at(key) : QColor();
    // Key 1 gives group 3; a key of 4 or more, or a negative key, gives group 7.
    control.group = key >= 0 && key < kKeyCount ? key + 2 : 7;
    control.red = color.isValid() ? quint8(color.red()) : 0;
    control.green = color.isValid() ? quint8(color.green()) : 0;
    control.blue = color.isValid() ? quint8(color.blue()) : 0;
    qDebug("[%s] set button led (id:%d R:%d G:%d B:%d)", Q_FUNC_INFO, key, control.red, control.green, control.blue);
    m_core->setLedControl(control);
}

void KdLedInterface::onSyncLedStatus()
{
    if (isFwUpdating || !m_dirty)
        return;

    // Function keys: image-colour mode re-runs on every dirty sync so keys whose
    // picture changed get their light.
    LedSetting &keysRequested = m_requested[0];
    // Image-colour mode re-enters on every dirty tick, even when nothing changed, so keys whose
    // refresh mark was set since the last tick get lit.
    if (!sameSetting(keysRequested, m_applied[0]) || m_applied[0].getMode() == LedSetting::MODE_IMAGE_COLOR
        || m_force[0]) {
        qDebug("[%s] set led section setting", Q_FUNC_INFO);
        keysRequested.print();
        m_force[0] = false;
        KdSdk::LedControl control = keysRequested.getLedControl();
        if (keysRequested.getMode() == LedSetting::MODE_IMAGE_COLOR) {
            // Recorded as applied before the per-key sends, because those sends go to the core
            // directly and produce no queued task.
            m_applied[0] = keysRequested;
            for (int key = 0; key < kKeyCount; ++key)
                setSingleButtonLed(key, control);
        } else {
            // The whole group overwrites every key: each must be re-sent on a return to image colours.
            if (KdButtonInterface *buttons = buttonInterface()) {
                for (int key = 0; key < kKeyCount; ++key) {
                    if (KdButton *button = buttons->findButton(key))
                        button->setRefresh(true);
                }
            }
            // The task carries the whole group's control. m_applied is updated only after it is
            // emitted.
            emit deviceTask(this, DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(control));
            m_applied[0] = keysRequested;
        }
    }

    // Volume and surround follow the plain rule: send when changed or forced, then clear the force
    // flag and record the setting as applied.
    for (int index : { 1, 2 }) {
        if (sameSetting(m_requested[index], m_applied[index]) && !m_force[index])
            continue;
        qDebug(index == 1 ? "[%s] set led section setting" : "[%s] set led section around Leds setting", Q_FUNC_INFO);
        m_requested[index].print();
        m_force[index] = false;
        emit deviceTask(
            this, DeviceTaskThread::TASK_LED_CONTROL, QVariant::fromValue(m_requested[index].getLedControl()));
        m_applied[index] = m_requested[index];
    }

    // Cleared only after a full pass. The isFwUpdating return above leaves it set, so queued
    // changes survive an upgrade.
    m_dirty = false;
}
