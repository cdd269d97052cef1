/*
 * Implements a full editor for one LedSetting. It keeps its own copy in m_setting and reports the
 * whole setting with CodeSetLed after each user edit. The setting's section decides which rows and
 * combo modes exist, and which LED colour column the swatches use. Its mode then decides which of
 * the brightness, colour and speed rows show. setupUiBySetting loads a setting into the controls,
 * and each control's handler writes its value back into m_setting before sending it. The static
 * colour helpers are also used by WidgetLedSettingCell.
 */
#include "ui/settings/WidgetLightSettingCell.h"

#include "platform/WindowPlaces.h"
#include "ui/settings/WheelGuard.h"

#include "ui/settings/ButtonColorCell.h"
#include "ui/settings/SettingsStyle.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// On-screen colour, then the LED colour of function keys, volume indicators, surround lights.
const char *const kSwatchColors[10][4] = {
    { "#FF0000", "#FF0000", "#FF0000", "#FF0000" },
    { "#FF8200", "#FF5000", "#FF7D00", "#FF8200" },
    { "#00FF1E", "#00FF00", "#00FF00", "#14FF00" },
    { "#00FFA2", "#00FF49", "#00FF28", "#00FF1E" },
    { "#00FFFF", "#00DDFF", "#00FF6E", "#00FF78" },
    { "#0099FF", "#0032FF", "#0099FF", "#006EE8" },
    { "#0000FF", "#0000FF", "#0000FF", "#0000FF" },
    { "#9600FF", "#8C00FF", "#A000FF", "#FF00FF" },
    { "#FF00FF", "#FF00C8", "#F5007F", "#FF0066" },
    { "#FF7DFF", "#FF27BE", "#FF6666", "#FF6B58" },
};

QString radioStyle()
{
    return QStringLiteral(
        "QRadioButton { color: #A1A1A1; font-size: 12px; background: transparent; }"
        "QRadioButton::indicator { width: 22px; height: 22px; }"
        "QRadioButton::indicator:unchecked { image: url(:/images/component_radiobutton_uncheck_n.png); }"
        "QRadioButton::indicator:unchecked:hover { image: url(:/images/component_radiobutton_uncheck_m.png); }"
        "QRadioButton::indicator:unchecked:pressed { image: url(:/images/component_radiobutton_uncheck_c.png); }"
        "QRadioButton::indicator:unchecked:disabled { image: url(:/images/component_radiobutton_uncheck_d.png); }"
        "QRadioButton::indicator:checked { image: url(:/images/component_radiobutton_check_n.png); }"
        "QRadioButton::indicator:checked:hover { image: url(:/images/component_radiobutton_check_m.png); }"
        "QRadioButton::indicator:checked:pressed { image: url(:/images/component_radiobutton_check_c.png); }"
        "QRadioButton::indicator:checked:disabled { image: url(:/images/component_radiobutton_check_d.png); }");
}
} // namespace

WidgetLightSettingCell::WidgetLightSettingCell(const LedSetting &setting, QWidget *parent)
    : QWidget(parent)
    , m_setting(setting)
{
    setupUi();
    for (QObject *control :
        { static_cast<QObject *>(sdrSpeed), static_cast<QObject *>(sdrBrightness), static_cast<QObject *>(cbMode) })
        control->installEventFilter(this);
    // Sections 1 to 3 pick their own LED colour column of kSwatchColors. Any other section falls
    // back to column 0, the on-screen colour.
    const int column = (setting.getSection() >= 1 && setting.getSection() <= 3) ? int(setting.getSection()) : 0;
    for (int i = 0; i < m_swatches.size(); ++i) {
        m_swatches.at(i)->setColor(QColor(QLatin1String(kSwatchColors[i][0])));
        m_swatches.at(i)->setLedColor(QColor(QLatin1String(kSwatchColors[i][column])));
        connect(m_swatches.at(i), &ButtonColorCell::clicked, this, &WidgetLightSettingCell::onRadioButtonColorClicked);
    }
    cbMode->setItemDelegate(new QStyledItemDelegate(cbMode));
    // The first load runs before the slider, combo and peak signals are connected, so moving those
    // controls here dispatches nothing.
    setupUiBySetting(setting);
    connect(sdrBrightness, &QSlider::valueChanged, this, &WidgetLightSettingCell::onSdrBrightnessValueChanged);
    // These handlers are connected explicitly because their names do not follow the
    // on_<object>_<signal> pattern that connectSlotsByName matches. Only the two info-button slots
    // are connected by name.
    connect(cbMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetLightSettingCell::onCbModeCurrentIndexChanged);
    connect(sdrSpeed, &QSlider::valueChanged, this, &WidgetLightSettingCell::onSdrSpeedValueChanged);
    connect(btnPeakOn, &QRadioButton::clicked, this, &WidgetLightSettingCell::onRadioButtonPeakClicked);
    connect(btnPeakOff, &QRadioButton::clicked, this, &WidgetLightSettingCell::onRadioButtonPeakClicked);
}

