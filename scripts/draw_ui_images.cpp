// Draws every picture of the windows and dialogs into resources/images/ in the one dark style
// (orange accent, grey secondary text, dark backgrounds). Build and run by hand when a picture changes:
//   g++ -std=c++17 -fPIC draw_ui_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw_ui_images
//   QT_QPA_PLATFORM=offscreen /tmp/draw_ui_images resources/images
#include "DrawKit.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cmath>

namespace {
using namespace drawkit;
// Renders the window, drawer, knob, button and dialog pictures, plus the dialog and guide
// animations, into the folder given as the first argument, or resources/images by default. Each
// picture comes from a function that paints on a fresh canvas with a QPainter and either returns
// the image for main to save or saves it itself. main sets outDir and creates the folder before
// the first of these calls. Shared colours keep one palette, and small painters such as glyph,
// sourceGlyph, drawConsole and slider are reused so the state variants of one icon differ only in
// colour or overlay.
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);
const QColor body(24, 24, 26);
const QColor bodyEdge(46, 46, 50);

// Draws one rounded rectangle with equal x and y radii. The painter keeps this pen and brush
// afterwards, so later drawing in the caller must set its own or it inherits them. With the
// default Qt::NoPen, a call fills without an outline.
void roundRect(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill, const QPen &pen = Qt::NoPen)
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// The console's front at full scale: body, screen bezel, function-key wells, knob row.
QImage consoleFront(bool mixerLook)
{
    // Full scale is 1552 by 1064, twice what halfOf produces, and every coordinate below is at
    // this scale; the 800 by 480 screen window becomes 400 by 240 in the half-size picture.
    QImage image = canvas(1552, 1064);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The body shades from lighter at the top to darker at the bottom. It is inset 4 px so its
    // 4-px edge pen stays inside the canvas.
    QLinearGradient g(0, 0, 0, 1064);
    g.setColorAt(0, QColor(34, 34, 37));
    g.setColorAt(1, QColor(18, 18, 20));
    roundRect(p, QRectF(4, 4, 1544, 1056), 56, g, QPen(bodyEdge, 4));
    // Top strip under the logos.
    roundRect(p, QRectF(40, 30, 1472, 110), 24, QColor(28, 28, 31));
    // Screen bezel around the 800 x 480 touch screen at (126, 182).
    roundRect(p, QRectF(96, 152, 860, 540), 22, QColor(8, 8, 9), QPen(QColor(58, 58, 62), 3));
    // The screen window lies 30 px inside the bezel on every side (96 + 30 = 126, 152 + 30 = 182).
    p.fillRect(QRect(126, 182, 800, 480), QColor(11, 11, 11));
    // Function-key wells (the keys themselves are drawn by the replica).
    const QPoint keys[4] = { { 1068, 168 }, { 1294, 168 }, { 1068, 444 }, { 1294, 444 } };
    // Each well starts 14 px up and left of its key's point and is 210 by 260, leaving a margin
    // around the key placed at that point.
    for (const QPoint &k : keys)
        roundRect(p, QRectF(k.x() - 14, k.y() - 14, 210, 260), 26, QColor(12, 12, 13), QPen(QColor(50, 50, 54), 2));
    // Divider between the screen area and the knob row.
    p.setPen(QPen(QColor(52, 52, 56), 2));
    p.drawLine(60, 748, 1492, 748);
    // Knob row: six wells under the knob cells (92 x 116 at half scale, pitch 128).
    for (int i = 0; i < 6; ++i) {
        // Centres step 256 apart, the half-scale pitch of 128 doubled, from 44 + 92 = 136, at y
        // 888. With radius 88 each well spans y 800 to 976, below the divider at 748.
        const QPointF c(44 + 256 * i + 92, 788 + 100);
        QRadialGradient well(c, 92);
        well.setColorAt(0, QColor(20, 20, 22));
        well.setColorAt(1, QColor(36, 36, 40));
        // In the mixer look the well rings take a darkened accent instead of grey.
        p.setPen(QPen(mixerLook ? accent.darker(160) : QColor(58, 58, 62), 4));
        p.setBrush(well);
        p.drawEllipse(c, 88, 88);
    }
    // Drawn last so the overlays lie over everything above. The mixer look dims the screen and
    // function-key area with black at alpha 110 and frames the knob row, whose box (y 770 to 1006)
    // encloses the wells. The other look dims nothing and frames only the bezel in accent at alpha
    // 90.
    if (mixerLook) {
        // The screen steps back while the mixer is in front.
        p.fillRect(QRect(96, 152, 860, 540), QColor(0, 0, 0, 110));
        p.fillRect(QRect(1040, 140, 480, 580), QColor(0, 0, 0, 110));
        p.setPen(QPen(accent, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(40, 770, 1472, 236), 30, 30);
    } else {
        p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 90), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(96, 152, 860, 540), 22, 22);
    }
    return image;
}

QImage halfOf(const QImage &full)
{
    // Halves both sides with smooth filtering; integer division drops a last odd pixel, and the
    // 1552 by 1064 fronts become 776 by 532.
    return full.scaled(full.width() / 2, full.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage functionKeyPicture(int kind)
{
    // 0 print frame, 1 shadow, 2 print inside (tinted by the replica).
    QImage image = canvas(198, 248);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The key face is inset 8 px on every side of the 198 by 248 canvas; all three kinds use this
    // same rectangle so the pictures line up when stacked.
    const QRectF key(8, 8, 182, 232);
    if (kind == 1) {
        // Eight rounded rectangles go from the widest (grown 8 px) down to 1 px, each shifted 3 px
        // down and filled with black at alpha 14. The overlaps darken towards the key and fade
        // outwards, and the radius grows with each layer so the corners stay concentric.
        for (int i = 8; i > 0; --i)
            roundRect(p, key.adjusted(-i, -i + 3, i, i + 3), 16 + i, QColor(0, 0, 0, 14));
    } else if (kind == 0) {
        // A faint white rim just inside the key edge, and a dark line at y 176 dividing the face
        // from the strip below it.
        p.setPen(QPen(QColor(255, 255, 255, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(key.adjusted(1, 1, -1, -1), 16, 16);
        p.setPen(QPen(QColor(0, 0, 0, 120), 2));
        p.drawLine(QPointF(24, 176), QPointF(174, 176));
    } else {
        // A white strip at alpha 200, 150 by 40, sitting under the frame picture's divider at y
        // 176.
        roundRect(p, QRectF(24, 186, 150, 40), 8, QColor(255, 255, 255, 200));
    }
    return image;
}

QImage pageBar(const QSize &size, bool selected)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar is a quarter of the height, centred vertically, with 4 px of margin at each side and
    // fully round ends. For the 66 by 16 panel bars that gives a 58 by 4 bar at y 6 with radius 2.
    const qreal h = size.height() / 4.0;
    roundRect(p, QRectF(4, (size.height() - h) / 2, size.width() - 8, h), h / 2, selected ? accent : QColor(70, 70, 74));
    return image;
}

QImage textLogo(const QSize &size, const QString &text, int pixelSize, const QColor &color, bool mark)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // x is where the text starts: 0 without the mark, or just right of it.
    int x = 0;
    if (mark) {
        // r is half the height less 4. The pen is r / 3 wide, and drawing at radius r - r / 6
        // keeps the stroke's outer edge at r. For the 76-high logo r = 34, so the ring has radius
        // about 28.3 with a pen of about 11.3 at (38, 38), and the text starts at int(2 * 34 + 20)
        // = 88.
        const qreal r = size.height() / 2.0 - 4;
        p.setPen(QPen(accent, r / 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(r + 4, size.height() / 2.0), r - r / 6, r - r / 6);
        x = int(2 * r + 20);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    // Spacing of a fifth of the pixel size adds 8 px between letters at 40 px and 4.8 px at 24 px.
    font.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize / 5.0);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(x, 0, size.width() - x, size.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

QImage hoverMark(const QSize &size, bool left)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs inwards from the marked edge, from accent at alpha 120 to fully
    // transparent at the other edge. A solid 3-px accent bar on the same edge leaves 8 px clear at
    // top and bottom.
    QLinearGradient g(left ? 0 : size.width(), 0, left ? size.width() : 0, 0);
    g.setColorAt(0, QColor(255, 153, 0, 120));
    g.setColorAt(1, QColor(255, 153, 0, 0));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(left ? 0 : size.width() - 3, 8, 3, size.height() - 16), accent);
    return image;
}

// Icon glyphs for the 22 x 22 buttons, one painter call set per glyph.
void glyph(QPainter &p, const QString &name, const QColor &c)
{
    // Every glyph is laid out in a 22 by 22 box and shares this round-capped 1.8-px pen with no
    // fill. An unknown name draws nothing and gives an empty icon.
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (name == "add") {
        p.drawLine(QPointF(11, 5), QPointF(11, 17));
        p.drawLine(QPointF(5, 11), QPointF(17, 11));
    } else if (name == "copy") {
        p.drawRoundedRect(QRectF(4.5, 4.5, 9, 10), 1.5, 1.5);
        p.drawRoundedRect(QRectF(8.5, 8.5, 9, 10), 1.5, 1.5);
    } else if (name == "edit") {
        p.drawLine(QPointF(6, 16), QPointF(15, 7));
        p.drawLine(QPointF(13, 5), QPointF(17, 9));
        p.drawLine(QPointF(5, 17), QPointF(8, 17));
    } else if (name == "delete") {
        p.drawLine(QPointF(5, 7), QPointF(17, 7));
        p.drawLine(QPointF(9, 5), QPointF(13, 5));
        p.drawRoundedRect(QRectF(7, 8, 8, 9), 1.5, 1.5);
    } else if (name == "restore") {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at 60 degrees and sweeps 280, leaving a gap at the upper right where the
        // two strokes form the arrow head.
        p.drawArc(QRectF(5, 5, 12, 12), 60 * 16, 280 * 16);
        p.drawLine(QPointF(14, 4), QPointF(15.5, 7.5));
        p.drawLine(QPointF(15.5, 7.5), QPointF(12, 8));
    } else if (name == "point") {
        // Three filled dots at x 6, 11 and 16, so this glyph switches to a solid brush and drops
        // the pen.
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(6 + 5 * i, 11), 1.6, 1.6);
    } else if (name == "arrow_left") {
        p.drawLine(QPointF(13, 6), QPointF(8, 11));
        p.drawLine(QPointF(8, 11), QPointF(13, 16));
    } else if (name == "arrow_right") {
        p.drawLine(QPointF(9, 6), QPointF(14, 11));
        p.drawLine(QPointF(14, 11), QPointF(9, 16));
    } else if (name == "search") {
        p.drawEllipse(QPointF(10, 10), 4.5, 4.5);
        p.drawLine(QPointF(13.5, 13.5), QPointF(17, 17));
    } else if (name == "dropdown") {
        p.drawLine(QPointF(7, 9), QPointF(11, 13));
        p.drawLine(QPointF(11, 13), QPointF(15, 9));
    } else if (name == "setting") {
        p.drawEllipse(QPointF(11, 11), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // Eight spokes at 45-degree steps, each running from radius 5.5 to 7.5, outside the
            // ring of radius 3.
            const qreal a = i * M_PI / 4;
            p.drawLine(QPointF(11 + 5.5 * std::cos(a), 11 + 5.5 * std::sin(a)),
                QPointF(11 + 7.5 * std::cos(a), 11 + 7.5 * std::sin(a)));
        }
    }
}

void iconSet(const QString &file, const QString &glyphName, bool badge = false)
{
    // One entry per saved state, keyed by file suffix, giving the glyph colour and a back plate. A
    // transparent plate has alpha 0 and is skipped below, as for n and d. Each call therefore
    // writes four files, for example component_btn_add_n.png to component_btn_add_c.png.
    const struct {
        const char *suffix;
        QColor colour;
        QColor back;
    } states[4] = {
        { "n", grey, Qt::transparent },
        { "m", QColor(230, 230, 230), QColor(50, 50, 50) },
        { "d", QColor(70, 70, 70), Qt::transparent },
        { "c", accent, QColor(20, 20, 20) },
    };
    for (const auto &s : states) {
        QImage image = canvas(22, 22);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (s.back.alpha())
            roundRect(p, QRectF(0, 0, 22, 22), 3, s.back);
        glyph(p, glyphName, s.colour);
        // The badge variant adds a red dot of radius 3.5 centred at (18, 4), over the glyph.
        if (badge) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(230, 40, 40));
            p.drawEllipse(QPointF(18, 4), 3.5, 3.5);
        }
        // Ends the painter so all drawing on the image is finished before it is saved; the painter
        // would otherwise still be active on it.
        p.end();
        save(image, QStringLiteral("%1_%2.png").arg(file, QLatin1String(s.suffix)));
    }
}

QImage simpleIcon(int size, const QString &glyphName, const QColor &c)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 22-unit glyph box to the requested size; size 44 would double every stroke's
    // length and width.
    p.scale(size / 22.0, size / 22.0);
    glyph(p, glyphName, c);
    return image;
}

