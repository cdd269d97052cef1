// Draws the Spotify buttons' and widget's pictures in the application's dark style into
// resources/images. Run by hand when a picture changes (see README.md here).
#include "DrawKit.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
using namespace drawkit;
// Orange marks active glyphs, grey marks off states, light is for neutral glyphs, and kKey is the
// dark key face that key() builds on.
const QColor kOrange(255, 153, 0);
const QColor kGrey(161, 161, 161);
const QColor kLight(200, 200, 200);
const QColor kKey(30, 30, 30);

// A closed three-point path used as a filled shape by the glyphs below.
QPainterPath triangle(const QPointF &a, const QPointF &b, const QPointF &c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// Next (or, mirrored, previous): a play triangle against a bar.
void skip(QPainter &p, const QPointF &c, bool next, const QColor &colour)
{
    // s mirrors the triangle's x offsets. The bar's x is chosen separately: for next it spans
    // 12…18, just past the tip at +10; for previous it spans −18…−12, just past the tip at −10.
    const qreal s = next ? 1 : -1;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(triangle(c + QPointF(-16 * s, -18), c + QPointF(10 * s, 0), c + QPointF(-16 * s, 18)));
    p.drawRoundedRect(QRectF(c.x() + (next ? 12 : -18), c.y() - 18, 6, 36), 2, 2);
}

void speaker(QPainter &p, const QPointF &c, const QColor &colour)
{
    QPainterPath body;
    body.moveTo(c + QPointF(-24, -8));
    body.lineTo(c + QPointF(-13, -8));
    body.lineTo(c + QPointF(0, -20));
    body.lineTo(c + QPointF(0, 20));
    body.lineTo(c + QPointF(-13, 8));
    body.lineTo(c + QPointF(-24, 8));
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(body);
}

void arrowHead(QPainter &p, const QPointF &tip, qreal angleDeg, const QColor &colour)
{
    // dir is the unit vector of the angle and normal is at right angles to it. Because y points
    // down, positive angles turn clockwise on screen, and 0 points right.
    const qreal a = qDegreesToRadians(angleDeg);
    const QPointF dir(qCos(a), qSin(a));
    const QPointF normal(-dir.y(), dir.x());
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The base lies 10 px behind the tip and is 12 px wide (±6 along the normal).
    p.drawPath(triangle(tip, tip - dir * 10 + normal * 6, tip - dir * 10 - normal * 6));
}

// Two crossing arrows; phase moves the heads a little for the animation.
void shuffle(QPainter &p, const QPointF &c, const QColor &colour, qreal phase)
{
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // phase is turned into an offset of ±3 px. For the six frames at π/3 steps it takes the values
    // 0, 2.6, 2.6, 0, −2.6, −2.6.
    const qreal d = 3 * qSin(phase);
    QPainterPath a;
    a.moveTo(c + QPointF(-26, -14));
    a.cubicTo(c + QPointF(-4, -14), c + QPointF(4, 14), c + QPointF(20 + d, 14));
    QPainterPath b;
    b.moveTo(c + QPointF(-26, 14));
    b.cubicTo(c + QPointF(-4, 14), c + QPointF(4, -14), c + QPointF(20 + d, -14));
    p.drawPath(a);
    p.drawPath(b);
    // Each head's tip is 8 px past its curve's end (28 + d against 20 + d), so the 10 px long head
    // covers the stroke's end.
    arrowHead(p, c + QPointF(28 + d, 14), 0, colour);
    arrowHead(p, c + QPointF(28 + d, -14), 0, colour);
}

// A loop of two arrows; rotation turns it for the animation, one marks "repeat track".
void repeat(QPainter &p, const QPointF &c, const QColor &colour, qreal rotation, bool one)
{
    // The rotation is applied about c and undone by restore, so later drawing, including the "1",
    // is not turned.
    p.save();
    p.translate(c);
    p.rotate(rotation);
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF r(-24, -16, 48, 32);
    // Two 150° arcs (20°–170° and 200°–350°) leave gaps at the left and right, where the
    // arrowheads sit.
    p.drawArc(r, 20 * 16, 150 * 16);
    p.drawArc(r, 200 * 16, 150 * 16);
    arrowHead(p, QPointF(-22, -6), 110, colour);
    arrowHead(p, QPointF(22, 6), -70, colour);
    p.restore();
    if (one) {
        // Qt's font matching picks another face if DejaVu Sans is missing.
        QFont font("DejaVu Sans");
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(c.x() - 10, c.y() - 10, 20, 20), Qt::AlignCenter, "1");
    }
}

