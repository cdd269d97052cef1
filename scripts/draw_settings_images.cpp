// Draws the settings window's pictures (background tiles, slider-end icons, the update badge,
// the colour swatch ring and custom-colour button, the server warning) into resources/images/
// in the same dark style as the other windows. Build and run by hand when a picture changes:
//   g++ -std=c++17 -fPIC -Iscripts scripts/draw_settings_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o
//   /tmp/draw_settings_images QT_QPA_PLATFORM=offscreen /tmp/draw_settings_images resources/images
#include "DrawKit.h"

#include <QConicalGradient>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
using namespace drawkit;
// Orange is the active colour for frames, badges, handles and animations below; grey is the
// neutral glyph colour used in the normal looks.
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);

// Builds an 80 × 48 photo tile. With add set, it draws a solid border and a plus sign crossing at
// (40, 24). Otherwise it draws a dashed border around a small hills-and-sun picture.
QImage tile(bool add)
{
    QImage image = canvas(80, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 30, 30));
    p.setPen(QPen(QColor(71, 71, 71), 1, add ? Qt::SolidLine : Qt::DashLine));
    // The half-pixel offsets put the 1 px border on pixel centres, so the antialiased line stays
    // one pixel wide; 79 × 47 keeps it inside the 80 × 48 image.
    p.drawRoundedRect(QRectF(0.5, 0.5, 79, 47), 3, 3);
    if (add) {
        p.setPen(QPen(grey, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(40, 15), QPointF(40, 33));
        p.drawLine(QPointF(31, 24), QPointF(49, 24));
    } else {
        // A small landscape: the place of a picture not yet chosen.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        // A closed outline from (26, 34) over two peaks at (35, 22) and (46, 24) back down to (54,
        // 34), filled with the brush set just above.
        QPainterPath hills;
        hills.moveTo(26, 34);
        hills.lineTo(35, 22);
        hills.lineTo(41, 29);
        hills.lineTo(46, 24);
        hills.lineTo(54, 34);
        hills.closeSubpath();
        p.drawPath(hills);
        p.drawEllipse(QPointF(48, 16), 3, 3);
    }
    return image;
}

// Orange outline for an empty tile, at the same 80 × 48 size. The 2 px stroke is centred on (1, 1,
// 78, 46), so it runs from 0 to 80 across and 0 to 48 down, filling the image edge to edge.
QImage tileFrame()
{
    QImage image = canvas(80, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent, 2));
    p.drawRoundedRect(QRectF(1, 1, 78, 46), 3, 3);
    return image;
}

// Brightness glyph, 16 × 16: a disc with eight rays. The high version has a larger disc, longer
// rays and a thicker pen than the low one.
QImage sun(bool high)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    p.drawEllipse(c, high ? 3.5 : 2.5, high ? 3.5 : 2.5);
    p.setPen(QPen(grey, high ? 1.6 : 1.1, Qt::SolidLine, Qt::RoundCap));
    // Eight rays at 45° steps (i·π/4). For example, with high set, i = 0 gives a ray from (13.2,
    // 8) to (15.3, 8), just inside the 16 px edge. Low rays run from 4.2 to 5.6 px out from the
    // centre.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        const double r0 = high ? 5.2 : 4.2, r1 = high ? 7.3 : 5.6;
        p.drawLine(
            QPointF(8 + r0 * std::cos(a), 8 + r0 * std::sin(a)), QPointF(8 + r1 * std::cos(a), 8 + r1 * std::sin(a)));
    }
    return image;
}

// Opacity glyph: a square split into four. Both versions share the same lines and differ only in
// alpha, 90 of 255 for low and 255 for high.
QImage grid(bool high)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    QColor c = grey;
    c.setAlpha(high ? 255 : 90);
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    return image;
}

// A 9 × 9 orange dot. The ellipse is inset by 0.5, so its antialiased edge stays inside the image.
QImage badge()
{
    QImage image = canvas(9, 9);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    return image;
}