// The console itself in miniature, for the status page and the default profile's key.
void drawConsole(QPainter &p, const QRectF &r, bool screenLit)
{
    // Every part is placed as a fraction of r, so the console keeps its look at any size. The
    // screen takes 55% of the width at 16% from the top, the four keys form a 2 by 2 block from
    // 67% of the width, and the six knobs form a row at 74% of the height.
    roundRect(p, r, r.height() * 0.08, QColor(30, 30, 33), QPen(QColor(70, 70, 76), 2));
    const QRectF screen(r.x() + r.width() * 0.06, r.y() + r.height() * 0.16, r.width() * 0.55, r.height() * 0.5);
    roundRect(p, screen, 3, screenLit ? QColor(40, 34, 24) : QColor(10, 10, 10), QPen(QColor(60, 60, 64), 1));
    if (screenLit) {
        // A lit screen shows a 5 by 4 grid with 1.5 px gaps. Cells whose column plus row is a
        // multiple of 3 are accent, such as (0, 0), (1, 2) and (3, 0); the others are grey.
        for (int c = 0; c < 5; ++c)
            for (int row = 0; row < 4; ++row) {
                const qreal w = screen.width() / 5.0, h = screen.height() / 4.0;
                roundRect(p, QRectF(screen.x() + c * w + 1.5, screen.y() + row * h + 1.5, w - 3, h - 3), 1.5,
                    (c + row) % 3 == 0 ? accent : QColor(80, 80, 84));
            }
    }
    // k % 2 picks the column and k / 2 the row, with 4 px and 5 px gaps; the first row lines up
    // with the screen's top.
    for (int k = 0; k < 4; ++k) {
        const qreal w = r.width() * 0.13, h = r.height() * 0.22;
        roundRect(p, QRectF(r.x() + r.width() * 0.67 + (k % 2) * (w + 4), screen.y() + (k / 2) * (h + 5), w, h), 3,
            QColor(100, 100, 104));
    }
    // Knobs are 9% of the width across and step 15% from 6%, so the sixth runs from 81% to 90%.
    // For the 106-wide key picture that gives 9.54 px knobs every 15.9 px.
    for (int i = 0; i < 6; ++i) {
        const qreal d = r.width() * 0.09;
        p.setPen(QPen(accent, 1.5));
        p.setBrush(QColor(20, 20, 22));
        p.drawEllipse(QRectF(r.x() + r.width() * 0.06 + i * r.width() * 0.15, r.y() + r.height() * 0.74, d, d));
    }
}

QImage keyPicture(const QString &kind)
{
    // Each picture is 150 by 108, the key face's size, on a top-to-bottom gradient; a kind not
    // listed below gets only this background.
    QImage image = canvas(150, 108, QColor(22, 22, 24));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 108);
    g.setColorAt(0, QColor(44, 44, 48));
    g.setColorAt(1, QColor(18, 18, 20));
    p.fillRect(image.rect(), g);
    if (kind == "quorvex") {
        // A thick accent ring centred at (75, 50) with a stroke leading down and right from its
        // edge.
        p.setPen(QPen(accent, 9));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(75, 50), 28, 28);
        p.drawLine(QPointF(90, 66), QPointF(106, 84));
    } else if (kind == "orvel") {
        drawConsole(p, QRectF(22, 22, 106, 64), true);
    } else if (kind == "microphone") {
        // A 28 by 48 capsule with grille lines every 6 px from y 24 to 54. The holder arc sweeps
        // 140 degrees from 200, the lower part of its ellipse, and a stem and foot stand below it.
        roundRect(p, QRectF(61, 14, 28, 48), 14, QColor(90, 90, 96), QPen(QColor(140, 140, 146), 2));
        p.setPen(QPen(QColor(60, 60, 64), 2));
        for (int y = 24; y < 56; y += 6)
            p.drawLine(QPointF(64, y), QPointF(86, y));
        p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(52, 30, 46, 44), 200 * 16, 140 * 16);
        p.drawLine(QPointF(75, 74), QPointF(75, 88));
        p.drawLine(QPointF(64, 90), QPointF(86, 90));
    } else if (kind == "capture") {
        // A box with a dark window, an accent light at the right and two grey stubs on its sides.
        roundRect(p, QRectF(30, 34, 90, 44), 8, QColor(34, 34, 38), QPen(QColor(120, 120, 126), 2));
        roundRect(p, QRectF(40, 44, 42, 24), 3, QColor(10, 10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(104, 56), 5, 5);
        p.setBrush(QColor(80, 80, 86));
        p.drawRect(QRectF(20, 50, 10, 12));
        p.drawRect(QRectF(120, 50, 10, 12));
    }
    return image;
}

// The drawer's rows: bars, source and mix icons, slider handle and the mute boxes.
QImage rowBar(const QSize &size, const QColor &top, const QColor &bottom, const QColor &edge, bool mark)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // The half-pixel offset and one pixel less in each size put the 1-px edge on pixel centres, so
    // it stays sharp and inside the image.
    roundRect(p, QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, g, QPen(edge, 1));
    // mark adds a 3-px accent strip on the left edge, inset 6 px at top and bottom.
    if (mark)
        p.fillRect(QRectF(0, 6, 3, size.height() - 12), accent);
    return image;
}

