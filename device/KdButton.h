#pragma once

#include <QColor>
#include <QImage>

#include "device/ClickableButton.h"

// One function key: its press state plus what its light shows (picture colour, brightness).
class KdButton : public ClickableButton {
    Q_OBJECT
public:
    using Event = ClickableButton::Event;

    // Contact bounce: a change this soon after a release is not a real press.
    static constexpr qint64 kDebounceMs = 16;

    explicit KdButton(int id, QObject *parent = nullptr);

    void setCurrentStatus(Sataus status) override;

    void setPluginIcon(const QImage &image);
    QImage getPluginIcon() const { return m_pluginIcon; }
    void setPluginColor(const QColor &color);
    // Reading the colour counts as having shown it: the refresh flag is cleared.
    QColor getPluginColor();
    void setBrightness(int brightness);
    int getBrightness() const { return m_brightness; }
    bool isNeedRefresh() const { return m_refresh; }
    void setRefresh(bool refresh) { m_refresh = refresh; }

private:
    qint64 m_lastReleaseMs;
    int m_brightness = 100;
    QImage m_pluginIcon;
    QColor m_pluginColor;
    bool m_refresh = false;
};
