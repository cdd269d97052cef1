/*
 * Builds the sound-board player's page. A file field with a browse button and an error line sits
 * on the left; the play-action list, a 0 to 100 volume slider and the output-device list sit on
 * the right. The plug-in fills the lists and selects items by their data through setters that emit
 * nothing. The user's actions come back as settingDidChange, volumeDidChange, soundFileDidChange
 * and reflashOutputList. A mouse press on the output list asks for a fresh device list before the
 * list opens.
 */
#include "plugins/QrvMixer/WidgetPropertySoundBoardPlayer.h"

#include "cloud/DelegateGoogleAnalytics.h"
#include "plugins/QrvMixer/MixerButtonResources.h"
#include "ui/OpenFileDialogAndCopy.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>

namespace {
const QString kLabel
    = QStringLiteral("color: rgb(161, 161, 161); font-size: 12px; font-weight: bold; background: transparent;");
const QString kCombo = QStringLiteral(
    "QComboBox { background-color: rgb(30, 30, 30); color: rgb(161, 161, 161); font-size: 12px; border: none;"
    " padding-left: 6px; border-radius: 3px; }"
    "QComboBox:disabled { color: #5E5E5E; }"
    "QComboBox::drop-down { border: none; width: 22px; }"
    "QComboBox::down-arrow { image: url(:/images/component_btn_dropdown_n.png); width: 22px; height: 22px; }"
    "QComboBox::down-arrow:hover { image: url(:/images/component_btn_dropdown_m.png); }"
    "QComboBox::down-arrow:pressed { image: url(:/images/component_btn_dropdown_c.png); }"
    "QComboBox QAbstractItemView { background-color: #1E1E1E; color: #a1a1a1; font-size: 11px; border: none;"
    " outline: 0px; }"
    "QComboBox QAbstractItemView::item { min-height: 20px; color: #a1a1a1; }"
    "QComboBox QAbstractItemView::item:hover { color: #FF9900; border: 1px solid #FF9900; }"
    "QComboBox QAbstractItemView::item:selected { color: #ffaa00; background-color: rgb(41, 41, 41); }");
const QString kEdit = QStringLiteral("QLineEdit { background-color: #1E1E1E; color: white; font-size: 12px;"
                                     " padding: 0px 5px; border: none; border-radius: 3px; }");
const QString kSlider = QStringLiteral(
    "QSlider::groove:horizontal { height: 4px; background: rgba(255, 153, 0, 51); border-radius: 2px; }"
    "QSlider::sub-page:horizontal { background: rgb(255, 153, 0); border-radius: 2px; }"
    "QSlider::handle:horizontal { image: url(:/images/component_btn_progress_hor_n.png); width: 16px;"
    " height: 16px; margin: -6px 0px; }"
    "QSlider::handle:horizontal:hover { image: url(:/images/component_btn_progress_hor_m.png); }"
    "QSlider::handle:horizontal:pressed { image: url(:/images/component_btn_progress_hor_c.png); }");
// Analytics labels by list position. on_cbPlay_activated picks the label by index, so the play
// list must be filled in this order: index 1 sends Play/Restart whatever that item's text or data.
const char *const kPlayLabels[] = { "Play/Stop", "Play/Restart", "Loop/Stop" };

// Returns the first item whose data equals data under QVariant comparison, or -1 when none does,
// which the setters pass on to clear the selection.
int indexOfData(QComboBox *box, const QVariant &data)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i) == data)
            return i;
    return -1;
}
} // namespace

