// The Hardware tab's touch-screen settings: sleep, brightness, grid and background.
#include "ui/settings/WidgetAppSetting.h"

#include "device/KdStrings.h"
#include "platform/ImageFile.h"
#include "platform/WindowPlaces.h"
#include "settings/CommonSettingController.h"
#include "ui/OpenFileDialogAndCopy.h"
#include "ui/settings/ButtonColorCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QToolTip>

Q_DECLARE_LOGGING_CATEGORY(lcAppSetting)

namespace {
// The list holds the add tile at row 0 plus five picture tiles in rows 1 to 5, six rows in all.
constexpr int kMaxBackgrounds = 5;
// This is the height difference between the picture page (86) and the colour page (34): 86 - 34 =
// 52.
constexpr int kColorPageShrink = 52;
const QString kAddPicture = QStringLiteral(":/images/component_photo_addnew.png");
const QString kEmptyPicture = QStringLiteral(":/images/component_photo_empty.png");
const QString kTileFrame = QStringLiteral(":/images/component_photo_empty_c.png");
const QString kBackgroundPrefix = QStringLiteral("back_ground_");

// The number in ".../back_ground_<n>.<suffix>"; 0 when there is none.
int backgroundNumber(const QString &path)
{
    // For example, ".../back_ground_3.png" leaves "3.png", then "3", which gives 3; text that is
    // not a number makes toInt return 0.
    const int at = path.lastIndexOf(kBackgroundPrefix);
    if (at < 0)
        return 0;
    QString rest = path.mid(at + kBackgroundPrefix.size());
    const int dot = rest.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        rest.truncate(dot);
    return rest.toInt();
}
} // namespace

void WidgetAppSetting::fillScreenLists()
{
    const struct {
        const char *key;
        int seconds;
    } sleeps[] = { { QT_TR_NOOP("LAB_SET_SLEEP_NEVER"), 0 }, { QT_TR_NOOP("LAB_SET_SLEEP_5MINS"), 300 },
        { QT_TR_NOOP("LAB_SET_SLEEP_15MINS"), 900 }, { QT_TR_NOOP("LAB_SET_SLEEP_20MINS"), 1200 },
        { QT_TR_NOOP("LAB_SET_SLEEP_1HOUR"), 3600 }, { QT_TR_NOOP("LAB_SET_SLEEP_2HOURS"), 7200 } };
    // Each item's data is its number of seconds, which findData later matches against the stored
    // value.
    for (const auto &entry : sleeps)
        cbSleepTime->addItem(tr(entry.key), entry.seconds);
    cbBackground->addItem(tr("LAB_SET_BG_PIC"), int(BackgroundSetting::BG_MODE_IMAGE));
    cbBackground->addItem(tr("LAB_SET_BG_COLOR"), int(BackgroundSetting::BG_MODE_COLOR));
    cbDisplayMethod->addItem(tr("LAB_SET_BG_PIC_FILL"), int(BackgroundSetting::DISPLAY_FILL));
    cbDisplayMethod->addItem(tr("LAB_SET_BG_PIC_FIT"), int(BackgroundSetting::DISPLAY_FIT));
    cbDisplayMethod->addItem(tr("LAB_SET_BG_PIC_STRETCH"), int(BackgroundSetting::DISPLAY_STRETCH));
    cbDisplayMethod->addItem(tr("LAB_SET_BG_PIC_TILE"), int(BackgroundSetting::DISPLAY_TILE));
    cbDisplayMethod->addItem(tr("LAB_SET_BG_PIC_CENTER"), int(BackgroundSetting::DISPLAY_CENTER));

    m_addBgItem = new QListWidgetItem(getBgItemIcon(kAddPicture), QString());
    m_addBgItem->setSizeHint(QSize(80, 48));
    listWidgetBG->addItem(m_addBgItem);
    // Only the first five stored themes are used; the newest is first.
    m_bgThemes = CommonSettingController::getInstance()->getScreenBgThemes().mid(0, kMaxBackgrounds);
    for (int row = 0; row < kMaxBackgrounds; ++row) {
        QListWidgetItem *item;
        if (row < m_bgThemes.size()) {
            item = new QListWidgetItem(getBgItemIcon(m_bgThemes.at(row)), QString());
            // Empty tiles carry no UserRole path, so clicking one sets an empty image path.
            item->setData(Qt::UserRole, m_bgThemes.at(row));
        } else {
            item = new QListWidgetItem(getBgItemIcon(kEmptyPicture), QString());
        }
        item->setSizeHint(QSize(80, 48));
        listWidgetBG->addItem(item);
    }
    // The next file number is one past the newest theme's: first "back_ground_3.png" gives 4, and
    // no themes give 1.
    m_bgNumber = m_bgThemes.isEmpty() ? 1 : backgroundNumber(m_bgThemes.constFirst()) + 1;
}