// Selection ring for a colour swatch, 34 × 34. The 2 px stroke on (2, 2, 30, 30) covers 1 to 33 on
// each axis.
QImage ring()
{
    QImage image = canvas(34, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent, 2));
    p.drawRoundedRect(QRectF(2, 2, 30, 30), 4, 4);
    return image;
}

// An 80 × 34 rounded plate with a 1 px edge. main calls it four times, with the fill and edge
// pairs for the n, m, c and d files.
QImage customButton(const QColor &fill, const QColor &edge)
{
    QImage image = canvas(80, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    p.setPen(QPen(edge, 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, 79, 33), 4, 4);
    return image;
}

QImage colours()
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Conical gradient centred on the image and starting at angle 0. The seven stops at 0, 1/6, …
    // 1 step round the hue circle, with red at both ends, so there is no jump where 1 meets 0.
    QConicalGradient g(11, 11, 0);
    const QColor stops[] = { Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red };
    for (int i = 0; i < 7; ++i)
        g.setColorAt(i / 6.0, stops[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 22, 22), 3, 3);
    return image;
}

// A cloud with an exclamation mark: the server did not answer.
QImage serverWarning()
{
    QImage image = canvas(160, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cloud;
    // The cloud is three overlapping circles plus a rounded base bar.
    cloud.addEllipse(QRectF(26, 62, 52, 52));
    cloud.addEllipse(QRectF(52, 38, 64, 64));
    cloud.addEllipse(QRectF(92, 64, 46, 46));
    cloud.addRoundedRect(QRectF(44, 86, 80, 28), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(71, 71, 71));
    // simplified() merges the overlapping subpaths into one outline with winding fill. Without it,
    // the default odd-even fill would leave the overlaps unfilled.
    p.drawPath(cloud.simplified());
    p.setBrush(accent);
    // An orange disc over the cloud's lower right, with a dark exclamation mark. The round-capped
    // 5 px pen makes drawPoint a round dot at (112, 123), 9 px below the stroke's end.
    p.drawEllipse(QPointF(112, 112), 24, 24);
    p.setPen(QPen(QColor(20, 20, 20), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(112, 100), QPointF(112, 114));
    p.drawPoint(QPointF(112, 123));
    return image;
}
// A frequency glyph: a sine of few or many waves.
QImage wave(bool high)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey, 1.4));
    QPainterPath path;
    // Number of full sine periods across the glyph: one for low, three for high.
    const double cycles = high ? 3 : 1;
    for (int x = 0; x <= 14; ++x) {
        // 15 samples at x = 1…15 form a polyline. For example, x = 0 gives (1, 8) and x = 14 gives
        // (15, 8), so both versions start and end on the midline. The amplitude of 5 keeps y
        // between 3 and 13.
        const QPointF pt(1 + x, 8 - 5 * std::sin(x / 14.0 * cycles * 2 * M_PI));
        if (x == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.drawPath(path);
    return image;
}

// Slider handle, 14 × 14: a filled circle with a dark 1 px rim. main makes the n, m and d colours.
QImage handle(const QColor &fill)
{
    QImage image = canvas(14, 14);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 12, 12));
    return image;
}

// A service's row icon or sign-in button: a coloured badge with the service's letter.
QImage badgeIcon(int w, int h, const QColor &fill, const QString &letter, const QString &label = QString(),
    const QColor &edge = Qt::transparent)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // With no label, the whole image becomes a coloured square holding the letter. With a label,
    // it becomes a dark plate with a coloured square at the left, the label beside it, and a
    // border in edge.
    if (label.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 4, 4);
        QFont f;
        f.setBold(true);
        // The pixel size is 60 % of the height, truncated to an int; for h = 22 that is 13.
        f.setPixelSize(h * 0.6);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, letter);
        return image;
    }
    // edge is used only in this labelled layout; its default is transparent, so there is no
    // visible border unless a colour is given.
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The 22 px letter square starts at y = 9. In the 40 px tall buttons that leaves 9 px above
    // and 9 px below, so it sits centred.
    p.drawRoundedRect(QRectF(10, 9, 22, 22), 4, 4);
    QFont f;
    f.setBold(true);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(10, 9, 22, 22), Qt::AlignCenter, letter);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(grey);
    // The label starts at x = 40, after the square, and gets w − 44 px of width; for the 128 px
    // buttons that is 84 px.
    p.drawText(QRect(40, 0, w - 44, h), Qt::AlignVCenter | Qt::AlignLeft, label);
    return image;
}

