// Draws the recorder buttons' key faces (record, stream and scene, on and off; snapshot)
// into resources/images/ in the one dark style.
//   g++ -std=c++17 -fPIC scripts/draw_vidorra_images.cpp -o /tmp/draw_vidorra_images $(pkg-config --cflags --libs
//   Qt5Gui) && QT_QPA_PLATFORM=offscreen /tmp/draw_vidorra_images resources/images
#include "GifWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);
QString outDir;

using Symbol = std::function<void(QPainter &, const QColor &)>;

// A dot in a ring, as on a recorder's record key.
void record(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(75, 36), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 36), 10, 10);
}

// A mast sending waves.
void stream(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(75, 34), QPointF(66, 58));
    p.drawLine(QPointF(75, 34), QPointF(84, 58));
    for (int r : { 11, 20 }) {
        p.drawArc(QRectF(75 - r, 30 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
        p.drawArc(QRectF(75 - r, 30 - r, 2 * r, 2 * r), 140 * 16, 80 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 30), 5, 5);
}

// A clapperboard.
void scenes(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(53, 30, 44, 28), 3, 3);
    QPainterPath top;
    top.moveTo(53, 24);
    top.lineTo(94, 14);
    p.drawPath(top);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
    for (int x : { 62, 74, 86 })
        p.drawLine(QPointF(x, 30), QPointF(x - 5, 40));
}

// A camera.
void snapshot(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(52, 26);
    body.lineTo(64, 26);
    body.lineTo(69, 19);
    body.lineTo(81, 19);
    body.lineTo(86, 26);
    body.lineTo(98, 26);
    body.lineTo(98, 56);
    body.lineTo(52, 56);
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(QPointF(75, 40), 9, 9);
}

QImage key(const Symbol &symbol, bool on, qreal glow)
{
    QImage img(150, 108, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? accent.darker(170) : QColor(58, 58, 62), 2));
    p.setBrush(QColor(30, 30, 32));
    p.drawRoundedRect(QRectF(1, 1, 148, 106), 10, 10);
    if (on && glow > 0) {
        QRadialGradient g(QPointF(75, 36), 42);
        QColor a = accent;
        a.setAlphaF(0.35 * glow);
        g.setColorAt(0, a);
        g.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(75, 36), 42, 42);
    }
    symbol(p, on ? accent : grey);
    return img;
}

void keyPair(const QString &name, const Symbol &symbol)
{
    key(symbol, false, 0).save(outDir + "/mainpage_btn_vd4_" + name + "_off.png", "PNG");
    QList<QImage> frames;
    for (int i = 0; i < 8; ++i)
        frames << key(symbol, true, 0.5 + 0.5 * std::sin(i * M_PI / 4));
    QFile f(outDir + "/mainpage_btn_vd4_" + name + "_on.gif");
    f.open(QIODevice::WriteOnly);
    f.write(GifWriter::encode(frames, 120));
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : "resources/images";
    keyPair("record", record);
    keyPair("stream", stream);
    keyPair("scenes", scenes);
    key(snapshot, true, 0.6).save(outDir + "/mainpage_btn_vd4_screenshot.png", "PNG");
    return 0;
}
