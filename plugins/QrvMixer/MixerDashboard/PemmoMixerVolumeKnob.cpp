/*
 * Draws one input's ring knob: child labels for the knob picture, a mute picture and the volume
 * number, with a ring of arcs painted around them. Every setter only stores its value and emits
 * updateKnobNow, which is queued to nextFrame. Several setters in one pass give several refreshes,
 * each reading the latest state, and nothing changes on screen until the event loop runs. arcs
 * turns type, volume, peak and mute into an ordered list, and paintEvent draws that list from one
 * start angle.
 */
#include "plugins/QrvMixer/MixerDashboard/PemmoMixerVolumeKnob.h"

#include "plugins/QrvMixer/MixerDashboard/DashboardImageLabel.h"
#include "plugins/QrvMixer/MixerDashboard/MixerDashboardResources.h"

#include <QLabel>
#include <QPainter>
#include <QPen>

#include <algorithm>

const QColor PemmoMixerVolumeKnob::kVolumeColor(0, 153, 255);
const QColor PemmoMixerVolumeKnob::kMutedVolumeColor(0, 153, 255, 127);
const QColor PemmoMixerVolumeKnob::kTrackColor(62, 58, 57, 127);
const QColor PemmoMixerVolumeKnob::kPeakGreen(0, 255, 0);
const QColor PemmoMixerVolumeKnob::kPeakYellow(255, 255, 0);
const QColor PemmoMixerVolumeKnob::kPeakRed(255, 0, 0);

PemmoMixerVolumeKnob::PemmoMixerVolumeKnob(QWidget *parent)
    : QWidget(parent)
{
    MixerDashboardResources::init();
    setObjectName(QStringLiteral("PemmoMixerVolumeKnob"));
    resize(120, 148);
    setFixedSize(120, 148);

    m_widgetKnob = new QWidget(this);
    m_widgetKnob->setObjectName(QStringLiteral("widgetKnob"));
    m_widgetKnob->setGeometry(0, 0, 120, 120);
    m_widgetKnob->setStyleSheet(QStringLiteral("color: #FFFFFF;\nfont-size: 18pt;\nfont-weight: Bold;"));

    // Created bottom first: the number above the mute picture above the knob picture.
    m_bgVolume = new DashboardImageLabel(m_widgetKnob);
    m_bgVolume->setObjectName(QStringLiteral("bgVolume"));
    m_bgVolume->setGeometry(20, 20, 80, 80);
    m_bgVolume->setScaledContents(true);
    m_bgVolume->setImage(QStringLiteral(":/images/img_widget_volume_knobs.png"));

    m_lblBackground = new DashboardImageLabel(m_widgetKnob);
    m_lblBackground->setObjectName(QStringLiteral("lblBackground"));
    m_lblBackground->setGeometry(20, 20, 80, 80);
    // Holds the mute picture set through setKnobImage; nextFrame shows it only while muted, in
    // place of the number.
    m_lblBackground->setScaledContents(true);

    m_lblVolume = new QLabel(m_widgetKnob);
    m_lblVolume->setObjectName(QStringLiteral("lblVolume"));
    m_lblVolume->setGeometry(0, 40, 120, 40);
    QFont bold = m_lblVolume->font();
    bold.setBold(true);
    m_lblVolume->setFont(bold);
    m_lblVolume->setStyleSheet(QStringLiteral("font-size:30px;"));
    m_lblVolume->setAlignment(Qt::AlignCenter);
    m_lblVolume->setText(QStringLiteral("100"));

    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setGeometry(0, 120, 120, 28);
    m_lblTitle->setStyleSheet(QStringLiteral("color: #FFFFFF;\nfont-size: 20px;"));
    m_lblTitle->setAlignment(Qt::AlignCenter);
    m_lblTitle->setText(QStringLiteral("CREATOR"));

    m_volumeColor = kVolumeColor;
    m_mutedVolumeColor = kMutedVolumeColor;
    m_trackColor = kTrackColor;
    m_green = kPeakGreen;
    m_yellow = kPeakYellow;
    m_red = kPeakRed;

    connect(this, &PemmoMixerVolumeKnob::updateKnobNow, this, &PemmoMixerVolumeKnob::nextFrame, Qt::QueuedConnection);

    // These four setters queue four refreshes, so refreshCount reaches 4 once the event loop has
    // run them.
    setKnobType(QrvMixerDashboard::VOLUME);
    setKnobVolume(50);
    setKnobPeak(0);
    setMuted(false);
}

