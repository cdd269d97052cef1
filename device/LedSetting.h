#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

#include <kd520core/KdCore.h>

// One light section's setting (function keys, volume indicators or surround lights),
// stored as compact JSON and turned into the library's command record.
class LedSetting {
public:
    // Fixed underlying type: stored values are taken as they come, out-of-range ones included.
    enum LED_SECTION : int { SECTION_NONE = 0, SECTION_FUNCTION_KEY = 1, SECTION_VOLUME = 2, SECTION_SURROUND = 3 };
    enum LED_MODE : int {
        MODE_OFF = 0,
        MODE_CONSTANT = 1,
        MODE_IMAGE_COLOR = 2,
        MODE_BREATHE = 3,
        MODE_RAINBOW_BREATHE = 4,
        MODE_BLINK = 5,
        MODE_RAINBOW_BLINK = 6,
        MODE_WAVE = 7,
        MODE_VOLUME_INDICATOR = 8,
    };

    LedSetting() = default;
    explicit LedSetting(LED_SECTION section);

    LED_SECTION getSection() const { return m_section; }
    void setSection(LED_SECTION section) { m_section = section; }
    LED_MODE getMode() const { return m_mode; }
    void setMode(LED_MODE mode) { m_mode = mode; }
    QColor getColor() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int getSpeed() const { return m_speed; }
    void setSpeed(int speed) { m_speed = speed; }
    bool getPeakEnable() const { return m_peakEnable; }
    void setPeakEnable(bool enable) { m_peakEnable = enable; }

    QString toString() const;
    // False (record unchanged) unless the text is a JSON object holding all five keys.
    bool fromString(const QString &text);

    KdSdk::LedControl getLedControl() const;

    void print() const;
    static void printLedControl(const KdSdk::LedControl &control);

private:
    LED_SECTION m_section = SECTION_NONE;
    LED_MODE m_mode = MODE_OFF;
    QColor m_color = QColor(0, 0, 255);
    int m_speed = 0;
    bool m_peakEnable = false;
};

Q_DECLARE_METATYPE(LedSetting)
Q_DECLARE_METATYPE(KdSdk::LedControl)
