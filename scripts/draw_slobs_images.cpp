// Draws the Streamlabs OBS buttons' pictures (key faces on and off, the key-image block's
// background and the disabled go-to button) into resources/images/ in the one dark style; the
// "on" pictures glow in the family's green, the "off" ones are grey.
//   g++ -std=c++17 -fPIC scripts/draw_slobs_images.cpp -o /tmp/draw_slobs_images $(pkg-config --cflags --libs
//   Qt5Gui) && QT_QPA_PLATFORM=offscreen /tmp/draw_slobs_images resources/images
#include "DrawKit.h"

#include <QGuiApplication>

namespace {
using namespace drawkit;
const QColor accent(49, 195, 162);

void scenes(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(50, 20, 50, 32));
    p.drawLine(QPointF(58, 60), QPointF(92, 60));
    p.setBrush(c);
    QPainterPath play;
    play.moveTo(69, 28);
    play.lineTo(83, 36);
    play.lineTo(69, 44);
    play.closeSubpath();
    p.setPen(Qt::NoPen);
    p.drawPath(play);
}

void record(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(53, 14, 44, 44), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 36), 11, 11);
}

void stream(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(75, 36), QPointF(75, 60));
    for (int r : { 12, 22 })
        p.drawArc(QRectF(75 - r, 36 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 36), 5, 5);
}

void source(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(50, 16, 34, 26));
    p.drawRect(QRectF(66, 30, 34, 26));
}

void speaker(QPainter &p, const QColor &c)
{
    QPainterPath body;
    body.moveTo(52, 29);
    body.lineTo(61, 29);
    body.lineTo(75, 17);
    body.lineTo(75, 55);
    body.lineTo(61, 43);
    body.lineTo(52, 43);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(body);
}

void mixer(QPainter &p, const QColor &c)
{
    speaker(p, c);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int r : { 10, 19 })
        p.drawArc(QRectF(78 - r, 36 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
}

void mute(QPainter &p, const QColor &c)
{
    speaker(p, c);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(84, 28), QPointF(98, 44));
    p.drawLine(QPointF(98, 28), QPointF(84, 44));
}

// Key faces: dark, with a glow in the family's green behind the symbol when on.
const GlowKey key { accent, QColor(28, 30, 31), QPointF(75, 36), 42 };

void animated(const QString &name, const Symbol &symbol)
{
    key.saveBreathing(symbol, "mainpage_btn_slobs_" + name + "_on.gif");
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : ".";
    const QList<QPair<QString, Symbol>> kinds
        = { { "scenes", scenes }, { "record", record }, { "stream", stream }, { "source", source } };
    for (const auto &kind : kinds) {
        save(key.draw(kind.second, false, 0), "mainpage_btn_slobs_" + kind.first + "_off.png");
        animated(kind.first, kind.second);
    }
    animated("mixer", mixer);
    // The audio button's off picture: the muted speaker.
    save(key.draw(mute, false, 0), "mainpage_btn_slobs_mute_on.png");

    // Background of the settings pages' key-image block.
    QImage block = canvas(221, 188);
    {
        QPainter p(&block);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(52, 52, 54), 1));
        p.setBrush(QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(0.5, 0.5, 220, 187), 6, 6);
        p.setPen(QPen(QColor(46, 46, 48), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(70.5, 58.5, 78, 57), 4, 4);
    }
    save(block, "img_settingblock_buttonarea.png");

    // The go-to button's disabled look.
    QImage point = canvas(22, 22);
    {
        QPainter p(&point);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 32));
        p.drawRoundedRect(QRectF(0, 0, 22, 22), 4, 4);
        p.setBrush(QColor(94, 94, 94));
        for (int x : { 6, 11, 16 })
            p.drawEllipse(QPointF(x, 11), 1.6, 1.6);
    }
    save(point, "component_btn_point_block_b_d.png");
    return 0;
}
