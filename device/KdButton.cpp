/*
 * Debounces a key's press reports and keeps the colour its light should show. A refresh flag is
 * set on every colour change and cleared when the colour is read.
 */
#include "device/KdButton.h"

#include "device/ImageDominantColor.h"

KdButton::KdButton(int id, QObject *parent)
    : ClickableButton(id, parent)
    , m_lastReleaseMs(monotonicMs())
{
}

void KdButton::setCurrentStatus(Sataus status)
{
    const qint64 now = monotonicMs();
    // Any report within 16 ms of the last release is dropped. After a release at 100 ms, a press
    // at 110 ms is ignored and one at 120 ms passes.
    if (now - m_lastReleaseMs < kDebounceMs)
        return;
    const bool releasing = status == RELEASED && getCurrentStatus() == PRESSED;
    ClickableButton::setCurrentStatus(status);
    // Only a real release starts the bounce window; the "still up" repeats of
    // every report must not keep an idle key deaf.
    if (releasing)
        m_lastReleaseMs = now;
}

void KdButton::setPluginIcon(const QImage &image)
{
    const QColor color = getImageDominantColor(image);
    if (color == m_pluginColor)
        return;
    m_pluginIcon = image;
    m_pluginColor = color;
    m_refresh = true;
}

void KdButton::setPluginColor(const QColor &color)
{
    m_pluginColor = color;
    m_refresh = true;
}

QColor KdButton::getPluginColor()
{
    m_refresh = false;
    return m_pluginColor;
}

void KdButton::setBrightness(int brightness)
{
    brightness = qBound(0, brightness, 100);
    if (brightness == m_brightness)
        return;
    m_brightness = brightness;
    const QColor hsv = m_pluginColor.toHsv();
    // Hue and saturation are kept and only the value follows brightness: 50 gives 50 * 255 / 100 =
    // 127.
    m_pluginColor = QColor::fromHsv(hsv.hsvHue(), hsv.hsvSaturation(), brightness * 255 / 100, 255);
    m_refresh = true;
}