WidgetPropertySoundBoardPlayer::WidgetPropertySoundBoardPlayer(QWidget *parent)
    : ButtonSettingsPage(QStringLiteral("WidgetPropertySoundBoardPlayer"),
        QStringLiteral("PluginMixerSoundboardPlayer"), QStringLiteral("PluginMixerSoundboardPlayer"), parent)
{
    initMixerButtonResources();
    resize(970, 228);
    // One title and one picture: the off pair.
    btnOff->setChecked(true);
    btnOff->hide();
    btnOn->hide();
    leTitle->setAttribute(Qt::WA_MacShowFocusRect, false);

    // Makes a bold grey caption from text(key); the captions are not kept, since nothing changes
    // them later.
    const auto label = [this](const char *name, const char *key, const QRect &geometry) {
        auto *l = new QLabel(text(key), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        l->setStyleSheet(kLabel);
        return l;
    };
    label("lblFile", "LAB_SOUNDBOARD_FILE", QRect(286, 64, 344, 18));
    leFile = new QLineEdit(this);
    leFile->setObjectName(QStringLiteral("leFile"));
    leFile->setGeometry(286, 84, 314, 22);
    leFile->setStyleSheet(kEdit);
    leFile->setAttribute(Qt::WA_MacShowFocusRect, false);
    btnSelectFile = new QPushButton(QStringLiteral("..."), this);
    btnSelectFile->setObjectName(QStringLiteral("btnSelectFile"));
    btnSelectFile->setGeometry(606, 84, 24, 22);
    btnSelectFile->setToolTip(text("LAB_TIP_AUDIO_FORMAT"));
    btnSelectFile->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #1E1E1E; color: rgb(161, 161, 161); border: none; border-radius: 3px;"
        " font-weight: bold; }"
        "QPushButton:hover { color: #FF9900; }"
        "QPushButton:pressed { background-color: rgb(41, 41, 41); }"));
    // Hidden until setValid(false). It is two lines high with word wrap, so a longer message fits
    // under the file field.
    leFileStatus = new QLabel(text("LAB_INVALID_SELECTION"), this);
    leFileStatus->setObjectName(QStringLiteral("leFileStatus"));
    leFileStatus->setGeometry(286, 110, 344, 32);
    leFileStatus->setWordWrap(true);
    leFileStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    leFileStatus->setStyleSheet(QStringLiteral("color: rgb(255, 90, 70); font-size: 11px; background: transparent;"));
    leFileStatus->hide();

    label("lblAction", "LAB_PLUGIN_ACTION", QRect(650, 18, 150, 18));
    cbPlay = new QComboBox(this);
    cbPlay->setObjectName(QStringLiteral("cbPlay"));
    cbPlay->setGeometry(650, 38, 150, 22);
    label("lblVolume", "LAB_SOUNDBOARD_VOLUME", QRect(650, 64, 150, 18));
    sbVolume = new QSlider(Qt::Horizontal, this);
    sbVolume->setObjectName(QStringLiteral("sbVolume"));
    sbVolume->setGeometry(650, 84, 150, 22);
    sbVolume->setRange(0, 100);
    sbVolume->setValue(100);
    sbVolume->setStyleSheet(kSlider);
    label("lblOutput", "LAB_SET_LAB_OUTPUT", QRect(650, 110, 150, 18));
    cbOutput = new QComboBox(this);
    cbOutput->setObjectName(QStringLiteral("cbOutput"));
    cbOutput->setGeometry(650, 130, 150, 22);
    for (QComboBox *box : { cbPlay, cbOutput }) {
        box->setItemDelegate(new QStyledItemDelegate(box));
        box->setStyleSheet(kCombo);
    }
    // Device names can be long: the open list may be wider than the box.
    cbOutput->view()->setMinimumWidth(294);
    // The device list is read again each time it is about to open.
    cbOutput->installEventFilter(this);
    finishForm();
}

// Acts only on mouse presses on cbOutput. An event filter runs before the combo's own handling
// opens the list, so a receiver that refills it at once through clearOutputItem and addOutputItem
// shows fresh devices. Every event, this one included, still goes on to the base filter.
bool WidgetPropertySoundBoardPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbOutput && event->type() == QEvent::MouseButtonPress)
        emit reflashOutputList();
    return ButtonSettingsPage::eventFilter(watched, event);
}

