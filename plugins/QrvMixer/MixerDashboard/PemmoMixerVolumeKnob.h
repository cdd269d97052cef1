#pragma once

#include "plugins/QrvMixer/MixerDashboard/QrvMixerDashboard.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QLabel;
class DashboardImageLabel;

// The ring knob of one mixer input on the dashboard's face: the volume or the live
// peak as an arc around a knob picture, the volume as a number, a mute mark. Every
// setter queues one refresh, which reads the state when it runs.
class PemmoMixerVolumeKnob : public QWidget {
    Q_OBJECT
public:
    // One painted arc: from the start angle, `span` sixteenths of a degree (clockwise
    // when negative) in `color`.
    struct Arc {
        QColor color;
        int span;
        bool operator==(const Arc &other) const { return color == other.color && span == other.span; }
    };
    static constexpr int kStartAngle = 240 * 16;
    static constexpr int kFullSpan = -300 * 16;

    explicit PemmoMixerVolumeKnob(QWidget *parent = nullptr);

    void setKnobTitle(const QString &title);
    void setKnobImage(const QString &path);
    void setKnobVolume(int volume);
    void setKnobPeak(int peak);
    void setMuted(bool muted);
    void setKnobType(QrvMixerDashboard::Type type);

    QrvMixerDashboard::Type knobType() const { return m_type; }
    int volume() const { return m_volume; }
    int peak() const { return m_peak; }
    bool isMuted() const { return m_muted; }
    int refreshCount() const { return m_refreshes; }

    // The arcs the knob paints for this state, bottom first. Arcs of no length are left out.
    QList<Arc> arcs() const;
    static int spanOf(int percent);

    static const QColor kVolumeColor;
    static const QColor kMutedVolumeColor;
    static const QColor kTrackColor;
    static const QColor kPeakGreen;
    static const QColor kPeakYellow;
    static const QColor kPeakRed;

signals:
    void updateKnobNow();

public slots:
    void nextFrame();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_widgetKnob;
    QLabel *m_lblVolume;
    DashboardImageLabel *m_lblBackground;
    DashboardImageLabel *m_bgVolume;
    QLabel *m_lblTitle;

    QrvMixerDashboard::Type m_type = QrvMixerDashboard::VOLUME;
    int m_volume = 50;
    int m_peak = 0;
    bool m_muted = false;
    QColor m_volumeColor;
    QColor m_mutedVolumeColor;
    QColor m_trackColor;
    QColor m_green;
    QColor m_yellow;
    QColor m_red;
    int m_refreshes = 0;
};