void WidgetAppSetting::initAppSettingWidget()
{
    CommonSettingController *settings = CommonSettingController::getInstance();
    // A stored value that matches no entry leaves the combo box on its current item.
    const int sleep = cbSleepTime->findData(settings->getPowerSaving());
    if (sleep >= 0)
        cbSleepTime->setCurrentIndex(sleep);
    sdrBrightness->setValue(settings->getScreenBrightness());
    sdrGridAlpha->setValue(settings->getScreenGridAlpha());
    cbxHideGrid->setChecked(settings->getScreenGridAutoHide());

    const QString text = settings->getScreenBgSetting();
    // A null text means no background is stored, so the combo boxes and swatches stay as they are.
    if (text.isNull())
        return;
    if (!m_bgSetting.fromString(text))
        qCInfo(lcAppSetting) << "stored background is no complete setting; the defaults stay";
    // The colour page clicks the last clicked swatch: let that be the stored colour's, so
    // loading keeps the stored colour instead of replacing it with swatch 1's.
    for (ButtonColorCell *cell : qAsConst(m_colorButtons)) {
        if (cell->getLedColor() == m_bgSetting.getColor()) {
            m_lastColorButton = cell;
            break;
        }
    }
    const int mode = cbBackground->findData(int(m_bgSetting.getBackgroundMode()));
    if (mode >= 0) {
        cbBackground->setCurrentIndex(mode);
        // The handler is called directly because setCurrentIndex emits nothing when the index does
        // not change; the handler itself returns early if the page already matches.
        onCbBackgroundCurrentIndexChanged(mode);
    }
    const int display = cbDisplayMethod->findData(int(m_bgSetting.getDisplayMode()));
    if (display >= 0)
        cbDisplayMethod->setCurrentIndex(display);
    for (ButtonColorCell *cell : qAsConst(m_colorButtons)) {
        if (cell->getLedColor() == m_bgSetting.getColor()) {
            // setChecked, unlike click, does not emit clicked, so this marks the swatch without
            // dispatching anything.
            cell->setChecked(true);
            break;
        }
    }
}

void WidgetAppSetting::setScreenBrightnessRange(unsigned char min, unsigned char max)
{
    sdrBrightness->setRange(min, max);
}

void WidgetAppSetting::setPowerSavingDisable()
{
    // The handler is disconnected while the combo box is forced to Never, so this change is not
    // dispatched, and then reconnected.
    disconnect(cbSleepTime, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetAppSetting::onCbSleepTimeCurrentIndexChanged);
    const int never = cbSleepTime->findData(0);
    if (never >= 0)
        cbSleepTime->setCurrentIndex(never);
    connect(cbSleepTime, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &WidgetAppSetting::onCbSleepTimeCurrentIndexChanged);
}

QIcon WidgetAppSetting::getBgItemIcon(const QString &path)
{
    QIcon icon(path);
    // The Selected state shows the picture placed inside the tile frame.
    icon.addPixmap(QPixmap::fromImage(calculateMixResult(path, kTileFrame)), QIcon::Selected, QIcon::Off);
    return icon;
}

