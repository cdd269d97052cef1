// The Hardware tab's light editors.
#include "ui/settings/WidgetAppSetting.h"

#include "device/KdStrings.h"
#include "settings/CommonSettingController.h"
#include "ui/settings/WidgetInteractiveLed.h"
#include "ui/settings/WidgetLightSettingCell.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace {
// The start value of a section, replaced as a whole by a complete stored setting.
LedSetting storedOr(CommonSettingController::LED_SETTING_ID id, LedSetting start)
{
    // start is passed by value and fromString's result is not checked, so start is returned in
    // whatever state fromString leaves it.
    start.fromString(CommonSettingController::getInstance()->getLedSetting(id));
    return start;
}

// Builds a section's fallback value, for example the aura's wave mode at speed 1 with peak off.
LedSetting startValue(LedSetting::LED_SECTION section, LedSetting::LED_MODE mode, int speed, bool peak)
{
    LedSetting setting(section);
    setting.setMode(mode);
    setting.setSpeed(speed);
    setting.setPeakEnable(peak);
    return setting;
}

// Parses a built-in text onto a default-constructed LedSetting; the reset buttons use this.
LedSetting defaultOf(const QLatin1String &text)
{
    LedSetting setting;
    setting.fromString(text);
    return setting;
}
} // namespace

void WidgetAppSetting::setupLightEditors()
{
    // Each editor starts from the stored setting for its id, or from the fallback value when
    // nothing complete is stored.
    m_buttonLedSetting = new WidgetLightSettingCell(storedOr(CommonSettingController::LED_ID_BUTTON,
        startValue(LedSetting::SECTION_FUNCTION_KEY, LedSetting::MODE_IMAGE_COLOR, 0, false)));
    m_auraLedSetting = new WidgetLightSettingCell(storedOr(CommonSettingController::LED_ID_AURA,
        startValue(LedSetting::SECTION_SURROUND, LedSetting::MODE_WAVE, 1, false)));
    m_knobLedSetting = new WidgetLightSettingCell(storedOr(CommonSettingController::LED_ID_KNOB,
        startValue(LedSetting::SECTION_VOLUME, LedSetting::MODE_VOLUME_INDICATOR, 0, true)));
    // The interactive editor gets its values only in initLedSettingUi, which dereferences it, so
    // setupLightEditors has to run first.
    m_interactiveLed = new WidgetInteractiveLed();

    // Gives each group box a zero-margin, zero-spacing vertical layout; the stretch below keeps
    // the editor at the top, and the layout is returned so it can be kept in a member.
    auto place = [](QGroupBox *box, QWidget *editor) {
        auto *layout = new QVBoxLayout(box);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor);
        layout->addStretch();
        return layout;
    };
    m_buttonLedLayout = place(gbxButtonSetting, m_buttonLedSetting);
    m_knobLedLayout = place(gbxKnobSetting, m_knobLedSetting);
    m_auraLedLayout = place(gbxPeripheralSetting, m_auraLedSetting);
    m_interactiveLedLayout = place(gbxInteractiveSetting, m_interactiveLed);

    // Every editor's eventDidDispatch is forwarded as this widget's own signal, so listeners
    // connect to one object only.
    for (WidgetLightSettingCell *editor : { m_buttonLedSetting, m_auraLedSetting, m_knobLedSetting })
        connect(editor, &WidgetLightSettingCell::eventDidDispatch, this, &WidgetAppSetting::eventDidDispatch);
    connect(m_interactiveLed, &WidgetInteractiveLed::eventDidDispatch, this, &WidgetAppSetting::eventDidDispatch);
}

void WidgetAppSetting::initLedSettingUi()
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    // Stream and record start from a default LedSetting when nothing complete is stored; whether
    // stream comes first is passed along with them.
    m_interactiveLed->initUi(storedOr(CommonSettingController::LED_ID_STREAM, LedSetting()),
        storedOr(CommonSettingController::LED_ID_RECORD, LedSetting()), settings->getStreamFirst());
}

LedSetting WidgetAppSetting::getCurrentLedSetting(LedSetting::LED_SECTION section) const
{
    // Sections with no editor get a fresh LedSetting of that section and not an editor's value.
    switch (section) {
    case LedSetting::SECTION_FUNCTION_KEY:
        return m_buttonLedSetting->getLedSetting();
    case LedSetting::SECTION_VOLUME:
        return m_knobLedSetting->getLedSetting();
    case LedSetting::SECTION_SURROUND:
        return m_auraLedSetting->getLedSetting();
    default:
        return LedSetting(section);
    }
}

QColor WidgetAppSetting::getCurrentLedColorOnAp(int section) const
{
    // section is a plain int here; any value that is not one of the three edited sections gives an
    // invalid QColor.
    switch (section) {
    case LedSetting::SECTION_FUNCTION_KEY:
        return m_buttonLedSetting->getLedColorOnAp();
    case LedSetting::SECTION_VOLUME:
        return m_knobLedSetting->getLedColorOnAp();
    case LedSetting::SECTION_SURROUND:
        return m_auraLedSetting->getLedColorOnAp();
    default:
        return QColor();
    }
}

void WidgetAppSetting::on_btnButtonLedReset_clicked()
{
    // The editor and the dispatch get the same parsed default, so the screen and the request
    // match.
    const LedSetting setting = defaultOf(KdDefaults::kLedButton);
    m_buttonLedSetting->setLedSetting(setting);
    dispatch(CodeSetLed, QVariant::fromValue(setting));
}

void WidgetAppSetting::on_btnKnobLedReset_clicked()
{
    const LedSetting setting = defaultOf(KdDefaults::kLedKnob);
    m_knobLedSetting->setLedSetting(setting);
    dispatch(CodeSetLed, QVariant::fromValue(setting));
}

void WidgetAppSetting::on_btnAuraLedReset_clicked()
{
    const LedSetting setting = defaultOf(KdDefaults::kLedAura);
    m_auraLedSetting->setLedSetting(setting);
    dispatch(CodeSetLed, QVariant::fromValue(setting));
}
