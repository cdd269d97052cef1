/*
 * Builds the mixer dashboard face at a fixed 782 x 340 and gives the plug-in one place to drive
 * it. The constructor lays out a background image, three output tile boxes on the left, a divider
 * image, and six input ring knobs in two rows of three. It also fills the lists and the
 * knob-number map that every setter reads, so no setter can be used before construction ends.
 * setMixerMode picks which output tiles show. lockKnob marks one of the two dual-mix tiles. The
 * per-knob setters resolve a knob number through m_knobIndex to a ring knob and silently skip
 * numbers that were never mapped.
 */
#include "plugins/QrvMixer/MixerDashboard/WidgetMixerDashboardIcon.h"

#include "plugins/QrvMixer/MixerDashboard/DashboardImageLabel.h"
#include "plugins/QrvMixer/MixerDashboard/MixerDashboardResources.h"
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerOutputKnob.h"
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerVolumeKnob.h"

#include <QtDebug>

using namespace QrvMixerDashboard;

namespace {
// Makes a named, positioned plain child box; placeIn later puts a knob at its (0, 0), so this
// geometry alone decides where each knob appears on the face.
QWidget *container(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Places a widget made without parent into its container, as the face's form does.
template <typename T> T *placeIn(QWidget *box, T *widget)
{
    widget->setParent(box);
    widget->move(0, 0);
    widget->show();
    return widget;
}
} // namespace

WidgetMixerDashboardIcon::WidgetMixerDashboardIcon(QWidget *parent)
    : QWidget(parent)
{
    // Runs before any setImage call below, since every image here is given as a ":/images/..."
    // resource path.
    MixerDashboardResources::init();
    setObjectName(QStringLiteral("WidgetMixerDashboardIcon"));
    setFixedSize(782, 340);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0);"));

    m_lblMask = new DashboardImageLabel(this);
    m_lblMask->setObjectName(QStringLiteral("lblMask"));
    m_lblMask->setGeometry(0, 0, 782, 340);
    m_lblMask->setScaledContents(true);
    m_lblMask->setImage(QStringLiteral(":/images/img_widget_volume_bg.png"));

    m_widgetCreator = container(this, "widgetCreator", QRect(64, 18, 120, 148));
    m_widgetAudience = container(this, "widgetAudience", QRect(64, 176, 120, 148));
    // The master box sits vertically between the creator box (y 18) and the audience box (y 176),
    // so it takes their place when only it is visible.
    m_widgetMaster = container(this, "widgetMaster", QRect(64, 90, 120, 148));
    m_widgetTag = container(this, "widgetTag", QRect(212, 14, 72, 312));
    auto *divider = new DashboardImageLabel(m_widgetTag);
    divider->setObjectName(QStringLiteral("lblTag"));
    divider->setGeometry(0, 0, 72, 312);
    divider->setImage(QStringLiteral(":/images/img_widget_volume_line.png"));

    struct Input {
        const char *box;
        QRect geometry;
        const char *title;
        const char *muteImage;
    };
    // Row order matters: row i becomes ring index i and knob number MIC + i, so mic, line in,
    // console, system, game, chat must keep the order of those knob numbers. Only the mic uses its
    // own mute image.
    const Input inputs[] = {
        { "widgetMic", QRect(304, 18, 120, 148), "MIC", ":/images/img_widget_mic_mute.png" },
        { "widgetLineIn", QRect(456, 18, 120, 148), "LINE IN", ":/images/img_widget_mute.png" },
        { "widgetConsole", QRect(608, 18, 120, 148), "CONSOLE", ":/images/img_widget_mute.png" },
        { "widgetSystem", QRect(304, 176, 120, 148), "SYSTEM", ":/images/img_widget_mute.png" },
        { "widgetGame", QRect(456, 176, 120, 148), "GAME", ":/images/img_widget_mute.png" },
        { "widgetChat", QRect(608, 176, 120, 148), "CHAT", ":/images/img_widget_mute.png" },
    };

