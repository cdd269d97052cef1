// Draws the streaming feeds' pictures (chat banner states, refresh hint) in the application's
// dark style into resources/images. Run by hand when a picture changes (see README.md here).
#include "DrawKit.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
using namespace drawkit;
// These are the same orange and grey values as the counter script's.
const QColor kOrange(255, 153, 0);
const QColor kGrey(161, 161, 161);

QImage banner()
{
    // Every banner state starts from this opaque dark 308 by 456 image.
    QImage img(308, 456, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(30, 30, 30));
    return img;
}

// A chat bubble, the common mark of the banner pictures, above the text line at y 217.
void bubble(QPainter &p, const QColor &colour)
{
    QPainterPath path;
    // The box spans x 94 to 214, centred on x 154, the middle of the 308-pixel banner.
    path.addRoundedRect(QRectF(94, 92, 120, 84), 18, 18);
    QPainterPath tail;
    tail.moveTo(120, 170);
    tail.lineTo(112, 198);
    tail.lineTo(146, 172);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // united merges the box and the overlapping tail into one outline, filled once as a single
    // shape.
    p.drawPath(path.united(tail));
}

void states()
{
    {
        QImage img = banner();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        bubble(p, QColor(60, 60, 60));
        p.setPen(QPen(kGrey, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(154, 110), QPointF(154, 136)); // a clock: waiting
        p.drawLine(QPointF(154, 136), QPointF(172, 146));
        p.end();
        save(img, "img_widget_chatroom_wait.png");
    }
    {
        QImage img = banner();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        bubble(p, QColor(60, 60, 60));
        p.setPen(Qt::NoPen);
        // Three dots at x 126, 154 and 182, 28 apart on y 134, with only the middle one orange.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 1 ? kOrange : kGrey);
            p.drawEllipse(QPointF(126 + i * 28, 134), 8, 8);
        }
        p.end();
        save(img, "img_widget_chatroom_connect.png");
    }
    {
        QImage img = banner();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        bubble(p, QColor(60, 60, 60));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(QPointF(154, 120), 13, 13); // a person: choose an account
        // The upper half of an ellipse from x 128 to 180, centred on x 154 like the head, forms
        // the shoulders.
        p.drawPie(QRectF(128, 136, 52, 44), 0, 180 * 16);
        p.end();
        save(img, "img_widget_chatroom_account.png");
    }
    {
        QImage img = banner();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        bubble(p, kOrange);
        // The two text lines are drawn in the banner's background colour, so they read as gaps
        // through the orange bubble.
        p.setPen(QPen(QColor(30, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(122, 122), QPointF(186, 122));
        p.drawLine(QPointF(122, 144), QPointF(168, 144));
        p.end();
        save(img, "img_widget_chatroom_start.png");
    }
    {
        QImage img(50, 50, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kOrange, 4, Qt::SolidLine, Qt::RoundCap));
        // The arc is centred at (25, 25) with radius 16. It starts at 60 degrees and sweeps 280,
        // leaving an 80-degree gap at the upper right. Its start point, near (33, 11), is where
        // the arrow head is drawn.
        p.drawArc(QRectF(9, 9, 32, 32), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(31, 4);
        head.lineTo(39, 14);
        head.lineTo(27, 17);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawPath(head);
        p.end();
        save(img, "img_refresh.png");
    }
}
// The chat faces' frame, the chooser pages' widget cards and the sign-in button.
void faces()
{
    {
        QImage img(308, 456, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.setBrush(QColor(16, 16, 16));
        // The frame is inset one pixel so the 2-pixel border stays inside the image. Outside the
        // rounded corners the image stays transparent.
        p.drawRoundedRect(QRectF(1, 1, 306, 454), 8, 8);
        p.end();
        save(img, "mainpage_widget_chatbox_bg.png");
    }
    const struct {
        const char *name;
        QColor mark;
    } cards[] = { { "touchpanel_widget_yt_chatbox.png", QColor(230, 33, 23) },
        { "touchpanel_widget_tw_chatbox.png", QColor(145, 70, 255) } };
    // Each entry pairs a file name with a bubble colour, and the loop draws the same card for
    // each.
    for (const auto &card : cards) {
        QImage img(100, 72, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRectF(22, 6, 56, 60), 6, 6); // the 2 x 4 widget, upright
        p.setBrush(QColor(90, 90, 90));
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(30, 16 + i * 11, i % 2 ? 28 : 38, 5), 2, 2); // chat lines
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(56, 36, 34, 24), 6, 6);
        QPainterPath tail;
        tail.moveTo(62, 58);
        tail.lineTo(58, 68);
        tail.lineTo(72, 59);
        tail.closeSubpath();
        p.setBrush(card.mark);
        p.drawPath(bubble.united(tail));
        p.setBrush(Qt::white);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(65 + i * 8, 48), 2.2, 2.2);
        p.end();
        save(img, card.name);
    }
    const struct {
        const char *suffix;
        QColor back;
        QColor mark;
    } looks[] = { { "n", QColor(30, 30, 30), kGrey }, { "m", QColor(45, 45, 45), kOrange },
        { "c", QColor(20, 20, 20), kOrange }, { "d", QColor(30, 30, 30), QColor(94, 94, 94) } };
    // Each look produces one 22 by 22 plus button. arg inserts its suffix into the file name.
    for (const auto &look : looks) {
        QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(look.back);
        p.drawRoundedRect(QRectF(0, 0, 22, 22), 3, 3);
        p.setPen(QPen(look.mark, 2, Qt::SolidLine, Qt::RoundCap));
        // The arms are 10 pixels long and cross at (11, 11), the centre of the square.
        p.drawLine(QPointF(11, 6), QPointF(11, 16));
        p.drawLine(QPointF(6, 11), QPointF(16, 11));
        p.end();
        save(img, QString("component_btn_addnew_block_b_%1.png").arg(look.suffix));
    }
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // outDir defaults to resources/images, and mkpath then creates it along with any missing
    // parents.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    QDir().mkpath(outDir);
    states();
    faces();
    return 0;
}
