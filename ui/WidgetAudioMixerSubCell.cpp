/*
 * Builds one input row under a mix and reports its slider and mute box as numbered events through
 * eventDidDispatch. setUiStatus loads the input's id, deck, channel, title, mute and volume, and
 * sets the background, title colour and source icon from mixShown and selected. setUiSelected and
 * setUiFocus later change only those looks. The updateKnob methods apply values sent back from the
 * application, and updateKnobAudioLevel sizes the level bar against its black track. Each volume
 * change emits a volume event followed by a mute-sync event.
 */
#include "ui/WidgetAudioMixerSubCell.h"

#include "ui/UiImages.h"

#include "ui/MixerCellStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QSlider>

namespace {
enum : int { CodeKnobMuted = 504, CodeKnobVolume = 505, CodeSyncKnobMuted = 507 };
const QString plainTitle
    = QStringLiteral("QLabel{color: rgb(161,161,161);font-size:12px;border:0px;background-color:#00000000;}");
const QString focusTitle
    = QStringLiteral("QLabel{color: rgb(255,153,0);font-size:12px;border:0px;background-color:#00000000;}");
const QString plainBg = QStringLiteral(":/images/img_kd_sourcebg.png");
const QString focusBg = QStringLiteral(":/images/img_kd_sourcebg_f.png");

// Maps a channel number to a type name that setSourceIcon understands; any number other than 0, 1
// or 2, including negatives, becomes system.
QString typeOfChannel(int channel)
{
    switch (channel) {
    case 0:
        return QStringLiteral("mic");
    case 1:
        return QStringLiteral("line_in");
    case 2:
        return QStringLiteral("console");
    default:
        return QStringLiteral("system");
    }
}
} // namespace

WidgetAudioMixerSubCell::WidgetAudioMixerSubCell(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    using namespace MixerCellStyle;
    setObjectName(QStringLiteral("WidgetAudioMixerSubCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(261, 55);
    ui.bgSubCell = label(this, "bgSubCell", 15, 0, 242, 52, QStringLiteral("border-style:solid;border-radius:3px;"));
    ui.bgSubCell->setPixmap(QPixmap(plainBg));
    ui.lblTitle = label(this, "lblTitle", 54, 18, 70, 18, plainTitle);
    QFont bold = ui.lblTitle->font();
    bold.setBold(true);
    ui.lblTitle->setFont(bold);
    ui.lblTitle->setText(QStringLiteral("Mic In"));
    ui.sliderVolume = slider(this, 133, 10, 89, 22, 0);
    ui.ckbMute = muteBox(this, 226, 15, 22, 22);
    ui.imgType = label(this, "imgType", 21, 16, 22, 22, QStringLiteral("background:transparent;"));
    ui.imgType->setAlignment(Qt::AlignCenter);
    ui.imgType->setPixmap(QPixmap(QStringLiteral(":/images/component_source_mic.png")));
    // The black label is the track; imgAudioLevel starts at zero width and updateKnobAudioLevel
    // widens it against the track's width.
    ui.bgAudioLevel = label(this, "bgAudioLevel", 137, 32, 80, 3, QStringLiteral("background-color:black;"));
    ui.imgAudioLevel = label(
        this, "imgAudioLevel", 137, 32, 0, 3, QStringLiteral("background-image:url(:/images/component_bg_level.png);"));

    // Raised in this order, so the level image ends up on top of its black track.
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui.bgSubCell, ui.lblTitle, ui.sliderVolume, ui.ckbMute, ui.imgType, ui.bgAudioLevel, ui.imgAudioLevel })
        w->raise();

    connect(ui.sliderVolume, &QSlider::valueChanged, this, &WidgetAudioMixerSubCell::on_sliderVolume_valueChanged);
    connect(ui.ckbMute, &QCheckBox::clicked, this, &WidgetAudioMixerSubCell::on_ckbMute_clicked);
}

WidgetAudioMixerSubCell::~WidgetAudioMixerSubCell() = default;