    // The face starts in the single-mix layout, with only the master tile showing until
    // setMixerMode says otherwise.
    m_widgetCreator->hide();
    m_widgetAudience->hide();

    // Boxes and masks are paired by position, so m_outputKnobs ends up master, creator, audience;
    // lockKnob depends on that order through indices 1 and 2.
    QWidget *tileBoxes[] = { m_widgetMaster, m_widgetCreator, m_widgetAudience };
    const Mask masks[] = { Mask::MASTER, Mask::CREATOR, Mask::AUDIENCE };
    for (int i = 0; i < 3; ++i) {
        auto *tile = placeIn(tileBoxes[i], new PemmoMixerOutputKnob(masks[i]));
        tile->setKnobLocked(false);
        m_outputKnobs.append(tile);
    }
    for (int i = 0; i < 6; ++i) {
        QWidget *box = container(this, inputs[i].box, inputs[i].geometry);
        auto *knob = placeIn(box, new PemmoMixerVolumeKnob);
        knob->setKnobTitle(QLatin1String(inputs[i].title));
        knob->setKnobImage(QLatin1String(inputs[i].muteImage));
        m_volumeKnobs.append(knob);
        // Maps knob number to list index; for example MIC + 2 maps to 2, which is the CONSOLE
        // knob. Any number never inserted, such as an output knob, finds no ring knob.
        m_knobIndex.insert(MIC + i, i);
    }
}

void WidgetMixerDashboardIcon::setMixerMode(Mode mode)
{
    // Any mode other than SINGLE counts as dual: master is hidden and creator and audience are
    // shown, or the reverse.
    const bool dual = mode != SINGLE;
    m_widgetMaster->setVisible(!dual);
    m_widgetCreator->setVisible(dual);
    m_widgetAudience->setVisible(dual);
}

void WidgetMixerDashboardIcon::lockKnob(Knob knob)
{
    qDebug() << "[WidgetMixerDashboardIcon][LockKnob]" << int(knob);
    // Only CREATOR and AUDIENCE change anything, and locking one unlocks the other, so at most one
    // of the two tiles is locked; any other knob is only logged.
    if (knob == CREATOR) {
        qDebug() << "[WidgetMixerDashboardIcon][LockKnob][Creator]";
        m_outputKnobs.at(1)->setKnobLocked(true);
        m_outputKnobs.at(2)->setKnobLocked(false);
    } else if (knob == AUDIENCE) {
        qDebug() << "[WidgetMixerDashboardIcon][LockKnob][Audience]";
        m_outputKnobs.at(1)->setKnobLocked(false);
        m_outputKnobs.at(2)->setKnobLocked(true);
    }
}

void WidgetMixerDashboardIcon::setKnobInputType(Type type)
{
    // Applies the type to all six ring knobs; output tiles are not touched.
    for (PemmoMixerVolumeKnob *knob : qAsConst(m_volumeKnobs))
        knob->setKnobType(type);
}

void WidgetMixerDashboardIcon::setKnobOutputType(Type type)
{
    qDebug() << Q_FUNC_INFO << "Non used now" << int(type);
}

PemmoMixerVolumeKnob *WidgetMixerDashboardIcon::ringKnob(Knob knob) const
{
    // Unknown numbers get -1 and so nullptr; each caller checks for it and does nothing.
    const int index = m_knobIndex.value(int(knob), -1);
    return index < 0 ? nullptr : m_volumeKnobs.at(index);
}

void WidgetMixerDashboardIcon::setKnobVolume(Knob knob, int volume)
{
    if (PemmoMixerVolumeKnob *ring = ringKnob(knob))
        ring->setKnobVolume(volume);
}

void WidgetMixerDashboardIcon::setKnobPeak(Knob knob, int peak)
{
    if (PemmoMixerVolumeKnob *ring = ringKnob(knob))
        ring->setKnobPeak(peak);
}

void WidgetMixerDashboardIcon::setMuted(Knob knob, bool muted)
{
    if (PemmoMixerVolumeKnob *ring = ringKnob(knob))
        ring->setMuted(muted);
}
