// Draws the pictures of the shipped web-app plug-ins (Streamlabs web apps): each plug-in's
// state pictures and menu picture, and the group's icon, into resources/Plugins/ in the one
// dark style (150 x 108 keys, orange when on).
//   g++ -std=c++17 -fPIC scripts/draw_webapp_images.cpp -o /tmp/draw_webapp_images $(pkg-config --cflags --libs
//   Qt5Gui) && QT_QPA_PLATFORM=offscreen /tmp/draw_webapp_images resources/Plugins/com.quorvex.slobs.webapp
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {
const QColor accent(255, 153, 0);
const QColor grey(161, 161, 161);
using Symbol = std::function<void(QPainter &, const QColor &)>;

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void record(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(75, 34), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 34), 11, 11);
}

void stream(QPainter &p, const QColor &c)
{
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int r : { 12, 22 }) {
        p.drawArc(QRectF(75 - r, 34 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        p.drawArc(QRectF(75 - r, 34 - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 34), 5, 5);
}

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

void source(QPainter &p, const QColor &c)
{
    QPainterPath eye;
    eye.moveTo(49, 34);
    eye.quadTo(75, 8, 101, 34);
    eye.quadTo(75, 60, 49, 34);
    p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(75, 34), 8, 8);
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

QImage key(const Symbol &symbol, bool on)
{
    QImage img = canvas(150, 108);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? accent.darker(170) : QColor(58, 58, 62), 2));
    p.setBrush(QColor(30, 30, 32));
    p.drawRoundedRect(QRectF(1, 1, 148, 106), 10, 10);
    if (on) {
        QRadialGradient g(QPointF(75, 34), 40);
        QColor a = accent;
        a.setAlphaF(0.3);
        g.setColorAt(0, a);
        g.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(75, 34), 40, 40);
    }
    symbol(p, on ? accent : grey);
    return img;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? argv[1] : ".";
    struct Kind {
        const char *folder;
        Symbol off;
        Symbol on;
    };
    const Kind kinds[] = {
        { "record", record, record },
        { "stream", stream, stream },
        { "scene", scene, scene },
        { "mute", mute, muteOn },
        { "source", source, source },
    };
    for (const Kind &kind : kinds) {
        const QString dir = out + "/" + kind.folder + "/images";
        QDir().mkpath(dir);
        key(kind.off, false).save(dir + "/key_off.png");
        key(kind.on, true).save(dir + "/key_on.png");
        key(kind.off, false).save(dir + "/menu.png");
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
        stream(p, accent);
    }
    icon.save(out + "/group.png");
    return 0;
}
