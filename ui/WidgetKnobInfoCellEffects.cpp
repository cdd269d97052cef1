// The knob panel's quick microphone effect rows: one switch and main slider per effect, the
// equaliser's three group sliders, the effect dialog they open and keep in step with.
#include "ui/DialogMicAudioEffect.h"
#include "ui/MixerCellStyle.h"
#include "ui/ModalRunner.h"
#include "ui/WidgetKnobInfoCell.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {
// Effect numbers the quick rows pass around. onQuickSwitch's row table and the cast in
// runEffectDialog both rely on these values, so the order here is not the on-screen order.
enum : int {
    NoiseGate = 0,
    Compressor = 1,
    Echo = 3,
    Reverb = 4,
    Equalizer = 2,
};

// Appended to each label style so that a label dims when setRowActive disables it.
const QString kDimmed = QStringLiteral("QLabel:disabled{color:rgba(161,161,161,30%);}");

// Makes a centred label through MixerCellStyle. The rect is in the coordinates of the row widget
// that contains it.
QLabel *rowLabel(QWidget *parent, const char *name, const QRect &r, const QString &style)
{
    QLabel *l = MixerCellStyle::label(parent, name, r.x(), r.y(), r.width(), r.height(), style);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QString captionStyle()
{
    return QStringLiteral("QLabel{background:transparent;color:rgb(255,153,0);font-size:11px;}") + kDimmed;
}
QString valueStyle()
{
    return QStringLiteral("QLabel{background:transparent;color:white;font-size:19px;font-weight:bold;}") + kDimmed;
}
QString unitStyle()
{
    return QStringLiteral("QLabel{background:transparent;color:white;font-size:11px;font-weight:bold;}") + kDimmed;
}

// The shared slider look, plus faded handle and track images for the disabled state a row enters
// when its effect is off.
QString quickSliderStyle()
{
    return MixerCellStyle::sliderStyle()
        + QStringLiteral("QSlider::handle:horizontal:disabled{image:url(:/images/component_btn_progress_hor_d.png);}"
                         "QSlider::sub-page:horizontal:disabled{background:rgba(255,153,0,30%);}"
                         "QSlider::add-page:horizontal:disabled{background:rgba(255,153,0,10%);}");
}

// Every quick slider is 114 by 22 at x 9, so rows differ only in their y position and range. A
// page step of 1 makes each click on the track move the value by a single unit.
QSlider *quickSlider(QWidget *parent, const char *name, int y, int lo, int hi, int value)
{
    QSlider *s = MixerCellStyle::slider(parent, 9, y, 114, 22, value);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setValue(value);
    s->setPageStep(1);
    s->setStyleSheet(quickSliderStyle());
    return s;
}

QCheckBox *quickSwitch(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(0, 21, 22, 22);
    // Switches start checked. setupMicCoreData later sets them from the stored record without
    // emitting.
    box->setChecked(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setStyleSheet(
        QStringLiteral("QCheckBox{background:transparent;}QCheckBox::indicator{width:22px;height:22px;}"
                       "QCheckBox::indicator:unchecked{image:url(:/images/component_switchtoggle_uncheck_n.png);}"
                       "QCheckBox::indicator:checked{image:url(:/images/component_switchtoggle_check_c.png);}"));
    return box;
}

// A transparent button over the whole row that opens the effect dialog. It is created before the
// switch and the slider, so those two sit above it and receive their own clicks.
QPushButton *rowButton(QWidget *parent, const char *name, int h)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(0, 0, 130, h);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:3px;}"));
    return button;
}

