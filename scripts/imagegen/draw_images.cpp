// Draws the dialog pictures and animations in the application's dark style and writes them
// into resources/images. Run by hand when a picture changes (see README.md here).
#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Shared palette: orange marks the active or highlighted part of a picture, grey the idle strokes,
// and the darker tones are backgrounds and panels.
const QColor kOrange(255, 153, 0);
const QColor kGrey(161, 161, 161);
const QColor kDark(41, 41, 41);
const QColor kDarker(30, 30, 30);
const QColor kPanel(51, 51, 51);
// Output folder, set once in main before any drawing; save and saveGif join it to each file name
// with "/", so it must be set before the first picture is written.
QString g_out;

// Premultiplied ARGB with a transparent default fill, so the corners outside round badges and keys
// stay see-through unless a colour is passed.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// QImage::save picks the format from the name's suffix, so ".png" names give PNG files.
void save(const QImage &img, const QString &name)
{
    img.save(g_out + "/" + name);
}

// All frames go to GifWriter::encode in one call with a single delay value shared by every frame;
// the bytes are then written to g_out/name, replacing any earlier file.
void saveGif(const QList<QImage> &frames, const QString &name, int delay)
{
    QFile f(g_out + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(GifWriter::encode(frames, delay));
}

// A round badge on which the pictures stand.
void badge(QPainter &p, const QRectF &r)
{
    // Filled disc first, then a 2-px ring on a rect inset by 1 px, so the ring's stroke lies
    // inside r, e.g. r (8,8,104,104) gives a ring rect of (9,9,102,102). The brush is left as
    // NoBrush, so callers' paths stay unfilled until they set a brush.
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
    // Lid across x 38..82; the next three lines form the handle, rising from the lid at x 52 and
    // 68 to y 33.
    p.drawLine(QPointF(38, 40), QPointF(82, 40));
    p.drawLine(QPointF(52, 40), QPointF(54, 33));
    p.drawLine(QPointF(54, 33), QPointF(66, 33));
    p.drawLine(QPointF(66, 33), QPointF(68, 40));
    // Open path with no closeSubpath, so the body's top stays open under the lid; badge left the
    // brush empty, so it is only stroked.
    QPainterPath body;
    body.moveTo(42, 46);
    body.lineTo(46, 88);
    body.lineTo(74, 88);
    body.lineTo(78, 46);
    p.drawPath(body);
    p.setPen(QPen(kGrey, 3, Qt::SolidLine, Qt::RoundCap));
    // Three grooves 8 px apart, centred on x 60, the midpoint of the body's top edge (42..78).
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
    p.setPen(QPen(kOrange, 6, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in 1/16 degree: the arc starts at 110° and runs 290° anticlockwise to 40°,
    // leaving a 70° gap at the upper right.
    p.drawArc(QRectF(34, 34, 52, 52), 110 * 16, 290 * 16);
    // Arrow head at the arc's start.
    QPainterPath head;
    // The arc starts near (51, 36) on its 26-px radius around (60,60); the filled triangle is
    // built from offsets around this nearby tip so it sits on that end.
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

void console(QPainter &p, const QRectF &r, const QColor &accent)
{
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(24, 24, 24));
    p.drawRoundedRect(r, 6, 6);
    // The screen fills 62% of the console's width within an 8-px margin, e.g. width 96 gives a
    // 59.52-px screen; the knobs use the space to its right.
    const QRectF screen(r.x() + 8, r.y() + 8, r.width() * 0.62, r.height() - 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 45, 45));
    p.drawRoundedRect(screen, 3, 3);
    // A 5 x 4 grid of keys; each cell is one fifth by one quarter of the screen, inset 2 px per
    // side.
    const qreal cw = screen.width() / 5, ch = screen.height() / 4;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            // (row + col) % 3 == 0 lights a diagonal pattern in the accent colour, e.g. cells
            // (0,0), (0,3), (1,2), (2,1), (3,0), (3,3).
            p.setBrush((row + col) % 3 == 0 ? accent : QColor(70, 70, 70));
            p.drawRoundedRect(QRectF(screen.x() + col * cw + 2, screen.y() + row * ch + 2, cw - 4, ch - 4), 1.5, 1.5);
        }
    // Knob column starts 10 px right of the screen and ends 8 px inside the console's right edge.
    const qreal kx = screen.right() + 10, kw = r.right() - 8 - kx;
    for (int i = 0; i < 6; ++i) {
        // Knob diameter is the smaller of half the column width less 2 and a third of the inner
        // height less 4; for r (36,54,96,56), kw is 10.48, so d is 3.24 and not 9.33.
        const qreal d = qMin(kw / 2 - 2, (r.height() - 16) / 3 - 4);
        p.setPen(QPen(i == 0 ? accent : kGrey, 1.5));
        p.setBrush(QColor(35, 35, 35));
        // Six knobs in two columns (i % 2) and three rows (i / 2); only knob 0 takes the accent
        // pen.
        p.drawEllipse(QRectF(kx + (i % 2) * (kw / 2), r.y() + 8 + (i / 2) * ((r.height() - 16) / 3), d, d));
    }
}

void warningRemoveDevice()
{
    QImage img = canvas(200, 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    badge(p, QRectF(6, 6, 188, 188));
    // The two consoles overlap, the second offset by (34, 42) and drawn later, so it covers the
    // first; its grey accent marks it as the unit being removed.
    console(p, QRectF(36, 54, 96, 56), kOrange);
    console(p, QRectF(70, 96, 96, 56), QColor(110, 110, 110));
    // The second unit struck through.
    p.setPen(QPen(QColor(230, 70, 50), 7, Qt::SolidLine, Qt::RoundCap));
    // Two 7-px strokes crossing inside the 30 x 30 square from (130,118) to (160,148), over the
    // second unit's lower right.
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
    // The curve's control points at y 68 lift a dome between (32,92) and (88,92); closing the path
    // adds the flat bottom edge.
    shoulders.cubicTo(34, 68, 86, 68, 88, 92);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(kOrange);
    // Orange disc with a black plus, arms 5 px each way from its centre (84,82).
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
    // The dark dot and bar are painted over the orange disc, so the "i" shows in the dark colour.
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(24, 14), 3.5, 3.5);
    p.drawRoundedRect(QRectF(20.5, 20, 7, 17), 2, 2);
    save(img, "img_warning_infor_48.png");
}

void photoButtons()
{
    // One 22 x 22 camera button per look; the suffix ends the file name, e.g. "c" gives
    // component_btn_photo_c.png. The "d" background has alpha 128, so it is half transparent.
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
        // Camera body, then the small bump on its top edge, then the lens centred in the body.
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
    // Three points make a downward chevron centred on x 11.
    p.drawPolyline(QPolygonF({ QPointF(7, 9), QPointF(11, 13), QPointF(15, 9) }));
    save(img, "component_btn_dropdown_n.png");
}

void checkboxes()
{
    // Two nested loops give four images, one for each pair of checked and hover.
    for (bool checked : { false, true })
        for (bool hover : { false, true }) {
            QImage img = canvas(22, 22);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // This pen applies only to unchecked boxes; for checked boxes the next lines replace
            // it before the border is drawn, so the order matters.
            p.setPen(QPen(hover ? QColor(200, 200, 200) : QColor(110, 110, 110), 1.5));
            p.setBrush(checked ? kOrange : QColor(27, 29, 29));
            if (checked)
                p.setPen(QPen(hover ? QColor(255, 190, 90) : kOrange, 1.5));
            p.drawRoundedRect(QRectF(3.5, 3.5, 15, 15), 3, 3);
            if (checked) {
                p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({ QPointF(7, 11), QPointF(10, 14), QPointF(15, 8) }));
            }
            // e.g. checked with hover gives component_checkbox_checked_m.png; unchecked without
            // hover gives component_checkbox_uncheck_n.png.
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
        p.setBrush(selected ? kOrange : QColor(90, 90, 90));
        // The selected pill (20 x 6 at 8,5) and the unselected dot share the centre (18, 8) in the
        // 36 x 16 image, so both states line up.
        if (selected)
            p.drawRoundedRect(QRectF(8, 5, 20, 6), 3, 3);
        else
            p.drawEllipse(QPointF(18, 8), 3, 3);
        save(img, selected ? "component_btn_page_selected.png" : "component_btn_page_unselected.png");
    }
}

