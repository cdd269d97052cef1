// Draws the mixer dashboard's pictures (plugins/QrvMixer/MixerDashboard/images/).
// Build and run by hand when a picture changes:
//   g++ -std=c++17 -fPIC draw_dashboard_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw
//   QT_QPA_PLATFORM=offscreen /tmp/draw plugins/QrvMixer/MixerDashboard/images
#include "DrawKit.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>
#include <QtCore/QDir>

#include <cmath>

namespace {
using namespace drawkit;
// kAccent colours the mute slashes, the lit tiles, the menu dot and the checked radios. kSecondary
// colours the dropdown arrow and the idle radio rim.
const QColor kAccent(255, 153, 0);
const QColor kSecondary(0xA1, 0xA1, 0xA1);

void background()
{
    QImage image(782, 340, QImage::Format_ARGB32_Premultiplied);
    // The opaque fill comes first, so the corners outside the rounded panel keep this near-black
    // instead of staying unset.
    image.fill(QColor(14, 15, 18));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 340);
    fill.setColorAt(0, QColor(34, 35, 41));
    fill.setColorAt(1, QColor(22, 23, 27));
    p.setPen(QPen(QColor(52, 54, 62), 2));
    p.setBrush(fill);
    // The panel is inset one pixel so that its 2-pixel border, centred on the edge, stays inside
    // the 782 by 340 image.
    p.drawRoundedRect(QRectF(1, 1, 780, 338), 16, 16);
    // The output column sits on a slightly darker well.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 19, 23, 200));
    // The well spans x 40 to 208 and y 12 to 328. Its alpha of 200 lets the panel gradient show
    // faintly through.
    p.drawRoundedRect(QRectF(40, 12, 168, 316), 12, 12);
    save(image, "img_widget_volume_bg.png");
}

void divider()
{
    QImage image = canvas(72, 312);
    QPainter p(&image);
    // Alpha ramps from 0 at both ends to full between 20 and 80 percent of the 312-pixel height,
    // about y 62 to 250, so the line fades at top and bottom.
    QLinearGradient line(0, 0, 0, 312);
    line.setColorAt(0, QColor(70, 72, 80, 0));
    line.setColorAt(0.2, QColor(70, 72, 80, 255));
    line.setColorAt(0.8, QColor(70, 72, 80, 255));
    line.setColorAt(1, QColor(70, 72, 80, 0));
    // The 2-pixel line covers x 35 to 37, centred on x 36, the middle of the 72-pixel canvas. Its
    // whole-pixel edges need no antialiasing.
    p.fillRect(QRectF(35, 8, 2, 296), line);
    save(image, "img_widget_volume_line.png");
}

void knob()
{
    QImage image = canvas(80, 80);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre (34, 30) lies above and left of the disc's centre (40, 40), which puts
    // the lighter colour toward the top-left.
    QRadialGradient body(QPointF(34, 30), 44);
    body.setColorAt(0, QColor(62, 64, 72));
    body.setColorAt(1, QColor(26, 27, 32));
    p.setPen(QPen(QColor(12, 12, 14), 2));
    p.setBrush(body);
    p.drawEllipse(QRectF(3, 3, 74, 74));
    p.setPen(QPen(QColor(90, 92, 100, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 8, 64, 64));
    save(image, "img_widget_volume_knobs.png");
}

// Both mute pictures call this last, so the diagonal from (20, 20) to (60, 60) crosses over the
// glyph. It sets no render hint and uses whatever hint the painter already has.
void slash(QPainter &p)
{
    p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(60, 60));
}

void muteDisc(QPainter &p)
{
    // Both mute pictures call this first. The antialiasing hint it sets stays on the painter for
    // the glyph and slash drawn afterward.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(12, 12, 14), 2));
    p.setBrush(QColor(30, 31, 36));
    p.drawEllipse(QRectF(3, 3, 74, 74));
}