void WidgetPropertySoundBoardPlayer::setValid(bool valid)
{
    leFileStatus->setVisible(!valid);
}

// Reads the label's own hidden flag, so it follows setValid even while the page itself is not
// shown.
bool WidgetPropertySoundBoardPlayer::isStatusShown() const
{
    return !leFileStatus->isHidden();
}

void WidgetPropertySoundBoardPlayer::setFilePath(const QString &path)
{
    leFile->setText(path);
}

void WidgetPropertySoundBoardPlayer::setVolume(int volume)
{
    // The stored value shown is no change of the user's: nothing to store or play.
    const QSignalBlocker blocker(sbVolume);
    // QSlider clamps the value to 0 to 100, so 150 shows as 100, and with signals blocked no
    // volumeDidChange reports the clamped value.
    sbVolume->setValue(volume);
}

void WidgetPropertySoundBoardPlayer::addPlayItem(const QString &text, const QVariant &data)
{
    cbPlay->addItem(text, data);
}

void WidgetPropertySoundBoardPlayer::addOutputItem(const QString &text, const QVariant &data)
{
    cbOutput->addItem(text, data);
}

void WidgetPropertySoundBoardPlayer::clearPlayItem()
{
    cbPlay->clear();
}

void WidgetPropertySoundBoardPlayer::clearOutputItem()
{
    cbOutput->clear();
}

// setCurrentIndex does not emit activated, so selecting from code sends no settingDidChange. A
// value that no item holds leaves nothing selected.
void WidgetPropertySoundBoardPlayer::setCurrentPlayItem(const QVariant &data)
{
    cbPlay->setCurrentIndex(indexOfData(cbPlay, data));
}

void WidgetPropertySoundBoardPlayer::setCurrentOutputItem(const QVariant &data)
{
    cbOutput->setCurrentIndex(indexOfData(cbOutput, data));
}

QVariant WidgetPropertySoundBoardPlayer::currentPlayData() const
{
    // An empty or unselected list yields an invalid QVariant that the caller can test with
    // isValid.
    return cbPlay->currentIndex() < 0 ? QVariant() : cbPlay->currentData();
}

QVariant WidgetPropertySoundBoardPlayer::currentOutputData() const
{
    return cbOutput->currentIndex() < 0 ? QVariant() : cbOutput->currentData();
}

// Offers only .wav and .mp3 files. An empty path from the dialog changes nothing; otherwise the
// field shows the returned path and soundFileDidChange passes it to the plug-in.
void WidgetPropertySoundBoardPlayer::on_btnSelectFile_clicked()
{
    const QString path = openFileDialogAndCopy(
        this, text("LAB_FILTER_AUDIO_SELECT"), text("LAB_FILTER_AUDIO_FILES") + QStringLiteral("(*.wav *.mp3)"));
    if (path.isEmpty())
        return;
    leFile->setText(path);
    emit soundFileDidChange(path);
}

// The change is reported for any index, but tracking happens only for positions 0 to 2 and only
// when an analytics delegate is set.
void WidgetPropertySoundBoardPlayer::on_cbPlay_activated(int index)
{
    emit settingDidChange();
    if (m_analytics && index >= 0 && index < 3)
        m_analytics->updateTrackingData(
            QStringLiteral("SettingPlayerAction"), QStringLiteral("PluginMixer"), QLatin1String(kPlayLabels[index]), 0);
}

void WidgetPropertySoundBoardPlayer::on_cbOutput_activated(int index)
{
    Q_UNUSED(index)
    emit settingDidChange();
}

// Every way the user moves the slider (drag, a click on the track, wheel, keys) ends here,
// once per value, so what it shows is what is stored and played.
void WidgetPropertySoundBoardPlayer::on_sbVolume_valueChanged(int value)
{
    emit volumeDidChange(value);
}
