#pragma once

// The helpers every picture-drawing program here shares (draw_*_images.cpp): a blank canvas,
// saving into the output folder, the animated GIF, and the two standard key faces, so that
// all the artwork keeps one dark style. Header-only: each program still builds from one file.

#include "GifWriter.h"

#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace drawkit {

// Where save() and saveGif() write; main() sets it from its argument.
inline QString outDir;

inline QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

inline void save(const QImage &image, const QString &name)
{
    image.save(outDir + "/" + name, "PNG");
}

inline void saveGif(const QList<QImage> &frames, const QString &name, int delay)
{
    QFile f(outDir + "/" + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(GifWriter::encode(frames, delay));
}

// A stroke with round ends and corners, as the symbols are drawn.
inline QPen stroke(const QColor &c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A small 22 x 22 control in its four looks: normal, hovered, pressed and disabled.
struct SmallLook {
    const char *suffix;
    QColor fg;
};
const SmallLook kSmallLooks[]
    = { { "n", QColor(161, 161, 161) }, { "m", Qt::white }, { "c", QColor(255, 153, 0) }, { "d", QColor(80, 80, 80) } };

// Draws a small control once per look, the painter's pen already the look's colour at 1.5 px,
// and saves it as name with %1 the look's suffix.
inline void saveSmallControl(const QString &name, const std::function<void(QPainter &, const SmallLook &)> &draw)
{
    for (const SmallLook &look : kSmallLooks) {
        QImage img = canvas(22, 22);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(look.fg, 1.5));
        p.setBrush(Qt::NoBrush);
        draw(p, look);
        p.end();
        save(img, name.arg(look.suffix));
    }
}

// A key's symbol, drawn in the colour of the key's state.
using Symbol = std::function<void(QPainter &, const QColor &)>;

// Symbols that the streaming-software keys of more than one family show, centred at (75, 34).
// A dot in a ring: recording.
inline void recordSymbol(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(75, 34), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 34), 11, 11);
}

// Waves to both sides of a dot: streaming.
inline void streamSymbol(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int r : { 12, 22 }) {
        p.drawArc(QRectF(75 - r, 34 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        p.drawArc(QRectF(75 - r, 34 - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 34), 5, 5);
}

// An eye: a source shown or hidden.
inline void sourceSymbol(QPainter &p, const QColor &c)
{
    QPainterPath eye;
    eye.moveTo(49, 34);
    eye.quadTo(75, 8, 101, 34);
    eye.quadTo(75, 60, 49, 34);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 34), 8, 8);
}

// A 150 x 108 key face whose symbol lights up in the accent when on, with a soft glow behind it.
struct GlowKey {
    QColor accent;
    QColor face;
    QPointF glowCentre;
    qreal glowRadius;
    qreal glowAlpha = 0.35; // at the glow's centre, at full strength
    QColor idle = QColor(161, 161, 161);

    // glow: the glow's strength, 0 (none) to 1.
    QImage draw(const Symbol &symbol, bool on, qreal glow) const
    {
        QImage img = canvas(150, 108);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(on ? accent.darker(170) : QColor(58, 58, 62), 2));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(1, 1, 148, 106), 10, 10);
        if (on && glow > 0) {
            QRadialGradient g(glowCentre, glowRadius);
            QColor a = accent;
            a.setAlphaF(glowAlpha * glow);
            g.setColorAt(0, a);
            g.setColorAt(1, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(glowCentre, glowRadius, glowRadius);
        }
        symbol(p, on ? accent : idle);
        return img;
    }

    // The "on" face as an animation: the glow breathes over eight frames.
    void saveBreathing(const Symbol &symbol, const QString &name) const
    {
        QList<QImage> frames;
        for (int i = 0; i < 8; ++i)
            frames << draw(symbol, true, 0.5 + 0.5 * std::sin(i * M_PI / 4));
        saveGif(frames, name, 120);
    }

    // The usual pair: <base>_off.png, still and grey, and <base>_on.gif, breathing.
    void savePair(const Symbol &symbol, const QString &base) const
    {
        save(draw(symbol, false, 0), base + "_off.png");
        saveBreathing(symbol, base + "_on.gif");
    }
};

// A 150 x 108 key face in the system buttons' look: a dark gradient with the glyph drawn
// around (75, 38), above the title that covers y 72 to 102.
inline void saveGradientKey(const QString &name, const std::function<void(QPainter &)> &glyph)
{
    QLinearGradient g(0, 0, 0, 108);
    g.setColorAt(0, QColor(44, 44, 48));
    g.setColorAt(1, QColor(22, 22, 24));
    QImage image = canvas(150, 108);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 150, 108), 6, 6);
    p.translate(75, 38);
    glyph(p);
    p.end();
    save(image, name);
}

} // namespace drawkit
