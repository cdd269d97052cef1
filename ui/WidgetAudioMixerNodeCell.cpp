/*
 * Builds the header row of one mix and keeps its look in step with focus. It reports slider and
 * mute changes as numbered events through eventDidDispatch. setUiStatus stores the node's index,
 * id and deck, loads its title, volume and mute, and then calls setUiFocus. setUiFocus swaps the
 * bar background and title colour, and picks a headset icon when deck is 0 or a broadcast icon
 * otherwise. Both handlers put the stored id and deck into a parameter list from MixerCellStyle,
 * so events carry the mix last loaded.
 */
#include "ui/WidgetAudioMixerNodeCell.h"

#include "ui/UiImages.h"

#include "ui/MixerCellStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QSlider>

namespace {
enum : int { CodeDeckMuted = 502, CodeDeckVolume = 503 };
const QString plainTitle
    = QStringLiteral("QLabel{color: rgb(161,161,161);font-size:14px;border:0px;background-color:#00000000;}");
const QString focusTitle
    = QStringLiteral("QLabel{color: rgb(255,153,0);font-size:14px;border:0px;background-color:#00000000;}");

QString barStyle(const QString &picture)
{
    return QStringLiteral("QLabel{border-style:solid;border-radius:3px;background-image:url(%1);}").arg(picture);
}
} // namespace

WidgetAudioMixerNodeCell::WidgetAudioMixerNodeCell(QWidget *parent)
    : QWidget(parent)
{
    ensureUiImages();
    using namespace MixerCellStyle;
    setObjectName(QStringLiteral("WidgetAudioMixerNodeCell"));
    setWindowTitle(QStringLiteral("Form"));
    resize(261, 52);
    ui.bgNodeCell
        = label(this, "bgNodeCell", 3, 0, 256, 52, barStyle(QStringLiteral(":/images/sidemenu_kd_groupbar.png")));
    ui.lblTitle = label(this, "lblTitle", 54, 14, 161, 18, plainTitle);
    QFont bold = ui.lblTitle->font();
    bold.setBold(true);
    ui.lblTitle->setFont(bold);
    ui.lblTitle->setText(QStringLiteral("CREATOR MIX"));
    ui.sliderVolume = slider(this, 133, 8, 0, 22, 50);
    ui.ckbMute = muteBox(this, 226, 13, 0, 22);
    ui.imgAudioLevel = label(
        this, "imgAudioLevel", 137, 30, 0, 3, QStringLiteral("background-image:url(:/images/component_bg_level.png);"));
    ui.bgAudioLevel = label(this, "bgAudioLevel", 137, 30, 0, 3, QStringLiteral("background-color:black;"));
    ui.imgType = label(this, "imgType", 19, 13, 22, 22, QStringLiteral("background:transparent;"));
    ui.imgType->setAlignment(Qt::AlignCenter);
    ui.imgType->setPixmap(QPixmap(QStringLiteral(":/images/component_btn_headset_unselect..png")));

    // Each raise puts the widget on top, so this order leaves the title and icon above the
    // background bar.
    for (QWidget *w : std::initializer_list<QWidget *> {
             ui.bgNodeCell, ui.ckbMute, ui.sliderVolume, ui.bgAudioLevel, ui.imgAudioLevel, ui.imgType, ui.lblTitle })
        w->raise();

    connect(ui.sliderVolume, &QSlider::valueChanged, this, &WidgetAudioMixerNodeCell::on_sliderVolume_valueChanged);
    connect(ui.ckbMute, &QCheckBox::clicked, this, &WidgetAudioMixerNodeCell::on_ckbMute_clicked);
}

WidgetAudioMixerNodeCell::~WidgetAudioMixerNodeCell() = default;

void WidgetAudioMixerNodeCell::setUiStatus(int index, AudioMixer::PluginAudioMixerNode node, bool focus)
{
    m_index = index;
    m_mixerProfileId = node.id;
    m_deck = node.deck;
    ui.lblTitle->setText(node.title);
    // id and deck are stored first because setValue fires the volume handler whenever the value
    // changes, so loading a status can emit events.
    ui.sliderVolume->setValue(node.volume);
    // setChecked emits no clicked signal, so loading the mute state sends no event by itself.
    ui.ckbMute->setChecked(node.muted);
    setUiFocus(focus);
}

void WidgetAudioMixerNodeCell::setUiFocus(bool focus)
{
    const bool headset = m_deck == 0;
    if (focus) {
        ui.bgNodeCell->setStyleSheet(barStyle(QStringLiteral(":/images/sidemenu_kd_groupbar_focus.png")));
        ui.lblTitle->setStyleSheet(focusTitle);
        ui.imgType->setPixmap(QPixmap(headset ? QStringLiteral(":/images/component_btn_headset_select.png")
                                              : QStringLiteral(":/images/component_btn_broadcast_select.png")));
    } else {
        ui.bgNodeCell->setStyleSheet(barStyle(QStringLiteral(":/images/sidemenu_kd_groupbar.png")));
        ui.lblTitle->setStyleSheet(plainTitle);
        ui.imgType->setPixmap(QPixmap(headset ? QStringLiteral(":/images/component_btn_headset_unselect..png")
                                              : QStringLiteral(":/images/component_btn_broadcast_unselect.png")));
    }
}

void WidgetAudioMixerNodeCell::on_sliderVolume_valueChanged(int value)
{
    // Sliding to 0 mutes the mix, moving off 0 unmutes it; the mute always goes first.
    if (value == 0) {
        // setChecked does not emit clicked, so the handler is called directly to report the mute.
        // For example, sliding to 0 sends a mute event of true, then a volume event of 0.
        ui.ckbMute->setChecked(true);
        on_ckbMute_clicked(true);
    } else if (ui.ckbMute->isChecked()) {
        ui.ckbMute->setChecked(false);
        on_ckbMute_clicked(false);
    }
    // Slots 18, 17 and 15 carry id, deck and volume; the other slots keep parameterList's values.
    QVariantList list = MixerCellStyle::parameterList();
    list[18] = m_mixerProfileId;
    list[17] = m_deck;
    list[15] = value;
    emit eventDidDispatch(this, CodeDeckVolume, list);
}

void WidgetAudioMixerNodeCell::on_ckbMute_clicked(bool checked)
{
    QVariantList list = MixerCellStyle::parameterList();
    list[18] = m_mixerProfileId;
    list[17] = m_deck;
    // Slot 14 carries the mute state next to the same id and deck slots as the volume event.
    list[14] = checked;
    emit eventDidDispatch(this, CodeDeckMuted, list);
}