// Uses the same 22-unit box as glyph, with a 1.6-px pen. Kinds that fill a part switch the brush
// first, so an outline drawn after that in the same kind needs the brush reset, as broadcast does.
// An unknown kind draws nothing.
void sourceGlyph(QPainter &p, const QString &kind, const QColor &c)
{
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (kind == "mic") {
        p.drawRoundedRect(QRectF(8, 3, 6, 10), 3, 3);
        p.drawArc(QRectF(5, 6, 12, 10), 200 * 16, 140 * 16);
        p.drawLine(QPointF(11, 16), QPointF(11, 19));
        p.drawLine(QPointF(8, 19), QPointF(14, 19));
    } else if (kind == "linein") {
        p.drawEllipse(QPointF(11, 11), 7, 7);
        p.setBrush(c);
        p.drawEllipse(QPointF(11, 11), 2.2, 2.2);
    } else if (kind == "spdif") {
        p.drawRoundedRect(QRectF(3, 6, 16, 10), 2, 2);
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(7 + 4 * i, 9), QPointF(7 + 4 * i, 13));
    } else if (kind == "pc") {
        p.drawRoundedRect(QRectF(3, 4, 16, 11), 1.5, 1.5);
        p.drawLine(QPointF(11, 15), QPointF(11, 18));
        p.drawLine(QPointF(7, 18.5), QPointF(15, 18.5));
    } else if (kind == "headset") {
        p.drawArc(QRectF(4, 3, 14, 14), 0, 180 * 16);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(3, 10, 4, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(15, 10, 4, 7), 1.5, 1.5);
    } else if (kind == "broadcast") {
        p.setBrush(c);
        p.drawEllipse(QPointF(11, 11), 2, 2);
        p.setBrush(Qt::NoBrush);
        // For each of two radii, one 100-degree arc faces right (-50 to 50) and one faces left
        // (130 to 230), around the filled centre dot.
        p.drawArc(QRectF(6, 6, 10, 10), -50 * 16, 100 * 16);
        p.drawArc(QRectF(6, 6, 10, 10), 130 * 16, 100 * 16);
        p.drawArc(QRectF(2, 2, 18, 18), -50 * 16, 100 * 16);
        p.drawArc(QRectF(2, 2, 18, 18), 130 * 16, 100 * 16);
    }
}

QImage sourceIcon(const QString &kind, const QColor &c)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    sourceGlyph(p, kind, c);
    return image;
}

// Speaker or microphone, struck through when muted.
QImage muteBox(bool mic, bool muted, bool hover)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Muted wins over hover: a muted box is red either way, and only an unmuted box brightens
    // under the pointer.
    const QColor c = muted ? QColor(230, 70, 60) : (hover ? QColor(230, 230, 230) : grey);
    if (hover)
        roundRect(p, QRectF(0, 0, 22, 22), 3, QColor(50, 50, 50));
    if (mic) {
        sourceGlyph(p, "mic", c);
    } else {
        // The speaker is a filled polygon; its two 120-degree sound arcs facing right are drawn
        // only when unmuted.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({ QPointF(4, 8.5), QPointF(7.5, 8.5), QPointF(12, 4.5), QPointF(12, 17.5),
            QPointF(7.5, 13.5), QPointF(4, 13.5) }));
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        if (!muted) {
            p.drawArc(QRectF(9, 7, 7, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(8, 4, 11, 14), -60 * 16, 120 * 16);
        }
    }
    // The strike runs corner to corner and is drawn last so it lies over the glyph.
    if (muted) {
        p.setPen(QPen(QColor(230, 70, 60), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(18, 18));
    }
    return image;
}

QImage sliderHandle(const QColor &ring, const QColor &fill)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ring, 2));
    p.setBrush(fill);
    // A ring of radius 6.5 with a 2-px pen, centred in the 22 by 22 canvas; both the drawer's
    // handles and the small column handles come from here.
    p.drawEllipse(QPointF(11, 11), 6.5, 6.5);
    return image;
}

QImage expander(bool open)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    roundRect(p, QRectF(3, 3, 16, 16), 3, QColor(44, 44, 46), QPen(QColor(70, 70, 74), 1));
    // Open shows an accent minus; closed adds the vertical stroke to make a grey plus.
    p.setPen(QPen(open ? accent : grey, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 11), QPointF(15, 11));
    if (!open)
        p.drawLine(QPointF(11, 7), QPointF(11, 15));
    return image;
}

void drawerImages()
{
    // Each bar is a top-to-bottom gradient with a 1-px edge; the focused group bar differs only by
    // warmer colours and the accent mark.
    save(rowBar({ 256, 34 }, QColor(40, 40, 42), QColor(32, 32, 34), QColor(52, 52, 56), false), "sidemenu_groupbar.png");
    save(rowBar({ 256, 52 }, QColor(38, 38, 40), QColor(30, 30, 32), QColor(52, 52, 56), false),
        "sidemenu_kd_groupbar.png");
    save(rowBar({ 256, 52 }, QColor(48, 40, 28), QColor(34, 30, 26), QColor(128, 87, 26), true),
        "sidemenu_kd_groupbar_focus.png");
    save(rowBar({ 242, 52 }, QColor(26, 26, 28), QColor(22, 22, 24), QColor(40, 40, 44), false), "img_kd_sourcebg.png");
    save(rowBar({ 242, 52 }, QColor(36, 36, 38), QColor(30, 30, 32), QColor(60, 60, 64), false),
        "img_kd_sourcebg_f.png");
    save(rowBar({ 250, 52 }, QColor(30, 30, 32), QColor(25, 25, 27), QColor(44, 44, 48), false),
        "img_sidemenu_list_bg.png");
    {
        // An 80 by 3 strip: green at the left, yellow at 70% of the length and red at the right
        // end.
        QImage level = canvas(80, 3);
        QPainter p(&level);
        QLinearGradient g(0, 0, 80, 0);
        g.setColorAt(0, QColor(70, 190, 90));
        g.setColorAt(0.7, QColor(240, 200, 40));
        g.setColorAt(1, QColor(230, 70, 60));
        p.fillRect(level.rect(), g);
        p.end();
        save(level, "component_bg_level.png");
    }
    const QColor dim(110, 110, 114);
    // The unselected headset's file name carries a doubled dot, as the forms refer to it.
    save(sourceIcon("headset", dim), "component_btn_headset_unselect..png");
    save(sourceIcon("headset", accent), "component_btn_headset_select.png");
    save(sourceIcon("broadcast", dim), "component_btn_broadcast_unselect.png");
    save(sourceIcon("broadcast", accent), "component_btn_broadcast_select.png");
    save(sourceIcon("mic", dim), "component_source_mic.png");
    save(sourceIcon("mic", accent), "component_source_mic_focus.png");
    save(sourceIcon("linein", dim), "component_source_linein.png");
    save(sourceIcon("linein", accent), "component_source_linein_focus.png");
    save(sourceIcon("spdif", dim), "component_source_spdif.png");
    save(sourceIcon("spdif", accent), "component_source_spdif_mic.png");
    save(sourceIcon("pc", dim), "component_source_pc.png");
    save(sourceIcon("pc", accent), "component_source_pc_focus.png");
    // Handle states: n with a dark centre, m with a brown one and c filled with accent.
    save(sliderHandle(accent, QColor(30, 30, 32)), "component_btn_progress_hor_n.png");
    save(sliderHandle(accent, QColor(80, 60, 30)), "component_btn_progress_hor_m.png");
    save(sliderHandle(accent, accent), "component_btn_progress_hor_c.png");
    // Writes the n and m variants of each of the four speaker and microphone boxes, eight files in
    // all.
    for (bool hover : { false, true }) {
        const char *s = hover ? "m" : "n";
        save(muteBox(false, true, hover), QStringLiteral("component_btn_vmute_%1.png").arg(s));
        save(muteBox(false, false, hover), QStringLiteral("component_btn_vnormal_%1.png").arg(s));
        save(muteBox(true, true, hover), QStringLiteral("component_btn_micmute_%1.png").arg(s));
        save(muteBox(true, false, hover), QStringLiteral("component_btn_micnormal_%1.png").arg(s));
    }
    save(expander(true), "component_btn_search_collapse_n.png");
    save(expander(false), "component_btn_addnew_n.png");
}

