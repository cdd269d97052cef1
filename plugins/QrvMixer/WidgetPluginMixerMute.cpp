/*
 * Builds the mute button's settings page. Two radio buttons choose between muting every channel
 * and muting a chosen set. A grid of twelve check boxes, one row per mix and one column per
 * channel, holds that set and is enabled only while the by-selection radio is checked.
 * setMuteAllChecked and the two radio slots keep the radios, the mix labels and the boxes in step.
 * User clicks on a radio or a box emit settingDidChange, while the setters emit nothing, so the
 * plug-in can load saved values without them counting as edits.
 */
#include "plugins/QrvMixer/WidgetPluginMixerMute.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "platform/WindowPlaces.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>

namespace {
// Translation keys of the six channels in column order. QT_TRANSLATE_NOOP only marks them for
// extraction under this class's context, and the constructor translates them with tr, so the
// context strings must keep the class name.
const char *const kChannelKeys[WidgetPluginMixerMute::kChannelCount] = {
    QT_TRANSLATE_NOOP("WidgetPluginMixerMute", "LAB_PLUGIN_MUTE_MIC"),
    QT_TRANSLATE_NOOP("WidgetPluginMixerMute", "LAB_PLUGIN_MUTE_LINEIN"),
    QT_TRANSLATE_NOOP("WidgetPluginMixerMute", "LAB_PLUGIN_MUTE_CONSOLE"),
    QT_TRANSLATE_NOOP("WidgetPluginMixerMute", "LAB_PLUGIN_MUTE_SYSTEM"),
    QT_TRANSLATE_NOOP("WidgetPluginMixerMute", "LAB_PLUGIN_MUTE_GAME"),
    QT_TRANSLATE_NOOP("WidgetPluginMixerMute", "LAB_PLUGIN_MUTE_CHAT"),
};
// Object names of the boxes: row 0 for the Creators mix and row 1 for the Audience mix, in the
// same column order as kChannelKeys.
const char *const kBoxNames[2][WidgetPluginMixerMute::kChannelCount] = {
    { "cbCreatorsMic", "cbCreatorsLineIn", "cbCreatorsConsole", "cbCreatorsSystem", "cbCreatorsGame",
        "cbCreatorsChat" },
    { "cbAudienceMic", "cbAudienceLineIn", "cbAudienceConsole", "cbAudienceSystem", "cbAudienceGame",
        "cbAudienceChat" },
};
// Each box as wide as its channel's name in the widest language; the mix names before them
// need the rest.
const int kMixLabelWidth = 122;
// Each box ends 2 pixels before the next one starts. The mix labels end at 286 + 122 = 408, the
// first box runs from 410 to 462, the second starts at 464, and the last ends at 726 + 66 = 792.
// Widening one box means shifting every later x.
const int kBoxX[WidgetPluginMixerMute::kChannelCount] = { 410, 464, 524, 602, 670, 726 };
const int kBoxWidth[WidgetPluginMixerMute::kChannelCount] = { 52, 58, 76, 66, 54, 66 };

const QString kGreyBold = QStringLiteral("color: rgb(161, 161, 161); font-size: 12px; font-weight: bold;");
const QString kMixLabel = QStringLiteral("QLabel { color: rgb(161, 161, 161); font-size: 11px; }"
                                         "QLabel:disabled { color: rgba(161, 161, 161, 128); }");
const QString kRadio = QStringLiteral(
    "QRadioButton { color: #A1A1A1; font-size: 12px; }"
    "QRadioButton::indicator { width: 22px; height: 22px; }"
    "QRadioButton::indicator:unchecked { image: url(:/images/component_radiobutton_uncheck_n.png); }"
    "QRadioButton::indicator:unchecked:hover { image: url(:/images/component_radiobutton_uncheck_m.png); }"
    "QRadioButton::indicator:unchecked:pressed { image: url(:/images/component_radiobutton_uncheck_c.png); }"
    "QRadioButton::indicator:unchecked:disabled { image: url(:/images/component_radiobutton_uncheck_d.png); }"
    "QRadioButton::indicator:checked { image: url(:/images/component_radiobutton_check_n.png); }"
    "QRadioButton::indicator:checked:hover { image: url(:/images/component_radiobutton_check_m.png); }"
    "QRadioButton::indicator:checked:pressed { image: url(:/images/component_radiobutton_check_c.png); }"
    "QRadioButton::indicator:checked:disabled { image: url(:/images/component_radiobutton_check_d.png); }");
const QString kCheck = QStringLiteral(
    // A small indicator and text, so the channel names fit the form's narrow boxes.
    "QCheckBox { color: #A1A1A1; font-size: 11px; spacing: 3px; }"
    "QCheckBox:disabled { color: rgba(161, 161, 161, 128); }"
    "QCheckBox::indicator { width: 15px; height: 15px; }"
    "QCheckBox::indicator:unchecked { image: url(:/images/component_checkbox_uncheck_n.png); }"
    "QCheckBox::indicator:unchecked:hover { image: url(:/images/component_checkbox_uncheck_m.png); }"
    "QCheckBox::indicator:checked { image: url(:/images/component_checkbox_checked_n.png); }"
    "QCheckBox::indicator:checked:hover { image: url(:/images/component_checkbox_checked_m.png); }");
} // namespace

