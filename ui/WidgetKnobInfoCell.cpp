/*
 * Detail panel for one mixer input: a volume slider, a mute box, a monitor box and a level bar,
 * plus, for mic inputs, a gain slider and three mic-type radio buttons. setupKnobData stores the
 * input, pushes its state with signals blocked, then connects the user handlers, and the update
 * and setup methods likewise write their values quietly. User changes go out through
 * eventDidDispatch. Each carries MixerCellStyle's parameter list, filled with the input's
 * category, deck and id and with the changed value in its slot. Mic type and gain go out as plain
 * integers, and the gain slider holds half of the reported gain.
 */
#include "ui/WidgetKnobInfoCell.h"

#include "ui/DialogMicAudioEffect.h"
#include "ui/DialogStyle.h"
#include "ui/DialogXLR48VMessage.h"
#include "ui/MixerCellStyle.h"
#include "ui/ModalRunner.h"
#include "ui/UiImages.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {
// Codes sent through eventDidDispatch.
enum : int {
    CodeKnobMuted = 504,
    CodeKnobVolume = 505,
    CodeKnobMonitor = 506,
    CodeSyncKnobMuted = 507,
    CodeMicType = 511,
    CodeMicGain = 512,
};

const QString grey13 = QStringLiteral("background:transparent;color:#A1A1A1;font-size:13px;");

QString radioStyle()
{
    return QStringLiteral(
        "QRadioButton{color:#A1A1A1;font-size:13px;background:transparent;}"
        "QRadioButton::indicator{width:22px;height:22px;}"
        "QRadioButton::indicator:unchecked{image:url(:/images/component_radiobutton_uncheck_n.png);}"
        "QRadioButton::indicator:checked{image:url(:/images/component_radiobutton_check_c.png);}"
        "QRadioButton::indicator:unchecked:disabled{"
        "image:url(:/images/component_radiobutton_uncheck_d.png);}"
        "QRadioButton::indicator:checked:disabled{image:url(:/images/component_radiobutton_check_d.png);}");
}

QString monitorStyle()
{
    return QStringLiteral("QCheckBox{background:transparent;border:none;}"
                          "QCheckBox::indicator{width:22px;height:22px;}"
                          "QCheckBox::indicator:checked{image:url(:/images/component_btn_earnormal_n.png);}"
                          "QCheckBox::indicator:checked:hover{image:url(:/images/component_btn_earnormal_m.png);}"
                          "QCheckBox::indicator:unchecked{image:url(:/images/component_btn_earmute_n.png);}"
                          "QCheckBox::indicator:unchecked:hover{image:url(:/images/component_btn_earmute_m.png);}");
}

// All radio rows share the same x and size; callers place them 26 pixels apart, at y 72, 98 and
// 124.
QRadioButton *radio(QWidget *parent, const char *name, int y)
{
    auto *button = new QRadioButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(2, y, 271, 18);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(radioStyle());
    return button;
}
} // namespace