// A minus sign centred in 22 × 22, plus a vertical stroke when plus is set. main uses only the
// plus form, in four colours.
QImage glyphButton(bool plus, const QColor &colour)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 11), QPointF(16, 11));
    if (plus)
        p.drawLine(QPointF(11, 6), QPointF(11, 16));
    return image;
}

// Full-width row plate, 520 × 56, with a 1 px edge inset by half a pixel to stay sharp.
QImage rowBackground(const QColor &fill, const QColor &edge)
{
    QImage image = canvas(520, 56);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 519, 55), 3, 3);
    return image;
}
} // namespace

// Circled "i": a 16 px ring with a stroke below and, above it, a dot made by drawPoint with the 2
// px round-capped pen.
QImage infoButton(const QColor &colour)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 16, 16));
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 10), QPointF(11, 15));
    p.drawPoint(QPointF(11, 7));
    return image;
}

// A cross from (6, 6) to (16, 16), drawn with round caps.
QImage closeButton(const QColor &colour)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(16, 16));
    p.drawLine(QPointF(16, 6), QPointF(6, 16));
    return image;
}

QImage refresh(const QColor &colour)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // Angles are in 1/16 degree. The arc starts at 60° and sweeps 280° counter-clockwise to 340°,
    // leaving an 80° gap at the upper right.
    p.drawArc(QRectF(5, 5, 12, 12), 60 * 16, 280 * 16);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    QPolygonF head;
    // The arrowhead sits where the arc starts. On the circle with centre (11, 11) and radius 6,
    // 60° is at about (14, 5.8), inside this triangle.
    head << QPointF(14, 3) << QPointF(18, 7) << QPointF(13, 8);
    p.drawPolygon(head);
    return image;
}

// The application's own badge: an orange ring with a console key inside.
QImage appIcon(int size)
{
    // Every measure scales with size. For 48: the pen is 3 px and the outer rect spans 3 to 45
    // with a 9.6 px radius. The inner square spans 14.4 to 33.6.
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setBrush(QColor(28, 28, 30));
    p.setPen(QPen(accent, s / 16));
    p.drawRoundedRect(QRectF(s / 16, s / 16, s * 7 / 8, s * 7 / 8), s / 5, s / 5);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.4), s / 12, s / 12);
    return image;
}

// Fixed 220 × 28 sign-in picture: a white disc with a bold letter at the left and the service's
// name to its right, vertically centred.
QImage facebookLogin()
{
    QImage image = canvas(220, 28);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 24, 24));
    QFont f;
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(QColor(24, 119, 241));
    p.drawText(QRect(2, 3, 24, 24), Qt::AlignCenter, QStringLiteral("f"));
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(36, 0, 184, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Facebook"));
    return image;
}

// Input error mark, 16 × 16: a red disc with a white exclamation stroke and a round dot.
QImage inputError()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 70, 70));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
    p.drawPoint(QPointF(8, 12));
    return image;
}

