#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

// The touch screen's background: a picture or a plain colour, how a picture is
// fitted, and the sleep delay the settings page keeps with it.
class BackgroundSetting {
public:
    // Fixed underlying type: stored values are taken as they come, out-of-range ones included.
    enum BG_MODE : int { BG_MODE_IMAGE = 0, BG_MODE_COLOR = 1 };
    enum DISPLAY_MODE : int {
        DISPLAY_FILL = 0,
        DISPLAY_FIT = 1,
        DISPLAY_STRETCH = 2,
        DISPLAY_TILE = 3,
        DISPLAY_CENTER = 4,
    };

    BackgroundSetting() = default;

    BG_MODE getBackgroundMode() const { return m_backgroundMode; }
    void setBackgroundMode(BG_MODE mode) { m_backgroundMode = mode; }
    DISPLAY_MODE getDisplayMode() const { return m_displayMode; }
    void setDisplayMode(DISPLAY_MODE mode) { m_displayMode = mode; }
    QString getImagePath() const { return m_imagePath; }
    void setImagePath(const QString &path) { m_imagePath = path; }
    QColor getColor() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int getPowerSaving() const { return m_powerSaving; }
    void setPowerSaving(int seconds) { m_powerSaving = seconds; }

    QString toString() const;
    // False (record unchanged) unless the text is a JSON object holding all five keys.
    bool fromString(const QString &text);

private:
    BG_MODE m_backgroundMode = BG_MODE_IMAGE;
    DISPLAY_MODE m_displayMode = DISPLAY_FILL;
    QString m_imagePath;
    QColor m_color;
    int m_powerSaving = 0;
};

Q_DECLARE_METATYPE(BackgroundSetting)