// The knob dial: opaque except for a 270-degree ring of transparent dashes through which
// the dial's painted ring shows; the cap carries the focus ring or the mute sign.
QImage knobPicture(int look, bool pointerOver, bool hoverLook, bool checked)
{
    // look: 0 plain, 1 muted microphone, 2 muted other input.
    QImage image = canvas(92, 92);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Sizes within the 92 by 92 canvas: body radius 44, the punched ring between radii 29.65 and
    // 41.15 (35.4 plus or minus half the 11.5 pen), and cap radius 26. The ring therefore touches
    // neither the cap nor the outer edge.
    const QPointF c(46, 46);
    QRadialGradient body(c, 46);
    // The body's centre lightens when the pointer is over the knob.
    body.setColorAt(0, pointerOver ? QColor(52, 52, 56) : QColor(40, 40, 44));
    body.setColorAt(1, QColor(20, 20, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(c, 44, 44);
    // Punch the dashes: 27 slots over the 270 degrees from the lower left clockwise.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::black, 11.5, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 27; ++i) {
        // Each slot starts 1 degree past a 10-degree step and sweeps 8 degrees clockwise (a
        // negative span), leaving 2-degree bars between slots. Slot 0 covers 224 to 216 degrees
        // and slot 26 covers -36 to -44, about 268 degrees in all.
        const double start = 225 - i * 10.0 - 1.0;
        p.drawArc(QRectF(c.x() - 35.4, c.y() - 35.4, 70.8, 70.8), int(start * 16), int(-8.0 * 16));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The gradient centre (40, 38) sits up and left of the knob centre (46, 46), so the cap is
    // brightest there.
    QRadialGradient cap(QPointF(40, 38), 30);
    cap.setColorAt(0, pointerOver ? QColor(74, 74, 80) : QColor(62, 62, 68));
    cap.setColorAt(1, QColor(30, 30, 33));
    p.setBrush(cap);
    // checked gives a 2.5-px accent rim; otherwise the rim is 1-px grey.
    p.setPen(QPen(checked ? accent : QColor(70, 70, 76), checked ? 2.5 : 1));
    p.drawEllipse(c, 26, 26);
    if (look != 0) {
        // The mute sign reuses the 22-unit glyphs. Translating by 35 puts their box at 35 to 57,
        // centred on the knob's 46, and save and restore undo the shift before the hover ring.
        p.save();
        p.translate(35, 35);
        const QColor red(230, 70, 60);
        if (look == 1) {
            sourceGlyph(p, "mic", red);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(red);
            p.drawPolygon(QPolygonF({ QPointF(4, 8.5), QPointF(7.5, 8.5), QPointF(12, 4.5), QPointF(12, 17.5),
                QPointF(7.5, 13.5), QPointF(4, 13.5) }));
        }
        p.setPen(QPen(red, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(18, 18));
        p.restore();
    }
    // A dashed accent ring at radius 44.5, just outside the body's 44.
    if (hoverLook) {
        p.setPen(QPen(accent, 1.5, Qt::DashLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 44.5, 44.5);
    }
    return image;
}

QImage knobName(const QString &text, bool focus)
{
    QImage image = canvas(92, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(focus ? accent : grey);
    // Text fills the top 18 rows. When focused, a 32 by 3 accent bar under it runs from x 30 to
    // 62, centred on the middle at 46.
    p.drawText(QRect(0, 0, 92, 18), Qt::AlignCenter, text);
    if (focus)
        roundRect(p, QRectF(30, 19, 32, 3), 1.5, accent);
    return image;
}

void knobImages()
{
    // Suffix per look index; the plain look adds nothing to the file name.
    const char *const looks[3] = { "", "_mic_mute", "_mute" };
    for (int look = 0; look < 3; ++look)
        for (bool hoverLook : { false, true })
            for (const char *state : { "n", "m", "f" }) {
                // State n is neither pointer-over nor checked, m sets pointerOver and f sets
                // checked. Look 1 in state m with hoverLook is saved as
                // component_btn_knob_mic_mute_m_m.png, and the three loops write 3 * 2 * 3 = 18
                // files.
                const QImage image = knobPicture(look, QLatin1String(state) == QLatin1String("m"), hoverLook,
                    QLatin1String(state) == QLatin1String("f"));
                save(image,
                    QStringLiteral("component_btn_knob%1_%2%3.png")
                        .arg(QLatin1String(looks[look]), QLatin1String(state), hoverLook ? "_m" : ""));
            }
    const struct {
        const char *file;
        const char *text;
    } names[6] = { { "mic", "MIC" }, { "linein", "LINE IN" }, { "console", "CONSOLE" }, { "system", "SYSTEM" },
        { "game", "GAME" }, { "chat", "CHAT" } };
    // Each name gets a plain and a focused picture, for example img_knob_name_linein.png and
    // img_knob_name_linein_f.png.
    for (const auto &n : names) {
        save(knobName(QLatin1String(n.text), false), QStringLiteral("img_knob_name_%1.png").arg(QLatin1String(n.file)));
        save(knobName(QLatin1String(n.text), true), QStringLiteral("img_knob_name_%1_f.png").arg(QLatin1String(n.file)));
    }
}

// The knob property panel: monitor (headphone) boxes, the long level bar, the 48 V warning.
QImage monitorBox(bool on, bool hover)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // On paints the headset in accent whatever hover is; off uses the hover or normal colour and
    // adds the red strike.
    if (hover)
        roundRect(p, QRectF(0, 0, 22, 22), 3, QColor(50, 50, 50));
    const QColor c = on ? accent : (hover ? QColor(230, 230, 230) : grey);
    sourceGlyph(p, "headset", c);
    if (!on) {
        p.setPen(QPen(QColor(230, 70, 60), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(18, 18));
    }
    return image;
}

QImage phantomWarning()
{
    QImage image = canvas(160, 160);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A condenser microphone with a lightning mark for the phantom power.
    roundRect(p, QRectF(58, 22, 44, 74), 22, QColor(90, 90, 96), QPen(QColor(140, 140, 146), 3));
    p.setPen(QPen(QColor(60, 60, 64), 3));
    for (int y = 38; y < 84; y += 9)
        p.drawLine(QPointF(63, y), QPointF(97, y));
    p.setPen(QPen(grey, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(44, 48, 72, 66), 200 * 16, 140 * 16);
    p.drawLine(QPointF(80, 114), QPointF(80, 134));
    p.drawLine(QPointF(62, 136), QPointF(98, 136));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    // The lightning mark is one filled seven-point polygon right of the microphone, from y 70 to
    // 128.
    p.drawPolygon(QPolygonF({ QPointF(122, 70), QPointF(106, 102), QPointF(118, 102), QPointF(110, 128),
        QPointF(134, 90), QPointF(121, 90), QPointF(130, 70) }));
    return image;
}

void knobPanelImages()
{
    // earnormal is the monitor on and earmute the monitor off, each in n and m.
    for (bool hover : { false, true }) {
        const char *s = hover ? "m" : "n";
        save(monitorBox(true, hover), QStringLiteral("component_btn_earnormal_%1.png").arg(s));
        save(monitorBox(false, hover), QStringLiteral("component_btn_earmute_%1.png").arg(s));
    }
    QImage level = canvas(160, 3);
    QPainter p(&level);
    QLinearGradient g(0, 0, 160, 0);
    g.setColorAt(0, QColor(70, 190, 90));
    g.setColorAt(0.7, QColor(240, 200, 40));
    g.setColorAt(1, QColor(230, 70, 60));
    p.fillRect(level.rect(), g);
    p.end();
    save(level, "component_bg_level_2.png");
    save(phantomWarning(), "img_warning_mic48v_1.png");
}

} // namespace

// The dialogs' pictures and animations (GIF through GifWriter.h, as Qt cannot write GIF).
namespace dialogs {
using namespace drawkit;
const QColor kOrange(255, 153, 0);
const QColor kGrey(161, 161, 161);
// kDark is the opaque background of the 160 by 160 animation frames, and kPanel that of the 580 by
// 314 guide frames.
const QColor kDark(41, 41, 41);
const QColor kDarker(30, 30, 30);
const QColor kPanel(51, 51, 51);

// A round badge on which the pictures stand.
void badge(QPainter &p, const QRectF &r)
{
    // A dark disc with a 2-px grey ring drawn 1 px inside it, so the ring's outer edge meets the
    // disc's rim. The brush is left empty afterwards, so paths drawn next are only stroked.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(r);
    p.setPen(QPen(QColor(71, 71, 71), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
}

void warningDelete()
{
    QImage img = canvas(120, 120);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    badge(p, QRectF(8, 8, 104, 104));
    // A bin: lid, handle and body with three grooves.
    p.setPen(QPen(kOrange, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(38, 40), QPointF(82, 40));
    p.drawLine(QPointF(52, 40), QPointF(54, 33));
    p.drawLine(QPointF(54, 33), QPointF(66, 33));
    p.drawLine(QPointF(66, 33), QPointF(68, 40));
    // The bin body is left open at the top under the lid line and, with badge's empty brush, is
    // stroked but not filled.
    QPainterPath body;
    body.moveTo(42, 46);
    body.lineTo(46, 88);
    body.lineTo(74, 88);
    body.lineTo(78, 46);
    p.drawPath(body);
    p.setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::RoundCap));
    for (int x : { 52, 60, 68 })
        p.drawLine(QPointF(x, 54), QPointF(x, 80));
    save(img, "img_warning_delete.png");
}

void warningResume()
{
    QImage img = canvas(120, 120);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    badge(p, QRectF(8, 8, 104, 104));
    // The arc starts at 110 degrees and sweeps 290, leaving a gap between 40 and 110 degrees at
    // the upper right. The filled head is placed near the start at 110 degrees.
    p.setPen(QPen(kOrange, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(34, 34, 52, 52), 110 * 16, 290 * 16);
    // Arrow head at the arc's start.
    QPainterPath head;
    const QPointF tip(48, 30);
    head.moveTo(tip + QPointF(-10, -2));
    head.lineTo(tip + QPointF(8, -6));
    head.lineTo(tip + QPointF(2, 12));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawPath(head);
    p.setBrush(kGrey);
    p.drawEllipse(QPointF(60, 60), 5, 5);
    save(img, "img_warning_resume.png");
}

// Sizes a console sketch from r: the screen takes 62% of the width inside an 8 px margin with a 5
// by 4 cell grid, and six knobs sit in a 2 by 3 grid in the column to its right. Only the first
// knob and the grid's accent cells take the accent argument, so passing grey greys out the unit.
void console(QPainter &p, const QRectF &r, const QColor &accent)
{
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(24, 24, 24));
    p.drawRoundedRect(r, 6, 6);
    const QRectF screen(r.x() + 8, r.y() + 8, r.width() * 0.62, r.height() - 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 45, 45));
    p.drawRoundedRect(screen, 3, 3);
    const qreal cw = screen.width() / 5, ch = screen.height() / 4;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            p.setBrush((row + col) % 3 == 0 ? accent : QColor(70, 70, 70));
            p.drawRoundedRect(QRectF(screen.x() + col * cw + 2, screen.y() + row * ch + 2, cw - 4, ch - 4), 1.5, 1.5);
        }
    const qreal kx = screen.right() + 10, kw = r.right() - 8 - kx;
    for (int i = 0; i < 6; ++i) {
        // Diameter is the smaller of half the column less 2 and a third of the inner height less
        // 4. For the 96 by 56 units at x 36, the screen ends at 103.52, the column is 10.48 wide,
        // and d = min(3.24, 9.33) = 3.24.
        const qreal d = qMin(kw / 2 - 2, (r.height() - 16) / 3 - 4);
        p.setPen(QPen(i == 0 ? accent : kGrey, 1.5));
        p.setBrush(QColor(35, 35, 35));
        p.drawEllipse(QRectF(kx + (i % 2) * (kw / 2), r.y() + 8 + (i / 2) * ((r.height() - 16) / 3), d, d));
    }
}

void warningRemoveDevice()
{
    QImage img = canvas(200, 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    badge(p, QRectF(6, 6, 188, 188));
    console(p, QRectF(36, 54, 96, 56), kOrange);
    console(p, QRectF(70, 96, 96, 56), QColor(110, 110, 110));
    // The second unit struck through.
    p.setPen(QPen(QColor(230, 70, 50), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(130, 118), QPointF(160, 148));
    p.drawLine(QPointF(160, 118), QPointF(130, 148));
    save(img, "img_warning_removedevice.png");
}

void membership()
{
    QImage img = canvas(120, 120);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    badge(p, QRectF(8, 8, 104, 104));
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    p.drawEllipse(QPointF(60, 46), 15, 15);
    QPainterPath shoulders;
    shoulders.moveTo(32, 92);
    shoulders.cubicTo(34, 68, 86, 68, 88, 92);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(84, 82), 11, 11);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(84, 77), QPointF(84, 87));
    p.drawLine(QPointF(79, 82), QPointF(89, 82));
    save(img, "img_membership.png");
}

void info48()
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawEllipse(QRectF(2, 2, 44, 44));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(24, 14), 3.5, 3.5);
    p.drawRoundedRect(QRectF(20.5, 20, 7, 17), 2, 2);
    save(img, "img_warning_infor_48.png");
}

void photoButtons()
{
    const struct {
        const char *suffix;
        QColor fg;
        QColor bg;
    } looks[] = {
        { "n", kGrey, QColor(30, 30, 30) },
        { "m", Qt::white, QColor(50, 50, 50) },
        { "d", QColor(70, 70, 70), QColor(30, 30, 30, 128) },
        { "c", kOrange, QColor(20, 20, 20) },
    };
    for (const auto &look : looks) {
        QImage img = canvas(22, 22);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(look.bg);
        p.drawRoundedRect(QRectF(0, 0, 22, 22), 3, 3);
        p.setPen(QPen(look.fg, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 6, 14, 11), 2, 2);
        p.drawRect(QRectF(8, 4, 6, 2));
        p.drawEllipse(QPointF(11, 11.5), 3, 3);
        save(img, QString("component_btn_photo_%1.png").arg(look.suffix));
    }
}

void dropdown()
{
    QImage img = canvas(22, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGrey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({ QPointF(7, 9), QPointF(11, 13), QPointF(15, 9) }));
    save(img, "component_btn_dropdown_n.png");
}

void checkboxes()
{
    for (bool checked : { false, true })
        for (bool hover : { false, true }) {
            QImage img = canvas(22, 22);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // Unchecked boxes get a grey rim, lighter on hover, and a dark fill. Checked boxes
            // replace the pen with accent, or a lighter orange on hover, and fill with accent
            // under the black tick.
            p.setPen(QPen(hover ? QColor(200, 200, 200) : QColor(110, 110, 110), 1.5));
            p.setBrush(checked ? kOrange : QColor(27, 29, 29));
            if (checked)
                p.setPen(QPen(hover ? QColor(255, 190, 90) : kOrange, 1.5));
            p.drawRoundedRect(QRectF(3.5, 3.5, 15, 15), 3, 3);
            if (checked) {
                p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({ QPointF(7, 11), QPointF(10, 14), QPointF(15, 8) }));
            }
            // Four files, from component_checkbox_uncheck_n.png to
            // component_checkbox_checked_m.png.
            save(img,
                QString("component_checkbox_%1_%2.png").arg(checked ? "checked" : "uncheck").arg(hover ? "m" : "n"));
        }
}

void pageDots()
{
    for (bool selected : { false, true }) {
        QImage img = canvas(36, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Unselected is a dot of radius 3 at the centre; selected is a 20 by 6 pill at the same
        // centre (8 + 10 = 18, 5 + 3 = 8).
        p.setBrush(selected ? kOrange : QColor(90, 90, 90));
        if (selected)
            p.drawRoundedRect(QRectF(8, 5, 20, 6), 3, 3);
        else
            p.drawEllipse(QPointF(18, 8), 3, 3);
        save(img, selected ? "component_btn_page_selected.png" : "component_btn_page_unselected.png");
    }
}

// Pixel sizes rather than point sizes keep the text's height fixed in image pixels.
QFont font(int px, bool bold = true)
{
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The 160 x 160 animations of the first and the last guide page.
void sleepAnimation()
{
    QList<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        QImage img = canvas(160, 160, kDark);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(10, 10, 140, 140));
        // A console screen going dark, with a crescent and rising Z's.
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.setBrush(QColor(24, 24, 24));
        p.drawRoundedRect(QRectF(34, 52, 92, 60), 5, 5);
        // glow runs one full cosine period over the 12 frames: 100 at frame 0, 60 at frame 3, 20
        // at frame 6, then back up. The last frame therefore leads smoothly into the first.
        const int glow = 60 + int(40 * qCos(i * M_PI / 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(glow, glow, glow));
        p.drawRoundedRect(QRectF(40, 58, 80, 48), 3, 3);
        // The crescent is a disc with a second disc, offset up and to the right, subtracted from
        // it.
        QPainterPath moon;
        moon.addEllipse(QPointF(80, 82), 16, 16);
        QPainterPath bite;
        bite.addEllipse(QPointF(88, 76), 14, 14);
        p.setBrush(kOrange);
        p.drawPath(moon.subtracted(bite));
        p.setPen(kGrey);
        for (int z = 0; z < 3; ++z) {
            // Each Z runs 4 frames behind the previous one in a 12-frame cycle. As phase grows it
            // rises 2 px a frame and fades linearly, from opaque at phase 0 to 1/12 opacity at
            // phase 11. Sizes of 9, 12 and 15 px and offsets of 8 px right and 6 px up make the
            // three climb diagonally.
            const int phase = (i + z * 4) % 12;
            p.setFont(font(9 + z * 3));
            p.setOpacity(1.0 - phase / 12.0);
            p.drawText(QPointF(104 + z * 8, 52 - phase * 2 - z * 6), "Z");
        }
        p.setOpacity(1);
        frames << img;
    }
    saveGif(frames, "img_close_sleep.gif", 150);
}

void micAnimation()
{
    QList<QImage> frames;
    // Number of lit segments per frame; it rises and falls, starting and ending at 2.
    const int levels[] = { 2, 4, 6, 7, 5, 3, 5, 7, 8, 6, 4, 2 };
    for (int i = 0; i < 12; ++i) {
        QImage img = canvas(160, 160, kDark);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(10, 10, 140, 140));
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(62, 34, 28, 52), 14, 14);
        p.setPen(QPen(kGrey, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(52, 50, 48, 48), 180 * 16, 180 * 16);
        p.drawLine(QPointF(76, 98), QPointF(76, 112));
        p.drawLine(QPointF(64, 114), QPointF(88, 114));
        // A level meter beside the microphone.
        p.setPen(Qt::NoPen);
        for (int s = 0; s < 8; ++s) {
            // Segment s sits at y 108 - 9s, so segment 0 is at the bottom. Segments below the
            // frame's level are lit, and segments 6 and 7 are red, so only frames with level 7 or
            // 8 show red.
            p.setBrush(s < levels[i] ? (s >= 6 ? QColor(230, 70, 50) : kOrange) : QColor(60, 60, 60));
            p.drawRoundedRect(QRectF(110, 108 - s * 9, 14, 6), 2, 2);
        }
        frames << img;
    }
    saveGif(frames, "img_mic_set.gif", 120);
}

// The guide animations, 580 x 314: a sketch of the window showing one idea each.
void screenGrid(QPainter &p, const QRectF &screen, const QList<int> &filled, int highlight = -1)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawRoundedRect(screen, 6, 6);
    const qreal cw = screen.width() / 5, ch = screen.height() / 4;
    // Cells fill row by row, with cell % 5 the column and cell / 5 the row, each inset 5 px inside
    // its share of the screen. A highlight of -1 matches no cell, so no ring is drawn. The pen is
    // cleared after a ring so later cells stay unoutlined.
    for (int cell = 0; cell < 20; ++cell) {
        const QRectF r(screen.x() + (cell % 5) * cw + 5, screen.y() + (cell / 5) * ch + 5, cw - 10, ch - 10);
        p.setBrush(filled.contains(cell) ? QColor(70, 70, 70) : QColor(38, 38, 38));
        p.drawRoundedRect(r, 4, 4);
        if (cell == highlight) {
            p.setPen(QPen(kOrange, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 5, 5);
            p.setPen(Qt::NoPen);
        }
    }
}

void tile(QPainter &p, const QRectF &r, const QColor &c, const QString &text)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(Qt::black);
    p.setFont(font(10));
    p.drawText(r, Qt::AlignCenter, text);
}

QImage guideCanvas()
{
    QImage img = canvas(580, 314, kPanel);
    return img;
}

void guide1()
{
    QList<QImage> frames;
    const QRectF screen(170, 30, 380, 250);
    const QRectF from(40, 70, 100, 30);
    // The target is cell 7 (column 2, row 1) with screenGrid's 5-px inset. Cells of 380 / 5 = 76
    // by 250 / 4 = 62.5 give x 170 + 152 + 5 = 327, y 30 + 62.5 + 5 = 97.5 and a size of 66 by
    // 52.5. This is the cell highlighted once the drag ends.
    const QRectF slotRect(170 + 2 * 76 + 5, 30 + 1 * 62.5 + 5, 66, 52.5);
    for (int i = 0; i < 16; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawer with its rows.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(30, 30, 120, 250), 6, 6);
        for (int row = 0; row < 6; ++row) {
            p.setBrush(row == 1 ? QColor(60, 60, 60) : QColor(45, 45, 45));
            p.drawRoundedRect(QRectF(40, 40 + row * 40, 100, 30), 3, 3);
        }
        // Frames 12 to 15 hold the end state, with cell 7 highlighted and no pointer.
        const bool done = i >= 12;
        screenGrid(p, screen, { 0, 1, 5, 12, 18 }, done ? 7 : -1);
        // t is 0 for frames 0 to 2, grows by 1/9 a frame and reaches 1 at frame 11. r interpolates
        // position and size linearly; at frame 6, t = 4/9 and x = 40 + 287 * 4/9, about 167.6.
        const qreal t = qBound(0.0, (i - 2) / 9.0, 1.0);
        const QRectF r(from.x() + (slotRect.x() - from.x()) * t, from.y() + (slotRect.y() - from.y()) * t,
            from.width() + (slotRect.width() - from.width()) * t,
            from.height() + (slotRect.height() - from.height()) * t);
        tile(p, r, kOrange, "MUTE");
        // The pointer riding on the dragged tile.
        if (!done) {
            // The tip sits 8 px right of and 6 px below the tile's centre, so the pointer moves
            // with the tile.
            const QPointF tip = r.center() + QPointF(8, 6);
            QPainterPath arrow;
            arrow.moveTo(tip);
            arrow.lineTo(tip + QPointF(0, 16));
            arrow.lineTo(tip + QPointF(4, 12));
            arrow.lineTo(tip + QPointF(11, 12));
            arrow.closeSubpath();
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawPath(arrow);
        }
        frames << img;
    }
    saveGif(frames, "animation-settingguide1.gif", 140);
}

