#pragma once

#include "plugins/QrvMixer/MixerDashboard/QrvMixerDashboard.h"

#include <QList>
#include <QMap>
#include <QWidget>

class DashboardImageLabel;
class PemmoMixerOutputKnob;
class PemmoMixerVolumeKnob;

// The mixer dashboard's face, 782 x 340 (5 x 3 cells of the touch screen): the
// output tiles on the left, the six input ring knobs right of the divider. The
// plug-in addresses knobs by number; this turns the numbers into widgets.
class WidgetMixerDashboardIcon : public QWidget {
    Q_OBJECT
public:
    explicit WidgetMixerDashboardIcon(QWidget *parent = nullptr);

    void setMixerMode(QrvMixerDashboard::Mode mode);
    void lockKnob(QrvMixerDashboard::Knob knob);
    void setKnobInputType(QrvMixerDashboard::Type type);
    void setKnobOutputType(QrvMixerDashboard::Type type);
    void setKnobVolume(QrvMixerDashboard::Knob knob, int volume);
    void setKnobPeak(QrvMixerDashboard::Knob knob, int peak);
    void setMuted(QrvMixerDashboard::Knob knob, bool muted);

    // Tiles in the order master, creator, audience; ring knobs mic, line in, console,
    // system, game, chat.
    const QList<PemmoMixerOutputKnob *> &outputKnobs() const { return m_outputKnobs; }
    const QList<PemmoMixerVolumeKnob *> &volumeKnobs() const { return m_volumeKnobs; }

private:
    PemmoMixerVolumeKnob *ringKnob(QrvMixerDashboard::Knob knob) const;

    DashboardImageLabel *m_lblMask;
    QWidget *m_widgetCreator;
    QWidget *m_widgetAudience;
    QWidget *m_widgetMaster;
    QWidget *m_widgetTag;
    QList<PemmoMixerOutputKnob *> m_outputKnobs;
    QList<PemmoMixerVolumeKnob *> m_volumeKnobs;
    QMap<int, int> m_knobIndex; // knob number -> ring-knob index
};
