/*
 * Builds the mixer rows' shared widgets and style sheets. Factory functions create a label, a
 * 0..100 horizontal slider and a mute check box with fixed geometry and object names. Two helpers
 * compute a level bar's width and an empty row-event parameter list.
 */
#include "ui/MixerCellStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QtGlobal>

namespace MixerCellStyle {

QString sliderStyle()
{
    return QStringLiteral(
        "QSlider{min-height:22px;max-height:22px;padding-left:11px;padding-right:11px;background:transparent;}"
        "QSlider::groove:horizontal{height:3px;border:none;}"
        "QSlider::handle:horizontal{width:22px;height:22px;margin:-10px 0px;"
        "image:url(:/images/component_btn_progress_hor_n.png);}"
        "QSlider::handle:horizontal:hover{image:url(:/images/component_btn_progress_hor_m.png);}"
        "QSlider::handle:horizontal:pressed{image:url(:/images/component_btn_progress_hor_c.png);}"
        "QSlider::sub-page:horizontal{background:rgb(255,153,0);}"
        "QSlider::add-page:horizontal{background:rgba(255,153,0,20%);}");
}

namespace {
// %1 names the checked (muted) images and %2 the unchecked ones; each has an _n image and an _m
// hover image.
QString muteStyle(const QString &muted, const QString &normal)
{
    return QStringLiteral("QCheckBox{background:transparent;border:none;}"
                          "QCheckBox::indicator{width:22px;height:22px;}"
                          "QCheckBox::indicator:checked{image:url(:/images/%1_n.png);}"
                          "QCheckBox::indicator:checked:hover{image:url(:/images/%1_m.png);}"
                          "QCheckBox::indicator:unchecked{image:url(:/images/%2_n.png);}"
                          "QCheckBox::indicator:unchecked:hover{image:url(:/images/%2_m.png);}")
        .arg(muted, normal);
}
} // namespace

QString speakerMuteStyle()
{
    return muteStyle(QStringLiteral("component_btn_vmute"), QStringLiteral("component_btn_vnormal"));
}

QString micMuteStyle()
{
    return muteStyle(QStringLiteral("component_btn_micmute"), QStringLiteral("component_btn_micnormal"));
}

QLabel *label(QWidget *parent, const char *name, int x, int y, int w, int h, const QString &style)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    // An empty style leaves the label's style sheet unset.
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

QSlider *slider(QWidget *parent, int x, int y, int w, int h, int value)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    // Every slider made here shares the object name sliderVolume, as every box shares ckbMute.
    s->setObjectName(QStringLiteral("sliderVolume"));
    s->setGeometry(x, y, w, h);
    s->setRange(0, 100);
    s->setValue(value);
    // No focus, so the keyboard never moves it.
    s->setFocusPolicy(Qt::NoFocus);
    s->setStyleSheet(sliderStyle());
    return s;
}

QCheckBox *muteBox(QWidget *parent, int x, int y, int w, int h)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QStringLiteral("ckbMute"));
    c->setGeometry(x, y, w, h);
    // Starts checked and styled with the speaker images.
    c->setChecked(true);
    c->setFocusPolicy(Qt::NoFocus);
    c->setStyleSheet(speakerMuteStyle());
    return c;
}

// Clamped, then scaled with integer division: level 130 on an 80-pixel meter gives 80, level 50 on
// 75 pixels gives 37, and a level below zero gives 0.
int levelWidth(int level, int meterWidth)
{
    // The console may report more than full scale; the bar never runs past its meter.
    return qBound(0, level, 100) * meterWidth / 100;
}

QVariantList parameterList()
{
    QVariantList list;
    list.reserve(50);
    // Default-constructed QVariants, so every entry is invalid until the sender fills it.
    for (int i = 0; i < 50; ++i)
        list.append(QVariant());
    return list;
}

} // namespace MixerCellStyle
