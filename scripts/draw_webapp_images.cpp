// Draws the pictures of the shipped web-app plug-ins (Streamlabs web apps): each plug-in's
// state pictures and menu picture, and the group's icon, into resources/Plugins/ in the one
// dark style (150 x 108 keys, orange when on).
//   g++ -std=c++17 -fPIC scripts/draw_webapp_images.cpp -o /tmp/draw_webapp_images $(pkg-config --cflags --libs
//   Qt5Gui) && QT_QPA_PLATFORM=offscreen /tmp/draw_webapp_images resources/Plugins/com.quorvex.slobs.webapp
#include "DrawKit.h"

#include <QDir>
#include <QGuiApplication>

namespace {
using namespace drawkit;
const QColor accent(255, 153, 0);

void scene(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(50, 22, 44, 30), 4, 4);
    p.drawLine(QPointF(58, 15), QPointF(102, 15));
    p.drawLine(QPointF(102, 15), QPointF(102, 44));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(72, 37), 5, 5);
}

void mute(QPainter &p, const QColor &c)
{
    // A microphone; the slash says the source is muted (the "on" state of the button).
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(67, 10, 16, 30), 8, 8);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(59, 18, 32, 30), 200 * 16, 140 * 16);
    p.drawLine(QPointF(75, 48), QPointF(75, 56));
    p.drawLine(QPointF(66, 57), QPointF(84, 57));
}

void muteOn(QPainter &p, const QColor &c)
{
    mute(p, c);
    p.setPen(QPen(QColor(30, 30, 32), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(56, 14), QPointF(94, 56));
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(56, 14), QPointF(94, 56));
}

// Key faces: dark, with a steady orange glow behind the symbol when on.
const GlowKey key { accent, QColor(30, 30, 32), QPointF(75, 34), 40, 0.3 };
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? argv[1] : ".";
    struct Kind {
        const char *folder;
        Symbol off;
        Symbol on;
    };
    const Kind kinds[] = {
        { "record", recordSymbol, recordSymbol },
        { "stream", streamSymbol, streamSymbol },
        { "scene", scene, scene },
        { "mute", mute, muteOn },
        { "source", sourceSymbol, sourceSymbol },
    };
    for (const Kind &kind : kinds) {
        const QString dir = QString(kind.folder) + "/images/";
        QDir(outDir).mkpath(dir);
        save(key.draw(kind.off, false, 1), dir + "key_off.png");
        save(key.draw(kind.on, true, 1), dir + "key_on.png");
        save(key.draw(kind.off, false, 1), dir + "menu.png");
    }
    // The group's icon: the record symbol on the app-icon square.
    QImage icon = canvas(128, 128);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 32));
        p.drawRoundedRect(QRectF(4, 4, 120, 120), 24, 24);
        p.translate(-11, 30);
        streamSymbol(p, accent);
    }
    save(icon, "group.png");
    return 0;
}
