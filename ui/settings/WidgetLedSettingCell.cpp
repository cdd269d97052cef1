/*
 * Implements a compact light-effect editor with a mode combo, brightness and frequency sliders,
 * and ten colour swatches. Each swatch pairs an on-screen colour with the colour the LED uses. The
 * setupUiBy* methods load a setting into the controls while holding back their signals. User edits
 * leave as modeChanged, frequencyChanged and colorChanged, where the colour is the selected
 * swatch's hue and saturation at the slider's brightness. Each mode shows only its own rows, fixes
 * the editor's height and then emits contextChanged so the owner can re-lay out.
 */
#include "ui/settings/WidgetLedSettingCell.h"

#include "ui/settings/WheelGuard.h"

#include "ui/settings/ButtonColorCell.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/WidgetLightSettingCell.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Swatch i shows kDisplay[i] on screen and uses kLed[i] as its LED colour. Both tables must keep
// ten entries to match the swatches built in setupUi.
const char *const kDisplay[10]
    = { "#FF0000", "#FF8200", "#00FF1E", "#00FFA2", "#00FFFF", "#0099FF", "#0000FF", "#9600FF", "#FF00FF", "#FF7DFF" };
const char *const kLed[10]
    = { "#FF0000", "#FF8200", "#14FF00", "#00FF1E", "#00FF78", "#357CFF", "#0000FF", "#FF00FF", "#FF0066", "#FF6B58" };

QString compactSlider()
{
    return QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,153,0,20%); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: rgb(255,153,0); border-radius: 2px; }"
        "QSlider::handle:horizontal { image: url(:/images/component_btn_progress_hor_n.png); width: 14px;"
        " margin: -5px 0; }"
        "QSlider::handle:horizontal:hover { image: url(:/images/component_btn_progress_hor_m.png); }"
        "QSlider::handle:horizontal:disabled { image: url(:/images/component_btn_progress_hor_d.png); }");
}
} // namespace

WidgetLedSettingCell::WidgetLedSettingCell(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // The filter hands these controls' events to WheelGuard::consume and stops any event it
    // consumes.
    for (QObject *control :
        { static_cast<QObject *>(sdrFrequency), static_cast<QObject *>(sdrBrightness), static_cast<QObject *>(cbMode) })
        control->installEventFilter(this);
    cbMode->setItemDelegate(new QStyledItemDelegate(cbMode));
    // The first swatch is selected before its clicked signal is connected, so this starting choice
    // emits no colorChanged, and m_currentSwatch is set from here on.
    m_currentSwatch = m_swatches.constFirst();
    m_currentSwatch->click();
    for (int i = 0; i < m_swatches.size(); ++i) {
        m_swatches.at(i)->setColor(QColor(QLatin1String(kDisplay[i])));
        m_swatches.at(i)->setLedColor(QColor(QLatin1String(kLed[i])));
        connect(m_swatches.at(i), &ButtonColorCell::clicked, this, &WidgetLedSettingCell::onRadioButtonColorClicked);
    }
    // cbMode also reaches on_cbMode_currentIndexChanged, which setupUi connected earlier by name.
    // On an index change that slot runs first, so contextChanged is emitted twice. The frequency
    // slider forwards its raw value; brightness goes out only as part of a colour.
    connect(cbMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &WidgetLedSettingCell::contextChanged);
    connect(sdrFrequency, &QSlider::valueChanged, this, &WidgetLedSettingCell::frequencyChanged);
}