QImage WidgetAppSetting::calculateMixResult(const QString &picture, const QString &frame)
{
    const QImage frameImage(frame);
    const QImage source(picture);
    // The picture is scaled to fit inside the frame with its aspect ratio kept; for example,
    // 1920x1080 into 80x48 gives 80x45, centred at (0, 1).
    const QImage scaled
        = source.isNull() ? QImage() : source.scaled(frameImage.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A null frame gives a zero-size result.
    QImage result(frameImage.size(), frameImage.isNull() ? QImage::Format_ARGB32_Premultiplied : frameImage.format());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Source mode makes the fill write transparent pixels instead of blending over the new image's
    // uninitialised memory.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), Qt::transparent);
    if (!scaled.isNull())
        painter.drawImage(
            (frameImage.width() - scaled.width()) / 2, (frameImage.height() - scaled.height()) / 2, scaled);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The frame is drawn over the picture, so it frames the picture and does not sit behind it.
    painter.drawImage(0, 0, frameImage);
    painter.end();
    return result;
}

void WidgetAppSetting::onCbSleepTimeCurrentIndexChanged(int index)
{
    const int seconds = cbSleepTime->itemData(index).toInt();
    // The value is also kept in m_bgSetting, so later background dispatches carry it.
    m_bgSetting.setPowerSaving(seconds);
    dispatch(CodeSetPowerSaving, seconds);
}

void WidgetAppSetting::onSdrBrightnessValueChanged(int value)
{
    dispatch(CodeSetBrightness, value);
}

void WidgetAppSetting::onSdrGridAlphaValueChanged(int value)
{
    dispatch(CodeSetGridAlpha, value);
}

void WidgetAppSetting::on_cbxHideGrid_stateChanged(int state)
{
    // A partially checked box also counts as hide.
    const bool hide = state != Qt::Unchecked;
    sdrGridAlpha->setEnabled(!hide);
    // The current alpha is sent with the flag, so the receiver gets both values in one request.
    dispatch(CodeSetGridAutoHide, QVariantList { hide, sdrGridAlpha->value() });
}

void WidgetAppSetting::onCbBackgroundCurrentIndexChanged(int index)
{
    const int mode = cbBackground->itemData(index).toInt();
    // The page index equals the mode value, so the BG_MODE values have to follow the page order;
    // when the mode is unchanged the geometry below is not applied twice.
    if (mode == stackWidgetBG->currentIndex())
        return;
    m_bgSetting.setBackgroundMode(BackgroundSetting::BG_MODE(mode));
    stackWidgetBG->setCurrentIndex(mode);
    if (mode == BackgroundSetting::BG_MODE_COLOR) {
        stackWidgetBG->setGeometry(0, 150, 514, 34);
        // The colour page is 52 shorter, and the picture branch adds the same 52 back, so
        // switching back and forth keeps widget_4's height stable.
        widget_4->setFixedHeight(widget_4->height() - kColorPageShrink);
        auto *swatch = qobject_cast<ButtonColorCell *>(m_lastColorButton);
        (swatch ? swatch : m_colorButtons.constFirst())->click();
    } else {
        stackWidgetBG->setGeometry(0, 150, 514, 86);
        widget_4->setFixedHeight(widget_4->height() + kColorPageShrink);
        QListWidgetItem *item = listWidgetBG->currentItem();
        if (!item)
            item = listWidgetBG->item(1);
        listWidgetBG->setCurrentItem(item);
        onListWidgetBGItemClicked(item);
    }
}

void WidgetAppSetting::onCbDisplayMethodCurrentIndexChanged(int index)
{
    m_bgSetting.setDisplayMode(BackgroundSetting::DISPLAY_MODE(cbDisplayMethod->itemData(index).toInt()));
    QListWidgetItem *current = listWidgetBG->currentItem();
    // The add tile is not a picture, so a change is dispatched only while a picture tile is
    // selected.
    if (current && current != m_addBgItem)
        dispatch(CodeSetBackground, QVariant::fromValue(m_bgSetting));
}

void WidgetAppSetting::onRadioButtonColorClicked()
{
    // sender() is set only when this runs from a signal; a direct call does nothing.
    auto *swatch = qobject_cast<ButtonColorCell *>(sender());
    if (!swatch)
        return;
    m_lastColorButton = swatch;
    m_bgSetting.setColor(swatch->getLedColor());
    dispatch(CodeSetBackground, QVariant::fromValue(m_bgSetting));
}

void WidgetAppSetting::onListWidgetBGItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    if (item != m_addBgItem) {
        m_bgSetting.setImagePath(item->data(Qt::UserRole).toString());
        dispatch(CodeSetBackground, QVariant::fromValue(m_bgSetting));
        return;
    }

    const QString chosen = openFileDialogAndCopy(this, tr("LAB_FILTER_IMAGE_SELECT"),
        tr("LAB_FILTER_IMAGE_FILES") + QStringLiteral("(*.png *.jpg *.jpeg *.bmp)"));
    if (chosen.isEmpty())
        return;
    const QString suffix = QFileInfo(chosen).suffix();
    // For example, m_bgNumber 4 with a "jpg" file gives "back_ground_4.jpg" in the settings
    // folder.
    const QString name = QStringLiteral("%1%2.%3").arg(kBackgroundPrefix).arg(m_bgNumber).arg(suffix);
    const QString path = QStringLiteral("%1/%2").arg(getSettingsDirPath(), name);
    // A picture that cannot be read or written takes no slot and reaches nobody.
    const QImage image = ImageFile::read(chosen);
    if (image.isNull()) {
        qCWarning(lcAppSetting) << "background picture not loaded:" << chosen;
        return;
    }
    // The copy is written in the format named by the chosen file's suffix.
    if (!image.save(path, suffix.toLatin1().constData())) {
        qCWarning(lcAppSetting) << "background picture not saved:" << path;
        return;
    }

    addBackground(path);
    m_bgThemes.prepend(path);
    ++m_bgNumber;
    while (m_bgThemes.size() > kMaxBackgrounds)
        m_bgThemes.removeLast();
    // Numbers cycle from 1 to 5: after 5 the increment gives 6, and 6 % 6 == 0 resets it to 1, so
    // a later picture reuses an earlier file name.
    m_bgNumber = (m_bgNumber % 6 == 0) ? 1 : m_bgNumber % 6;
    dispatch(CodeSetBackgroundThemes, m_bgThemes);
}

