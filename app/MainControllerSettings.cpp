// The device and application setting codes 315 to 336 in MainController: store the value so
// it survives a restart and is pushed again on connection, apply it to the console when
// one is open, then bring the window up to date.
#include "app/EventCode.h"
#include "app/MainController.h"
#include "app/UiController.h"
#include "cloud/DelegateGoogleAnalytics.h"
#include "device/BackgroundSetting.h"
#include "device/KdButton.h"
#include "device/KdButtonInterface.h"
#include "device/KdDeviceInterface.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/KdKnobInterface.h"
#include "device/KdLedInterface.h"
#include "device/KdLedsGroupSetting.h"
#include "device/KnobButton.h"
#include "device/LedSetting.h"
#include "device/Screen.h"
#include "profiles/KdProfileController.h"
#include "settings/CommonSettingController.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *modeName(int mode)
{
    static const char *const names[]
        = { "OFF", "CONSTANT", "ICON_COLOR", "BREATH", "RAINBOW_BREATH", "BLINK", "RAINBOW_BLINK", "WAVE", "PEAK" };
    return mode >= 0 && mode < 9 ? names[mode] : "unknown";
}

const char *sectionName(int section)
{
    switch (section) {
    case 1:
        return "BUTTON";
    case 2:
        return "KNOB";
    case 3:
        return "AURA";
    default:
        return "UNKNOWN";
    }
}

const QString kRecordDefault
    = QStringLiteral("{\"color\":\"#ff0000\",\"mode\":3,\"peakEnable\":false,\"section\":3,\"speed\":6}");
const QString kStreamDefault
    = QStringLiteral("{\"color\":\"#0000ff\",\"mode\":3,\"peakEnable\":false,\"section\":3,\"speed\":6}");

} // namespace

QString MainController::ledLogText(const LedSetting &setting)
{
    const QColor color = setting.getColor();
    return QStringLiteral("[Mode:%1][Color:RGB(%2,%3,%4)][PeakEnabled:%5][Section:%6][Speed:%7]")
        .arg(QLatin1String(modeName(setting.getMode())))
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(setting.getPeakEnable() ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(QLatin1String(sectionName(setting.getSection())))
        .arg(setting.getSpeed());
}

Screen *MainController::firstScreen() const
{
    return m_screenInterface ? m_screenInterface->findScreen(0) : nullptr;
}

void MainController::onSetPowerSaving(QObject *, const QVariant &value)
{
    const int seconds = value.toInt();
    if (m_settingController)
        m_settingController->setPowerSaving(seconds);
    if (Screen *screen = firstScreen())
        screen->setPowerSaving(seconds);
}

void MainController::onSetupPowerSavingDisable(QObject *, const QVariant &)
{
    if (m_uiController)
        m_uiController->setupPowerSavingDisable();
}

void MainController::onSetScreenBrightness(QObject *, const QVariant &value)
{
    const int brightness = value.toInt();
    if (m_settingController)
        m_settingController->setScreenBrightness(brightness);
    if (Screen *screen = firstScreen())
        screen->setBrightness(uchar(brightness & 0xff));
}

void MainController::onAddScreenBgThemes(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->addScreenBgThemes(value.toStringList());
}

void MainController::onSetScreenBg(QObject *, const QVariant &value)
{
    const BackgroundSetting setting = value.value<BackgroundSetting>();
    if (m_settingController)
        m_settingController->setScreenBgSetting(setting.toString());
    QImage image;
    if (Screen *screen = firstScreen()) {
        screen->setBackgroundSetting(setting);
        image = screen->getBackground(QSize(800, 480));
    } else {
        image = Screen::getBackground(setting, QSize(800, 480));
    }
    if (m_uiController)
        m_uiController->setWidgetsBg(image);
}

// The value is copied and not const, because the function-key branch below may change its mode
// before it is sent.
void MainController::onSetLed(QObject *, const QVariant &value)
{
    LedSetting setting = value.value<LedSetting>();
    const int section = setting.getSection();
    if (m_settingController) {
        // Only sections from SECTION_FUNCTION_KEY to SECTION_SURROUND are stored; a section
        // outside that range is still logged, tracked and sent to the LEDs, but will not be pushed
        // again after a restart.
        if (section >= LedSetting::SECTION_FUNCTION_KEY && section <= LedSetting::SECTION_SURROUND)
            m_settingController->setLedSetting(
                CommonSettingController::LED_SETTING_ID(section - 1), setting.toString());
        // The log line and the analytics event carry the same text, and both happen only when a
        // settings store exists.
        const QString text = ledLogText(setting);
        qDebug().noquote() << text;
        DelegateGoogleAnalytics::getInstance()->updateTrackingData(
            QStringLiteral("Audio Mixer"), QStringLiteral("Led Pattern"), text, 0);
    }
    if (m_uiController) {
        // For the volume section, the mixer dashboard colour is read back from the window, not
        // taken from this setting.
        if (section == LedSetting::SECTION_VOLUME)
            m_uiController->setupMixerDashboardColor(
                m_uiController->getCurrentLedColorOnAp(LedSetting::SECTION_VOLUME));
        m_uiController->onFunctionKeyRender();
    }
    if (m_ledInterface) {
        if (section == LedSetting::SECTION_FUNCTION_KEY) {
            if (m_buttonInterface) {
                // Each function key is flagged for refresh so that it is redrawn with its picture.
                for (int key = 0; key < m_buttonInterface->count(); ++key) {
                    if (KdButton *button = m_buttonInterface->findButton(key))
                        button->setRefresh(true);
                }
            }
            // A constant colour on the keys follows each key's picture.
            if (setting.getMode() == LedSetting::MODE_CONSTANT)
                setting.setMode(LedSetting::MODE_IMAGE_COLOR);
        }
        // The second argument is true only for the surround section.
        m_ledInterface->setLeds(KdLedsGroupSetting(setting), section == LedSetting::SECTION_SURROUND);
    }
}

// Expects [kind, setting]. Kind 1 stores the stream LED and kind 0 the record LED; any other kind
// stores nothing but still reruns the interactive LEDs. An empty list reads as kind 0 with a
// default-constructed LedSetting.
void MainController::onSetInteractiveLed(QObject *, const QVariant &value)
{
    const QVariantList list = value.toList();
    const int kind = list.value(0).toInt();
    const LedSetting setting = list.value(1).value<LedSetting>();
    if (m_settingController) {
        if (kind == 1)
            m_settingController->setLedSetting(CommonSettingController::LED_ID_STREAM, setting.toString());
        else if (kind == 0)
            m_settingController->setLedSetting(CommonSettingController::LED_ID_RECORD, setting.toString());
    }
    runInteractiveLed();
}

// Only the integer 1 turns stream-first on; any other value, including 2, turns it off.
void MainController::onSetStreamFirst(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->setStreamFirst(value.toInt() == 1);
    runInteractiveLed();
}

// Resets both interactive LEDs to their defaults and sets stream-first, then reruns them so the
// device shows the reset at once.
void MainController::onSetInteractiveLedStreamFirst(QObject *, const QVariant &)
{
    if (m_settingController) {
        m_settingController->setLedSetting(CommonSettingController::LED_ID_RECORD, kRecordDefault);
        m_settingController->setLedSetting(CommonSettingController::LED_ID_STREAM, kStreamDefault);
        m_settingController->setStreamFirst(true);
    }
    runInteractiveLed();
}

// Neither step happens unless both the store and the device exist, so the stored format never
// drifts from what was sent.
void MainController::onSetSampleRate(QObject *, const QVariant &value)
{
    if (!m_settingController || !m_deviceInterface)
        return;
    const KdSdk::AudioFormat format = value.value<KdSdk::AudioFormat>();
    // QJsonObject orders its keys, so 48000 Hz, 24 bits and 2 channels are stored as
    // {"channel":2,"depth":24,"sampleRate":48000}.
    const QJsonObject text { { QStringLiteral("sampleRate"), int(format.sampleRate) },
        { QStringLiteral("depth"), int(format.bitsPerSample) }, { QStringLiteral("channel"), int(format.channels) } };
    m_settingController->setAudioSampleRate(QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)));
    m_deviceInterface->setSampleRate(&format);
}