void WidgetLedSettingCell::setupUi()
{
    SettingsStyle::initResources();
    setObjectName(QStringLiteral("WidgetLedSettingCell"));
    resize(514, 134);
    setMinimumHeight(22);
    setMaximumHeight(134);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    auto row = [&](const char *name, int height, const char *key) {
        auto *widget = new QWidget(this);
        widget->setObjectName(QLatin1String(name));
        widget->setFixedHeight(height);
        auto *caption = new QLabel(tr(key), widget);
        // Centres the 20-pixel caption vertically: a 22-pixel row puts it at y 1, and the 34-pixel
        // colour row at y 7.
        caption->setGeometry(0, (height - 20) / 2, 84, 20);
        caption->setStyleSheet(SettingsStyle::caption());
        column->addWidget(widget);
        return widget;
    };
    auto slider = [](QWidget *owner, const char *name, const char *low, const char *high) {
        auto *lo = new QLabel(owner);
        lo->setPixmap(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(low))));
        lo->setGeometry(90, 3, 16, 16);
        auto *s = new QSlider(Qt::Horizontal, owner);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(112, 0, 232, 22);
        s->setStyleSheet(compactSlider());
        auto *hi = new QLabel(owner);
        hi->setPixmap(QPixmap(QStringLiteral(":/images/%1.png").arg(QLatin1String(high))));
        hi->setGeometry(350, 3, 16, 16);
        return s;
    };
    wdtMode = row("wdtMode", 22, "LAB_SET_MODE");
    cbMode = new QComboBox(wdtMode);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->setGeometry(90, 0, 280, 22);
    cbMode->setStyleSheet(SettingsStyle::comboBox());
    wdtBrightness = row("wdtBrightness", 22, "LAB_SET_BRIGHTNESS");
    sdrBrightness = slider(wdtBrightness, "sdrBrightness", "component_bright_low", "component_bright_high");
    // Brightness is the HSV value of the colour, so 25 to 255.
    sdrBrightness->setRange(25, 255);
    sdrBrightness->setSingleStep(1);
    sdrBrightness->setPageStep(10);
    wdtFrequency = row("wdtFrequency", 22, "LAB_SET_FREQUENCY");
    sdrFrequency = slider(wdtFrequency, "sdrFrequency", "component_frequency_low", "component_frequency_high");
    // Frequency runs 1 to 10 and starts at 5; it is set before any signal is connected, so the
    // start value emits nothing.
    sdrFrequency->setRange(1, 10);
    sdrFrequency->setSingleStep(1);
    sdrFrequency->setPageStep(1);
    sdrFrequency->setValue(5);
    wdtColor = row("wdtColor", 34, "LAB_SET_COLOR");
    for (int i = 0; i < 10; ++i) {
        auto *swatch = new ButtonColorCell(wdtColor);
        swatch->setObjectName(QStringLiteral("btnColor%1").arg(i + 1));
        // Swatches start at x 90 and sit 40 apart, so the tenth lands at x 450.
        swatch->move(90 + 40 * i, 0);
        m_swatches.append(swatch);
    }
    column->addStretch();
    QMetaObject::connectSlotsByName(this);
}

// Off is always the first entry. Each other mode is added only if its bit is set, in table order,
// with its LED_MODE stored as item data; for example, flags 0x101 give Off, Constant, Breathe.
// Clearing and refilling moves the current index, which runs on_cbMode_currentIndexChanged and can
// emit modeChanged.
void WidgetLedSettingCell::setModeFlag(quint32 flags)
{
    cbMode->clear();
    cbMode->addItem(tr("LAB_SET_MODE_OFF"), int(LedSetting::MODE_OFF));
    const struct {
        quint32 bit;
        const char *key;
        LedSetting::LED_MODE mode;
    } entries[] = { { FLAG_CONSTANT, QT_TR_NOOP("LAB_SET_MODE_CONSTANT"), LedSetting::MODE_CONSTANT },
        { FLAG_IMAGE_COLOR, QT_TR_NOOP("LAB_SET_MODE_IMAGE_COLOR"), LedSetting::MODE_IMAGE_COLOR },
        { FLAG_BREATHE, QT_TR_NOOP("LAB_SET_MODE_BREATHE"), LedSetting::MODE_BREATHE },
        { FLAG_RAINBOW_BREATHE, QT_TR_NOOP("LAB_SET_MODE_RAINBOW_BREATHE"), LedSetting::MODE_RAINBOW_BREATHE },
        { FLAG_BLINK, QT_TR_NOOP("LAB_SET_MODE_BLINK"), LedSetting::MODE_BLINK },
        { FLAG_RAINBOW_BLINK, QT_TR_NOOP("LAB_SET_MODE_RAINBOW_BLINK"), LedSetting::MODE_RAINBOW_BLINK },
        { FLAG_WAVE, QT_TR_NOOP("LAB_SET_MODE_WAVE"), LedSetting::MODE_WAVE } };
    for (const auto &entry : entries)
        if (flags & entry.bit)
            cbMode->addItem(tr(entry.key), int(entry.mode));
}

// Equal min and max stop the owner's layout from resizing the editor. resize makes the height
// visible at once to the owner's contextChanged handler.
void WidgetLedSettingCell::fixHeight(int height)
{
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);
}

