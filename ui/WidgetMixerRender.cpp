#include "ui/WidgetMixer.h"

#include "device/ImageDominantColor.h"
#include "device/RenderTransferFPS.h"
#include "ui/ReplicaWatcher.h"
#include "ui/WidgetKnobInfoCell.h"
#include "ui/WidgetMixerForm.h"
#include "ui/WidgetMixerParts.h"
#include "ui/WidgetVirtualPanel.h"

#include <QLabel>
#include <QTime>
#include <QTimer>

// The device page: the replica rendered for the console's touch screen and function keys.

void WidgetMixer::scheduleFunctionKeyRender()
{
    QTimer::singleShot(FunctionKeyRenderDelayMs, this, &WidgetMixer::onFunctionKeyLedRender);
}

void WidgetMixer::showDisconnectMask(bool shown)
{
    m_connected = !shown;
    if (shown && m_comMode == AudioMixer::MIX_COM_AUDIO_MIXER) {
        updateHotKeyComDrawer();
        switchProfileList();
        setPluginInfoData(false);
        setupMixerDashBoardFocus(-1);
        m_knobInfoCell->closeAudioEffectDialog();
    }
}

void WidgetMixer::onShowDisconnectMask(bool shown)
{
    showDisconnectMask(shown);
}

// Rendering ----------------------------------------------------------------------------

const QImage &WidgetMixer::renderReplica(bool showPicture)
{
    // The label shares the replica's pixels; letting go of them first spares a full copy
    // when the replica is drawn into again.
    ui->bgWidgets->clear();
    // The replica's own top-left 1552 x 764 area.
    const QImage &replica = m_virtualPanel->renderReplica(QSize(RenderWidth, RenderHeight));
    // The half-size picture is kept only where someone sees it, or when the function-key
    // pictures are cut from it.
    m_pictureCurrent = showPicture || pictureSeen();
    if (m_pictureCurrent) {
        ui->bgWidgets->setScaledContents(true);
        ui->bgWidgets->setPixmap(QPixmap::fromImage(replica));
    }
    return replica;
}

bool WidgetMixer::pictureSeen() const
{
    return isVisible() && !window()->isMinimized();
}

void WidgetMixer::onTouchPanelRender()
{
    // The replica is drawn again only when something on it changed; without its window (closed
    // at quit) on every tick.
    const bool watching = m_replicaWatcher->isWatching();
    if (m_replicaWatcher->takeChanged() || !watching) {
        m_frame = QImage();
        renderReplica(false);
        m_replicaWatcher->takeChanged(); // the repaints drawing itself asked for are drawn
    } else if (!m_pictureCurrent && pictureSeen()) {
        renderReplica(false); // shown again after changes nobody saw
    }
    // An unchanged picture is not repainted, so the pointer's frame and hover marks follow
    // the pointer from here rather than from the picture's repaints.
    if (pictureSeen())
        updatePointerFeedback();
    // Read once at start rather than parsing the settings file on every tick.
    if (m_engineeringMode) {
        ++m_frameCount;
        const qint64 now = MixerPage::msecsSinceMidnight();
        if (now - m_lastRateTime > 1000) {
            ui->lblUiFps->setText(
                QStringLiteral("%1/%2").arg(m_frameCount).arg(QString::number(renderTransferFPS, 'g', 6)));
            m_lastRateTime = now;
            m_frameCount = 0;
        }
    }

    if (!m_connected)
        m_frame = QImage();
    if (m_dragging || !m_connected)
        return;
    // An unchanged replica sends the very same picture, which the screen recognises at once.
    if (m_frame.isNull())
        m_frame = m_virtualPanel->lastReplica().copy(ScreenX, ScreenY, ScreenWidth, ScreenHeight);
    emit eventDidDispatch(this, MixerPage::CodeTouchPanelRendered, m_frame);
}

QMap<int, QString> WidgetMixer::getFunctionKeyPluginsId() const
{
    QMap<int, QString> keys;
    for (int k = 0; k < 4; ++k)
        keys.insert(k, QString());
    for (const QPointer<QWidget> &overlay : m_overlays) {
        if (!overlay)
            continue;
        const int key = getFunctionKeyPosWithId(overlay->objectName());
        if (key >= 0 && key < 4)
            keys[key] = overlay->objectName();
    }
    return keys;
}

void WidgetMixer::onFunctionKeyLedRender()
{
    // Cut the keys from a fresh picture, not one up to a tick old.
    renderReplica(true);
    const QMap<int, QString> keys = getFunctionKeyPluginsId();
    for (int i = 0; i < keys.size() && i < 4; ++i) {
        QImage image;
        setupFunctionKeyRender(i, image, m_functionKeyLedMode, m_functionKeyAppColor, m_functionKeySettingColor);
        emit eventDidDispatch(this, MixerPage::CodeFunctionKeyIconRendered, QVariantList { i, image });
    }
}

void WidgetMixer::setupFunctionKeyRender(int key, QImage &image, int mode, QColor appColor, QColor settingColor)
{
    Q_UNUSED(mode); // the stored light mode applies, as the controller stored it just before
    if (key < 0 || key > 3)
        return;
    const QString id = getFunctionKeyPluginsId().value(key);
    QColor light(0, 0, 0, 255);
    image = QImage();
    if (!id.isEmpty()) {
        image = renderKeySlot(key);
        light = getImageDominantColor(image);
    }
    m_virtualPanel->setFunctionKeyColor(key, light, m_functionKeyLedMode, appColor, settingColor);
}

QImage WidgetMixer::getFunctionKeySnapshot(int key) const
{
    if (key < 0 || key > 3)
        return QImage();
    return renderKeySlot(key);
}

QImage WidgetMixer::renderKeySlot(int key) const
{
    QLabel *const keySlots[4] = { ui->imgFK_A, ui->imgFK_B, ui->imgFK_C, ui->imgFK_D };
    QLabel *slot = keySlots[key];
    QPixmap pixmap(slot->size());
    pixmap.fill(Qt::black);
    const_cast<WidgetMixer *>(this)->render(&pixmap, QPoint(0, 0),
        QRegion(QRect(QPoint(slot->x() + 1, slot->y()), slot->size())),
        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return pixmap.toImage();
}

void WidgetMixer::updateFunctionKeyLedSetting(int mode, QColor appColor, QColor settingColor)
{
    m_functionKeyLedMode = mode;
    m_functionKeyAppColor = appColor;
    m_functionKeySettingColor = settingColor;
}

void WidgetMixer::setWidgetsBg(const QImage &image)
{
    m_virtualPanel->setHotkeyWidgetsBg(QPixmap::fromImage(image));
}

void WidgetMixer::setupBorderTransparency(int alpha, bool autoHide)
{
    m_virtualPanel->setBorderTransparency(alpha);
    m_virtualPanel->setBorderAutoHide(autoHide);
    m_virtualPanel->execBorderTransparency(false);
}