// Records whose every field is 0, false or empty: what a missing preset entry reads as.
template <typename Group> void zero(Group &g)
{
    // Value-initialisation, which sets every member of the group to 0, false or empty.
    g = Group {};
}
// Used through recordOf when a received QVariant does not hold the expected record type.
AudioMixer::MicNoiseGate zeroNoiseGate()
{
    AudioMixer::MicNoiseGate r;
    zero(r.openThreshold), zero(r.closeThreshold), zero(r.attackTime), zero(r.holdTime), zero(r.releaseTime);
    return r;
}
AudioMixer::MicCompressor zeroCompressor()
{
    AudioMixer::MicCompressor r;
    zero(r.stage1Threshold), zero(r.stage1Ratio), zero(r.stage1AttackTime), zero(r.stage1ReleaseTime);
    zero(r.threshold), zero(r.ratio), zero(r.attackTime), zero(r.releaseTime), zero(r.outputGain);
    return r;
}
AudioMixer::MicEcho zeroEcho()
{
    AudioMixer::MicEcho r;
    zero(r.level), zero(r.time), zero(r.delay), zero(r.secondLevel);
    return r;
}
AudioMixer::MicReverb zeroReverb()
{
    AudioMixer::MicReverb r;
    zero(r.level), zero(r.time), zero(r.roomSize), zero(r.damp), zero(r.mode), zero(r.diffusion), zero(r.density);
    return r;
}
AudioMixer::MicEQ zeroEq()
{
    AudioMixer::MicEQ r;
    for (auto &band : r.bands)
        zero(band);
    return r;
}

// Returns the record stored in the QVariant only when its type matches T exactly. Any other value,
// including an empty QVariant, yields the zero record.
template <typename T> T recordOf(const QVariant &value, T (*zeroRecord)())
{
    return value.userType() == qMetaTypeId<T>() ? value.value<T>() : zeroRecord();
}

// Up to six significant digits with trailing zeros dropped: -18.0 prints as "-18" and -18.5 as
// "-18.5".
QString shortest(double v)
{
    return QString::number(v, 'g', 6);
}
} // namespace

// Maps 0..100 percent onto -9..9 dB, rounding down. For example 0 gives -9, 50 gives 0, 53 gives
// 954/100 - 9 = 0, and 100 gives 9.
int WidgetKnobInfoCell::eqGroupGain(int percent)
{
    return (18 * percent) / 100 - 9;
}

// The smallest percent whose group gain is the bands' mean gain, rounded down like the
// gain itself: so a percent set on the slider, turned into band gains, stored and read back
// shows as the same percent (a gain step spans about 5.6 percent).
int WidgetKnobInfoCell::eqPercent(const AudioMixer::MicEQ &eq, int firstBand, int endBand)
{
    int sum = 0;
    for (int band = firstBand; band < endBand; ++band)
        sum += eq.bands[band].current;
    const int count = endBand - firstBand;
    // This is a ceiling of (mean gain + 9) * 100 / 18. For two bands at 1 dB the sum is 2, the
    // dividend 2000 and the divisor 36, so the result is (2000 + 35) / 36 = 56. eqGroupGain(56) is
    // 1 while eqGroupGain(55) is 0.
    const int dividend = sum * 100 + 900 * count;
    const int divisor = 18 * count;
    // Bands at or below -9 dB read as 0. An empty range (count 0) also returns here, before any
    // division by zero.
    if (dividend <= 0)
        return 0;
    return qMin(100, (dividend + divisor - 1) / divisor);
}