void guide2()
{
    QList<QImage> frames;
    const QColor faces[] = { kOrange, QColor(70, 150, 230), QColor(90, 190, 110), QColor(200, 80, 160) };
    const char *titles[] = { "MIC", "SCENE", "REC", "CHAT" };
    for (int i = 0; i < 12; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // Each face is shown for three frames, so the 12 frames pass through all four once.
        const int look = (i / 3) % 4;
        // The key face and its settings page.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 20));
        p.drawRoundedRect(QRectF(50, 60, 200, 190), 8, 8);
        tile(p, QRectF(75, 80, 150, 108), faces[look], QString());
        p.setBrush(QColor(20, 20, 20, 120));
        p.drawEllipse(QPointF(150, 134), 26, 26);
        p.setPen(Qt::white);
        p.setFont(font(14));
        p.drawText(QRectF(75, 200, 150, 30), Qt::AlignCenter, titles[look]);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(35, 35, 35));
        p.drawRoundedRect(QRectF(300, 60, 230, 190), 8, 8);
        p.setPen(kGrey);
        p.setFont(font(11));
        p.drawText(QPointF(320, 90), "Title");
        p.drawText(QPointF(320, 150), "Image");
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(27, 29, 29));
        p.drawRoundedRect(QRectF(320, 100, 190, 24), 3, 3);
        p.setPen(kGrey);
        p.drawText(QRectF(328, 100, 180, 24), Qt::AlignVCenter | Qt::AlignLeft,
            QString(titles[look]).left(1 + i % 3 + (i % 3 == 2 ? 8 : 0)));
        for (int c = 0; c < 4; ++c) {
            // The current face's swatch gets a white 2-px border.
            p.setPen(c == look ? QPen(Qt::white, 2) : Qt::NoPen);
            p.setBrush(faces[c]);
            p.drawRoundedRect(QRectF(320 + c * 48, 162, 38, 38), 4, 4);
        }
        frames << img;
    }
    saveGif(frames, "animation-settingguide2.gif", 160);
}