void speakerMute()
{
    QImage image = canvas(80, 80);
    QPainter p(&image);
    muteDisc(p);
    QPainterPath speaker;
    speaker.moveTo(22, 33);
    speaker.lineTo(30, 33);
    speaker.lineTo(42, 23);
    speaker.lineTo(42, 57);
    speaker.lineTo(30, 47);
    speaker.lineTo(22, 47);
    speaker.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 234));
    p.drawPath(speaker);
    p.setPen(QPen(QColor(230, 230, 234), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Each arc runs from -50 to +50 degrees, the side facing right. The second rectangle is larger
    // and centred further right, so its wave sits outside the first.
    p.drawArc(QRectF(38, 30, 14, 20), -50 * 16, 100 * 16);
    p.drawArc(QRectF(36, 24, 24, 32), -50 * 16, 100 * 16);
    slash(p);
    save(image, "img_widget_mute.png");
}

void micMute()
{
    QImage image = canvas(80, 80);
    QPainter p(&image);
    muteDisc(p);
    const QColor white(230, 230, 234);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // A corner radius of 7 is half the 14-pixel width, so both ends of the capsule are fully
    // round.
    p.drawRoundedRect(QRectF(33, 18, 14, 26), 7, 7);
    p.setPen(QPen(white, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Starting at 180 degrees and sweeping 180 counterclockwise traces the lower half, the cradle
    // under the capsule.
    p.drawArc(QRectF(26, 26, 28, 26), 180 * 16, 180 * 16);
    p.drawLine(QPointF(40, 52), QPointF(40, 60));
    p.drawLine(QPointF(33, 61), QPointF(47, 61));
    slash(p);
    save(image, "img_widget_mic_mute.png");
}

// A person: head and shoulders, centred on x.
void person(QPainter &p, double x, double y, double scale, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The body is a cubic hump from 17 * scale either side of x at y + 30 * scale, closed by a
    // straight bottom edge. At scale 0.8 the head radius is 7.2 and the body 27.2 wide.
    p.drawEllipse(QPointF(x, y), 9 * scale, 9 * scale);
    QPainterPath body;
    body.moveTo(x - 17 * scale, y + 30 * scale);
    body.cubicTo(x - 17 * scale, y + 12 * scale, x + 17 * scale, y + 12 * scale, x + 17 * scale, y + 30 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void tile(const char *name, bool on, bool audience)
{
    QImage image = canvas(120, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // on selects the orange rim, a brighter glyph, a warmer gradient and a 4-pixel rim pen instead
    // of 2.
    const QColor rim = on ? kAccent : QColor(70, 72, 80);
    const QColor glyph = on ? QColor(245, 245, 248) : QColor(120, 122, 130);
    QRadialGradient body(QPointF(56, 50), 62);
    body.setColorAt(0, on ? QColor(58, 50, 40) : QColor(44, 45, 52));
    body.setColorAt(1, on ? QColor(30, 26, 22) : QColor(24, 25, 29));
    p.setPen(QPen(rim, on ? 4 : 2));
    p.setBrush(body);
    p.drawEllipse(QRectF(8, 8, 104, 104));
    if (audience) {
        // The side figures are drawn first, smaller and darkened, so that the larger centre figure
        // drawn after overlaps them. darker(120) divides brightness by 1.2.
        person(p, 42, 48, 0.8, glyph.darker(on ? 120 : 110));
        person(p, 78, 48, 0.8, glyph.darker(on ? 120 : 110));
        person(p, 60, 44, 1.0, glyph);
    } else {
        person(p, 60, 42, 1.1, glyph);
        // A headset band over the head.
        p.setPen(QPen(on ? kAccent : glyph, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The band's circle, radius 14 and centred at (60, 41), arcs from 20 to 160 degrees over
        // the head, whose radius is 9.9 at scale 1.1. The pads sit at x 44 to 49 and 71 to 76.
        p.drawArc(QRectF(46, 27, 28, 28), 20 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? kAccent : glyph);
        p.drawRoundedRect(QRectF(44, 39, 5, 9), 2, 2);
        p.drawRoundedRect(QRectF(71, 39, 5, 9), 2, 2);
    }
    save(image, name);
}

void menuIcon()
{
    QImage image = canvas(100, 72);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 72, 80), 2));
    p.setBrush(QColor(30, 31, 36));
    p.drawRoundedRect(QRectF(2, 2, 96, 68), 8, 8);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF ring(30 + column * 22, 10 + row * 28, 18, 18);
            p.setPen(QPen(QColor(62, 58, 57), 3, Qt::SolidLine, Qt::FlatCap));
            // The grey track starts at 240 degrees and sweeps 300 clockwise, because the span is
            // negative, leaving a 60-degree gap at the bottom.
            p.drawArc(ring, 240 * 16, -300 * 16);
            p.setPen(QPen(QColor(0, 153, 255), 3, Qt::SolidLine, Qt::FlatCap));
            // The blue level shares that start and sweeps 120, 160 and 200 degrees for columns 0,
            // 1 and 2.
            p.drawArc(ring, 240 * 16, -(120 + 40 * column) * 16);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(8, 26, 16, 16));
    save(image, "touchpanel_widget_kd_volume.png");
}

void buttonArea()
{
    QImage image = canvas(221, 188);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 34, 38));
    p.drawRoundedRect(QRectF(1, 1, 219, 186), 3, 3);
    // The 1-pixel dotted lines sit at half-pixel coordinates so that each covers exactly one pixel
    // column or row.
    p.setPen(QPen(QColor(46, 46, 52), 1, Qt::DotLine));
    // Vertical lines at x 20, 40, up to 220 span y 44 to 176. Horizontal lines at y 44 up to 184
    // span x 10 to 210.
    for (int x = 20; x < 221; x += 20)
        p.drawLine(QPointF(x + 0.5, 44), QPointF(x + 0.5, 176));
    for (int y = 44; y < 188; y += 20)
        p.drawLine(QPointF(10, y + 0.5), QPointF(210, y + 0.5));
    save(image, "img_settingblock_buttonarea.png");
}

void dropdown()
{
    QImage image = canvas(12, 8);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(11, 1);
    arrow.lineTo(6, 7);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kSecondary);
    p.drawPath(arrow);
    save(image, "component_btn_dropdown_n.png");
}

void radio(const char *name, bool checked, const QColor &rim, const QColor &dot)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rim, 1.5));
    p.setBrush(QColor(30, 30, 30));
    // A 13-pixel circle at 1.5 with a 1.5-pixel pen stays inside the 16-pixel canvas. The 7-pixel
    // dot shares its centre (8, 8), and dot is used only when checked is true.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
    save(image, name);
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Here outDir defaults to the current directory, not resources/images.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(outDir);
    background();
    divider();
    knob();
    speakerMute();
    micMute();
    // The four tiles cover each combination of on and audience.
    tile("img_db_creator_on.png", true, false);
    tile("img_db_creator_off.png", false, false);
    tile("img_db_audience_on.png", true, true);
    tile("img_db_audience_off.png", false, true);
    menuIcon();
    buttonArea();
    dropdown();
    // The radio pictures differ only in rim and dot colours. The unchecked ones pass kAccent as
    // dot, which radio does not draw when checked is false.
    radio("component_radiobutton_uncheck_n.png", false, kSecondary, kAccent);
    radio("component_radiobutton_uncheck_m.png", false, QColor(220, 220, 220), kAccent);
    radio("component_radiobutton_uncheck_c.png", false, kAccent, kAccent);
    radio("component_radiobutton_uncheck_d.png", false, QColor(0x5E, 0x5E, 0x5E), kAccent);
    radio("component_radiobutton_check_n.png", true, kAccent, kAccent);
    radio("component_radiobutton_check_m.png", true, QColor(255, 180, 60), QColor(255, 180, 60));
    radio("component_radiobutton_check_c.png", true, QColor(200, 120, 0), QColor(200, 120, 0));
    radio("component_radiobutton_check_d.png", true, QColor(0x5E, 0x5E, 0x5E), QColor(0x5E, 0x5E, 0x5E));
    return 0;
}