// Builds one effect row inside widgetMicCore: a background, title, caption, value label, unit,
// full-row button, switch and main slider. Child object names are formed from the token, for
// example "ckbNoiseGate".
WidgetKnobInfoCell::QuickRow WidgetKnobInfoCell::buildRow(const char *token, const char *rowName, const QRect &geometry,
    const char *titleKey, const char *captionKey, const char *captionName, const char *valueName, const char *unitName,
    const char *unitText, int lo, int hi, int value)
{
    QuickRow row;
    auto *widget = new QWidget(ui.widgetMicCore);
    widget->setObjectName(QLatin1String(rowName));
    widget->setGeometry(geometry);
    widget->setStyleSheet(QStringLiteral("background:transparent;"));
    const QByteArray t(token);
    rowLabel(widget, QByteArray("bg" + t).constData(), QRect(0, 21, 130, 70),
        QStringLiteral("background-color:rgb(50,50,50);\nborder-style:solid;\nborder-radius:3px"));
    QLabel *title = rowLabel(widget, QByteArray("lbl" + t).constData(), QRect(0, 0, 130, 18),
        QStringLiteral("background:transparent;color:#A1A1A1;font-size:13px;font-weight:bold;"));
    title->setText(tr(titleKey));
    QLabel *caption = rowLabel(widget, captionName, QRect(27, 23, 76, 18), captionStyle());
    caption->setText(tr(captionKey));
    row.value = rowLabel(widget, valueName, QRect(39, 43, 52, 18), valueStyle());
    row.value->setText(QStringLiteral("2"));
    QLabel *unit = rowLabel(widget, unitName, QRect(91, 49, 14, 12), unitStyle());
    unit->setText(QLatin1String(unitText));
    row.button = rowButton(widget, QByteArray("btn" + t).constData(), 91);
    row.ckb = quickSwitch(widget, QByteArray("ckb" + t).constData());
    row.slider = quickSlider(widget, QByteArray("slider" + t).constData(), 63, lo, hi, value);
    // The caption, value, unit and slider are enabled and disabled with the effect. The switch and
    // button are left out so that the effect can be turned back on and the dialog can still be
    // opened.
    row.followers = { caption, row.value, unit, row.slider };
    return row;
}

// Lays out the four single-slider rows in two columns, then the taller equaliser block. The
// equaliser has three group sliders, and its QuickRow has no main slider.
void WidgetKnobInfoCell::buildQuickRows()
{
    m_rowNoiseGate = buildRow("NoiseGate", "widgeNoisetGate", QRect(30, 11, 130, 91), "LAB_CREATOR_MIX_NOISE_GATE",
        "LAB_CREATOR_MIX_THRES", "lblNoiseOpenThreshold", "lblNoiseGateValue", "lblNoiseGateDb", "dB", 0, 100, 50);
    m_rowDRC = buildRow("DRC", "widgetDRC", QRect(30, 117, 130, 91), "LAB_CREATOR_MIX_COMPRESSOR",
        "LAB_CREATOR_MIX_THRESHOLD", "lblDRCThreshold", "lblDRCValue", "lblDRCDb", "dB", -30, 0, -15);
    m_rowEcho = buildRow("Echo", "widgetEcho", QRect(187, 11, 130, 91), "LAB_CREATOR_MIX_ECHO", "LAB_MICEF_LEVEL",
        "lblEchoLevel", "lblEchoValue", "lblEchoPerc", "dB", 0, 100, 50);
    m_rowReverb = buildRow("Reverb", "widgetReverb", QRect(187, 117, 130, 91), "LAB_CREATOR_MIX_REVERB",
        "LAB_MICEF_LEVEL", "lblReverbThreshold", "lblReverbValue", "lblReverbPerc", "dB", -96, 0, -48);

    auto *eq = new QWidget(ui.widgetMicCore);
    eq->setObjectName(QStringLiteral("widgetEQ"));
    eq->setGeometry(344, 11, 130, 197);
    eq->setStyleSheet(QStringLiteral("background:transparent;"));
    rowLabel(eq, "bgEQ", QRect(0, 21, 130, 176),
        QStringLiteral("background-color:rgb(50,50,50);\nborder-style:solid;\nborder-radius:3px"));
    QLabel *title = rowLabel(eq, "lblEQ", QRect(0, 0, 130, 18),
        QStringLiteral("background:transparent;color:#A1A1A1;font-size:13px;font-weight:bold;"));
    title->setText(tr("LAB_CREATOR_MIX_EQ"));
    // Vertical positions for the three equaliser groups. The array index is the m_eqGroups index,
    // and onQuickEqGroup and showEqGroups map it to bands: 0 is Treble, 1 is Mid, 2 is Bass.
    const struct {
        const char *token;
        const char *key;
        int captionY;
        int valueY;
        int percentY;
        int sliderY;
    } groups[] = { { "Treble", "LAB_CREATOR_MIX_TREBLE", 23, 40, 46, 57 },
        { "Mid", "LAB_CREATOR_MIX_MID", 82, 99, 105, 116 }, { "Bass", "LAB_CREATOR_MIX_BASS", 136, 153, 161, 170 } };
    QList<QWidget *> followers;
    for (int i = 0; i < 3; ++i) {
        const QByteArray t = QByteArray("lblEQ") + groups[i].token;
        QLabel *caption = rowLabel(eq, t.constData(), QRect(27, groups[i].captionY, 76, 18), captionStyle());
        caption->setText(tr(groups[i].key));
        m_eqGroups[i].value
            = rowLabel(eq, (t + "Value").constData(), QRect(39, groups[i].valueY, 52, 18), valueStyle());
        m_eqGroups[i].value->setText(QStringLiteral("2"));
        QLabel *percent = rowLabel(eq, (t + "Perc").constData(), QRect(91, groups[i].percentY, 14, 12), unitStyle());
        percent->setText(QStringLiteral("%"));
        followers << caption << m_eqGroups[i].value << percent;
    }
    // The button is created after the labels but before the switch and the group sliders, so those
    // controls stay above it and remain clickable.
    m_rowEQ.button = rowButton(eq, "btnEQ", 197);
    m_rowEQ.ckb = quickSwitch(eq, "ckbEQ");
    for (int i = 0; i < 3; ++i) {
        m_eqGroups[i].slider
            = quickSlider(eq, (QByteArray("sliderEQ") + groups[i].token).constData(), groups[i].sliderY, 0, 100, 50);
        followers << m_eqGroups[i].slider;
    }
    m_rowEQ.followers = followers;
}

