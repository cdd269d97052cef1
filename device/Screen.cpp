/*
 * Drives one console screen: init() wires the library's touch, gesture and render-status signals
 * and the two timers. After that, each frame-timer tick takes the oldest queued image, skips it
 * when it equals the picture last shown, and otherwise sends it as a JPEG frame. Touch points
 * become grid cells: a press and release in the same cell is a tap, while a gesture reported
 * during the press takes the tap's place. Brightness changes wait on a single-shot timer and then
 * go out as a device task. The shared isFwUpdating flag holds back every console command while
 * firmware is being written.
 */
#include "device/Screen.h"

#include "device/ClickableButton.h"
#include "device/DeviceTaskThread.h"
#include "device/IsFwUpdating.h"
#include "platform/ImageFile.h"

#include <kd520core/KdCore.h>

#include <QPainter>
#include <QtDebug>

#include <cmath>
#include <memory>

namespace {
// Lower qualities tried, best first, when a frame at quality 90 is over the size limit.
constexpr int kFallbackQualities[] = { 75, 60, 45, 30, 20, 10 };

// One encoder per thread, so calls of the static encodeFrame from different threads never share
// encoder state.
bool encodeJpeg(const QImage &image, int quality, QByteArray &data)
{
    thread_local FrameEncoder encoder;
    return encoder.compress(image, quality, data);
}

constexpr QPainter::RenderHints kHints = QPainter::Antialiasing | QPainter::TextAntialiasing;
} // namespace