WidgetKnobInfoCell::WidgetKnobInfoCell(QWidget *parent)
    : QWidget(parent)
{
    using MixerCellStyle::label;
    ensureUiImages();
    DialogStyle::initResources();
    setObjectName(QStringLiteral("WidgetKnobInfoCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(810, 228);
    // These background labels are not kept, because nothing changes them after construction.
    label(this, "bg", 0, 0, 810, 230, QStringLiteral("background-color:rgb(30,30,30);"));
    label(this, "bgComp", 0, 0, 306, 228, QStringLiteral("background-color:rgb(41,41,41);"));
    ui.lblTypeName = label(this, "lblTypeName", 20, 30, 32, 16, grey13);
    ui.lblTypeName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.lblTypeName->setText(QStringLiteral("MIC"));
    ui.sliderVolume = MixerCellStyle::slider(this, 50, 22, 181, 22, 50);
    ui.ckbMute = MixerCellStyle::muteBox(this, 235, 28, 22, 22);
    ui.ckbMonitor = new QCheckBox(this);
    ui.ckbMonitor->setObjectName(QStringLiteral("ckbMonitor"));
    ui.ckbMonitor->setGeometry(261, 28, 22, 22);
    // Stays checked until setupKnobData pushes the input's monitor state.
    ui.ckbMonitor->setChecked(true);
    ui.ckbMonitor->setFocusPolicy(Qt::NoFocus);
    ui.ckbMonitor->setStyleSheet(monitorStyle());
    ui.bgAudioLevel = label(this, "bgAudioLevel", 60, 48, 160, 3, QStringLiteral("background-color:rgb(0,0,0);"));
    ui.imgAudioLevel = label(this, "imgAudioLevel", 60, 48, 160, 3,
        QStringLiteral("background-image:url(:/images/component_bg_level_2.png);"));

    // Mic-only area, which setupKnobData shows or hides according to the input's type.
    ui.widgetMicGain = new QWidget(this);
    ui.widgetMicGain->setObjectName(QStringLiteral("widgetMicGain"));
    ui.widgetMicGain->setGeometry(20, 68, 267, 151);
    ui.widgetMicGain->setStyleSheet(QStringLiteral("background:transparent;"));
    ui.lblGainTitle = label(ui.widgetMicGain, "lblGainTitle", 0, 0, 40, 16, grey13);
    ui.sliderGain = MixerCellStyle::slider(ui.widgetMicGain, 31, -2, 181, 22, 10);
    ui.sliderGain->setObjectName(QStringLiteral("sliderGain"));
    // This is only a starting range; setupMicType and the radio handler set 0 to 10 or 0 to 40
    // according to the mic type.
    ui.sliderGain->setRange(0, 30);
    ui.sliderGain->setValue(10);
    ui.sliderGain->setPageStep(1);
    ui.lblGainValue = label(ui.widgetMicGain, "lblGainValue", 215, 0, 25, 16, grey13);
    ui.lblGainValue->setAlignment(Qt::AlignCenter);
    ui.lblGainValue->setText(QStringLiteral("10"));
    ui.lblGainDb = label(ui.widgetMicGain, "lblGainDb", 240, 0, 20, 16, grey13);
    ui.lblGainDb->setAlignment(Qt::AlignCenter);
    ui.lblGainDb->setText(QStringLiteral("dB"));
    auto *line = new QFrame(ui.widgetMicGain);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(0, 30, 245, 2);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("background-color:rgb(30,30,30)"));
    ui.lblMicTitle
        = label(ui.widgetMicGain, "lblMicTitle", 0, 46, 245, 18, grey13 + QStringLiteral("font-weight:bold;"));
    ui.btnXLRDynamic = radio(ui.widgetMicGain, "btnXLRDynamic", 72);
    ui.btnXLR48v = radio(ui.widgetMicGain, "btnXLR48v", 98);
    ui.btn63mm = radio(ui.widgetMicGain, "btn63mm", 124);
    ui.btnXLRDynamic->setChecked(true);
    // Also mic-only, and shown or hidden together with the gain area.
    ui.widgetMicCore = new QWidget(this);
    ui.widgetMicCore->setObjectName(QStringLiteral("widgetMicCore"));
    ui.widgetMicCore->setGeometry(306, 0, 504, 228);
    ui.widgetMicCore->setAttribute(Qt::WA_StyledBackground);
    ui.widgetMicCore->setStyleSheet(QStringLiteral("background-color:rgb(16,16,16);"));

    ui.lblGainTitle->setText(tr("LAB_CREATOR_MIX_GAIN"));
    ui.lblMicTitle->setText(tr("LAB_CREATOR_MIX_MICTYPE"));
    ui.btnXLRDynamic->setText(tr("LAB_CREATOR_MIX_XLR_DY"));
    ui.btnXLR48v->setText(tr("LAB_CREATOR_MIX_XLR_CD"));
    ui.btn63mm->setText(tr("6.3 mm"));
    buildQuickRows();
    attachQuickHandlers();
}

WidgetKnobInfoCell::~WidgetKnobInfoCell()
{
    // The effect dialog has no parent (it runs as a window of its own): it goes with the panel.
    delete m_effectDialog;
}

// Starts from MixerCellStyle's parameter list and fills slot 1 with the category, slot 17 with the
// deck and slot 18 with the id. The handlers then write the changed value into slot 14, 15 or 16.
QVariantList WidgetKnobInfoCell::eventList() const
{
    QVariantList list = MixerCellStyle::parameterList();
    list[1] = m_input.category;
    list[17] = m_input.deck;
    list[18] = m_input.id;
    return list;
}

// Only stores the input: no control is updated and no handler is connected.
void WidgetKnobInfoCell::setupKnobData(AudioMixer::PluginAudioMixerSub input)
{
    m_input = input;
}

void WidgetKnobInfoCell::setupKnobData(AudioMixer::PluginAudioMixerSub input, bool singleMix)
{
    // The single-mix flag changes nothing here.
    Q_UNUSED(singleMix);
    m_input = input;
    // Only the type string mic counts as a mic. Any other type hides the gain and core areas and
    // uses the speaker mute style.
    const bool mic = input.type == QLatin1String("mic");
    ui.widgetMicGain->setVisible(mic);
    ui.widgetMicCore->setVisible(mic);
    ui.ckbMute->setStyleSheet(mic ? MixerCellStyle::micMuteStyle() : MixerCellStyle::speakerMuteStyle());
    ui.lblTypeName->setText(mic ? QStringLiteral("MIC") : QStringLiteral("VOL"));
    {
        const QSignalBlocker volume(ui.sliderVolume);
        const QSignalBlocker mute(ui.ckbMute);
        const QSignalBlocker monitor(ui.ckbMonitor);
        ui.sliderVolume->setValue(input.volume);
        ui.ckbMute->setChecked(input.muted);
        ui.ckbMonitor->setChecked(input.monitor);
    }
    // The newly shown input's level is unknown until its next report: no bar, not a full one.
    updateKnobAudioLevel(0);
    // Connecting after the quiet writes keeps the pushed state from being reported. Until the
    // first call, no user change is reported at all.
    attachHandlers();
}

void WidgetKnobInfoCell::attachHandlers()
{
    // Unique connections: showing another input never doubles a report.
    connect(ui.sliderVolume, &QSlider::valueChanged, this, &WidgetKnobInfoCell::on_sliderVolume_valueChanged,
        Qt::UniqueConnection);
    connect(ui.ckbMute, &QCheckBox::clicked, this, &WidgetKnobInfoCell::on_ckbMute_clicked, Qt::UniqueConnection);
    connect(ui.ckbMonitor, &QCheckBox::clicked, this, &WidgetKnobInfoCell::on_ckbMonitor_clicked, Qt::UniqueConnection);
    // All three radio buttons share one slot, which tells them apart by sender.
    for (QRadioButton *button : { ui.btnXLRDynamic, ui.btnXLR48v, ui.btn63mm })
        connect(
            button, &QRadioButton::clicked, this, &WidgetKnobInfoCell::onRadioButtonXLRClicked, Qt::UniqueConnection);
    connect(ui.sliderGain, &QSlider::valueChanged, this, &WidgetKnobInfoCell::on_sliderGain_valueChanged,
        Qt::UniqueConnection);
}

void WidgetKnobInfoCell::updateKnobVolume(int volume)
{
    const QSignalBlocker quiet(ui.sliderVolume);
    ui.sliderVolume->setValue(volume);
}

void WidgetKnobInfoCell::updateKnobMuted(bool muted)
{
    const QSignalBlocker quiet(ui.ckbMute);
    ui.ckbMute->setChecked(muted);
}

void WidgetKnobInfoCell::updateKnobAudioLevel(int level)
{
    // The bar width comes from MixerCellStyle::levelWidth, measured against the 160-wide
    // background.
    ui.imgAudioLevel->resize(MixerCellStyle::levelWidth(level, ui.bgAudioLevel->width()), 2);
}

void WidgetKnobInfoCell::showGain(int sliderValue)
{
    const QSignalBlocker quiet(ui.sliderGain);
    ui.sliderGain->setValue(sliderValue);
    // The slider may hold the value to its range: show what it holds.
    ui.lblGainValue->setText(QString::number(ui.sliderGain->value()));
}

void WidgetKnobInfoCell::checkQuietly(QRadioButton *button)
{
    // Blocking stops the button's own change signals; the clicked signal handled here comes only
    // from the user.
    const QSignalBlocker quiet(button);
    button->setChecked(true);
}

void WidgetKnobInfoCell::setupMicType(AudioMixer::MicType type)
{
    // The application passes the stored type on every reconnect: select it without reporting,
    // so the stored gain is never overwritten by the slider's value of the moment.
    const QSignalBlocker quiet(ui.sliderGain);
    ui.sliderGain->setMinimum(0);
    // Each known type sets the range and selects its radio button quietly. A type outside the
    // three leaves the maximum, the radio button and m_micType unchanged. A current value above
    // the new maximum is clamped by the slider without a report.
    if (type == AudioMixer::MIC_TYPE_JACK) {
        m_micType = type;
        ui.sliderGain->setMaximum(40);
        checkQuietly(ui.btn63mm);
    } else if (type == AudioMixer::MIC_TYPE_XLR_CONDENSER) {
        m_micType = type;
        ui.sliderGain->setMaximum(10);
        checkQuietly(ui.btnXLR48v);
    } else if (type == AudioMixer::MIC_TYPE_XLR_DYNAMIC) {
        m_micType = type;
        ui.sliderGain->setMaximum(10);
        checkQuietly(ui.btnXLRDynamic);
    }
}

void WidgetKnobInfoCell::updateMicGain(int gain)
{
    // The device's gain is twice the slider value, and an odd gain rounds down, so a gain of 15
    // shows as 7.
    showGain(gain / 2);
}

void WidgetKnobInfoCell::showMicMonitor(bool show)
{
    ui.ckbMonitor->setVisible(show);
}

void WidgetKnobInfoCell::updateMicMonitor(bool on)
{
    {
        const QSignalBlocker quiet(ui.ckbMonitor);
        ui.ckbMonitor->setChecked(on);
    }
    // Unlike the other update methods, this one reports, by calling the monitor handler with the
    // pushed state.
    on_ckbMonitor_clicked(on);
}

void WidgetKnobInfoCell::on_sliderVolume_valueChanged(int value)
{
    QVariantList list = eventList();
    list[15] = value;
    emit eventDidDispatch(this, CodeKnobVolume, list);
    // A second report with the same list, volume in slot 15, follows every volume report.
    emit eventDidDispatch(this, CodeSyncKnobMuted, list);
}

void WidgetKnobInfoCell::on_ckbMute_clicked(bool checked)
{
    QVariantList list = eventList();
    list[14] = checked;
    emit eventDidDispatch(this, CodeKnobMuted, list);
}

void WidgetKnobInfoCell::on_ckbMonitor_clicked(bool on)
{
    QVariantList list = eventList();
    list[16] = on;
    emit eventDidDispatch(this, CodeKnobMonitor, list);
}

void WidgetKnobInfoCell::on_sliderGain_valueChanged(int value)
{
    ui.lblGainValue->setText(QString::number(value));
    // Reports twice the slider value, so slider 5 sends 10.
    emit eventDidDispatch(this, CodeMicGain, 2 * value);
}

void WidgetKnobInfoCell::onRadioButtonXLRClicked()
{
    // Read before any range change, so the conversion starts from the old type's value.
    int v = ui.sliderGain->value();
    const QObject *button = sender();
    const auto toXlrRange = [this, &v]() {
        const QSignalBlocker quiet(ui.sliderGain);
        ui.sliderGain->setRange(0, 10);
        // Going from jack to XLR quarters the value and caps it at 10, so slider 30 becomes 7 and
        // reports 14.
        v = qMin(v / 4, 10);
        showGain(v);
    };
    if (button == ui.btn63mm) {
        // The type is reported before the gain, and m_micType is updated last so that the range
        // checks compare against the previous type.
        emit eventDidDispatch(this, CodeMicType, int(AudioMixer::MIC_TYPE_JACK));
        // Going from XLR to jack quadruples the value, so slider 5 becomes 20 and reports 40.
        // Clicking jack while already on jack keeps the value and reports type and gain again.
        if (m_micType == AudioMixer::MIC_TYPE_XLR_DYNAMIC || m_micType == AudioMixer::MIC_TYPE_XLR_CONDENSER) {
            const QSignalBlocker quiet(ui.sliderGain);
            ui.sliderGain->setRange(0, 40);
            v = 4 * v;
            showGain(v);
        }
        emit eventDidDispatch(this, CodeMicGain, 2 * v);
        m_micType = AudioMixer::MIC_TYPE_JACK;
    } else if (button == ui.btnXLRDynamic) {
        emit eventDidDispatch(this, CodeMicType, int(AudioMixer::MIC_TYPE_XLR_DYNAMIC));
        if (m_micType == AudioMixer::MIC_TYPE_JACK)
            toXlrRange();
        emit eventDidDispatch(this, CodeMicGain, 2 * v);
        m_micType = AudioMixer::MIC_TYPE_XLR_DYNAMIC;
    } else if (button == ui.btnXLR48v) {
        // Selecting 48V while already on it reports nothing.
        if (m_micType == AudioMixer::MIC_TYPE_XLR_CONDENSER)
            return;
        // The confirmation dialog has no parent; it runs modally and is then deleted, and a result
        // of 1 confirms the change.
        auto *dialog = new DialogXLR48VMessage(nullptr);
        dialog->activateWindow();
        dialog->raise();
        const int result = ModalRunner::exec(dialog);
        delete dialog;
        if (result == 1) {
            emit eventDidDispatch(this, CodeMicType, int(AudioMixer::MIC_TYPE_XLR_CONDENSER));
            if (m_micType == AudioMixer::MIC_TYPE_JACK)
                toXlrRange();
            emit eventDidDispatch(this, CodeMicGain, 2 * v);
            m_micType = AudioMixer::MIC_TYPE_XLR_CONDENSER;
        } else {
            // A refused change quietly reselects the previous radio button, the jack one after
            // jack and otherwise the dynamic one, and nothing is reported.
            checkQuietly(m_micType == AudioMixer::MIC_TYPE_JACK ? ui.btn63mm : ui.btnXLRDynamic);
        }
    }
}