// Size is set in pixels, so text keeps the same size in every picture; bold unless false is
// passed.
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
    // Twelve frames, played in a loop.
    for (int i = 0; i < 12; ++i) {
        QImage img = canvas(160, 160, kDark);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        badge(p, QRectF(10, 10, 140, 140));
        // A console screen going dark, with a crescent and rising Z's.
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.setBrush(QColor(24, 24, 24));
        p.drawRoundedRect(QRectF(34, 52, 92, 60), 5, 5);
        // cos(i·π/6) completes one full cycle over the 12 frames, so the loop has no jump: frame 0
        // gives grey 100, frame 6 gives 20.
        const int glow = 60 + int(40 * qCos(i * M_PI / 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(glow, glow, glow));
        p.drawRoundedRect(QRectF(40, 58, 80, 48), 3, 3);
        QPainterPath moon;
        moon.addEllipse(QPointF(80, 82), 16, 16);
        QPainterPath bite;
        bite.addEllipse(QPointF(88, 76), 14, 14);
        p.setBrush(kOrange);
        // Subtracting an offset circle from the disc leaves a crescent.
        p.drawPath(moon.subtracted(bite));
        p.setPen(kGrey);
        for (int z = 0; z < 3; ++z) {
            // Each Z runs four frames behind the one before; its phase climbs 0..11, lifting it 2
            // px and fading it by 1/12 per frame. E.g. at i = 0, Z 1 has phase 4: opacity 0.67 at
            // y 52 − 8 − 6 = 38.
            const int phase = (i + z * 4) % 12;
            p.setFont(font(9 + z * 3));
            p.setOpacity(1.0 - phase / 12.0);
            p.drawText(QPointF(104 + z * 8, 52 - phase * 2 - z * 6), "Z");
        }
        // Restores full opacity after the Z's.
        p.setOpacity(1);
        frames << img;
    }
    saveGif(frames, "img_close_sleep.gif", 150);
}