void WidgetAudioMixerSubCell::setUiStatus(AudioMixer::PluginAudioMixerSub input, bool mixShown, bool selected)
{
    m_mixerProfileId = input.id;
    m_deck = input.deck;
    m_channel = input.category;
    ui.lblTitle->setText(input.title);
    ui.ckbMute->setChecked(input.muted);
    // id, deck and channel are set first, because a changed value fires the volume handler and
    // emits both of its events.
    ui.sliderVolume->setValue(input.volume);
    // Without a shown mix the row goes plain. With one it gets the focus background, but the title
    // is recoloured only when selected and otherwise keeps its previous style.
    if (!mixShown) {
        ui.bgSubCell->setPixmap(QPixmap(plainBg));
        ui.lblTitle->setStyleSheet(plainTitle);
    } else {
        ui.bgSubCell->setPixmap(QPixmap(focusBg));
        if (selected)
            ui.lblTitle->setStyleSheet(focusTitle);
    }
    setSourceIcon(input.type, mixShown);
    // Only mic inputs get the mic mute style; other inputs keep whatever style the box already
    // has.
    if (input.type == QLatin1String("mic"))
        ui.ckbMute->setStyleSheet(MixerCellStyle::micMuteStyle());
}

void WidgetAudioMixerSubCell::setSourceIcon(const QString &type, bool mixShown)
{
    QString icon;
    if (type == QLatin1String("mic"))
        icon = mixShown ? QStringLiteral("component_source_mic_focus") : QStringLiteral("component_source_mic");
    else if (type == QLatin1String("line_in"))
        icon = mixShown ? QStringLiteral("component_source_linein_focus") : QStringLiteral("component_source_linein");
    else if (type == QLatin1String("console"))
        icon = mixShown ? QStringLiteral("component_source_spdif_mic") : QStringLiteral("component_source_spdif");
    else
        icon = mixShown ? QStringLiteral("component_source_pc_focus") : QStringLiteral("component_source_pc");
    // For example, type line_in with mixShown loads :/images/component_source_linein_focus.png.
    ui.imgType->setPixmap(QPixmap(QStringLiteral(":/images/%1.png").arg(icon)));
}

void WidgetAudioMixerSubCell::setUiSelected(bool selected)
{
    // Unlike setUiStatus, this sets the background and title from selected alone, whether or not a
    // mix is shown.
    ui.bgSubCell->setPixmap(QPixmap(selected ? focusBg : plainBg));
    ui.lblTitle->setStyleSheet(selected ? focusTitle : plainTitle);
}

void WidgetAudioMixerSubCell::setUiFocus(int channel, bool mixShown)
{
    setSourceIcon(typeOfChannel(channel), mixShown);
}

void WidgetAudioMixerSubCell::updateKnobVolume(int volume)
{
    // Disconnected around setValue so that a value coming from the application is not sent back as
    // a new volume and mute-sync event.
    disconnect(ui.sliderVolume, &QSlider::valueChanged, this, &WidgetAudioMixerSubCell::on_sliderVolume_valueChanged);
    ui.sliderVolume->setValue(volume);
    connect(ui.sliderVolume, &QSlider::valueChanged, this, &WidgetAudioMixerSubCell::on_sliderVolume_valueChanged);
}

void WidgetAudioMixerSubCell::updateKnobMuted(bool muted)
{
    disconnect(ui.ckbMute, &QCheckBox::clicked, this, &WidgetAudioMixerSubCell::on_ckbMute_clicked);
    ui.ckbMute->setChecked(muted);
    connect(ui.ckbMute, &QCheckBox::clicked, this, &WidgetAudioMixerSubCell::on_ckbMute_clicked);
}

void WidgetAudioMixerSubCell::updateKnobAudioLevel(int level)
{
    // The width comes from MixerCellStyle::levelWidth, given the level and the track's width; the
    // height becomes 2.
    ui.imgAudioLevel->resize(MixerCellStyle::levelWidth(level, ui.bgAudioLevel->width()), 2);
}

void WidgetAudioMixerSubCell::on_sliderVolume_valueChanged(int value)
{
    QVariantList list = MixerCellStyle::parameterList();
    list[18] = m_mixerProfileId;
    list[17] = m_deck;
    // Unlike the mix header row, slot 1 also carries the channel, so the application can tell
    // inputs of the same mix apart.
    list[1] = m_channel;
    list[15] = value;
    // The application answers 507 with the mute state, which reaches the box through updateKnobMuted.
    emit eventDidDispatch(this, CodeKnobVolume, list);
    emit eventDidDispatch(this, CodeSyncKnobMuted, list);
}

void WidgetAudioMixerSubCell::on_ckbMute_clicked(bool checked)
{
    QVariantList list = MixerCellStyle::parameterList();
    list[18] = m_mixerProfileId;
    list[17] = m_deck;
    list[1] = m_channel;
    // Slot 14 carries the clicked state; the mute event goes out alone, without a sync request.
    list[14] = checked;
    emit eventDidDispatch(this, CodeKnobMuted, list);
}