WidgetPluginMixerMute::WidgetPluginMixerMute(QWidget *parent)
    : ButtonSettingsPage(QStringLiteral("WidgetPluginMixerMute"), QStringLiteral("PluginMixerMute-Mute"),
        QStringLiteral("PluginMixerMute-Unmute"), parent)
{
    setStateToolTips(QStringLiteral("<html><head/><body><p>Mute</p></body></html>"),
        QStringLiteral("<html><head/><body><p>Unmute</p></body></html>"));

    auto *lblAction = new QLabel(tr("LAB_PLUGIN_ACTION"), this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    lblAction->setGeometry(286, 64, 344, 18);
    lblAction->setStyleSheet(kGreyBold);

    auto *info = new QPushButton(this);
    info->setObjectName(QStringLiteral("btnInfo"));
    info->setGeometry(636, 38, 22, 22);
    info->setStyleSheet(
        QStringLiteral("QPushButton { border: none; image: url(:/images/component_btn_infor_block_b_n.png); }"
                       "QPushButton:hover { image: url(:/images/component_btn_infor_block_b_m.png); }"
                       "QPushButton:pressed { image: url(:/images/component_btn_infor_block_b_c.png); }"
                       "QPushButton:disabled { image: url(:/images/component_btn_infor_block_b_d.png); }"));
    btnInfo = info;

    rbMuteAll = new QRadioButton(tr("LAB_PLUGIN_MUTE_ALL_CHANNEL"), this);
    rbMuteAll->setObjectName(QStringLiteral("rbMuteAll"));
    rbMuteAll->setGeometry(286, 84, 344, 22);
    rbMuteSelect = new QRadioButton(tr("LAB_PLUGIN_MUTE_BY_SELECTION"), this);
    rbMuteSelect->setObjectName(QStringLiteral("rbMuteSelect"));
    rbMuteSelect->setGeometry(286, 106, 344, 22);
    // With auto-exclusivity off, a click on the radio that is already checked unchecks it before
    // clicked is emitted. The slots then check it again, so a repeated click still leaves exactly
    // one radio checked and still reports a setting change.
    for (QRadioButton *radio : { rbMuteAll, rbMuteSelect }) {
        radio->setStyleSheet(kRadio);
        radio->setAutoExclusive(false); // the slots keep the pair exclusive
    }

    auto *creators = new QLabel(tr("LAB_PLUGIN_MUTE_MIXER1"), this);
    creators->setObjectName(QStringLiteral("lblCreators"));
    creators->setGeometry(286, 128, kMixLabelWidth, 22);
    creators->setStyleSheet(kMixLabel);
    lblCreators = creators;
    auto *audience = new QLabel(tr("LAB_PLUGIN_MUTE_MIXER2"), this);
    audience->setObjectName(QStringLiteral("lblAudience"));
    audience->setGeometry(286, 150, kMixLabelWidth, 22);
    audience->setStyleSheet(kMixLabel);
    lblAudience = audience;

    // Row 0 goes at y 128 beside lblCreators and row 1 at y 150 beside lblAudience; each box takes
    // its column's x and width.
    for (int mix = 0; mix < 2; ++mix)
        for (int channel = 0; channel < kChannelCount; ++channel) {
            auto *box = new QCheckBox(tr(kChannelKeys[channel]), this);
            box->setObjectName(QLatin1String(kBoxNames[mix][channel]));
            box->setGeometry(kBoxX[channel], mix == 0 ? 128 : 150, kBoxWidth[channel], 22);
            box->setStyleSheet(kCheck);
            // Every box starts checked, and setMuteAllChecked(true) below then disables the grid,
            // so a fresh page means mute all, with a full selection greyed out.
            box->setChecked(true);
            // Every box change is a setting change (the twelve by-name slots of the form).
            connect(box, &QCheckBox::clicked, this, &WidgetPluginMixerMute::settingDidChange);
            m_boxes[mix][channel] = box;
        }
    setMuteAllChecked(true);
    finishForm();
}

WidgetPluginMixerMute::~WidgetPluginMixerMute() = default;

bool WidgetPluginMixerMute::isMuteAll() const
{
    return rbMuteAll->isChecked();
}

bool WidgetPluginMixerMute::isChecked(int mix, int channel) const
{
    // Out-of-range indices never reach the array: isChecked(2, 0) or isChecked(0, 6) returns
    // false, and setChecked ignores the same cases.
    if (mix < 0 || mix > 1 || channel < 0 || channel >= kChannelCount)
        return false;
    return m_boxes[mix][channel]->isChecked();
}

void WidgetPluginMixerMute::setChecked(int mix, int channel, bool checked)
{
    if (mix < 0 || mix > 1 || channel < 0 || channel >= kChannelCount)
        return;
    m_boxes[mix][channel]->setChecked(checked); // clicked is not emitted by setChecked
}

// Sets both radios, because auto-exclusivity is off, and enables the grid only for by-selection.
// No clicked signal fires, so nothing is reported as a user change and no analytics are sent.
void WidgetPluginMixerMute::setMuteAllChecked(bool muteAll)
{
    rbMuteAll->setChecked(muteAll);
    rbMuteSelect->setChecked(!muteAll);
    setMuteSelectEnabled(!muteAll);
}

// Disabling greys out the boxes and both mix labels but keeps each box's checked state, so
// switching back to by-selection restores the earlier choice.
void WidgetPluginMixerMute::setMuteSelectEnabled(bool enabled)
{
    lblCreators->setEnabled(enabled);
    lblAudience->setEnabled(enabled);
    for (auto &row : m_boxes)
        for (QCheckBox *box : row)
            box->setEnabled(enabled);
}

// The name follows the on_<objectName>_<signal> pattern that Qt's connectSlotsByName matches, so
// it must stay in step with the object name set in the constructor. The slot does what
// setMuteAllChecked(true) does, then reports the change and, when an analytics delegate is set,
// tracks the choice.
void WidgetPluginMixerMute::on_rbMuteAll_clicked()
{
    rbMuteAll->setChecked(true);
    rbMuteSelect->setChecked(false);
    setMuteSelectEnabled(false);
    emit settingDidChange();
    if (m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("SettingMuteAction"), QStringLiteral("PluginMixer"), QStringLiteral("MuteAllChannel"), 0);
}

// The by-selection counterpart: it checks this radio, enables the grid, reports the change and
// tracks MuteBySelection when analytics is set.
void WidgetPluginMixerMute::on_rbMuteSelect_clicked()
{
    rbMuteSelect->setChecked(true);
    rbMuteAll->setChecked(false);
    setMuteSelectEnabled(true);
    emit settingDidChange();
    if (m_analytics)
        m_analytics->updateTrackingData(
            QStringLiteral("SettingMuteAction"), QStringLiteral("PluginMixer"), QStringLiteral("MuteBySelection"), 0);
}

// Shows the info text as a tooltip at the point (20, -15) relative to btnInfo, passed through
// WindowPlaces::mapToScreen. The text is wrapped in a span that sets its size and grey colour.
void WidgetPluginMixerMute::on_btnInfo_clicked()
{
    QToolTip::showText(WindowPlaces::mapToScreen(btnInfo, QPoint(20, -15)),
        QStringLiteral("<span style=\"font-size:13px; color:#A1A1A1;\">") + tr("LAB_PLUGIN_MUTE_INFO")
            + QStringLiteral("</span>"));
}