void micAnimation()
{
    QList<QImage> frames;
    // One meter level per frame; the twelve entries match the twelve frames.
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
            // Segment s is lit while s < the frame's level; segments 6 and 7 light red, so only
            // levels 7 and 8 reach red, and level 8 lights all eight.
            p.setBrush(s < levels[i] ? (s >= 6 ? QColor(230, 70, 50) : kOrange) : QColor(60, 60, 60));
            // Segments stack upward from y 108 in 9-px steps.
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
    // 20 cells in five columns and four rows: cell % 5 is the column, cell / 5 the row, each inset
    // 5 px.
    const qreal cw = screen.width() / 5, ch = screen.height() / 4;
    for (int cell = 0; cell < 20; ++cell) {
        const QRectF r(screen.x() + (cell % 5) * cw + 5, screen.y() + (cell / 5) * ch + 5, cw - 10, ch - 10);
        p.setBrush(filled.contains(cell) ? QColor(70, 70, 70) : QColor(38, 38, 38));
        p.drawRoundedRect(r, 4, 4);
        // The default highlight of −1 matches no cell, so no outline is drawn; a match gets an
        // orange outline grown 2 px past the cell.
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
    // Must match screenGrid's cell 7 on this screen: 380/5 = 76 and 250/4 = 62.5 wide cells; cell
    // 7 is column 2, row 1, inset 5, size 66 x 52.5. Changing the screen or the highlighted index
    // needs this changed too.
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
        // From frame 12 the tile has landed: cell 7 is outlined and the pointer is no longer
        // drawn.
        const bool done = i >= 12;
        screenGrid(p, screen, { 0, 1, 5, 12, 18 }, done ? 7 : -1);
        // Progress holds at 0 up to frame 2 and reaches 1 at frame 11, e.g. i = 5 gives 3/9 =
        // 0.33.
        const qreal t = qBound(0.0, (i - 2) / 9.0, 1.0);
        // Position and size move linearly from the drawer row to the slot, so the tile grows into
        // the cell as it travels.
        const QRectF r(from.x() + (slotRect.x() - from.x()) * t, from.y() + (slotRect.y() - from.y()) * t,
            from.width() + (slotRect.width() - from.width()) * t,
            from.height() + (slotRect.height() - from.height()) * t);
        tile(p, r, kOrange, "MUTE");
        // The pointer riding on the dragged tile.
        if (!done) {
            // The pointer sits 8 px right of and 6 px below the tile's centre, so it moves with
            // it.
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
        // The face changes every three frames, so the 12 frames show each of the four faces once.
        const int look = (i / 3) % 4;
        // The key face and its settings page.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 20, 20));
        p.drawRoundedRect(QRectF(50, 60, 200, 190), 8, 8);
        tile(p, QRectF(75, 80, 150, 108), faces[look], QString());
        // Translucent dark disc over the face's centre.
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
            // Only the swatch of the current face gets a white outline.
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
        // Frames 0–5 point at the screen, 6–11 at the knobs.
        const bool mixer = i >= 6;
        // The console picture: screen on the left, knobs on the right.
        p.setPen(QPen(QColor(80, 80, 80), 2));
        p.setBrush(QColor(24, 24, 24));
        p.drawRoundedRect(QRectF(30, 40, 520, 230), 10, 10);
        screenGrid(p, QRectF(50, 60, 300, 190), { 0, 3, 7, 9, 14 });
        // Knobs in two columns 80 px apart and three rows 65 px apart; knob 0 turns orange once
        // the mixer is shown.
        for (int k = 0; k < 6; ++k) {
            const QPointF c(400 + (k % 2) * 80, 90 + (k / 2) * 65);
            p.setPen(QPen(mixer && k == 0 ? kOrange : kGrey, 4));
            p.setBrush(QColor(35, 35, 35));
            p.drawEllipse(c, 22, 22);
        }
        p.setPen(QPen(kOrange, 3));
        p.setBrush(Qt::NoBrush);
        // The orange frame moves from around the screen to around the knob column.
        p.drawRoundedRect(mixer ? QRectF(365, 55, 170, 200) : QRectF(42, 52, 316, 206), 8, 8);
        p.setPen(kOrange);
        p.setFont(font(13));
        p.drawText(QRectF(30, 276, 520, 30), Qt::AlignCenter, mixer ? "AUDIO MIXER" : "HOTKEYS & WIDGETS");
        frames << img;
    }
    saveGif(frames, "animation-settingguide3.gif", 200);
}

void slider(QPainter &p, const QPointF &at, qreal height, qreal value, const QString &name, bool active)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(at.x() - 4, at.y(), 8, height), 4, 4);
    p.setBrush(active ? kOrange : kGrey);
    // value is the filled fraction from the bottom: height 180 with value 0.5 starts the fill at
    // at.y() + 90, 90 px tall.
    p.drawRoundedRect(QRectF(at.x() - 4, at.y() + height * (1 - value), 8, height * value), 4, 4);
    p.setBrush(Qt::white);
    // Knob sits at the top of the fill.
    p.drawEllipse(QPointF(at.x(), at.y() + height * (1 - value)), 9, 9);
    p.setPen(kGrey);
    p.setFont(font(11));
    // Label centred in a 100-px box 10 px below the track.
    p.drawText(QRectF(at.x() - 50, at.y() + height + 10, 100, 20), Qt::AlignCenter, name);
}