void play(QPainter &p, const QPointF &c, const QColor &colour, qreal scale = 1)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // scale multiplies the offsets from c. For example, 1.3 stretches the triangle to run from x −
    // 18.2 to x + 26.
    p.drawPath(triangle(c + QPointF(-14, -20) * scale, c + QPointF(20, 0) * scale, c + QPointF(-14, 20) * scale));
}

void pauseBars(QPainter &p, const QPointF &c, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(c.x() - 16, c.y() - 20, 10, 40), 2, 2);
    p.drawRoundedRect(QRectF(c.x() + 6, c.y() - 20, 10, 40), 2, 2);
}

// A 150 × h key image made with kKey, handed to draw with antialiasing on; h defaults to 108.
template <typename Draw> QImage key(Draw draw, int h = 108)
{
    QImage img = canvas(150, h, kKey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

void transportKeys()
{
    // Shared centre for the key glyphs, except the repeat animations, which pass their own.
    const QPointF c(75, 40);
    save(key([&](QPainter &p) { skip(p, c, true, kLight); }), "mainpage_btn_spotify_next.png");
    save(key([&](QPainter &p) { skip(p, c, false, kLight); }), "mainpage_btn_spotify_previous.png");
    for (bool up : { true, false }) {
        save(key([&](QPainter &p) {
            speaker(p, c + QPointF(-6, 0), kLight);
            p.setPen(QPen(kOrange, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(12, 0), c + QPointF(30, 0));
            if (up)
                p.drawLine(c + QPointF(21, -9), c + QPointF(21, 9));
        }),
            up ? "mainpage_btn_spotify_volumeup.png" : "mainpage_btn_spotify_volumedown.png");
    }
    QList<QImage> frames;
    // Six frames with phase steps of π/3 cover one full period of the head offset, so the loop
    // joins.
    for (int i = 0; i < 6; ++i)
        frames << key([&](QPainter &p) { shuffle(p, c, kOrange, i * M_PI / 3); });
    saveGif(frames, "mainpage_btn_spotify_shuffle_on.gif", 120);
    save(key([&](QPainter &p) { shuffle(p, c, kGrey, 0); }), "mainpage_btn_spotify_shuffle_off.png");
    // Still versions for the catalogue's menu.
    save(key([&](QPainter &p) { shuffle(p, c, kOrange, 0); }), "mainpage_btn_spotify_shuffle_on.png");
    save(key([&](QPainter &p) { repeat(p, c, kOrange, 0, false); }), "mainpage_btn_spotify_repeat_on.png");
    frames.clear();
    for (int i = 0; i < 6; ++i)
        frames << key([&](QPainter &p) { repeat(p, QPointF(75, 38), kOrange, i * 60, false); }, 105);
    saveGif(frames, "mainpage_btn_spotify_repeat_on.gif", 120);
    frames.clear();
    for (int i = 0; i < 6; ++i)
        frames << key([&](QPainter &p) { repeat(p, QPointF(75, 40), kOrange, i * 60, true); });
    saveGif(frames, "mainpage_btn_spotify_repeat_track_on.gif", 120);
    save(key([&](QPainter &p) { repeat(p, c, kGrey, 0, false); }), "mainpage_btn_spotify_repeat_off.png");
    frames.clear();
    for (int i = 0; i < 6; ++i)
        frames << key([&](QPainter &p) { play(p, c, kOrange, 0.9 + 0.1 * qSin(i * M_PI / 3)); });
    saveGif(frames, "mainpage_btn_spotify_play_on.gif", 120);
    save(key([&](QPainter &p) { play(p, c, kOrange); }), "mainpage_btn_spotify_play_on.png");
    save(key([&](QPainter &p) { pauseBars(p, c, kLight); }), "mainpage_btn_spotify_play_off.png");

    // The disabled mask: the key darkened with a struck-through circle.
    QImage mask = canvas(150, 108, QColor(0, 0, 0, 150));
    // Separate painter m, ended before saving so the mask is finished when it is written.
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.setPen(QPen(QColor(161, 161, 161, 220), 3));
    m.setBrush(Qt::NoBrush);
    // The slash runs from 7 px below-left to 7 px above-right of the circle's centre, so it stays
    // inside the 10 px radius.
    m.drawEllipse(QPointF(128, 20), 10, 10);
    m.drawLine(QPointF(121, 27), QPointF(135, 13));
    m.end();
    save(mask, "mainpage_btn_disable.png");
}

void gotoButtons()
{
    // The name holds %1 for the look's suffix; each lambda draws the 16 px box and its glyph for
    // one SmallLook.
    saveSmallControl("component_btn_goto_block_b_%1.png", [](QPainter &p, const SmallLook &look) {
        p.drawRoundedRect(QRectF(3, 3, 16, 16), 3, 3);
        p.setPen(QPen(look.fg, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 11), QPointF(14, 11));
        p.drawLine(QPointF(11.5, 8), QPointF(14.5, 11));
        p.drawLine(QPointF(11.5, 14), QPointF(14.5, 11));
    });
    // Reload: a circular arrow in the same box.
    saveSmallControl("component_btn_refresh_block_b_%1.png", [](QPainter &r, const SmallLook &look) {
        r.drawRoundedRect(QRectF(3, 3, 16, 16), 3, 3);
        r.setPen(QPen(look.fg, 1.8, Qt::SolidLine, Qt::RoundCap));
        // The arc starts at 60° and sweeps 270°, leaving a 90° gap. The filled triangle that
        // follows sits near the 60° end, about (13, 7.5) on this circle.
        r.drawArc(QRectF(7, 7, 8, 8), 60 * 16, 270 * 16);
        r.setPen(Qt::NoPen);
        r.setBrush(look.fg);
        r.drawPath(triangle(QPointF(13.5, 5.5), QPointF(16.5, 8.5), QPointF(12.5, 9.5)));
    });
}

// The now-playing widget: artwork behind the texts, the cover placeholders, the menu icon.
void equaliser(QPainter &p, const QRectF &area, const QColor &colour, int frame)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < 5; ++i) {
        // Five bars, 6 px wide at a 9 px pitch, stand on the area's bottom edge. Heights run from
        // 8 to 30 px by |sin| with a 1.3 rad shift per bar; frame −1 gives the flat 6 px stopped
        // look.
        const qreal h = frame < 0 ? 6 : 8 + 22 * qAbs(qSin(frame * 0.6 + i * 1.3));
        p.drawRoundedRect(QRectF(area.x() + i * 9, area.bottom() - h, 6, h), 2, 2);
    }
}

void nowPlaying()
{
    QList<QImage> frames;
    // Eight equaliser frames, advancing the sine phase by 0.6 rad each.
    for (int i = 0; i < 8; ++i) {
        QImage img = canvas(466, 224, QColor(30, 30, 30));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        equaliser(p, QRectF(414, 14, 45, 32), kOrange, i);
        frames << img;
    }
    saveGif(frames, "img_spotify_song_infro_play.gif", 120);
    QImage stop = canvas(466, 224, QColor(30, 30, 30));
    {
        QPainter p(&stop);
        p.setRenderHint(QPainter::Antialiasing);
        equaliser(p, QRectF(414, 14, 45, 32), kGrey, -1);
    }
    save(stop, "img_spotify_song_infro_stop.png");
    // Two placeholders with the same note outline. The disabled one is drawn in a darker grey with
    // an orange slash across it.
    for (bool disabled : { true, false }) {
        QImage img = canvas(160, 160, QColor(45, 45, 45));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(disabled ? QColor(90, 90, 90) : kGrey, 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A note: two heads and their stems.
        p.drawLine(QPointF(68, 50), QPointF(68, 108));
        p.drawLine(QPointF(108, 42), QPointF(108, 100));
        p.drawLine(QPointF(68, 50), QPointF(108, 42));
        p.setPen(Qt::NoPen);
        p.setBrush(disabled ? QColor(90, 90, 90) : kGrey);
        p.drawEllipse(QPointF(58, 110), 12, 9);
        p.drawEllipse(QPointF(98, 102), 12, 9);
        if (disabled) {
            p.setPen(QPen(kOrange, 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(36, 36), QPointF(124, 124));
        }
        save(img, disabled ? "img_music_disable.png" : "img_no_music.png");
    }
    // Widget picture: a cover square with a play triangle, two text bars, and a progress track.
    QImage icon = canvas(466, 224, QColor(30, 30, 30));
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(45, 45, 45));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(24, 32, 160, 160), 6, 6);
    play(p, QPointF(104, 112), kOrange, 1.3);
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(210, 70, 200, 14), 7, 7);
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(210, 100, 140, 10), 5, 5);
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(210, 170, 230, 6), 3, 3);
    p.setBrush(kOrange);
    // The orange fill covers 90 of the track's 230 px, drawn over the grey track at the same
    // position.
    p.drawRoundedRect(QRectF(210, 170, 90, 6), 3, 3);
    p.end();
    save(icon, "touchpanel_widget_spotify_songinfor.png");
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The first argument is the output directory; the default is resources/images relative to the
    // working directory.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    // Creates the directory, with any missing parents, before anything is saved into it.
    QDir().mkpath(outDir);
    transportKeys();
    gotoButtons();
    nowPlaying();
    return 0;
}
