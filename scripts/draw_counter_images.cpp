// Draws the streaming counters' pictures (face backgrounds, drawer and page pictures) in the
// application's dark style into resources/images. Run by hand when a picture changes:
//   g++ -std=c++17 -fPIC scripts/draw_counter_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/draw
//   QT_QPA_PLATFORM=offscreen /tmp/draw resources/images
#include "DrawKit.h"

#include <QDir>
#include <functional>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
using namespace drawkit;
// Palette shared by the pictures below. The feed script defines the same orange and grey values
// for its banners.
const QColor kOrange(255, 153, 0);
const QColor kGrey(161, 161, 161);
const QColor kTwitch(145, 70, 255);
const QColor kYoutube(230, 33, 23);

// The Twitch mark: a speech box with a notch and two bars, in a square of side s at (x, y).
void twitchMark(QPainter &p, qreal x, qreal y, qreal s, const QColor &colour)
{
    // The outline runs clockwise from a cut top-left corner, down the right side, to a notch whose
    // point at 0.3 s touches the square's bottom edge, then back up the left side. With s 22 at
    // (10, 10) it spans x and y 10 to 32.
    QPainterPath box;
    box.moveTo(x + s * 0.12, y);
    box.lineTo(x + s, y);
    box.lineTo(x + s, y + s * 0.62);
    box.lineTo(x + s * 0.72, y + s * 0.86);
    box.lineTo(x + s * 0.48, y + s * 0.86);
    box.lineTo(x + s * 0.3, y + s);
    box.lineTo(x + s * 0.3, y + s * 0.86);
    box.lineTo(x, y + s * 0.86);
    box.lineTo(x, y + s * 0.16);
    box.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(box);
    // The bars are painted in a fixed near-black over the filled box, so they stay dark whatever
    // colour is passed.
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(x + s * 0.42, y + s * 0.22, s * 0.1, s * 0.3));
    p.drawRect(QRectF(x + s * 0.68, y + s * 0.22, s * 0.1, s * 0.3));
}

// The YouTube mark: a rounded red field with a white play triangle, w wide at (x, y).
void youtubeMark(QPainter &p, qreal x, qreal y, qreal w)
{
    // The height is 0.7 of the width and the corner radius 0.28 of the height. For w 26 that gives
    // 18.2 high with radii near 5.1.
    const qreal h = w * 0.7;
    p.setPen(Qt::NoPen);
    p.setBrush(kYoutube);
    p.drawRoundedRect(QRectF(x, y, w, h), h * 0.28, h * 0.28);
    QPainterPath play;
    play.moveTo(x + w * 0.4, y + h * 0.28);
    play.lineTo(x + w * 0.68, y + h * 0.5);
    play.lineTo(x + w * 0.4, y + h * 0.72);
    play.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(play);
}

// The 308 x 224 face field: a dark gradient of the platform's colour with a soft frame.
QImage faceField(const QColor &top, const QColor &bottom)
{
    QImage img(308, 224, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 224);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 308, 224), 6, 6);
    // The 1-pixel frame is inset half a pixel and is one pixel smaller than the field, so the
    // stroke covers whole pixels at the image edges instead of being half clipped. Its alpha of 28
    // keeps it faint.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, 307, 223), 6, 6);
    return img;
}

void faces()
{
    {
        // The painter can open because faceField's own painter was a local that ended when that
        // function returned. A paint device takes only one active painter at a time.
        QImage img = faceField(QColor(58, 28, 102), QColor(30, 16, 52));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        twitchMark(p, 10, 10, 22, kTwitch.lighter(130));
        // Ending the painter first means no painting is still in progress when the image is handed
        // to save.
        p.end();
        save(img, "mainpage_widget_tw_follower_bg.png");
    }
    {
        QImage img = faceField(QColor(96, 22, 20), QColor(44, 12, 12));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        youtubeMark(p, 8, 12, 26);
        p.end();
        save(img, "mainpage_widget_yt_follower_bg.png");
    }
}

// An eye, centred at c, w wide.
void eye(QPainter &p, QPointF c, qreal w, const QColor &colour)
{
    // Two quadratic curves form the almond, with control points 0.55 w above and below c. A
    // quadratic reaches half its control's offset, so for w 46 the lids peak about 12.7 pixels
    // from c. The pupil radius, 0.14 w, is about 6.4.
    QPainterPath outline;
    outline.moveTo(c.x() - w / 2, c.y());
    outline.quadTo(c.x(), c.y() - w * 0.55, c.x() + w / 2, c.y());
    outline.quadTo(c.x(), c.y() + w * 0.55, c.x() - w / 2, c.y());
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, w * 0.14, w * 0.14);
}