void guide4()
{
    QList<QImage> frames;
    for (int i = 0; i < 14; ++i) {
        QImage img = guideCanvas();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // sin(i·π/7) completes one cycle over the 14 frames, so gain moves between 0.15 and 0.85
        // and the loop closes.
        const qreal wave = 0.5 + 0.35 * qSin(i * M_PI / 7);
        slider(p, QPointF(120, 60), 180, wave, "GAIN", true);
        // Volume moves against gain: 1 − 0.6·wave spans 0.49 to 0.91.
        slider(p, QPointF(240, 60), 180, 1.0 - wave * 0.6, "VOLUME", false);
        // Phantom power switch.
        const bool on = i >= 7;
        p.setPen(Qt::NoPen);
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
            // Handles stand 60 px apart from x 80 to 500.
            const qreal x = area.left() + 30 + b * 60;
            // Each band swings up to 60 px about the centre line with its own phase (b·0.9); odd
            // bands swing at 0.6 of that.
            const qreal y = area.center().y() + 60 * qSin(b * 0.9 + i * M_PI / 7) * (b % 2 ? 0.6 : 1.0);
            handles << QPointF(x, y);
        }
        QPainterPath path(QPointF(area.left(), area.center().y()));
        QPointF last(area.left(), area.center().y());
        for (const QPointF &h : handles) {
            // Both control points share the midpoint's x, one at the last height and one at the
            // new, so each segment is an S-step that leaves and reaches every handle level.
            path.cubicTo(QPointF((last.x() + h.x()) / 2, last.y()), QPointF((last.x() + h.x()) / 2, h.y()), h);
            last = h;
        }
        // The last segment returns the curve to the centre line at the right edge.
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
            // The highlighted name advances every three frames; with 14 frames, REVERB is lit only
            // in frames 12 and 13.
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
            // Two panels 260 px apart, the creator mix on the left.
            const QRectF box(40 + m * 260, 30, 240, 250);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(35, 35, 35));
            p.drawRoundedRect(box, 8, 8);
            p.setPen(m == 0 ? kOrange : QColor(70, 150, 230));
            p.setFont(font(13));
            p.drawText(QRectF(box.x(), box.y() + 8, box.width(), 24), Qt::AlignCenter, mixes[m]);
            for (int s = 0; s < 4; ++s) {
                // Phases differ per slider (s·1.3) and per mix (m·2.1), so no two sliders move
                // together; the 14-frame cycle closes the loop.
                const qreal v = 0.5 + 0.4 * qSin(i * M_PI / 7 + s * 1.3 + m * 2.1);
                // Sliders 53 px apart; only the creator mix draws its fills in orange.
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
    // Speaker cone built from offsets around c: a box from x −26 to −14 widening to the cone's
    // mouth at x +2.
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
    // Muted draws a cross right of the cone instead of the waves.
    if (muted) {
        p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(12, -12), c + QPointF(34, 10));
        p.drawLine(c + QPointF(34, -12), c + QPointF(12, 10));
    } else {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            QColor arc = colour;
            // An arc is brightest when wave is near its index; alpha falls by 0.6 per step of
            // distance and stays within 0.15..1. E.g. wave 1.5 gives 0.15, 0.7 and 0.7 for arcs 0,
            // 1 and 2.
            arc.setAlphaF(qBound(0.15, 1.0 - qAbs(wave - i) * 0.6, 1.0));
            p.setPen(QPen(arc, 4, Qt::SolidLine, Qt::RoundCap));
            const qreal r = 12 + i * 9;
            // Arcs of radius 12, 21 and 30 around a point 2 px right of c, spanning −45° to 45° on
            // the right side.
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
        // (i % 5)·0.75 sweeps wave 0, 0.75, 1.5, 2.25, 3.0, twice over the ten frames, moving the
        // bright arc outward.
        speaker(p, QPointF(72, 40), QColor(200, 200, 200), false, (i % 5) * 0.75);
        frames << img;
    }
    saveGif(frames, "mainpage_btn_kd_mute_off.gif", 160);
    QImage on = canvas(150, 108, QColor(30, 30, 30));
    QPainter p(&on);
    p.setRenderHint(QPainter::Antialiasing);
    speaker(p, QPointF(66, 40), kOrange, true, 0);
    // Painting is ended before the image is saved, so the saved file holds the whole face.
    p.end();
    save(on, "mainpage_btn_kd_mute_on.png");

    // Pressed overlay on a transparent canvas: orange border and a translucent orange fill (alpha
    // 60).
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
    const struct {
        const char *suffix;
        QColor fg;
    } looks[] = { { "n", kGrey }, { "m", Qt::white }, { "c", kOrange }, { "d", QColor(80, 80, 80) } };
    for (const auto &look : looks) {
        // Edit pencil.
        if (QString(look.suffix) != "c") {
            QImage img = canvas(22, 22);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(look.fg, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(6, 16), QPointF(15, 7));
            p.drawLine(QPointF(13, 5), QPointF(17, 9));
            p.drawLine(QPointF(5, 17), QPointF(8, 17));
            save(img, QString("component_btn_edit_%1.png").arg(look.suffix));
        }
        // Info button.
        {
            QImage img = canvas(22, 22);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(look.fg, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(3, 3, 16, 16));
            p.setPen(Qt::NoPen);
            p.setBrush(look.fg);
            // Dot and bar form the "i" inside the ring.
            p.drawEllipse(QPointF(11, 7.5), 1.3, 1.3);
            p.drawRoundedRect(QRectF(10, 9.5, 2, 6), 1, 1);
            save(img, QString("component_btn_infor_block_b_%1.png").arg(look.suffix));
        }
        // Radio buttons.
        for (bool checked : { false, true }) {
            QImage img = canvas(22, 22);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            // The normal look uses a darker ring than its grey; checked rings turn orange except
            // in the disabled look, whose dot also stays grey.
            const QColor ring = QString(look.suffix) == "n" ? QColor(110, 110, 110) : look.fg;
            p.setPen(QPen(checked && QString(look.suffix) != "d" ? kOrange : ring, 1.5));
            p.setBrush(QColor(27, 29, 29));
            p.drawEllipse(QRectF(4, 4, 14, 14));
            if (checked) {
                p.setPen(Qt::NoPen);
                p.setBrush(QString(look.suffix) == "d" ? QColor(80, 80, 80) : kOrange);
                p.drawEllipse(QPointF(11, 11), 3.5, 3.5);
            }
            // e.g. checked in the disabled look gives component_radiobutton_check_d.png.
            save(img, QString("component_radiobutton_%1_%2.png").arg(checked ? "check" : "uncheck").arg(look.suffix));
        }
    }
    // Hovered page dots of the state buttons.
    for (bool selected : { false, true }) {
        QImage img = canvas(36, 16);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Lighter versions of pageDots' dots with a bigger unselected dot, saved under "_c" names.
        p.setBrush(selected ? QColor(255, 183, 77) : QColor(150, 150, 150));
        if (selected)
            p.drawRoundedRect(QRectF(8, 5, 20, 6), 3, 3);
        else
            p.drawEllipse(QPointF(18, 8), 3.5, 3.5);
        save(img, selected ? "component_btn_page_selected_c.png" : "component_btn_page_unselected_c.png");
    }
}
} // namespace

int main(int argc, char **argv)
{
    // Qt needs a QGuiApplication before fonts can be used, so it is created first; under offscreen
    // it needs no display.
    QGuiApplication app(argc, argv);
    // The first argument, if given, is the output folder, decoded from the local 8-bit encoding;
    // otherwise resources/images.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    // Creates the folder and any missing parents; an existing folder is kept.
    QDir().mkpath(g_out);
    // Each function writes its own files, so the order does not change the output.
    warningDelete();
    warningResume();
    warningRemoveDevice();
    membership();
    info48();
    photoButtons();
    dropdown();
    checkboxes();
    pageDots();
    sleepAnimation();
    micAnimation();
    guide1();
    guide2();
    guide3();
    guide4();
    guide5();
    guide6();
    muteFaces();
    smallControls();
    return 0;
}