void PemmoMixerVolumeKnob::setKnobTitle(const QString &title)
{
    m_lblTitle->setText(title);
}

void PemmoMixerVolumeKnob::setKnobImage(const QString &path)
{
    m_lblBackground->setImage(path);
}

void PemmoMixerVolumeKnob::setKnobVolume(int volume)
{
    m_volume = volume;
    emit updateKnobNow();
}

void PemmoMixerVolumeKnob::setKnobPeak(int peak)
{
    m_peak = peak;
    emit updateKnobNow();
}

void PemmoMixerVolumeKnob::setMuted(bool muted)
{
    m_muted = muted;
    emit updateKnobNow();
}

void PemmoMixerVolumeKnob::setKnobType(QrvMixerDashboard::Type type)
{
    m_type = type;
    emit updateKnobNow();
}

void PemmoMixerVolumeKnob::nextFrame()
{
    ++m_refreshes;
    m_lblVolume->setText(QString::number(m_volume));
    m_lblBackground->setVisible(m_muted);
    m_lblVolume->setVisible(!m_muted);
    update();
}

// Turns a percentage into a clockwise span, in sixteenths of a degree, over the 300-degree sweep:
// 100 gives -4800, 50 gives -2400, and 0 gives 0. Values outside 0 to 100 are not clamped here.
int PemmoMixerVolumeKnob::spanOf(int percent)
{
    // Truncation towards zero of the double product, in this order: 69 gives -3311.
    return int(percent / 100.0 * -300 * 16);
}

QList<PemmoMixerVolumeKnob::Arc> PemmoMixerVolumeKnob::arcs() const
{
    QList<Arc> list;
    // Zero spans are skipped, so volume 0 leaves only the track, and peak 0 gives an empty list.
    auto add = [&list](const QColor &color, int percent) {
        const int span = spanOf(percent);
        if (span != 0)
            list.append({ color, span });
    };
    if (m_type == QrvMixerDashboard::VOLUME) {
        // The track spans the full sweep and comes first, so the volume arc is painted over it.
        list.append({ m_trackColor, kFullSpan });
        add(m_muted ? m_mutedVolumeColor : m_volumeColor, m_volume);
        return list;
    }
    const int p = m_peak;
    // Peak arcs are added longest first, each capped at its band edge, so the shorter arcs paint
    // over the longer ones. For example, peak 95 gives red -4560, yellow -4320 and green -3360:
    // green shows to 70, yellow to 90 and red to 95.
    if (p >= 90) {
        add(m_red, std::min(p, 100));
        add(m_yellow, std::min(p, 90));
    } else if (p >= 70) {
        add(m_yellow, std::min(p, 90));
    }
    add(m_green, std::min(p, 70));
    return list;
}

void PemmoMixerVolumeKnob::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the centre of the 120x120 knob area; the 108-wide ring drawn with a
    // 6-pixel pen ends 3 pixels inside its edge.
    painter.translate(60, 60);
    const QRectF ring(-54, -54, 108, 108);
    for (const Arc &arc : arcs()) {
        QPen pen(arc.color);
        pen.setWidth(6);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        // Qt counts angles counter-clockwise from three o'clock, and negative spans run clockwise.
        // A full span therefore runs from 240 to -60 degrees, leaving the 60-degree gap at the
        // bottom.
        painter.drawArc(ring, kStartAngle, arc.span);
    }
}