void guide3()
{
    QList<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The first six frames frame the screen area; the last six frame the knobs and turn the
        // first knob's ring accent.
        const bool mixer = i >= 6;
        // The console picture: screen on the left, knobs on the right.
        p.setPen(QPen(QColor(80, 80, 80), 2));
        p.setBrush(QColor(24, 24, 24));
        p.drawRoundedRect(QRectF(30, 40, 520, 230), 10, 10);
        screenGrid(p, QRectF(50, 60, 300, 190), { 0, 3, 7, 9, 14 });
        for (int k = 0; k < 6; ++k) {
            // The knobs form a 2 by 3 grid, 80 px apart across and 65 px down.
            const QPointF c(400 + (k % 2) * 80, 90 + (k / 2) * 65);
            p.setPen(QPen(mixer && k == 0 ? kOrange : kGrey, 4));
            p.setBrush(QColor(35, 35, 35));
            p.drawEllipse(c, 22, 22);
        }
        p.setPen(QPen(kOrange, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(mixer ? QRectF(365, 55, 170, 200) : QRectF(42, 52, 316, 206), 8, 8);
        p.setPen(kOrange);
        p.setFont(font(13));
        p.drawText(QRectF(30, 276, 520, 30), Qt::AlignCenter, mixer ? "AUDIO MIXER" : "HOTKEYS & WIDGETS");
        frames << img;
    }
    saveGif(frames, "animation-settingguide3.gif", 200);
}

// value is the filled fraction, 0 at the bottom to 1 at the top. The fill and the handle both
// start at y + height * (1 - value), so 0.25 on a 180-high track puts the handle 135 px down. The
// name is centred 10 px below the track.
void slider(QPainter &p, const QPointF &at, qreal height, qreal value, const QString &name, bool active)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(at.x() - 4, at.y(), 8, height), 4, 4);
    p.setBrush(active ? kOrange : kGrey);
    p.drawRoundedRect(QRectF(at.x() - 4, at.y() + height * (1 - value), 8, height * value), 4, 4);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(at.x(), at.y() + height * (1 - value)), 9, 9);
    p.setPen(kGrey);
    p.setFont(font(11));
    p.drawText(QRectF(at.x() - 50, at.y() + height + 10, 100, 20), Qt::AlignCenter, name);
}

void guide4()
{
    QList<QImage> frames;
    for (int i = 0; i < 14; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // wave swings between 0.15 and 0.85 over one sine period of 14 frames. The volume slider
        // moves against it (1 - 0.6 * wave), between 0.49 and 0.91.
        const qreal wave = 0.5 + 0.35 * qSin(i * M_PI / 7);
        slider(p, QPointF(120, 60), 180, wave, "GAIN", true);
        slider(p, QPointF(240, 60), 180, 1.0 - wave * 0.6, "VOLUME", false);
        // Phantom power switch.
        const bool on = i >= 7;
        p.setPen(Qt::NoPen);
        // The switch is off for frames 0 to 6 and on from frame 7, with its knob at x 380 or 430
        // inside the 90-wide track.
        p.setBrush(on ? kOrange : QColor(70, 70, 70));
        p.drawRoundedRect(QRectF(360, 130, 90, 40), 20, 20);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(on ? 430 : 380, 150), 16, 16);
        p.setPen(on ? kOrange : kGrey);
        p.setFont(font(16));
        p.drawText(QRectF(340, 180, 130, 30), Qt::AlignCenter, "+48V");
        frames << img;
    }
    saveGif(frames, "animation-settingguide4.gif", 140);
}