// An orange arc turning around a chip: firmware being written.
QList<QImage> updating()
{
    QList<QImage> frames;
    // Twelve frames, each turning the orange arc a further 30°. 12 × 30 = 360, so the last frame
    // leads straight back to the first.
    for (int i = 0; i < 12; ++i) {
        QImage image = canvas(160, 160, QColor(41, 41, 41));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(71, 71, 71), 6));
        p.drawEllipse(QRectF(30, 30, 100, 100));
        p.setPen(QPen(accent, 6, Qt::SolidLine, Qt::RoundCap));
        // Negative start angles run clockwise in Qt. Frame i starts at −i·30° and spans 90° over
        // the grey track ring drawn just before.
        p.drawArc(QRectF(30, 30, 100, 100), -i * 30 * 16, 90 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        p.drawRoundedRect(QRectF(62, 62, 36, 36), 4, 4);
        frames << image;
    }
    return frames;
}

// A check mark drawn stroke by stroke inside an orange ring.
QList<QImage> finished()
{
    QList<QImage> frames;
    // Eleven frames, i = 0…10, giving a fraction t from 0 to 1 of the tick to draw.
    for (int i = 0; i <= 10; ++i) {
        QImage image = canvas(160, 160, QColor(41, 41, 41));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(accent, 6));
        p.drawEllipse(QRectF(30, 30, 100, 100));
        QPainterPath tick;
        tick.moveTo(55, 82);
        tick.lineTo(72, 99);
        tick.lineTo(106, 63);
        const qreal t = i / 10.0;
        p.setPen(QPen(accent, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath part;
        const int steps = 20;
        // The tick is sampled at up to 21 evenly spaced points by length. For example, t = 0.5
        // takes k = 0…10, half the tick, and t = 1 takes all 21. At i = 0 there is only the
        // moveTo, so no tick is drawn.
        for (int k = 0; k <= steps * t; ++k) {
            const QPointF pt = tick.pointAtPercent(qreal(k) / steps);
            if (k == 0)
                part.moveTo(pt);
            else
                part.lineTo(pt);
        }
        p.drawPath(part);
        frames << image;
    }
    return frames;
}

// The console outline with a pulse: waiting for the console.
QList<QImage> deviceLoading()
{
    QList<QImage> frames;
    // Ten frames of the console outline with a screen, three dots and a fading ring.
    for (int i = 0; i < 10; ++i) {
        QImage image = canvas(160, 160, QColor(41, 41, 41));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(grey, 3));
        p.setBrush(QColor(28, 28, 30));
        p.drawRoundedRect(QRectF(25, 45, 110, 70), 8, 8);
        p.setBrush(QColor(11, 11, 11));
        p.drawRect(QRectF(35, 55, 56, 34));
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 3; ++k) {
            QColor c = accent;
            // One dot is lit at a time: (i / 3) % 3 gives dot 0 for frames 0–2 and 9, dot 1 for
            // frames 3–5, and dot 2 for frames 6–8. The others are at 25 % alpha.
            c.setAlphaF(k == (i / 3) % 3 ? 1.0 : 0.25);
            p.setBrush(c);
            // The k % 2 and k / 2 offsets place the dots at (104, 62), (118, 62) and (104, 82).
            p.drawEllipse(QPointF(104 + (k % 2) * 14, 62 + (k / 2) * 20 + (k == 2 ? 0 : 0)), 5, 5);
        }
        QColor ring = accent;
        ring.setAlphaF(1.0 - i / 10.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ring, 2));
        // The ring grows by i px on each side and fades as alpha 1 − i/10. Frame 0 sits on the
        // outline at full strength; frame 9 is 9 px out at alpha 0.1.
        p.drawRoundedRect(QRectF(25 - i, 45 - i, 110 + 2 * i, 70 + 2 * i), 8 + i, 8 + i);
        frames << image;
    }
    return frames;
}

QList<QImage> loadingBar()
{
    QList<QImage> frames;
    // A 204 × 3 strip with an 80 px orange segment moving right 17 px per frame (204 / 12).
    for (int i = 0; i < 12; ++i) {
        QImage image = canvas(204, 3, QColor(71, 71, 71));
        QPainter p(&image);
        // The left edge is i·17 − 40. Frame 0 covers −40…40 and frame 11 covers 147…227; the image
        // edges clip the parts outside.
        p.fillRect(QRect((i * 204 / 12) - 40, 0, 80, 3), accent);
        frames << image;
    }
    return frames;
}

