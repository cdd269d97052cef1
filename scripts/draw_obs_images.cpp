// Draws the OBS Studio buttons' pictures (key faces on and off, the disabled mask and the
// settings-page components they use) into resources/images/ in the one dark style.
//   g++ -std=c++17 -fPIC scripts/draw_obs_images.cpp -o /tmp/draw_obs_images $(pkg-config --cflags --libs
//   Qt5Gui) QT_QPA_PLATFORM=offscreen /tmp/draw_obs_images resources/images
#include "DrawKit.h"

#include <QGuiApplication>

namespace {
using namespace drawkit;
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);

// The symbol of each kind, drawn in a 150 x 108 key above the title band.
void scenes(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(53, 22, 44, 30), 4, 4);
    p.drawRoundedRect(QRectF(60, 15, 44, 30), 4, 4);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 37), 4, 4);
}

void mixer(QPainter &p, const QColor &c)
{
    QPainterPath speaker;
    speaker.moveTo(55, 27);
    speaker.lineTo(64, 27);
    speaker.lineTo(78, 15);
    speaker.lineTo(78, 53);
    speaker.lineTo(64, 41);
    speaker.lineTo(55, 41);
    speaker.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(speaker);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(86, 26), QPointF(98, 42));
    p.drawLine(QPointF(98, 26), QPointF(86, 42));
}

// Key faces: dark, with an orange glow behind the symbol when on.
const GlowKey key { accent, QColor(30, 30, 32), QPointF(75, 34), 40 };

void keyPair(const QString &name, const Symbol &symbol)
{
    key.savePair(symbol, "mainpage_btn_obs_" + name);
}

// Small 22 x 22 components in their normal, hover, pressed and disabled looks.
void component(const QString &name, const std::function<void(QPainter &, const QColor &, const QColor &)> &draw,
    const QStringList &states)
{
    for (const QString &s : states) {
        QColor fg = s == "n" ? grey : s == "m" ? accent.lighter(115) : s == "c" ? accent : QColor(94, 94, 94);
        QColor bg = s == "c" ? QColor(50, 40, 24) : s == "m" ? QColor(44, 44, 46) : QColor(30, 30, 32);
        QImage img = canvas(22, 22);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, fg, bg);
        p.end();
        save(img, name + "_" + s + ".png");
    }
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : ".";
    keyPair("scenes", scenes);
    keyPair("record", recordSymbol);
    keyPair("stream", streamSymbol);
    keyPair("source", sourceSymbol);
    keyPair("mixer", mixer);
    // The drawer's menu icons: the lit face at full glow, under the names the catalogue uses.
    save(key.draw(scenes, true, 1), "mainpage_btn_obs_scenes_on.png");
    save(key.draw(mixer, true, 1), "mainpage_btn_obs_mixer_on.png");
    save(key.draw(recordSymbol, true, 1), "mainpage_btn_obs_record_n.png");
    save(key.draw(streamSymbol, true, 1), "mainpage_btn_obs_stream_n.png");
    save(key.draw(sourceSymbol, true, 1), "mainpage_btn_obs_source_n.png");

    // The disabled mask: black at 70 % with softened corners.
    QImage mask = canvas(150, 108);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 179));
        p.drawRoundedRect(QRectF(0, 0, 150, 108), 6, 6);
    }
    save(mask, "mainpage_btn_disable.png");

    auto goTo = [](QPainter &p, const QColor &fg, const QColor &bg) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(0, 0, 22, 22), 4, 4);
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 11), QPointF(15, 11));
        p.drawLine(QPointF(11, 7), QPointF(15, 11));
        p.drawLine(QPointF(11, 15), QPointF(15, 11));
    };
    component("component_btn_goto_block_b", goTo, { "n", "m", "c", "d" });
    auto point = [](QPainter &p, const QColor &fg, const QColor &bg) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(0, 0, 22, 22), 4, 4);
        p.setBrush(fg);
        for (int x : { 6, 11, 16 })
            p.drawEllipse(QPointF(x, 11), 1.6, 1.6);
    };
    component("component_btn_point_block_b", point, { "n", "m", "c" });
    auto dropdown = [](QPainter &p, const QColor &fg, const QColor &) {
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 9), QPointF(11, 13));
        p.drawLine(QPointF(11, 13), QPointF(15, 9));
    };
    component("component_btn_dropdown", dropdown, { "m", "c", "d" });

    // The surround-lights switch, off and on.
    for (bool on : { false, true }) {
        QImage img = canvas(22, 22);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? accent : QColor(70, 70, 74));
        p.drawRoundedRect(QRectF(1, 6, 20, 10), 5, 5);
        p.setBrush(on ? QColor(255, 255, 255) : grey);
        p.drawEllipse(QPointF(on ? 16 : 6, 11), 4.5, 4.5);
        p.end();
        save(img, on ? "component_switchtoggle_check_c.png" : "component_switchtoggle_uncheck_n.png");
    }
    return 0;
}
