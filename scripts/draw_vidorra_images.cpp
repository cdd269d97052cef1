// Draws the recorder buttons' key faces (record, stream and scene, on and off; snapshot)
// into resources/images/ in the one dark style.
//   g++ -std=c++17 -fPIC scripts/draw_vidorra_images.cpp -o /tmp/draw_vidorra_images $(pkg-config --cflags --libs
//   Qt5Gui) && QT_QPA_PLATFORM=offscreen /tmp/draw_vidorra_images resources/images
#include "DrawKit.h"

#include <QGuiApplication>

namespace {
using namespace drawkit;
const QColor accent(255, 153, 0);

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

// Key faces: dark, with an orange glow behind the symbol when on.
const GlowKey key { accent, QColor(30, 30, 32), QPointF(75, 36), 42 };
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : "resources/images";
    key.savePair(record, "mainpage_btn_vd4_record");
    key.savePair(stream, "mainpage_btn_vd4_stream");
    key.savePair(scenes, "mainpage_btn_vd4_scenes");
    save(key.draw(snapshot, true, 0.6), "mainpage_btn_vd4_screenshot.png");
    return 0;
}