void WidgetAppSetting::addBackground(const QString &path)
{
    auto *item = new QListWidgetItem(getBgItemIcon(path), QString());
    item->setData(Qt::UserRole, path);
    item->setSizeHint(QSize(80, 48));
    // New pictures go in right after the add tile; when the list exceeds six rows, the tile pushed
    // to row 6 is deleted.
    listWidgetBG->insertItem(1, item);
    if (listWidgetBG->count() > kMaxBackgrounds + 1)
        delete listWidgetBG->takeItem(kMaxBackgrounds + 1);
    listWidgetBG->setCurrentItem(item);
    // Emitting itemClicked makes the new tile behave as if the member had clicked it.
    emit listWidgetBG->itemClicked(item);
}

void WidgetAppSetting::clearRatioButtonChecked()
{
    // Qt will not uncheck the checked button of an auto-exclusive group, so exclusivity is turned
    // off, every swatch is unchecked, and it is turned back on.
    for (ButtonColorCell *cell : qAsConst(m_colorButtons))
        cell->setAutoExclusive(false);
    for (ButtonColorCell *cell : qAsConst(m_colorButtons))
        cell->setChecked(false);
    for (ButtonColorCell *cell : qAsConst(m_colorButtons))
        cell->setAutoExclusive(true);
}

void WidgetAppSetting::on_btnPanelReset_clicked()
{
    {
        // Each widget is blocked while it is reset, so its handler does not dispatch; each value
        // is then dispatched exactly once below.
        const QSignalBlocker block(cbSleepTime);
        // 1200 seconds is the 20-minute entry.
        cbSleepTime->setCurrentIndex(cbSleepTime->findData(1200));
    }
    dispatch(CodeSetPowerSaving, 1200);
    {
        const QSignalBlocker block(sdrBrightness);
        sdrBrightness->setValue(50);
    }
    dispatch(CodeSetBrightness, 50);
    {
        const QSignalBlocker block(sdrGridAlpha);
        sdrGridAlpha->setValue(50);
    }
    dispatch(CodeSetGridAlpha, 50);
    {
        const QSignalBlocker block(cbxHideGrid);
        cbxHideGrid->setChecked(false);
    }
    sdrGridAlpha->setEnabled(true);
    dispatch(CodeSetGridAutoHide, QVariantList { false, 50 });

    {
        const QSignalBlocker blockMode(cbBackground);
        const QSignalBlocker blockDisplay(cbDisplayMethod);
        // Starting from a fresh BackgroundSetting means fields the default text does not set take
        // the type's defaults, not the previous values.
        m_bgSetting = BackgroundSetting();
        m_bgSetting.fromString(KdDefaults::kBackgroundSetting);
        const int mode = cbBackground->findData(int(m_bgSetting.getBackgroundMode()));
        cbBackground->setCurrentIndex(mode);
        // With the combo box's signals blocked, the handler is called directly so the page and
        // geometry follow the reset mode.
        onCbBackgroundCurrentIndexChanged(mode);
        cbDisplayMethod->setCurrentIndex(cbDisplayMethod->findData(int(m_bgSetting.getDisplayMode())));
        clearRatioButtonChecked();
        for (ButtonColorCell *cell : qAsConst(m_colorButtons)) {
            if (cell->getLedColor() == m_bgSetting.getColor()) {
                cell->setChecked(true);
                break;
            }
        }
    }
    // Only the complete background is dispatched, once, after every field has been reset.
    dispatch(CodeSetBackground, QVariant::fromValue(m_bgSetting));
}

void WidgetAppSetting::showInfoTip(QPushButton *button, const QString &key)
{
    // The tip appears 20 px right of and 15 px above the button's top-left corner, in grey 13 px
    // text.
    QToolTip::showText(WindowPlaces::mapToScreen(button, QPoint(20, -15)),
        QStringLiteral("<span style=\"font-size:13px; color:#A1A1A1;\">") + key + QStringLiteral("</span>"), button);
}

void WidgetAppSetting::on_btnSleepInfo_clicked()
{
    showInfoTip(btnSleepInfo, tr("LAB_SET_SLEEP_IFO"));
}

void WidgetAppSetting::on_btnPanelInfo_clicked()
{
    showInfoTip(btnPanelInfo, tr("LAB_TIP_BG_RESO"));
}