void WidgetLightSettingCell::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetLightSettingCell"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    // row builds a captioned row widget and returns its layout; parentWidget of that layout is the
    // row. above is the top margin, and every row keeps a 6-pixel bottom margin.
    auto row = [&](const char *name, const char *captionName, const char *key, int above) {
        auto *widget = new QWidget(this);
        widget->setObjectName(QLatin1String(name));
        auto *layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, above, 0, 6);
        layout->setSpacing(6);
        auto *caption = new QLabel(tr(key), widget);
        caption->setObjectName(QLatin1String(captionName));
        caption->setMinimumSize(84, 34);
        caption->setStyleSheet(SettingsStyle::caption());
        layout->addWidget(caption);
        column->addWidget(widget);
        return layout;
    };
    auto icon = [](QWidget *owner, const char *name, const QString &path) {
        auto *label = new QLabel(owner);
        label->setObjectName(QLatin1String(name));
        label->setPixmap(QPixmap(path));
        label->setFixedSize(16, 16);
        return label;
    };
    auto slider = [](QWidget *owner, const char *name) {
        auto *s = new QSlider(Qt::Horizontal, owner);
        s->setObjectName(QLatin1String(name));
        s->setMinimumSize(232, 22);
        s->setMaximumWidth(232);
        s->setStyleSheet(SettingsStyle::slider());
        return s;
    };
    auto info = [](QWidget *owner, const char *name) {
        auto *b = new QPushButton(owner);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(22, 22);
        b->setStyleSheet(SettingsStyle::iconButton(QStringLiteral("component_btn_infor_block_b")));
        return b;
    };

    QHBoxLayout *mode = row("widgetMode", "label_2", "LAB_SET_MODE", 0);
    widgetMode = mode->parentWidget();
    cbMode = new QComboBox(widgetMode);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->setFixedSize(280, 22);
    cbMode->setStyleSheet(SettingsStyle::comboBox());
    mode->addWidget(cbMode);
    btnButtonLedInfo = info(widgetMode, "btnButtonLedInfo");
    mode->addWidget(btnButtonLedInfo);
    mode->addStretch();

    QHBoxLayout *brightness = row("widgetBrightness", "label", "LAB_SET_BRIGHTNESS", 0);
    widgetBrightness = brightness->parentWidget();
    brightness->addWidget(icon(widgetBrightness, "label_9", QStringLiteral(":/images/component_bright_low.png")));
    sdrBrightness = slider(widgetBrightness, "sdrBrightness");
    sdrBrightness->setRange(25, 255);
    sdrBrightness->setSingleStep(1);
    sdrBrightness->setPageStep(10);
    brightness->addWidget(sdrBrightness);
    brightness->addWidget(icon(widgetBrightness, "label_10", QStringLiteral(":/images/component_bright_high.png")));
    brightness->addStretch();

    QHBoxLayout *speed = row("widgetSpeed", "label_3", "LAB_SET_FREQUENCY", 0);
    widgetSpeed = speed->parentWidget();
    speed->addWidget(icon(widgetSpeed, "label_18", QStringLiteral(":/images/component_frequency_low.png")));
    sdrSpeed = slider(widgetSpeed, "sdrSpeed");
    // 0 to 99 is only the starting range; setupUiByMode narrows it to 1 to 10 for the timed modes.
    sdrSpeed->setRange(0, 99);
    speed->addWidget(sdrSpeed);
    speed->addWidget(icon(widgetSpeed, "label_17", QStringLiteral(":/images/component_frequency_high.png")));
    speed->addStretch();

    QHBoxLayout *color = row("widgetColor", "label_4", "LAB_SET_COLOR", 0);
    widgetColor = color->parentWidget();
    auto *strip = new QWidget(widgetColor);
    strip->setObjectName(QStringLiteral("widget_4"));
    strip->setFixedSize(400, 34);
    // Ten swatches 40 pixels apart fill the 400-pixel strip exactly; their object names run btn0
    // to btn9.
    for (int i = 0; i < 10; ++i) {
        auto *swatch = new ButtonColorCell(strip);
        swatch->setObjectName(QStringLiteral("btn%1").arg(i));
        swatch->move(40 * i, 0);
        m_swatches.append(swatch);
    }
    color->addWidget(strip);
    color->addStretch();

    widgetPeak = new QWidget(this);
    widgetPeak->setObjectName(QStringLiteral("widgetPeak"));
    auto *peak = new QVBoxLayout(widgetPeak);
    peak->setContentsMargins(0, 20, 0, 0);
    peak->setSpacing(0);
    auto *heading = new QLabel(tr("LAB_SET_PEAK"), widgetPeak);
    heading->setObjectName(QStringLiteral("label_7"));
    heading->setStyleSheet(SettingsStyle::sectionTitle());
    peak->addWidget(heading);
    auto *noteRow = new QHBoxLayout();
    auto *note = new QLabel(tr("LAB_SET_PEAK_IFO1"), widgetPeak);
    note->setObjectName(QStringLiteral("label_8"));
    note->setStyleSheet(SettingsStyle::caption());
    noteRow->addWidget(note);
    btnPeakLedInfo = info(widgetPeak, "btnPeakLedInfo");
    noteRow->addWidget(btnPeakLedInfo);
    noteRow->addStretch();
    peak->addLayout(noteRow);
    // Both peak radios have widgetPeak as parent, so checking one unchecks the other.
    auto *radios = new QHBoxLayout();
    radios->setContentsMargins(0, 14, 0, 14);
    btnPeakOn = new QRadioButton(tr("LAB_SET_ON"), widgetPeak);
    btnPeakOn->setObjectName(QStringLiteral("btnPeakOn"));
    btnPeakOn->setStyleSheet(radioStyle());
    btnPeakOff = new QRadioButton(tr("LAB_SET_OFF"), widgetPeak);
    btnPeakOff->setObjectName(QStringLiteral("btnPeakOff"));
    btnPeakOff->setStyleSheet(radioStyle());
    radios->addWidget(btnPeakOn);
    radios->addSpacing(30);
    radios->addWidget(btnPeakOff);
    radios->addStretch();
    peak->addLayout(radios);
    column->addWidget(widgetPeak);

    // This tooltip style, set on the editor, is what the info tooltips below are drawn with.
    setStyleSheet(QStringLiteral("QToolTip { color: white; background-color: #1E1E1E; border: 1px solid black; }"));
    QMetaObject::connectSlotsByName(this);
}

