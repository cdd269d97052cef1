// Draws the system buttons' default key pictures (150 x 108, the key face's size) into
// resources/images/ in the dark style of the other faces: dark key, orange glyph, grey detail.
// Build and run by hand when a picture changes:
//   g++ -std=c++17 -fPIC scripts/draw_system_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw_system_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_system_images resources/images
#include "DrawKit.h"

#include <QFont>
#include <QGuiApplication>

namespace {
using namespace drawkit;
// Renders eleven key-face pictures for the system buttons. Each one goes through saveGradientKey
// with a lambda that paints its glyph in coordinates around the origin, spanning roughly x -44 to
// 44 and y -26 to 26. Every lambda uses the two shared colours here: accent for the main shape and
// grey for secondary strokes. The triangle and speaker helpers keep the media and volume pictures
// in line with each other, and main sets outDir before the first picture is saved.
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);

// Fills a triangle whose box runs from x to x + w, with a vertical side h tall centred on y. When
// right is set the flat side is at x and the tip at x + w; otherwise the flat side is at x + w and
// the tip at x. For example, triangle(p, -26, 0, 26, 34, true) has its side from (-26, -17) to
// (-26, 17) and its tip at (0, 0).
void triangle(QPainter &p, qreal x, qreal y, qreal w, qreal h, bool right)
{
    QPainterPath path;
    if (right) {
        path.moveTo(x, y - h / 2);
        path.lineTo(x + w, y);
        path.lineTo(x, y + h / 2);
    } else {
        path.moveTo(x + w, y - h / 2);
        path.lineTo(x, y);
        path.lineTo(x + w, y + h / 2);
    }
    path.closeSubpath();
    p.fillPath(path, accent);
}