Screen::Screen(KdSdk::KdCore *core, int id, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_id(id)
    , m_encoder(kJpegQuality, kMaxFrameBytes)
{
    // The timer runs from construction, but its ticks reach onUpdate only once init() has
    // connected it; 66 ms is about 15 frames a second.
    m_frameTimer.start(kDefaultFrameIntervalMs);
    if (m_core) {
        const QSize panel = m_core->getPanelSize();
        m_width = panel.width();
        m_height = panel.height();
        // Fills the current backlight and its range; without a core, size and brightness all stay
        // 0.
        m_core->getBackLight(m_brightness, m_brightnessMin, m_brightnessMax);
    }
}

Screen::~Screen() = default;

void Screen::init()
{
    if (m_core) {
        // UniqueConnection lets init() run again without calling any handler twice.
        connect(m_core, &KdSdk::KdCore::touchEvent, this, &Screen::onTouchEvent, Qt::UniqueConnection);
        connect(m_core, &KdSdk::KdCore::gestureEvent, this, &Screen::onGestureEvent, Qt::UniqueConnection);
        connect(m_core, &KdSdk::KdCore::renderStatus, this, &Screen::onRenderStatus, Qt::UniqueConnection);
    }
    m_brightnessTimer.setSingleShot(true);
    m_brightnessTimer.setInterval(kBrightnessDelayMs);
    connect(&m_brightnessTimer, &QTimer::timeout, this, &Screen::onChangePanelBright, Qt::UniqueConnection);
    connect(&m_frameTimer, &QTimer::timeout, this, &Screen::onUpdate, Qt::UniqueConnection);
}

void Screen::getResolution(int &width, int &height) const
{
    width = m_width;
    height = m_height;
}

void Screen::getGridRule(int &columns, int &rows) const
{
    columns = m_columns;
    rows = m_rows;
}

void Screen::setGridRule(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
}

void Screen::pushFrameBuffer(const QImage &image)
{
    // Drops the oldest images first: with 3 queued, a fourth push discards the first, so a slow
    // timer shows recent pictures rather than old ones.
    while (m_images.size() >= kMaxQueuedImages)
        m_images.removeFirst();
    m_images.append(image);
}

QImage Screen::getLastFrame() const
{
    // The newest queued image, not the one shown; null once the timer has drained the queue.
    return m_images.isEmpty() ? QImage() : m_images.last();
}

void Screen::setFPS(int fps)
{
    if (fps > kMaxFps) {
        qWarning("[%s] Set fps failed, max fps is %d.", Q_FUNC_INFO, kMaxFps);
        return;
    }
    if (fps < 1) {
        qWarning("[%s] Set fps failed, fps %d is below 1.", Q_FUNC_INFO, fps);
        return;
    }
    // Whole milliseconds: 15 fps gives 66 ms, 7 fps gives 142 ms.
    m_frameTimer.start(1000 / fps);
}

void Screen::onRenderStatus(int result, qint64)
{
    if (result != 0)
        m_shown = QImage(); // the console may show part of it: the next tick sends it whole
}

void Screen::setBackgroundSetting(const BackgroundSetting &setting)
{
    m_background = setting;
}

QImage Screen::getBackground(const QSize &size) const
{
    // An empty or negative size falls back to the panel's own resolution.
    if (size.width() < 1 || size.height() < 1)
        return getBackground(m_background, QSize(m_width, m_height));
    return getBackground(m_background, size);
}

QImage Screen::getBackground(const BackgroundSetting &setting, const QSize &size)
{
    const int W = size.width();
    const int H = size.height();
    if (W < 1 || H < 1)
        return QImage();

    if (setting.getBackgroundMode() == BackgroundSetting::BG_MODE_COLOR) {
        QImage image(W, H, QImage::Format_RGB32);
        image.fill(setting.getColor());
        return image;
    }
    // The display mode is range-checked because the stored value is taken as an int and may lie
    // outside FILL..CENTER.
    if (setting.getBackgroundMode() != BackgroundSetting::BG_MODE_IMAGE
        || int(setting.getDisplayMode()) < BackgroundSetting::DISPLAY_FILL
        || int(setting.getDisplayMode()) > BackgroundSetting::DISPLAY_CENTER) {
        qWarning("[%s] Unexpect background mode", Q_FUNC_INFO);
        return QImage();
    }

    // A file the user chose: read within bounds, decoded once while it stays as it is.
    const QImage picture = ImageFile::read(setting.getImagePath());
    if (picture.isNull())
        return QImage();

    switch (setting.getDisplayMode()) {
    case BackgroundSetting::DISPLAY_FILL: {
        // Covers the panel and then crops the centre: a 1600x900 picture on an 800x600 panel
        // scales to about 1067x600 and loses 133 columns on each side.
        const QImage scaled = picture.scaled(W, H, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return scaled.copy((scaled.width() - W) / 2, (scaled.height() - H) / 2, W, H);
    }
    case BackgroundSetting::DISPLAY_FIT: {
        // Whole picture kept, centred on black bars along the short side.
        const QImage scaled = picture.scaled(W, H, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage result(W, H, scaled.format());
        result.fill(Qt::black);
        QPainter painter(&result);
        painter.setRenderHints(kHints);
        painter.drawImage((W - scaled.width()) / 2, (H - scaled.height()) / 2, scaled);
        return result;
    }
    case BackgroundSetting::DISPLAY_STRETCH:
        return picture.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case BackgroundSetting::DISPLAY_TILE: {
        QImage result(W, H, picture.format());
        result.fill(Qt::black);
        QPainter painter(&result);
        painter.setRenderHints(kHints);
        // Tiles from the top-left corner; the last row and column are clipped by the result's
        // bounds.
        for (int y = 0; y < H; y += picture.height()) {
            for (int x = 0; x < W; x += picture.width())
                painter.drawImage(x, y, picture);
        }
        return result;
    }
    case BackgroundSetting::DISPLAY_CENTER: {
        const int w = picture.width();
        const int h = picture.height();
        QImage result(W, H, picture.format());
        result.fill(Qt::black);
        QPainter painter(&result);
        painter.setRenderHints(kHints);
        // Each axis is handled on its own: a smaller side is centred on black, a larger one is
        // cropped centrally, so a 1000-wide picture on an 800-wide panel shows its columns 100 to
        // 899.
        const QPoint target(w < W ? (W - w) / 2 : 0, h < H ? (H - h) / 2 : 0);
        const QRect source(w > W ? (w - W) / 2 : 0, h > H ? (h - H) / 2 : 0, qMin(W, w), qMin(H, h));
        painter.drawImage(target, picture, source);
        return result;
    }
    }
    return QImage();
}

void Screen::setPowerSaving(int seconds)
{
    if (isFwUpdating || !m_core)
        return;
    const bool enabled = seconds > 0;
    // The library takes whole minutes: 90 seconds becomes 1 minute. m_powerSaving keeps the
    // seconds only when the console accepted them.
    const uchar minutes = uchar(seconds / 60);
    if (m_core->setPowerSaving(enabled, minutes) == 0) {
        m_powerSaving = seconds;
        qDebug("{setPowerSaving} %d sec = %d minute", seconds, int(minutes));
    }
}

void Screen::startPowerSaving()
{
    if (isFwUpdating || !m_core)
        return;
    if (m_core->startPowerSaving() == 0)
        qDebug("{startPowerSaving}");
}

void Screen::stopPowerSaving()
{
    if (isFwUpdating || !m_core)
        return;
    m_shown = QImage(); // whatever the console shows after waking, the picture goes out again
    if (m_core->stopPowerSaving() == 0)
        qDebug("{stopPowerSaving}");
}

void Screen::setBrightness(uchar value)
{
    m_brightness = value;
    // Restarting the timer each time means quick slider moves send only the last value, 100 ms
    // after the final change.
    m_brightnessTimer.start(kBrightnessDelayMs);
}

void Screen::getBrightnessRange(uchar &minimum, uchar &maximum) const
{
    minimum = m_brightnessMin;
    maximum = m_brightnessMax;
}

int Screen::showDeviceOpening()
{
    if (isFwUpdating || !m_core)
        return 0;
    // Frames stay stopped after this until setFPS starts the timer again.
    m_frameTimer.stop();
    m_shown = QImage();
    m_core->showDeviceOpening();
    return 0;
}

void Screen::calculateMixResult(const QImage &base, const QImage &overlay, QImage &result)
{
    // The result must already have the wanted size: it is cleared to transparent, the base is
    // drawn over it, and the overlay is blended in with Overlay mode.
    QPainter painter(&result);
    painter.setRenderHints(kHints);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(result.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, base);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.drawImage(0, 0, overlay);
}

int Screen::encodeFrame(const QImage &image, const QSize &size, QByteArray &data, int *startQuality)
{
    const QImage scaled = FrameEncoder::toSize(image, size);
    // The first try is always at quality 90; a fallback is tried only when that is too large.
    if (!encodeJpeg(scaled, kJpegQuality, data))
        return -1;
    if (data.size() <= kMaxFrameBytes)
        return kJpegQuality;

    // Without startQuality the fallbacks run from 75 down; with it, higher ones are skipped, so a
    // start of 45 tries 45, 30, 20, then 10.
    const int start = startQuality ? *startQuality : kFallbackQualities[0];
    for (const int quality : kFallbackQualities) {
        if (quality > start)
            continue;
        if (!encodeJpeg(scaled, quality, data))
            return -1;
        if (data.size() <= kMaxFrameBytes) {
            if (startQuality)
                *startQuality = quality;
            return quality;
        }
    }
    return -1;
}

void Screen::onChangePanelBright()
{
    if (isFwUpdating)
        return;
    qDebug("{%s} set screen brightness: %d", Q_FUNC_INFO, int(m_brightness));
    // Brightness is not set here: the value goes out as a back-light device task.
    emit deviceTask(this, DeviceTaskThread::TASK_BACK_LIGHT, QVariant(int(m_brightness)));
}

void Screen::onUpdate()
{
    if (isFwUpdating || m_images.isEmpty())
        return;
    // One image per tick, oldest first; a queue of 3 drains in 3 ticks.
    const QImage image = m_images.takeFirst();
    if (image.isNull() || !m_core)
        return;
    // The console keeps showing the last frame: an unchanged picture costs no encoding
    // and no transfer (and leaves commands free of the hold-off after a frame).
    if (!m_shown.isNull() && image == m_shown)
        return;

    auto frame = std::make_unique<KdSdk::Frame>();
    // The encoder returns the quality it used; a value other than m_quality is logged once per
    // screen, not on every frame.
    const int quality = m_encoder.encode(image, QSize(m_width, m_height), frame->data);
    if (quality > 0 && quality != m_quality && !m_oversizeLogged) {
        m_oversizeLogged = true;
        qWarning("[%s] Frame over %d bytes at quality %d, sent at quality %d.", Q_FUNC_INFO, kMaxFrameBytes, m_quality,
            quality);
    }
    if (m_core->pushFrame(frame.get()) < 0) {
        qWarning("[%s] Render failed.", Q_FUNC_INFO);
        return; // the refused frame is still ours: unique_ptr deletes it
    }
    frame.release(); // the library owns it now
    // Recorded only after the library accepted the frame, so a refused frame is sent again on the
    // next tick when the same picture is queued.
    m_shown = image;
}

Screen::Cell Screen::cellOf(double fx, double fy) const
{
    // Cell index is the fraction divided by the cell width: fx 0.5 on 3 columns gives 0.5 / 0.333
    // = 1.5, truncated to column 1.
    const double cw = 1.0 / m_columns;
    const double rh = 1.0 / m_rows;
    // A point on the right or bottom edge belongs to the last cell, not one past it.
    const int column = qMin(int(std::trunc(fx / cw)), m_columns - 1);
    const int row = qMin(int(std::trunc(fy / rh)), m_rows - 1);
    return { column, row };
}

void Screen::clearTouch()
{
    // A zero start point is what marks "no press in progress" for onTouchEvent.
    m_x0 = m_y0 = m_x1 = m_y1 = 0;
    m_gestureSeen = false;
    m_gesture = -1;
}

void Screen::onTouchEvent(quint16 x, quint16 y)
{
    // Nothing can be mapped until both the panel size and the grid are known.
    if (m_width < 1 || m_height < 1 || m_columns < 1 || m_rows < 1)
        return;
    const double fx = double(x) / m_width;
    const double fy = double(y) / m_height;
    if (!(fx >= 0.0 && fx <= 1.0 && fy >= 0.0 && fy <= 1.0))
        return;

    // The panel reports a lift as the point (0, 0).
    const bool release = x == 0 && y == 0;
    const bool inProgress = !(m_x0 == 0 && m_y0 == 0);
    // A lift with no press in progress only clears any touch display.
    if (!inProgress) {
        if (release) {
            emit touched(0, 0);
            return;
        }
        m_x0 = m_x1 = fx;
        m_y0 = m_y1 = fy;
        m_touchStartMs = ClickableButton::monotonicMs();
        const Cell cell = cellOf(m_x0, m_y0);
        emit screenKeyDown(cell.column, cell.row);
        emit touched(fx, fy);
        return;
    }
    if (!release) {
        m_x1 = fx;
        m_y1 = fy;
        emit touched(fx, fy);
        return;
    }

    // Key-up goes to the cell where the press began, wherever the finger ended.
    const Cell start = cellOf(m_x0, m_y0);
    emit screenKeyUp(start.column, start.row);
    if (m_gestureSeen) {
        // A gesture counts only within 500 ms of the press; a slower swipe raises neither the
        // gesture nor a tap.
        if (ClickableButton::monotonicMs() - m_touchStartMs < kGestureWindowMs)
            emit eventReceived(EVENT(m_gesture));
    } else if (cellOf(m_x1, m_y1) == start) {
        emit triggered(start.column, start.row);
    }
    clearTouch();
    emit touched(0, 0);
}

void Screen::onGestureEvent(quint8 bits)
{
    int gesture;
    // Only a single set bit names a gesture; zero or combined bits are rejected and leave any
    // pending gesture unchanged.
    switch (bits) {
    case 1:
        gesture = EVENT_0;
        break;
    case 2:
        gesture = EVENT_1;
        break;
    case 4:
        gesture = EVENT_2;
        break;
    case 8:
        gesture = EVENT_3;
        break;
    default:
        qWarning("[%s] Recieved unknown screen event(%d).", Q_FUNC_INFO, int(bits));
        return;
    }
    // Held until the lift; a later report in the same press overwrites it.
    m_gesture = gesture;
    m_gestureSeen = true;
}