void WidgetKnobInfoCell::attachQuickHandlers()
{
    // Made once, here: a second connection would report every change twice.
    const struct {
        QuickRow *row;
        int effect;
    } rows[] = { { &m_rowNoiseGate, NoiseGate }, { &m_rowDRC, Compressor }, { &m_rowEcho, Echo },
        { &m_rowReverb, Reverb }, { &m_rowEQ, Equalizer } };
    for (const auto &r : rows) {
        const int effect = r.effect;
        connect(r.row->ckb, &QCheckBox::clicked, this, [this, effect](bool on) { onQuickSwitch(effect, on); });
        connect(r.row->button, &QPushButton::clicked, this,
            [this, effect] { runEffectDialog(static_cast<AudioMixer::MicCoreType>(effect)); });
        // m_rowEQ has no slider; its changes come through the three group connections below.
        if (r.row->slider)
            connect(r.row->slider, &QSlider::valueChanged, this,
                [this, effect](int value) { onQuickSlider(effect, value); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(m_eqGroups[i].slider, &QSlider::valueChanged, this, [this, i](int p) { onQuickEqGroup(i, p); });
        // While the handle is held, onQuickEqGroup updates only the label. On release the handle
        // jumps to the percent the label shows. For example, a drag released at 53 snaps back to
        // 50.
        connect(m_eqGroups[i].slider, &QSlider::sliderReleased, this, [this, i] {
            QSlider *slider = m_eqGroups[i].slider;
            const int shown = m_eqGroups[i].value->text().toInt();
            if (m_micCoreLoaded && slider->value() != shown)
                showSlider(slider, m_eqGroups[i].value, shown, QString::number(shown));
        });
    }
}

// Enables or disables only the row's followers.
void WidgetKnobInfoCell::setRowActive(QuickRow &row, bool on)
{
    for (QWidget *w : qAsConst(row.followers))
        w->setEnabled(on);
}

void WidgetKnobInfoCell::updateNoiseGateUi(bool on)
{
    setRowActive(m_rowNoiseGate, on);
}
void WidgetKnobInfoCell::updateCompressorUi(bool on)
{
    setRowActive(m_rowDRC, on);
}
void WidgetKnobInfoCell::updateEchoUi(bool on)
{
    setRowActive(m_rowEcho, on);
}
void WidgetKnobInfoCell::updateReverbUi(bool on)
{
    setRowActive(m_rowReverb, on);
}
void WidgetKnobInfoCell::updateEqUi(bool on)
{
    setRowActive(m_rowEQ, on);
}

// Signals are blocked so that a value set from stored data does not reach onQuickSlider or
// onQuickEqGroup and get reported again.
void WidgetKnobInfoCell::showSlider(QSlider *slider, QLabel *label, int value, const QString &text)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(value);
    label->setText(text);
}

void WidgetKnobInfoCell::showSwitch(QCheckBox *box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void WidgetKnobInfoCell::showEqGroups(const AudioMixer::MicEQ &eq)
{
    // The percents are in m_eqGroups order. Treble covers bands 6 and 7, Mid 3 to 5, and Bass 0 to
    // 2.
    const int percents[3] = { eqPercent(eq, 6, 8), eqPercent(eq, 3, 6), eqPercent(eq, 0, 3) };
    for (int i = 0; i < 3; ++i)
        showSlider(m_eqGroups[i].slider, m_eqGroups[i].value, percents[i], QString::number(percents[i]));
}

// The reverb record at the current preset index, or a zero record when the index is outside the
// list, including when the list is empty.
AudioMixer::MicReverb WidgetKnobInfoCell::reverbInUse() const
{
    return m_reverbPresetIndex >= 0 && m_reverbPresetIndex < m_micCore.reverbs.size()
        ? m_micCore.reverbs.at(m_reverbPresetIndex)
        : zeroReverb();
}

AudioMixer::MicEQ WidgetKnobInfoCell::eqInUse() const
{
    return m_eqPresetIndex >= 0 && m_eqPresetIndex < m_micCore.eqs.size() ? m_micCore.eqs.at(m_eqPresetIndex)
                                                                          : zeroEq();
}

// Stores the full effect data, shows it on every row without emitting, and enables each row's
// controls to match its enable flag. From then on, user changes are reported.
void WidgetKnobInfoCell::setupMicCoreData(AudioMixer::MicCoreData data)
{
    m_micCore = data;
    m_micCoreLoaded = true;
    const AudioMixer::MicNoiseGate &gate = m_micCore.noiseGate;
    showSwitch(m_rowNoiseGate.ckb, gate.enable);
    {
        // setRange can clamp the current value and emit valueChanged, which would report a change
        // the user never made.
        const QSignalBlocker quiet(m_rowNoiseGate.slider);
        m_rowNoiseGate.slider->setRange(gate.openThreshold.minimum, gate.openThreshold.maximum);
    }
    showSlider(m_rowNoiseGate.slider, m_rowNoiseGate.value, gate.openThreshold.current,
        QString::number(gate.openThreshold.current));
    updateNoiseGateUi(gate.enable);

    const AudioMixer::MicEcho &echo = m_micCore.echo;
    showSwitch(m_rowEcho.ckb, echo.enable);
    {
        const QSignalBlocker quiet(m_rowEcho.slider);
        m_rowEcho.slider->setRange(echo.level.minimum, echo.level.maximum);
    }
    showSlider(m_rowEcho.slider, m_rowEcho.value, echo.level.current, QString::number(echo.level.current));
    updateEchoUi(echo.enable);

    const AudioMixer::MicCompressor &drc = m_micCore.compressor;
    showSwitch(m_rowDRC.ckb, drc.enable);
    // The slider takes the threshold truncated toward zero, while the label shows the exact value.
    // For example, -18.5 puts the handle at -18 and the text at "-18.5".
    showSlider(
        m_rowDRC.slider, m_rowDRC.value, int(std::trunc(drc.threshold.current)), shortest(drc.threshold.current));
    updateCompressorUi(drc.enable);

    // The first reverb's presetId becomes an index into the same list. An index outside the list
    // makes reverbInUse return zeros.
    m_reverbPresetIndex = m_micCore.reverbs.isEmpty() ? 0 : m_micCore.reverbs.first().presetId;
    const AudioMixer::MicReverb reverb = reverbInUse();
    showSwitch(m_rowReverb.ckb, reverb.enable);
    showSlider(m_rowReverb.slider, m_rowReverb.value, reverb.level.current, QString::number(reverb.level.current));
    updateReverbUi(reverb.enable);

    m_eqPresetIndex = m_micCore.eqs.isEmpty() ? 0 : m_micCore.eqs.first().presetId;
    const AudioMixer::MicEQ eq = eqInUse();
    showSwitch(m_rowEQ.ckb, eq.enable);
    showEqGroups(eq);
    updateEqUi(eq.enable);

    // The dialog is made on the first call only, with that call's data. Its reports go to
    // eventReceived, so its changes update these rows and are passed upward.
    if (!m_effectDialog) {
        m_effectDialog = new DialogMicAudioEffect(nullptr);
        m_effectDialog->setupMicCoreData(data);
        connect(m_effectDialog, &DialogMicAudioEffect::eventDidDispatch, this, &WidgetKnobInfoCell::eventReceived);
    }
}

// Selects the dialog page for the clicked row's effect number before showing it.
void WidgetKnobInfoCell::runEffectDialog(AudioMixer::MicCoreType page)
{
    if (!m_effectDialog)
        return;
    m_effectDialog->setMicCorePage(page);
    showMicAudioEffect();
}

void WidgetKnobInfoCell::showMicAudioEffect()
{
    if (!m_effectDialog)
        return;
    // ModalRunner runs the dialog modally over this panel's window.
    ModalRunner::exec(m_effectDialog, window());
}

void WidgetKnobInfoCell::closeAudioEffectDialog()
{
    // The dialog is hidden only when it is the active window.
    if (m_effectDialog && m_effectDialog->isActiveWindow())
        m_effectDialog->hide();
}

// Handles a user click on a row's switch. After the data is loaded, each case stores or copies the
// record, mirrors the state into the dialog, emits the first code of that effect's triple, and
// then enables or disables the row's controls.
void WidgetKnobInfoCell::onQuickSwitch(int effect, bool on)
{
    if (!m_micCoreLoaded) {
        // Nothing stored is known yet: a report now would overwrite the stored settings.
        QuickRow *rows[] = { &m_rowNoiseGate, &m_rowDRC, &m_rowEQ, &m_rowEcho, &m_rowReverb };
        showSwitch(rows[effect]->ckb, !on);
        return;
    }
    // For reverb and the equaliser, the record in use is copied, and the copy with the new enable
    // flag is what gets reported.
    switch (effect) {
    case NoiseGate:
        m_micCore.noiseGate.enable = on;
        if (m_effectDialog)
            m_effectDialog->updateNoiseGateEnable(on);
        emit eventDidDispatch(this, 1050, QVariant::fromValue(m_micCore.noiseGate));
        updateNoiseGateUi(on);
        break;
    case Compressor:
        m_micCore.compressor.enable = on;
        if (m_effectDialog)
            m_effectDialog->updateCompressorEnable(on);
        emit eventDidDispatch(this, 1053, QVariant::fromValue(m_micCore.compressor));
        updateCompressorUi(on);
        break;
    case Echo:
        m_micCore.echo.enable = on;
        if (m_effectDialog)
            m_effectDialog->updateEchoEnable(on);
        emit eventDidDispatch(this, 1056, QVariant::fromValue(m_micCore.echo));
        updateEchoUi(on);
        break;
    case Reverb: {
        AudioMixer::MicReverb reverb = reverbInUse();
        reverb.enable = on;
        if (m_effectDialog)
            m_effectDialog->updateReverbEnable(on);
        emit eventDidDispatch(this, 1059, QVariant::fromValue(reverb));
        updateReverbUi(on);
        break;
    }
    case Equalizer: {
        AudioMixer::MicEQ eq = eqInUse();
        eq.enable = on;
        if (m_effectDialog)
            m_effectDialog->updateEqEnable(on);
        emit eventDidDispatch(this, 1062, QVariant::fromValue(eq));
        updateEqUi(on);
        break;
    }
    }
}

// Reports a main-slider move for the four single-slider rows. The equaliser has no main slider, so
// it has no case here. Nothing is reported before the data is loaded.
void WidgetKnobInfoCell::onQuickSlider(int effect, int value)
{
    if (!m_micCoreLoaded)
        return;
    switch (effect) {
    case NoiseGate:
        m_rowNoiseGate.value->setText(QString::number(value));
        m_micCore.noiseGate.openThreshold.current = value;
        // The gate closes 6 dB below its opening level, as on the effect page.
        m_micCore.noiseGate.closeThreshold.current = value - 6;
        if (m_effectDialog)
            m_effectDialog->updateNoiseGateOpenThreshold(value); // the page reports 1052 itself
        else
            emit eventDidDispatch(this, 1052, QVariant::fromValue(m_micCore.noiseGate));
        break;
    // Compressor and echo update the dialog and also emit the triple's last code themselves.
    case Compressor:
        m_rowDRC.value->setText(QString::number(value));
        if (m_effectDialog)
            m_effectDialog->updateCompressorThreshold(value);
        m_micCore.compressor.threshold.current = value;
        emit eventDidDispatch(this, 1055, QVariant::fromValue(m_micCore.compressor));
        break;
    case Echo:
        m_rowEcho.value->setText(QString::number(value));
        if (m_effectDialog)
            m_effectDialog->updateEchoLevel(value);
        m_micCore.echo.level.current = value;
        emit eventDidDispatch(this, 1058, QVariant::fromValue(m_micCore.echo));
        break;
    // The reported reverb carries the current preset index as its presetId. It is written back
    // into the list only when that index is valid.
    case Reverb: {
        m_rowReverb.value->setText(QString::number(value));
        if (m_effectDialog)
            m_effectDialog->updateReverbLevel(value);
        AudioMixer::MicReverb reverb = reverbInUse();
        reverb.level.current = value;
        reverb.presetId = m_reverbPresetIndex;
        emit eventDidDispatch(this, 1061, QVariant::fromValue(reverb));
        if (m_reverbPresetIndex >= 0 && m_reverbPresetIndex < m_micCore.reverbs.size())
            m_micCore.reverbs[m_reverbPresetIndex] = reverb;
        break;
    }
    }
}

void WidgetKnobInfoCell::onQuickEqGroup(int group, int percent)
{
    if (!m_micCoreLoaded)
        return;
    // For example, a drag to 53 gives a gain of 0 dB for every band in the group, and the shown
    // percent becomes 50.
    const int gain = eqGroupGain(percent);
    // The group shows the percent the bands read back as, before and after a restart; the
    // handle follows once it is let go.
    AudioMixer::MicEQ eq = eqInUse();
    // Band ranges in m_eqGroups order: Treble, then Mid, then Bass.
    static const int ranges[3][2] = { { 6, 8 }, { 3, 6 }, { 0, 3 } };
    for (int band = ranges[group][0]; band < ranges[group][1]; ++band)
        eq.bands[band].current = gain;
    const int shown = eqPercent(eq, ranges[group][0], ranges[group][1]);
    m_eqGroups[group].value->setText(QString::number(shown));
    // A held handle is not moved, so it keeps following the mouse; the sliderReleased handler
    // snaps it later.
    if (!m_eqGroups[group].slider->isSliderDown())
        showSlider(m_eqGroups[group].slider, m_eqGroups[group].value, shown, QString::number(shown));
    // The dialog gets the raw slider percent, not the read-back one.
    if (m_effectDialog) {
        if (group == 0)
            m_effectDialog->updateEqTreble(percent);
        else if (group == 1)
            m_effectDialog->updateEqMid(percent);
        else
            m_effectDialog->updateEqBass(percent);
    }
    eq.presetId = m_eqPresetIndex;
    emit eventDidDispatch(this, 1064, QVariant::fromValue(eq));
    if (m_eqPresetIndex >= 0 && m_eqPresetIndex < m_micCore.eqs.size())
        m_micCore.eqs[m_eqPresetIndex] = eq;
}

// Takes reports from the effect dialog (and from any other caller) and applies them to the stored
// data and the rows without re-reporting through the controls. Every code, known or not, is then
// passed upward unchanged.
void WidgetKnobInfoCell::eventReceived(QObject *sender, int code, QVariant value)
{
    Q_UNUSED(sender)
    switch (code) {
    // In each triple, the first code updates only the switch, the last updates only the slider,
    // and the middle one updates both.
    case 1050:
    case 1051:
    case 1052: {
        m_micCore.noiseGate = recordOf(value, zeroNoiseGate);
        const auto &gate = m_micCore.noiseGate;
        if (code != 1052) {
            showSwitch(m_rowNoiseGate.ckb, gate.enable);
            updateNoiseGateUi(gate.enable);
        }
        if (code != 1050)
            showSlider(m_rowNoiseGate.slider, m_rowNoiseGate.value, gate.openThreshold.current,
                QString::number(gate.openThreshold.current));
        break;
    }
    case 1053:
    case 1054:
    case 1055: {
        m_micCore.compressor = recordOf(value, zeroCompressor);
        const auto &drc = m_micCore.compressor;
        if (code != 1055) {
            showSwitch(m_rowDRC.ckb, drc.enable);
            updateCompressorUi(drc.enable);
        }
        if (code != 1053)
            showSlider(m_rowDRC.slider, m_rowDRC.value, int(std::trunc(drc.threshold.current)),
                shortest(drc.threshold.current));
        break;
    }
    case 1056:
    case 1057:
    case 1058: {
        m_micCore.echo = recordOf(value, zeroEcho);
        const auto &echo = m_micCore.echo;
        if (code != 1058) {
            showSwitch(m_rowEcho.ckb, echo.enable);
            updateEchoUi(echo.enable);
        }
        if (code != 1056)
            showSlider(m_rowEcho.slider, m_rowEcho.value, echo.level.current, QString::number(echo.level.current));
        break;
    }
    case 1059:
    case 1060:
    case 1061: {
        // Reverb and equaliser records are held per preset. Only the last code of the triple moves
        // the preset index.
        const AudioMixer::MicReverb reverb = recordOf(value, zeroReverb);
        if (code == 1061)
            m_reverbPresetIndex = reverb.presetId;
        // The first code carries only the enable flag, so it does not overwrite the stored preset
        // record.
        if (code != 1059 && m_reverbPresetIndex >= 0 && m_reverbPresetIndex < m_micCore.reverbs.size())
            m_micCore.reverbs[m_reverbPresetIndex] = reverb;
        if (code != 1061) {
            showSwitch(m_rowReverb.ckb, reverb.enable);
            updateReverbUi(reverb.enable);
        }
        if (code != 1059)
            showSlider(
                m_rowReverb.slider, m_rowReverb.value, reverb.level.current, QString::number(reverb.level.current));
        break;
    }
    case 1062:
    case 1063:
    case 1064: {
        const AudioMixer::MicEQ eq = recordOf(value, zeroEq);
        if (code == 1064)
            m_eqPresetIndex = eq.presetId;
        if (code != 1062 && m_eqPresetIndex >= 0 && m_eqPresetIndex < m_micCore.eqs.size())
            m_micCore.eqs[m_eqPresetIndex] = eq;
        if (code != 1064) {
            showSwitch(m_rowEQ.ckb, eq.enable);
            updateEqUi(eq.enable);
        }
        if (code != 1062)
            showEqGroups(eq);
        break;
    }
    default:
        break;
    }
    // This forward makes the dialog's changes reach the panel's listeners, because the dialog is
    // connected only to this slot.
    emit eventDidDispatch(this, code, value);
}