QImage pagePicture()
{
    QImage img(100, 72, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void caption(QPainter &p, const QRectF &r, const QString &text, int px)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    f.setBold(true);
    f.setItalic(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void pagePictures()
{
    {
        QImage img = pagePicture();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        twitchMark(p, 6, 6, 18, kTwitch.lighter(130));
        // The caption box runs from x 30 to the image's right edge at 100. Longer words get
        // smaller pixel sizes: 13 for Viewers, 12 for Watching, 11 for Followers and 10 for
        // Subscribers.
        caption(p, QRectF(30, 4, 70, 22), QStringLiteral("Viewers"), 13);
        eye(p, QPointF(50, 48), 46, kOrange);
        p.end();
        save(img, "touchpanel_widget_tw_view.png");
    }
    {
        QImage img = pagePicture();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        youtubeMark(p, 4, 8, 22);
        caption(p, QRectF(30, 4, 70, 22), QStringLiteral("Watching"), 12);
        eye(p, QPointF(50, 48), 46, kOrange);
        p.end();
        save(img, "touchpanel_widget_yt_view.png");
    }
}

// A person's outline (head and shoulders), centred at c, h high.
void person(QPainter &p, QPointF c, qreal h, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Angles are in sixteenths of a degree, so the pie is the upper half of its ellipse. For h 34
    // at (50, 46), the head has radius 6.8 at y 38.5 and the shoulders span y 46.7 to 58.6.
    p.drawEllipse(QPointF(c.x(), c.y() - h * 0.22), h * 0.2, h * 0.2);
    p.drawPie(QRectF(c.x() - h * 0.38, c.y() + h * 0.02, h * 0.76, h * 0.7), 0, 180 * 16);
}

// A heart, centred at c, w wide.
void heart(QPainter &p, QPointF c, qreal w, const QColor &colour)
{
    QPainterPath path;
    // The path starts at the bottom point, 0.38 w below c, and each cubic rounds one lobe up to
    // the notch 0.18 w above c. For w 40 at (50, 48), the point is at y 63.2 and the notch at y
    // 40.8.
    path.moveTo(c.x(), c.y() + w * 0.38);
    path.cubicTo(c.x() - w * 0.6, c.y() - w * 0.05, c.x() - w * 0.25, c.y() - w * 0.5, c.x(), c.y() - w * 0.18);
    path.cubicTo(c.x() + w * 0.25, c.y() - w * 0.5, c.x() + w * 0.6, c.y() - w * 0.05, c.x(), c.y() + w * 0.38);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// The subscriber and follower counters' pictures, the small YouTube mark and the banner
// states of the subscriber face.
void linkedCounterPictures()
{
    {
        QImage img = pagePicture();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        youtubeMark(p, 4, 8, 22);
        caption(p, QRectF(30, 4, 70, 22), QStringLiteral("Subscribers"), 10);
        person(p, QPointF(50, 46), 34, kOrange);
        p.end();
        save(img, "touchpanel_widget_yt_sub.png");
    }
    {
        QImage img = pagePicture();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        twitchMark(p, 6, 6, 18, kTwitch.lighter(130));
        caption(p, QRectF(30, 4, 70, 22), QStringLiteral("Followers"), 11);
        heart(p, QPointF(50, 48), 40, kOrange);
        p.end();
        save(img, "touchpanel_widget_tw_follower.png");
    }
    {
        QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        youtubeMark(p, 1, 3, 18);
        p.end();
        save(img, "icon_yt_20.png");
    }
    // Each banner state gets an opaque dark 308 by 224 image and a painter. Through the
    // std::function, a state passes only its own drawing.
    const auto banner = [](const char *name, const std::function<void(QPainter &)> &mark) {
        QImage img(308, 224, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(30, 30, 30));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        mark(p);
        p.end();
        save(img, name);
    };
    // A clock: a circle of radius 36 centred on x 154, half of 308, with hands running 22 up and
    // out to (170, 110).
    banner("img_widget_viewer_wait.png", [](QPainter &p) {
        p.setPen(QPen(kGrey, 5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(154, 100), 36, 36);
        p.drawLine(QPointF(154, 100), QPointF(154, 78));
        p.drawLine(QPointF(154, 100), QPointF(170, 110));
    });
    banner("img_widget_viewer_connect.png", [](QPainter &p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 1 ? kOrange : kGrey);
            p.drawEllipse(QPointF(126 + i * 28, 100), 9, 9);
        }
    });
    banner("img_widget_viewer_select.png", [](QPainter &p) { person(p, QPointF(154, 104), 70, kOrange); });
}
} // namespace

int main(int argc, char **argv)
{
    // The application object is created first because fonts and text drawing need a Qt GUI
    // application. The offscreen platform in the run line lets it start without a display.
    QGuiApplication app(argc, argv);
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    // mkpath creates any missing parents and also succeeds when the directory already exists.
    QDir().mkpath(outDir);
    faces();
    pagePictures();
    linkedCounterPictures();
    return 0;
}