// Keeps hue and saturation, replaces the HSV value and forces full opacity. Example: HSV (200,
// 180, 90) with value 255 gives (200, 180, 255).
QColor WidgetLightSettingCell::withValue(const QColor &color, int value)
{
    const QColor hsv = color.toHsv();
    return QColor::fromHsv(hsv.hsvHue(), hsv.hsvSaturation(), value, 255);
}

// Ignores value, so a swatch matches its own colour at every brightness. Hue 10 against 12
// matches; 10 against 13 does not. QColor gives greys a hue of -1, so greys match each other on
// hue.
bool WidgetLightSettingCell::sameSwatchColor(const QColor &a, const QColor &b)
{
    const QColor x = a.toHsv();
    const QColor y = b.toHsv();
    return qAbs(x.hsvHue() - y.hsvHue()) <= 2 && qAbs(x.hsvSaturation() - y.hsvSaturation()) <= 2;
}

// Unlike the constructor's load, this one runs with the control signals connected. Any control
// whose value actually changes runs its handler, which updates m_setting and sends CodeSetLed.
void WidgetLightSettingCell::setLedSetting(const LedSetting &setting)
{
    m_setting = setting;
    setupUiBySetting(setting);
}

QColor WidgetLightSettingCell::getLedColorOnAp() const
{
    // Returns the on-screen colour of the selected swatch, or an invalid QColor when none is
    // selected, as after clearRatioButtonChecked.
    return m_currentSwatch ? m_currentSwatch->getColor() : QColor();
}

QColor WidgetLightSettingCell::getRatioButtonRealColor(const QColor &color) const
{
    // Gives the colour's hue and saturation at the brightness slider's value.
    return withValue(color, sdrBrightness->value());
}

void WidgetLightSettingCell::sendLedChangedSignal()
{
    emit eventDidDispatch(this, CodeSetLed, QVariant::fromValue(m_setting));
}

void WidgetLightSettingCell::setupUiBySetting(const LedSetting &setting)
{
    // Section goes first because it fills cbMode, which setupUiByMode searches. Mode comes before
    // speed so the speed is set within the range the mode leaves on the slider.
    setupUiBySection(setting.getSection());
    setupUiByMode(setting.getMode());
    setupUiByColor(setting.getColor());
    setupUiBySpeed(setting.getSpeed());
    setupUiByPeak(setting.getPeakEnable());
}