void guide5()
{
    QList<QImage> frames;
    for (int i = 0; i < 14; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // An eight-band equaliser curve through moving handles.
        const QRectF area(50, 40, 480, 200);
        p.setPen(QPen(QColor(70, 70, 70), 1));
        for (int g = 0; g <= 4; ++g)
            p.drawLine(QPointF(area.left(), area.top() + g * 50), QPointF(area.right(), area.top() + g * 50));
        QPolygonF curve;
        QList<QPointF> handles;
        for (int b = 0; b < 8; ++b) {
            // Handles sit 60 px apart from x 80. Each band's height follows a sine shifted 0.9 per
            // band that completes one period over the 14 frames, and odd bands swing only 36 px
            // instead of 60.
            const qreal x = area.left() + 30 + b * 60;
            const qreal y = area.center().y() + 60 * qSin(b * 0.9 + i * M_PI / 7) * (b % 2 ? 0.6 : 1.0);
            handles << QPointF(x, y);
        }
        // Each segment is a cubic with both control points at the midway x, one at the previous
        // point's height and one at the next's, so the curve is flat at every handle. It starts
        // and ends on the centre line at the area's edges.
        QPainterPath path(QPointF(area.left(), area.center().y()));
        QPointF last(area.left(), area.center().y());
        for (const QPointF &h : handles) {
            path.cubicTo(QPointF((last.x() + h.x()) / 2, last.y()), QPointF((last.x() + h.x()) / 2, h.y()), h);
            last = h;
        }
        path.cubicTo(QPointF((last.x() + area.right()) / 2, last.y()), QPointF(area.right() - 10, area.center().y()),
            QPointF(area.right(), area.center().y()));
        p.setPen(QPen(kOrange, 3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (const QPointF &h : handles)
            p.drawEllipse(h, 6, 6);
        p.setPen(kGrey);
        p.setFont(font(11));
        const char *names[] = { "NOISE GATE", "COMPRESSOR", "EQ", "ECHO", "REVERB" };
        for (int n = 0; n < 5; ++n) {
            // The highlighted label changes every three frames; with 14 frames the last label gets
            // only frames 12 and 13 before the first returns.
            p.setPen(n == (i / 3) % 5 ? kOrange : kGrey);
            p.drawText(QRectF(30 + n * 104, 262, 104, 24), Qt::AlignCenter, names[n]);
        }
        frames << img;
    }
    saveGif(frames, "animation-settingguide5.gif", 140);
}

void guide6()
{
    QList<QImage> frames;
    for (int i = 0; i < 14; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const char *mixes[] = { "CREATOR MIX", "AUDIENCE MIX" };
        for (int m = 0; m < 2; ++m) {
            const QRectF box(40 + m * 260, 30, 240, 250);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(35, 35, 35));
            p.drawRoundedRect(box, 8, 8);
            p.setPen(m == 0 ? kOrange : QColor(70, 150, 230));
            p.setFont(font(13));
            p.drawText(QRectF(box.x(), box.y() + 8, box.width(), 24), Qt::AlignCenter, mixes[m]);
            for (int s = 0; s < 4; ++s) {
                // Each value is 0.5 plus or minus 0.4 on a sine with a 14-frame period, shifted
                // 1.3 per slider and 2.1 per mix so the sliders move out of step. Only the first
                // mix's sliders are drawn active.
                const qreal v = 0.5 + 0.4 * qSin(i * M_PI / 7 + s * 1.3 + m * 2.1);
                slider(p, QPointF(box.x() + 40 + s * 53, box.y() + 50), 150, v,
                    QStringList({ "MIC", "GAME", "CHAT", "SYS" })[s], m == 0);
            }
        }
        frames << img;
    }
    saveGif(frames, "animation-settingguide6.gif", 140);
}

// The buttons' pictures: the mute faces (150 x 108), the pressed overlay and small controls.
void speaker(QPainter &p, const QPointF &c, const QColor &colour, bool muted, qreal wave)
{
    // The box-and-cone body is placed around c. Muted adds a 22-unit cross to its right in the
    // same colour; otherwise three arcs of radius 12, 21 and 30, centred 2 px right of c, each
    // span 90 degrees facing right.
    QPainterPath body;
    body.moveTo(c + QPointF(-26, -10));
    body.lineTo(c + QPointF(-14, -10));
    body.lineTo(c + QPointF(2, -24));
    body.lineTo(c + QPointF(2, 24));
    body.lineTo(c + QPointF(-14, 10));
    body.lineTo(c + QPointF(-26, 10));
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(body);
    if (muted) {
        p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(12, -12), c + QPointF(34, 10));
        p.drawLine(c + QPointF(34, -12), c + QPointF(12, 10));
    } else {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            QColor arc = colour;
            // wave picks the brightest arc: alpha falls 0.6 per unit of distance between wave and
            // the arc's index, with a floor of 0.15. With wave 1.5, arc 0 gets 0.15 (1 - 0.9 =
            // 0.1, raised to the floor) and arcs 1 and 2 get 0.7.
            arc.setAlphaF(qBound(0.15, 1.0 - qAbs(wave - i) * 0.6, 1.0));
            p.setPen(QPen(arc, 4, Qt::SolidLine, Qt::RoundCap));
            const qreal r = 12 + i * 9;
            p.drawArc(QRectF(c.x() + 2 - r, c.y() - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        }
    }
}

void muteFaces()
{
    QList<QImage> frames;
    for (int i = 0; i < 10; ++i) {
        QImage img = canvas(150, 108, QColor(30, 30, 30));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // wave steps through 0, 0.75, 1.5, 2.25 and 3.0, moving the bright arc outwards; the 10
        // frames run that sweep twice.
        speaker(p, QPointF(72, 40), QColor(200, 200, 200), false, (i % 5) * 0.75);
        frames << img;
    }
    saveGif(frames, "mainpage_btn_kd_mute_off.gif", 160);
    QImage on = canvas(150, 108, QColor(30, 30, 30));
    QPainter p(&on);
    p.setRenderHint(QPainter::Antialiasing);
    speaker(p, QPointF(66, 40), kOrange, true, 0);
    p.end();
    save(on, "mainpage_btn_kd_mute_on.png");

    // A translucent accent fill with a 4-px accent border, inset 2 px so the stroke stays inside
    // the 150 by 108 face.
    QImage click = canvas(150, 108);
    QPainter c(&click);
    c.setRenderHint(QPainter::Antialiasing);
    c.setPen(QPen(kOrange, 4));
    c.setBrush(QColor(255, 153, 0, 60));
    c.drawRoundedRect(QRectF(2, 2, 146, 104), 4, 4);
    c.end();
    save(click, "mainpage_btn_click.png");
}

void smallControls()
{
    // Info button.
    saveSmallControl("component_btn_infor_block_b_%1.png", [](QPainter &p, const SmallLook &look) {
        // The ring uses the painter's current pen and brush; the dot and stem then switch to a
        // filled look.fg with no pen.
        p.drawEllipse(QRectF(3, 3, 16, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(look.fg);
        p.drawEllipse(QPointF(11, 7.5), 1.3, 1.3);
        p.drawRoundedRect(QRectF(10, 9.5, 2, 6), 1, 1);
    });
    for (const SmallLook &look : kSmallLooks) {
        // Radio buttons.
        for (bool checked : { false, true }) {
            QImage img = canvas(22, 22);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // In a look with suffix n the ring is mid grey; other looks use their foreground.
            // Checked turns the ring accent except in a look with suffix d, where the ring keeps
            // its colour and the dot is grey.
            const QColor ring = QString(look.suffix) == "n" ? QColor(110, 110, 110) : look.fg;
            p.setPen(QPen(checked && QString(look.suffix) != "d" ? kOrange : ring, 1.5));
            p.setBrush(QColor(27, 29, 29));
            p.drawEllipse(QRectF(4, 4, 14, 14));
            if (checked) {
                p.setPen(Qt::NoPen);
                p.setBrush(QString(look.suffix) == "d" ? QColor(80, 80, 80) : kOrange);
                p.drawEllipse(QPointF(11, 11), 3.5, 3.5);
            }
            save(img, QString("component_radiobutton_%1_%2.png").arg(checked ? "check" : "uncheck").arg(look.suffix));
        }
    }
    // Hovered page dots of the state buttons.
    for (bool selected : { false, true }) {
        QImage img = canvas(36, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Lighter versions of pageDots' pictures; the unselected dot here has radius 3.5 instead
        // of 3.
        p.setBrush(selected ? QColor(255, 183, 77) : QColor(150, 150, 150));
        if (selected)
            p.drawRoundedRect(QRectF(8, 5, 20, 6), 3, 3);
        else
            p.drawEllipse(QPointF(18, 8), 3.5, 3.5);
        save(img, selected ? "component_btn_page_selected_c.png" : "component_btn_page_unselected_c.png");
    }
}
} // namespace dialogs


int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an argument the pictures go to resources/images under the working directory. mkpath
    // creates that folder and any missing parents before the first save.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    QDir().mkpath(outDir);
    dialogs::warningDelete();
    dialogs::warningResume();
    dialogs::warningRemoveDevice();
    dialogs::membership();
    dialogs::info48();
    dialogs::photoButtons();
    dialogs::dropdown();
    dialogs::checkboxes();
    dialogs::pageDots();
    dialogs::sleepAnimation();
    dialogs::micAnimation();
    dialogs::guide1();
    dialogs::guide2();
    dialogs::guide3();
    dialogs::guide4();
    dialogs::guide5();
    dialogs::guide6();
    dialogs::muteFaces();
    dialogs::smallControls();

    // Each front is drawn once at full scale for the 2x file and halved for the 1x file, so the 1x
    // picture is always the 2x one scaled down.
    const QImage hotkey = consoleFront(false);
    const QImage mixer = consoleFront(true);
    save(hotkey, "img_hkwg_cover_bg_2x.png");
    save(mixer, "img_mixer_cover_bg_2x.png");
    save(halfOf(hotkey), "img_hkwg_cover_bg_1x.png");
    save(halfOf(mixer), "img_mixer_cover_bg_1x.png");
    save(functionKeyPicture(0), "img_functionkey_print_2x.png");
    save(functionKeyPicture(1), "img_functionkey_shadow_2x.png");
    save(functionKeyPicture(2), "img_functionkey_print_inside_2x.png");
    save(pageBar({ 66, 16 }, false), "component_btn_page_unselected_panel.png");
    save(pageBar({ 66, 16 }, true), "component_btn_page_selected_panel.png");
    // The 428 by 28 logo has no mark and its text starts at x 0. The 76-high logo carries the ring
    // mark, which moves its text to x 88.
    save(textLogo({ 428, 28 }, "ORVEL", 24, QColor(200, 200, 204), false), "quorvex_orvel_logo_2x.png");
    save(textLogo({ 390, 76 }, "QUORVEX", 40, QColor(200, 200, 204), true), "img_quorvex_logo_2x.png");
    // Left and right marks for the two cover areas, 152 and 342 px tall.
    save(hoverMark({ 30, 152 }, true), "img_mixer_cover_hover_left.png");
    save(hoverMark({ 30, 152 }, false), "img_mixer_cover_hover_right.png");
    save(hoverMark({ 30, 342 }, true), "img_hkwg_cover_hover_left.png");
    save(hoverMark({ 30, 342 }, false), "img_hkwg_cover_hover_right.png");

    {
        // A 1-px highlight along the top row and a 2-px dark line on rows 38 and 39 over the flat
        // fill.
        QImage bar = canvas(270, 40, QColor(30, 30, 32));
        QPainter p(&bar);
        p.fillRect(QRect(0, 38, 270, 2), QColor(16, 16, 16));
        p.fillRect(QRect(0, 0, 270, 1), QColor(48, 48, 52));
        p.end();
        save(bar, "sidepanel_titlebar.png");
        // The selected row differs from the plain 268 by 40 fill only by a 3-px accent strip at
        // its left edge.
        QImage selected = canvas(268, 40, QColor(41, 41, 41));
        QPainter q(&selected);
        q.fillRect(QRect(0, 0, 3, 40), accent);
        q.end();
        save(selected, "component_btn_a2_select_c.png");
        save(canvas(268, 40, QColor(34, 34, 36)), "component_btn_a1_select_m.png");
        save(simpleIcon(4, "arrow_left", QColor(100, 100, 100)), "component_btn_s2_unselect.png");
        save(simpleIcon(4, "arrow_right", QColor(100, 100, 100)), "component_btn_s3_unselect.png");
        // A right-pointing accent triangle in a 12 by 12 image.
        QImage mark = canvas(12, 12);
        QPainter m(&mark);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::NoPen);
        m.setBrush(accent);
        m.drawPolygon(QPolygonF({ QPointF(3, 2), QPointF(10, 6), QPointF(3, 10) }));
        m.end();
        save(mark, "component_sidebar_group_mark.png");
    }

    // Each call writes four state files; the last one adds the red badge to the settings glyph.
    iconSet("component_btn_add", "add");
    iconSet("component_btn_copy", "copy");
    iconSet("component_btn_edit", "edit");
    iconSet("component_btn_delete", "delete");
    iconSet("component_btn_restore", "restore");
    iconSet("component_btn_point", "point");
    iconSet("component_btn_arrow_left", "arrow_left");
    iconSet("component_btn_arrow_right", "arrow_right");
    iconSet("component_btn_search", "search");
    iconSet("component_btn_window_stting", "setting");
    iconSet("component_btn_window_stting_update", "setting", true);

    {
        // The preset box's icon: three sliders of a curve.
        QImage icon = canvas(22, 22);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        // Handle heights for the three sliders at x 5, 11 and 17; the middle handle is accent.
        const qreal knobs[3] = { 13, 6, 10 };
        for (int i = 0; i < 3; ++i) {
            const qreal x = 5 + i * 6;
            p.setPen(QPen(grey, 1.5));
            p.drawLine(QPointF(x, 3), QPointF(x, 19));
            p.setPen(Qt::NoPen);
            p.setBrush(i == 1 ? accent : grey);
            p.drawEllipse(QPointF(x, knobs[i]), 2.5, 2.5);
        }
        p.end();
        save(icon, "component_voice_preset_n.png");
    }
    // The small handle of a column shown without acting (the echo's dry gain).
    save(sliderHandle(QColor(161, 161, 161), QColor(50, 50, 50)), "component_btn_volume_adjust_sm_n.png");
    save(sliderHandle(Qt::white, QColor(70, 70, 70)), "component_btn_volume_adjust_sm_m.png");

    {
        QImage icon = canvas(22, 22);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        // A 3 by 2 grid of 5-px squares 6.5 px apart, with the top-left square in accent.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r)
                roundRect(p, QRectF(2 + c * 6.5, 5 + r * 6.5, 5, 5), 1, c == 0 && r == 0 ? accent : grey);
        p.end();
        save(icon, "img_hotkey_icon.png");
        QImage mixerIcon = canvas(22, 22);
        QPainter q(&mixerIcon);
        q.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 3; ++i) {
            q.setPen(QPen(grey, 1.5));
            q.drawLine(QPointF(5 + 6 * i, 4), QPointF(5 + 6 * i, 18));
            q.setPen(Qt::NoPen);
            q.setBrush(i == 1 ? accent : grey);
            // Each handle is centred on its line (2.5 + 2.5 = 5) and steps 4 px lower per slider,
            // from y 6 to 14.
            q.drawRoundedRect(QRectF(2.5 + 6 * i, 6 + 4 * i, 5, 4), 1, 1);
        }
        q.end();
        save(mixerIcon, "img_profile_icon.png");
    }


    {
        QImage card = canvas(540, 570);
        QPainter p(&card);
        p.setRenderHint(QPainter::Antialiasing);
        // Ten shadow layers, widest first, are each shifted 2 px down and filled at alpha 12
        // around the 520 by 550 card, which sits 10 px in from the canvas edge.
        for (int i = 10; i > 0; --i)
            roundRect(p, QRectF(10 - i, 10 - i + 2, 520 + 2 * i, 550 + 2 * i), 6 + i, QColor(0, 0, 0, 12));
        roundRect(p, QRectF(10, 10, 520, 550), 4, QColor(52, 52, 52), QPen(QColor(71, 71, 71), 1));
        p.end();
        save(card, "img_window_bg.png");
        QImage connect = canvas(160, 160);
        QPainter q(&connect);
        q.setRenderHint(QPainter::Antialiasing);
        // The console is drawn unlit, with a cable curving from its bottom centre at (80, 126)
        // towards the lower right.
        drawConsole(q, QRectF(10, 40, 140, 86), false);
        q.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
        q.setBrush(Qt::NoBrush);
        QPainterPath cable;
        cable.moveTo(80, 126);
        cable.cubicTo(80, 146, 120, 140, 126, 154);
        q.drawPath(cable);
        q.end();
        save(connect, "img_connect_orvel.png");
        QImage warning = canvas(160, 160);
        QPainter w(&warning);
        w.setRenderHint(QPainter::Antialiasing);
        w.setPen(QPen(grey, 6, Qt::SolidLine, Qt::RoundCap));
        w.setBrush(Qt::NoBrush);
        // Three concentric 90-degree arcs of radius 50, 32 and 14 around (80, 90), opening upwards
        // above a dot, crossed by an accent line from lower left to upper right.
        for (int i = 0; i < 3; ++i)
            w.drawArc(QRectF(30 + 18 * i, 40 + 18 * i, 100 - 36 * i, 100 - 36 * i), 45 * 16, 90 * 16);
        w.setPen(Qt::NoPen);
        w.setBrush(grey);
        w.drawEllipse(QPointF(80, 104), 7, 7);
        w.setPen(QPen(accent, 7, Qt::SolidLine, Qt::RoundCap));
        w.drawLine(QPointF(36, 128), QPointF(124, 40));
        w.end();
        save(warning, "img_warning_nonetwork.png");
    }

    {
        QImage tray = canvas(16, 16);
        QPainter p(&tray);
        p.setRenderHint(QPainter::Antialiasing);
        // A 16 by 16 picture: a dark rounded box with a 1-px accent edge and an accent block in
        // its upper left.
        roundRect(p, QRectF(0.5, 2.5, 15, 11), 2.5, QColor(30, 30, 33), QPen(accent, 1));
        p.fillRect(QRectF(3, 5, 6, 4), accent);
        p.end();
        save(tray, "kd520_appicon_16.png");
    }

    for (bool enabled : { true, false }) {
        QImage item = canvas(132, 23, QColor(30, 32, 31));
        QPainter p(&item);
        p.setRenderHint(QPainter::Antialiasing);
        // Moves the 22-unit delete glyph 6 px in from the left and half a pixel down within the
        // 132 by 23 menu row.
        p.translate(6, 0.5);
        glyph(p, "delete", enabled ? accent : QColor(70, 70, 70));
        p.end();
        save(item, enabled ? "menu_btn_delete_c.png" : "menu_btn_delete_d.png");
    }

    // One picture per kind handled by keyPicture, each saved under its own file name.
    save(keyPicture("quorvex"), "mainpage_btn_hk_quorvex.png");
    save(keyPicture("orvel"), "mainpage_btn_hk_orvel.png");
    save(keyPicture("microphone"), "mainpage_btn_hk_microphone.png");
    save(keyPicture("capture"), "mainpage_btn_hk_capture.png");
    drawerImages();
    knobImages();
    knobPanelImages();
    return 0;
}