// kind selects the picture: 0 power off (grey), 1 USB plug, 2 power on (orange), 3 arrow; main
// saves all four.
QImage stepPicture(int kind)
{
    QImage image = canvas(70, 70);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = kind == 1 ? grey : accent;
    p.setPen(QPen(line, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    if (kind == 0 || kind == 2) {
        // Power symbol; the off one is grey.
        p.setPen(QPen(kind == 0 ? grey : accent, 4, Qt::SolidLine, Qt::RoundCap));
        // The arc starts at 120° and sweeps 300°, leaving a 60° gap at the top. The vertical
        // stroke runs down through that gap into the circle.
        p.drawArc(QRectF(17, 17, 36, 36), 120 * 16, 300 * 16);
        p.drawLine(QPointF(35, 12), QPointF(35, 34));
    } else if (kind == 1) {
        // A USB plug leaving and returning.
        p.drawRect(QRectF(26, 12, 18, 22));
        p.drawLine(QPointF(35, 34), QPointF(35, 58));
        p.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(52, 20), QPointF(60, 12));
        p.drawLine(QPointF(52, 28), QPointF(62, 28));
    } else {
        // The arrow between steps.
        p.setPen(QPen(grey, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(18, 35), QPointF(50, 35));
        p.drawLine(QPointF(40, 25), QPointF(50, 35));
        p.drawLine(QPointF(40, 45), QPointF(50, 35));
    }
    return image;
}

// Failed-update picture: a dark panel with a grey border and an orange warning triangle over its
// lower right.
QImage updateFailWarning()
{
    QImage image = canvas(160, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(71, 71, 71), 6));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(30, 40, 100, 80), 10, 10);
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    QPolygonF warn;
    // The triangle's apex is at (112, 80) and its base runs from 84 to 140 at y = 130. The
    // exclamation stroke and dot below sit on its centre line, x = 112.
    warn << QPointF(112, 80) << QPointF(140, 130) << QPointF(84, 130);
    p.drawPolygon(warn);
    p.setPen(QPen(QColor(20, 20, 20), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(112, 97), QPointF(112, 115));
    p.drawPoint(QPointF(112, 123));
    return image;
}

int main(int argc, char **argv)
{
    // Constructed before any drawing, because Qt's font and text drawing need a QGuiApplication to
    // exist.
    QGuiApplication app(argc, argv);
    // The first argument is the output directory; without it, files go to the current directory.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    save(tile(true), "component_photo_addnew.png");
    save(tile(false), "component_photo_empty.png");
    save(tileFrame(), "component_photo_empty_c.png");
    save(sun(false), "component_bright_low.png");
    save(sun(true), "component_bright_high.png");
    save(grid(false), "component_opacity_low.png");
    save(grid(true), "component_opacity_high.png");
    save(badge(), "component_autoupdate_9.png");
    save(ring(), "component_btn_color_select.png");
    save(customButton(QColor(30, 30, 30), QColor(71, 71, 71)), "component_btn_color_costom_n.png");
    save(customButton(QColor(50, 50, 50), QColor(90, 90, 90)), "component_btn_color_costom_m.png");
    save(customButton(QColor(30, 30, 30), accent), "component_btn_color_costom_c.png");
    save(customButton(QColor(25, 25, 25), QColor(45, 45, 45)), "component_btn_color_costom_d.png");
    save(colours(), "img_colors.png");
    save(serverWarning(), "img_warning_500.png");
    save(wave(false), "component_frequency_low.png");
    save(wave(true), "component_frequency_high.png");
    save(handle(accent), "component_btn_progress_hor_n.png");
    save(handle(QColor(255, 173, 50)), "component_btn_progress_hor_m.png");
    save(handle(QColor(90, 90, 90)), "component_btn_progress_hor_d.png");
    // Row icons for each service, saved as component_platform_<name>_icon.png. Two entries share
    // the letter S and differ only in colour.
    const struct {
        const char *name;
        QColor colour;
        const char *letter;
    } services[] = { { "yt", QColor(204, 32, 32), "Y" }, { "tw", QColor(120, 72, 200), "T" },
        { "slobs", QColor(40, 170, 130), "S" }, { "fb", QColor(40, 90, 180), "f" },
        { "spotify", QColor(30, 185, 84), "S" }, { "obs", QColor(60, 60, 60), "O" }, { "quorvex", accent, "Q" } };
    for (const auto &service : services)
        save(badgeIcon(22, 22, service.colour, service.letter),
            QStringLiteral("component_platform_%1_icon.png").arg(service.name));
    const struct {
        const char *state;
        QColor edge;
    } states[]
        = { { "n", QColor(71, 71, 71) }, { "m", QColor(120, 120, 120) }, { "c", accent }, { "d", QColor(40, 40, 40) } };
    for (const auto &state : states) {
        // services[0] and services[1] give the colours here, so reordering the table changes which
        // colour the YouTube and Twitch buttons get.
        save(badgeIcon(128, 40, services[0].colour, "Y", "YouTube", state.edge),
            QStringLiteral("component_platform_yt_%1.png").arg(state.state));
        save(badgeIcon(128, 40, services[1].colour, "T", "Twitch", state.edge),
            QStringLiteral("component_platform_tw_%1.png").arg(state.state));
    }
    // The four looks of the add button, named by the n, m, c, d suffix.
    save(glyphButton(true, grey), "component_btn_addnew_n.png");
    save(glyphButton(true, Qt::white), "component_btn_addnew_m.png");
    save(glyphButton(true, accent), "component_btn_addnew_c.png");
    save(glyphButton(true, QColor(71, 71, 71)), "component_btn_addnew_d.png");
    const struct {
        const char *state;
        QColor colour;
    } glyphStates[] = { { "n", grey }, { "m", Qt::white }, { "c", accent }, { "d", QColor(71, 71, 71) } };
    // The info and close buttons share one colour table, so their four looks always match.
    for (const auto &state : glyphStates) {
        save(infoButton(state.colour), QStringLiteral("component_btn_infor_%1.png").arg(state.state));
        save(closeButton(state.colour), QStringLiteral("component_btn_window_close_%1.png").arg(state.state));
    }
    save(refresh(grey), "component_btn_refresh_n.png");
    save(refresh(Qt::white), "component_btn_refresh_m.png");
    save(appIcon(48), "Kd520_Appicon_48.png");
    save(appIcon(128), "Kd520_Appicon_128.png"); // the drawer groups' icon in the catalogue
    save(facebookLogin(), "img_facebook_login_large.png");
    save(inputError(), "component_input_error.png");
    saveGif(updating(), "img_updating.gif", 80);
    saveGif(finished(), "img_update_finished.gif", 60);
    saveGif(deviceLoading(), "img_device_loading.gif", 120);
    saveGif(loadingBar(), "img_loading_bar.gif", 70);
    save(stepPicture(0), "img_close_power.png");
    save(stepPicture(1), "img_replug_usb.png");
    save(stepPicture(2), "img_open_power.png");
    save(stepPicture(3), "img_next_arrow.png");
    save(updateFailWarning(), "img_warning_updatefail.png");
    // The n look uses the same colour for fill and edge, so it shows no border. m and f add a grey
    // or orange edge on a lighter fill.
    save(rowBackground(QColor(41, 41, 41), QColor(41, 41, 41)), "component_btn_subaccount_n.png");
    save(rowBackground(QColor(50, 50, 50), QColor(71, 71, 71)), "component_btn_subaccount_m.png");
    save(rowBackground(QColor(50, 50, 50), accent), "component_btn_subaccount_f.png");
    return 0;
}