void WidgetLightSettingCell::setupUiBySection(LedSetting::LED_SECTION section)
{
    // Mode, peak and brightness start hidden, and the section shows the rows it uses.
    // setupUiByMode runs next and decides brightness again.
    widgetMode->hide();
    widgetPeak->hide();
    widgetBrightness->hide();
    const struct {
        const char *key;
        LedSetting::LED_MODE mode;
    } keys[] = { { QT_TR_NOOP("LAB_SET_MODE_OFF"), LedSetting::MODE_OFF },
        { QT_TR_NOOP("LAB_SET_MODE_CONSTANT"), LedSetting::MODE_CONSTANT },
        { QT_TR_NOOP("LAB_SET_MODE_IMAGE_COLOR"), LedSetting::MODE_IMAGE_COLOR },
        { QT_TR_NOOP("LAB_SET_MODE_BREATHE"), LedSetting::MODE_BREATHE },
        { QT_TR_NOOP("LAB_SET_MODE_RAINBOW_BREATHE"), LedSetting::MODE_RAINBOW_BREATHE },
        { QT_TR_NOOP("LAB_SET_MODE_BLINK"), LedSetting::MODE_BLINK },
        { QT_TR_NOOP("LAB_SET_MODE_RAINBOW_BLINK"), LedSetting::MODE_RAINBOW_BLINK },
        { QT_TR_NOOP("LAB_SET_MODE_WAVE"), LedSetting::MODE_WAVE } };
    // fill runs only on an empty combo, so the first section loaded fixes the mode list. It adds
    // modes in the order given, looking each label up in keys.
    auto fill = [&](std::initializer_list<LedSetting::LED_MODE> modes) {
        if (cbMode->count() > 0)
            return;
        for (LedSetting::LED_MODE mode : modes)
            for (const auto &entry : keys)
                if (entry.mode == mode)
                    cbMode->addItem(tr(entry.key), int(mode));
    };
    // Function keys get Off, Constant and image colour. Surround lights get every mode but image
    // colour. Volume gets no mode row, only brightness and the peak panel, so its combo stays
    // empty. Any other section shows none of these rows.
    if (section == LedSetting::SECTION_FUNCTION_KEY) {
        widgetBrightness->show();
        widgetMode->show();
        fill({ LedSetting::MODE_OFF, LedSetting::MODE_CONSTANT, LedSetting::MODE_IMAGE_COLOR });
    } else if (section == LedSetting::SECTION_SURROUND) {
        widgetBrightness->show();
        widgetMode->show();
        fill({ LedSetting::MODE_OFF, LedSetting::MODE_CONSTANT, LedSetting::MODE_BREATHE,
            LedSetting::MODE_RAINBOW_BREATHE, LedSetting::MODE_BLINK, LedSetting::MODE_RAINBOW_BLINK,
            LedSetting::MODE_WAVE });
    } else if (section == LedSetting::SECTION_VOLUME) {
        widgetBrightness->show();
        widgetPeak->show();
    }
}

void WidgetLightSettingCell::setupUiByMode(LedSetting::LED_MODE mode)
{
    widgetBrightness->hide();
    widgetColor->hide();
    widgetSpeed->hide();
    btnButtonLedInfo->hide();
    switch (mode) {
    case LedSetting::MODE_CONSTANT:
        widgetBrightness->show();
        widgetColor->show();
        break;
    case LedSetting::MODE_IMAGE_COLOR:
        btnButtonLedInfo->show();
        break;
    case LedSetting::MODE_BREATHE:
    case LedSetting::MODE_BLINK:
        widgetBrightness->show();
        widgetColor->show();
        widgetSpeed->show();
        break;
    case LedSetting::MODE_RAINBOW_BREATHE:
    case LedSetting::MODE_RAINBOW_BLINK:
    case LedSetting::MODE_WAVE:
        widgetSpeed->show();
        break;
    case LedSetting::MODE_VOLUME_INDICATOR:
        widgetColor->show();
        break;
    default:
        break;
    }
    // Covers every LED_MODE whose value lies from MODE_BREATHE to MODE_WAVE. Narrowing clamps the
    // slider, so a speed of 50 becomes 10, and once the slider is connected that clamp reaches
    // onSdrSpeedValueChanged.
    if (mode >= LedSetting::MODE_BREATHE && mode <= LedSetting::MODE_WAVE)
        sdrSpeed->setRange(1, 10);
    sdrSpeed->setSingleStep(1);
    sdrSpeed->setPageStep(1);
    // A mode absent from the combo, as with the empty volume combo, leaves the index alone. If the
    // index changes while signals are connected, onCbModeCurrentIndexChanged calls back in with
    // the same mode, finds it already selected and stops.
    const int index = cbMode->findData(int(mode));
    if (index >= 0)
        cbMode->setCurrentIndex(index);
}

