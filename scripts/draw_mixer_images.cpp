// Draws the console-mixer buttons' default key pictures (150 x 108, the key face's size) into
// resources/images/ in the dark style of the other faces: dark key, orange glyph, grey detail.
// They double as the plug-in drawer's pictures. Build and run by hand when a picture changes:
//   g++ -std=c++17 -fPIC scripts/draw_mixer_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw_mixer_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_mixer_images resources/images
#include "DrawKit.h"

#include <QFont>
#include <QGuiApplication>

namespace {
using namespace drawkit;
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);
const QColor dim(90, 90, 94);

// Two arrows chasing each other round: "switch to another".
void cycleArrows(QPainter &p, const QPointF &c, qreal r, const QColor &colour)
{
    p.setPen(stroke(colour, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.drawArc(box, 20 * 16, 140 * 16);
    p.drawArc(box, 200 * 16, 140 * 16);
    const auto head = [&p, &colour](const QPointF &tip, qreal dx, qreal dy) {
        QPainterPath path;
        path.moveTo(tip);
        path.lineTo(tip + QPointF(dx - dy, dy + dx));
        path.lineTo(tip + QPointF(dx + dy, dy - dx));
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    // Arrow heads at the arcs' ends (160 and 340 degrees).
    head(QPointF(c.x() - r * 0.94, c.y() - r * 0.34), 4, -6);
    head(QPointF(c.x() + r * 0.94, c.y() + r * 0.34), -4, 6);
}

void headphones(QPainter &p, const QColor &band, const QColor &cups)
{
    p.setPen(stroke(band, 4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-24, -26, 48, 48), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(cups);
    p.drawRoundedRect(QRectF(-29, -4, 13, 24), 4, 4);
    p.drawRoundedRect(QRectF(16, -4, 13, 24), 4, 4);
}

void faders(QPainter &p, const QPointF &at, const QColor &rail, const QColor &cap)
{
    const qreal levels[3] = { 0.3, 0.7, 0.45 };
    for (int i = 0; i < 3; ++i) {
        const qreal x = at.x() + i * 14;
        p.setPen(stroke(rail, 2));
        p.drawLine(QPointF(x, at.y() - 22), QPointF(x, at.y() + 22));
        p.setPen(Qt::NoPen);
        p.setBrush(cap);
        p.drawRoundedRect(QRectF(x - 5, at.y() - 22 + levels[i] * 40, 10, 6), 2, 2);
    }
}

void speakerBody(QPainter &p, const QPointF &c, const QColor &colour)
{
    QPainterPath path;
    path.moveTo(c + QPointF(-26, -10));
    path.lineTo(c + QPointF(-14, -10));
    path.lineTo(c + QPointF(2, -24));
    path.lineTo(c + QPointF(2, 24));
    path.lineTo(c + QPointF(-14, 10));
    path.lineTo(c + QPointF(-26, 10));
    path.closeSubpath();
    p.fillPath(path, colour);
}

// A sound-board pad: a rounded square with a note.
void pad(QPainter &p, const QColor &edge)
{
    p.setPen(stroke(edge, 2.5));
    p.setBrush(QColor(30, 30, 33));
    p.drawRoundedRect(QRectF(-40, -26, 52, 52), 8, 8);
    p.setPen(stroke(grey, 3));
    p.drawLine(QPointF(-10, -14), QPointF(-10, 10));
    p.drawLine(QPointF(-10, -14), QPointF(2, -18));
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    p.drawEllipse(QPointF(-16, 11), 6, 5);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : ".";

    saveGradientKey("mainpage_btn_kd_hkswitch.png", [](QPainter &p) {
        // A page of keys with the switch arrows.
        p.setPen(stroke(grey, 2.5));
        p.setBrush(QColor(30, 30, 33));
        p.drawRoundedRect(QRectF(-40, -22, 44, 44), 5, 5);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.fillRect(QRectF(-34 + c * 19, -16 + r * 19, 13, 13), r == 0 && c == 0 ? accent : dim);
        cycleArrows(p, QPointF(24, 0), 15, accent);
    });
    saveGradientKey("mainpage_btn_kd_mxswitch.png", [](QPainter &p) {
        // Mixer faders with the switch arrows.
        p.setPen(stroke(grey, 2.5));
        p.setBrush(QColor(30, 30, 33));
        p.drawRoundedRect(QRectF(-40, -26, 48, 52), 5, 5);
        faders(p, QPointF(-30, 0), grey, accent);
        cycleArrows(p, QPointF(26, 0), 15, accent);
    });
    saveGradientKey("mainpage_btn_kd_monitor_off.png", [](QPainter &p) {
        headphones(p, grey, grey);
        p.setPen(stroke(QColor(200, 60, 50), 4));
        p.drawLine(QPointF(-30, -26), QPointF(30, 22));
    });
    saveGradientKey("mainpage_btn_kd_monitor_on.png", [](QPainter &p) {
        headphones(p, accent, accent);
        p.setPen(stroke(accent, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(-8, -2, 16, 16), 0, 180 * 16);
        p.drawArc(QRectF(-14, -8, 28, 28), 30 * 16, 120 * 16);
    });
    // The mix on the headphone output: 1 Creator Mix, 2 Audience Mix.
    for (int mix = 1; mix <= 2; ++mix) {
        saveGradientKey(QString("mainpage_btn_kd_switchmx_m%1.png").arg(mix), [mix](QPainter &p) {
            p.scale(0.8, 0.8);
            p.translate(-22, 0);
            headphones(p, grey, grey);
            p.resetTransform();
            p.translate(75, 38);
            for (int i = 1; i <= 2; ++i) {
                const QRectF box(10 + (i - 1) * 22, -14, 20, 28);
                const bool chosen = i == mix;
                p.setPen(stroke(chosen ? accent : dim, 2));
                p.setBrush(chosen ? accent : QColor(30, 30, 33));
                p.drawRoundedRect(box, 4, 4);
                QFont f("DejaVu Sans", 13, QFont::Bold);
                p.setFont(f);
                p.setPen(chosen ? QColor(30, 30, 30) : grey);
                p.drawText(box, Qt::AlignCenter, QString::number(i));
            }
        });
    }
    saveGradientKey("mainpage_btn_kd_soundboard_play.png", [](QPainter &p) {
        pad(p, grey);
        QPainterPath play;
        play.moveTo(20, -16);
        play.lineTo(44, 0);
        play.lineTo(20, 16);
        play.closeSubpath();
        p.fillPath(play, accent);
    });
    saveGradientKey("mainpage_btn_kd_soundboard_stop.png", [](QPainter &p) {
        pad(p, grey);
        p.fillRect(QRectF(20, -14, 28, 28), accent);
    });
    // A still picture of the mute button for the drawer (the face itself animates).
    saveGradientKey("mainpage_btn_kd_mute_off.png", [](QPainter &p) {
        speakerBody(p, QPointF(-4, 0), QColor(200, 200, 200));
        p.setPen(stroke(QColor(200, 200, 200), 4));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            const qreal r = 12 + i * 9;
            p.drawArc(QRectF(-2 - r, -r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        }
    });
    return 0;
}