// The same integer is stored and then cast to KnobButton::MIXER, so the stored number must match
// that enum's values.
void MainController::onSetLineoutSource(QObject *, const QVariant &value)
{
    if (!m_settingController || !m_knobInterface)
        return;
    m_settingController->setLineoutSource(value.toInt());
    m_knobInterface->setLineOutSource(KnobButton::MIXER(value.toInt()));
}

// The stored integer is cast to AudioMixer::MicSource; without the knob interface nothing is
// stored.
void MainController::onSetMicSource(QObject *, const QVariant &value)
{
    if (!m_settingController || !m_knobInterface)
        return;
    m_settingController->setMicSource(value.toInt());
    m_knobInterface->setMicSource(AudioMixer::MicSource(value.toInt()));
}

// The border is redrawn only while a screen interface exists. Auto-hide is read back from the
// store, or taken as false when there is no store.
void MainController::onSetScreenGridAlpha(QObject *, const QVariant &value)
{
    const int alpha = value.toInt();
    if (m_settingController)
        m_settingController->setScreenGridAlpha(alpha);
    if (m_screenInterface && m_uiController)
        m_uiController->setupBorderTransparency(
            alpha, m_settingController ? m_settingController->getScreenGridAutoHide() : false);
}

// Expects [autoHide, alpha]. Only auto-hide is stored here; the alpha is used for the redraw
// alone.
void MainController::onSetScreenGridAutoHide(QObject *, const QVariant &value)
{
    const QVariantList list = value.toList();
    const bool autoHide = list.value(0).toBool();
    const int alpha = list.value(1).toInt();
    if (m_uiController)
        m_uiController->setupBorderTransparency(alpha, autoHide);
    if (m_settingController)
        m_settingController->setScreenGridAutoHide(autoHide);
}

// Nothing is stored. The window is updated only when the device reports that it filled in the
// format.
void MainController::onQueryAudioFormat(QObject *, const QVariant &)
{
    if (!m_deviceInterface)
        return;
    KdSdk::AudioFormat format;
    if (m_deviceInterface->getSampleRate(&format) && m_uiController)
        m_uiController->setupAudioFormat(format);
}

// The language goes through a profile task, not the settings store, and is dropped when no profile
// controller exists.
void MainController::onSetLanguage(QObject *, const QVariant &value)
{
    if (m_profileController)
        runProfileTaskOnly(m_taskCommand.setLanguageEvent(value.toInt()));
}

void MainController::onOpenAppSettingPage5(QObject *, const QVariant &)
{
    if (m_uiController)
        m_uiController->openAppSetting(5);
}

void MainController::onOpenAppSettingPage4(QObject *, const QVariant &)
{
    if (m_uiController)
        m_uiController->openAppSetting(4);
}

void MainController::onSetUserGa(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->setUserGa(value.toBool());
    // The sender obeys at once: a report made after unticking must not go out.
    DelegateGoogleAnalytics::getInstance()->setUserGa(value.toBool());
}

// The value is only stored; nothing in this handler applies it.
void MainController::onSetUserBetaRelease(QObject *, const QVariant &value)
{
    if (m_settingController)
        m_settingController->setUserBetaRelease(value.toBool());
}