void WidgetLightSettingCell::setupUiByColor(const QColor &color)
{
    // Only the first swatch within tolerance is checked and made current; if none matches, the
    // previous selection stays. The slider takes the colour's HSV value, clamped to 25 to 255.
    for (ButtonColorCell *swatch : qAsConst(m_swatches)) {
        if (sameSwatchColor(swatch->getLedColor(), color)) {
            swatch->setChecked(true);
            m_currentSwatch = swatch;
            break;
        }
    }
    sdrBrightness->setValue(color.toHsv().value());
}

void WidgetLightSettingCell::setupUiBySpeed(int speed)
{
    sdrSpeed->setValue(speed);
}

void WidgetLightSettingCell::setupUiByPeak(bool peak)
{
    (peak ? btnPeakOn : btnPeakOff)->setChecked(true);
}

void WidgetLightSettingCell::clearRatioButtonChecked()
{
    // A checked auto-exclusive button refuses to be unchecked. So exclusivity is switched off for
    // every swatch, all are unchecked, and exclusivity is then restored.
    for (ButtonColorCell *swatch : qAsConst(m_swatches))
        swatch->setAutoExclusive(false);
    for (ButtonColorCell *swatch : qAsConst(m_swatches))
        swatch->setChecked(false);
    m_currentSwatch = nullptr;
    for (ButtonColorCell *swatch : qAsConst(m_swatches))
        swatch->setAutoExclusive(true);
}

void WidgetLightSettingCell::onSdrBrightnessValueChanged(int value)
{
    // Keeps the stored colour's hue and saturation and takes the new brightness.
    m_setting.setColor(withValue(m_setting.getColor(), value));
    sendLedChangedSignal();
}

void WidgetLightSettingCell::onCbModeCurrentIndexChanged(int index)
{
    // The rows are updated before the mode is stored and sent.
    const auto mode = LedSetting::LED_MODE(cbMode->itemData(index).toInt());
    setupUiByMode(mode);
    m_setting.setMode(mode);
    sendLedChangedSignal();
}

void WidgetLightSettingCell::onSdrSpeedValueChanged(int value)
{
    m_setting.setSpeed(value);
    sendLedChangedSignal();
}

void WidgetLightSettingCell::onRadioButtonColorClicked()
{
    // A click from one of this editor's swatches stores its LED colour at the current brightness
    // and makes it current. Any other sender just reapplies the brightness to the stored colour.
    auto *swatch = qobject_cast<ButtonColorCell *>(sender());
    if (swatch && m_swatches.contains(swatch)) {
        m_setting.setColor(getRatioButtonRealColor(swatch->getLedColor()));
        m_currentSwatch = swatch;
    } else {
        m_setting.setColor(getRatioButtonRealColor(m_setting.getColor()));
    }
    sendLedChangedSignal();
}

void WidgetLightSettingCell::onRadioButtonPeakClicked()
{
    // A sender other than the two radios leaves the peak flag unchanged but still sends the
    // setting.
    if (sender() == btnPeakOn)
        m_setting.setPeakEnable(true);
    else if (sender() == btnPeakOff)
        m_setting.setPeakEnable(false);
    sendLedChangedSignal();
}

void WidgetLightSettingCell::on_btnButtonLedInfo_clicked()
{
    // Shows the mode tip at offset (20, -15) from the button, mapped to the screen by
    // WindowPlaces::mapToScreen, in 13-pixel grey text.
    QToolTip::showText(WindowPlaces::mapToScreen(btnButtonLedInfo, QPoint(20, -15)),
        QStringLiteral("<span style=\"font-size:13px; color:#A1A1A1;\">") + tr("LAB_SET_MODE_IFO")
            + QStringLiteral("</span>"),
        btnButtonLedInfo);
}

void WidgetLightSettingCell::on_btnPeakLedInfo_clicked()
{
    // Uses the same placement and style as the mode tip, with the peak text.
    QToolTip::showText(WindowPlaces::mapToScreen(btnPeakLedInfo, QPoint(20, -15)),
        QStringLiteral("<span style=\"font-size:13px; color:#A1A1A1;\">") + tr("LAB_SET_PEAK_IFO2")
            + QStringLiteral("</span>"),
        btnPeakLedInfo);
}

bool WidgetLightSettingCell::eventFilter(QObject *watched, QEvent *event)
{
    // A consumed event returns true and goes no further.
    if (WheelGuard::consume(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}