// All optional rows are hidden first. The combo is moved with signals blocked, so loading a mode
// neither re-enters on_cbMode_currentIndexChanged nor emits modeChanged; a mode absent from the
// combo leaves the index alone. Modes outside the switch, such as image colour, keep every
// optional row hidden and the height unchanged.
void WidgetLedSettingCell::setupUiByMode(LedSetting::LED_MODE mode)
{
    wdtBrightness->hide();
    wdtFrequency->hide();
    wdtColor->hide();
    {
        const QSignalBlocker block(cbMode);
        for (int i = 0; i < cbMode->count(); ++i)
            if (cbMode->itemData(i).toInt() == int(mode))
                cbMode->setCurrentIndex(i);
    }
    switch (mode) {
    case LedSetting::MODE_OFF:
        fixHeight(22);
        break;
    case LedSetting::MODE_CONSTANT:
        wdtBrightness->show();
        wdtColor->show();
        fixHeight(102);
        break;
    case LedSetting::MODE_BREATHE:
    case LedSetting::MODE_BLINK:
        wdtBrightness->show();
        wdtFrequency->show();
        wdtColor->show();
        fixHeight(134);
        break;
    case LedSetting::MODE_RAINBOW_BREATHE:
    case LedSetting::MODE_RAINBOW_BLINK:
    case LedSetting::MODE_WAVE:
        wdtFrequency->show();
        fixHeight(68);
        break;
    default:
        break;
    }
    // Emitted after fixHeight so the owner reads the new height.
    emit contextChanged();
}

void WidgetLedSettingCell::setupUiByLedSetting(const LedSetting &setting)
{
    setupUiByMode(setting.getMode());
    // The setting has no separate brightness; brightness is the HSV value of its colour.
    setupUiByBright(setting.getColor().toHsv().value());
    setupUiByFrequency(setting.getSpeed());
    setupUiByColor(setting.getColor());
}

void WidgetLedSettingCell::setupUiByBright(int value)
{
    // Blocked so that loading does not emit colorChanged. QSlider clamps to its range, so a value
    // of 10 shows as 25.
    if (sdrBrightness->value() == value)
        return;
    const QSignalBlocker block(sdrBrightness);
    sdrBrightness->setValue(value);
}

void WidgetLedSettingCell::setupUiByFrequency(int value)
{
    // Blocked so that loading does not emit frequencyChanged.
    if (sdrFrequency->value() == value)
        return;
    const QSignalBlocker block(sdrFrequency);
    sdrFrequency->setValue(value);
}

void WidgetLedSettingCell::setupUiByColor(const QColor &color)
{
    // Matches on hue and saturation only, each within 2, so a swatch is found at any brightness. A
    // colour that matches no swatch leaves the current one selected.
    for (ButtonColorCell *swatch : qAsConst(m_swatches))
        if (WidgetLightSettingCell::sameSwatchColor(swatch->getLedColor(), color))
            swatch->click();
}

QColor WidgetLedSettingCell::currentColor() const
{
    // Example: a swatch LED colour of hue 120 and saturation 255, with the slider at 100, gives
    // fully opaque HSV (120, 255, 100).
    const QColor hsv = m_currentSwatch->getLedColor().toHsv();
    return QColor::fromHsv(hsv.hsvHue(), hsv.hsvSaturation(), sdrBrightness->value(), 255);
}

void WidgetLedSettingCell::on_cbMode_currentIndexChanged(int index)
{
    // The mode comes from item data, not the index, because setModeFlag skips unset modes. With
    // flags 0x101, index 2 is Breathe.
    const int mode = cbMode->itemData(index).toInt();
    setupUiByMode(LedSetting::LED_MODE(mode));
    emit modeChanged(mode);
}

void WidgetLedSettingCell::on_sdrBrightness_valueChanged(int value)
{
    // Connected by name. Brightness has no signal of its own and is reported inside the recomputed
    // colour.
    Q_UNUSED(value)
    emit colorChanged(currentColor());
}

void WidgetLedSettingCell::onRadioButtonColorClicked()
{
    // A sender that is not a swatch keeps the current swatch and just re-emits the colour.
    if (auto *swatch = qobject_cast<ButtonColorCell *>(sender()))
        m_currentSwatch = swatch;
    emit colorChanged(currentColor());
}

bool WidgetLedSettingCell::eventFilter(QObject *watched, QEvent *event)
{
    // A consumed event returns true and goes no further.
    if (WheelGuard::consume(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}