// The body is a box from x -26 to -16 that flares into a cone whose open edge at x -4 is 40 tall.
// This leaves the right half, about x 6 to 28, free for the mute cross or the plus and minus
// signs.
void speaker(QPainter &p)
{
    QPainterPath path;
    path.moveTo(-26, -8);
    path.lineTo(-16, -8);
    path.lineTo(-4, -20);
    path.lineTo(-4, 20);
    path.lineTo(-16, 8);
    path.lineTo(-26, 8);
    path.closeSubpath();
    p.fillPath(path, accent);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The first argument, if any, becomes outDir; otherwise the pictures go to the current
    // directory.
    outDir = argc > 1 ? argv[1] : ".";

    saveGradientKey("mainpage_btn_hotkey.png", [](QPainter &p) {
        // Two key caps: a modifier and a letter.
        p.setPen(stroke(grey, 2.5));
        // The two caps are 40 by 36 each with an 8-unit gap (-44 to -4 and 4 to 44), so the pair
        // is centred on the origin. The same rectangles are reused for the labels, so each label
        // centres on its cap.
        p.setBrush(QColor(30, 30, 33));
        p.drawRoundedRect(QRectF(-44, -18, 40, 36), 6, 6);
        p.setPen(stroke(accent, 2.5));
        p.drawRoundedRect(QRectF(4, -18, 40, 36), 6, 6);
        QFont f("DejaVu Sans", 15, QFont::Bold);
        p.setFont(f);
        p.setPen(grey);
        p.drawText(QRectF(-44, -18, 40, 36), Qt::AlignCenter, "Ctrl");
        p.setPen(accent);
        p.drawText(QRectF(4, -18, 40, 36), Qt::AlignCenter, "K");
    });
    saveGradientKey("mainpage_btn_app.png", [](QPainter &p) {
        // A window with a launch arrow.
        p.setPen(stroke(grey, 2.5));
        p.setBrush(QColor(30, 30, 33));
        // The window outline is 60 by 44 around the origin, and the line at y -12 marks off its
        // title bar.
        p.drawRoundedRect(QRectF(-30, -22, 60, 44), 5, 5);
        p.drawLine(QPointF(-30, -12), QPointF(30, -12));
        p.setPen(stroke(accent, 4));
        // The shaft runs from the lower left to the corner at (12, -6); the two short strokes from
        // that corner, one left and one down, form the arrow head.
        p.drawLine(QPointF(-10, 14), QPointF(12, -6));
        p.drawLine(QPointF(12, -6), QPointF(0, -6));
        p.drawLine(QPointF(12, -6), QPointF(12, 6));
    });
    saveGradientKey("mainpage_btn_text.png", [](QPainter &p) {
        QFont f("DejaVu Sans", 30, QFont::Bold);
        p.setFont(f);
        p.setPen(accent);
        // The letter box spans x -40 to 20, so the T sits left of centre and leaves room for the
        // grey I-beam drawn from x 16 to 28.
        p.drawText(QRectF(-40, -26, 60, 52), Qt::AlignCenter, "T");
        p.setPen(stroke(grey, 3));
        p.drawLine(QPointF(22, -18), QPointF(22, 18));
        p.drawLine(QPointF(16, -18), QPointF(28, -18));
        p.drawLine(QPointF(16, 18), QPointF(28, 18));
    });
    saveGradientKey("mainpage_btn_url.png", [](QPainter &p) {
        // A globe.
        p.setPen(stroke(accent, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), 24, 24);
        p.drawEllipse(QPointF(0, 0), 10, 24);
        p.drawLine(QPointF(-24, 0), QPointF(24, 0));
        p.setPen(stroke(grey, 2));
        p.drawLine(QPointF(-20, -12), QPointF(20, -12));
        p.drawLine(QPointF(-20, 12), QPointF(20, 12));
    });
    saveGradientKey("mainpage_btn_multimedia.png", [](QPainter &p) {
        // The play triangle covers x -26 to 0 and the two 8-wide bars cover x 8 to 16 and 22 to
        // 30, all 34 tall around y 0.
        triangle(p, -26, 0, 26, 34, true);
        p.fillRect(QRectF(8, -17, 8, 34), accent);
        p.fillRect(QRectF(22, -17, 8, 34), accent);
    });
    saveGradientKey("mainpage_btn_multimedia_stop.png",
        [](QPainter &p) { p.fillRect(QRectF(-17, -17, 34, 34), accent); });
    saveGradientKey("mainpage_btn_multimedia_previoustrack.png", [](QPainter &p) {
        // A bar at x -30 to -23, then two left-pointing triangles over -23 to 1 and 1 to 25; the
        // next-track picture mirrors these numbers about x 0.
        p.fillRect(QRectF(-30, -17, 7, 34), accent);
        triangle(p, -23, 0, 24, 34, false);
        triangle(p, 1, 0, 24, 34, false);
    });
    saveGradientKey("mainpage_btn_multimedia_nexttrack.png", [](QPainter &p) {
        triangle(p, -25, 0, 24, 34, true);
        triangle(p, -1, 0, 24, 34, true);
        p.fillRect(QRectF(23, -17, 7, 34), accent);
    });
    saveGradientKey("mainpage_btn_multimedia_mute.png", [](QPainter &p) {
        speaker(p);
        p.setPen(stroke(grey, 4));
        // A grey cross right of the speaker, from x 6 to 26 and y -10 to 10.
        p.drawLine(QPointF(6, -10), QPointF(26, 10));
        p.drawLine(QPointF(26, -10), QPointF(6, 10));
    });
    saveGradientKey("mainpage_btn_multimedia_increasevolume.png", [](QPainter &p) {
        speaker(p);
        p.setPen(stroke(grey, 4));
        // A plus: a 20-wide stroke and a 20-tall stroke crossing at (18, 0). The decrease picture
        // keeps only the horizontal stroke.
        p.drawLine(QPointF(8, 0), QPointF(28, 0));
        p.drawLine(QPointF(18, -10), QPointF(18, 10));
    });
    saveGradientKey("mainpage_btn_multimedia_decreasevolume.png", [](QPainter &p) {
        speaker(p);
        p.setPen(stroke(grey, 4));
        p.drawLine(QPointF(8, 0), QPointF(28, 0));
    });
    return 0;
}
