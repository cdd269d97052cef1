// Draws the application core's pictures into resources/images: the Spotify sign-in's waiting
// animation (160 x 160, an orange spinner) and the four privacy warnings (120 x 120). Run by
// hand when one changes:
//   g++ -std=c++17 -fPIC scripts/draw_app_images.cpp -o /tmp/draw_app_images $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_app_images resources/images
#include "GifWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

const QColor kOrange(255, 153, 0);
const QColor kGrey(161, 161, 161);

// A warning picture: a dark round badge with an orange ring and the symbol drawn by paint.
void warning(const QString &out, const QString &name, const std::function<void(QPainter &)> &paint)
{
    QImage img(120, 120, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOrange, 4));
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(QRectF(6, 6, 108, 108));
    p.setPen(QPen(kGrey, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    paint(p);
    p.end();
    img.save(out + QLatin1Char('/') + name);
}

void privacyPictures(const QString &out)
{
    warning(out, QStringLiteral("img_warning_accessibility.png"), [](QPainter &p) {
        // A person with open arms.
        p.setBrush(kGrey);
        p.drawEllipse(QPointF(60, 34), 6, 6);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(34, 50), QPointF(86, 50));
        p.drawLine(QPointF(60, 50), QPointF(60, 70));
        p.drawLine(QPointF(60, 70), QPointF(48, 90));
        p.drawLine(QPointF(60, 70), QPointF(72, 90));
    });
    warning(out, QStringLiteral("img_warning_mic.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(48, 26, 24, 42), 12, 12);
        p.drawArc(QRectF(38, 44, 44, 38), 180 * 16, 180 * 16);
        p.drawLine(QPointF(60, 82), QPointF(60, 94));
        p.drawLine(QPointF(48, 94), QPointF(72, 94));
    });
    warning(out, QStringLiteral("img_warning_screenshot.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(30, 36, 60, 40), 4, 4);
        p.drawLine(QPointF(60, 76), QPointF(60, 86));
        p.drawLine(QPointF(46, 86), QPointF(74, 86));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawEllipse(QPointF(60, 56), 7, 7);
    });
    warning(out, QStringLiteral("img_warning_camera.png"), [](QPainter &p) {
        p.drawRoundedRect(QRectF(28, 42, 46, 36), 5, 5);
        QPainterPath lens;
        lens.moveTo(74, 54);
        lens.lineTo(92, 44);
        lens.lineTo(92, 76);
        lens.lineTo(74, 66);
        lens.closeSubpath();
        p.drawPath(lens);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    privacyPictures(out);
    QList<QImage> frames;
    const int dots = 12;
    for (int i = 0; i < dots; ++i) {
        QImage img(160, 160, QImage::Format_ARGB32);
        img.fill(QColor(41, 41, 41));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // A browser window behind the spinner: the sign-in happens there.
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.setBrush(QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(44, 52, 72, 56), 5, 5);
        p.drawLine(QPointF(44, 64), QPointF(116, 64));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(161, 161, 161));
        for (int b = 0; b < 3; ++b)
            p.drawEllipse(QPointF(50 + b * 6, 58), 1.8, 1.8);
        for (int d = 0; d < dots; ++d) {
            const int age = (i - d + dots) % dots;
            const qreal angle = d * 2 * M_PI / dots - M_PI / 2;
            const QPointF at(80 + 62 * qCos(angle), 80 + 62 * qSin(angle));
            QColor c(255, 153, 0);
            c.setAlphaF(qMax(0.15, 1.0 - age / qreal(dots - 2)));
            p.setBrush(c);
            p.drawEllipse(at, 7 - age * 0.35, 7 - age * 0.35);
        }
        frames << img;
    }
    QFile file(out + QStringLiteral("/img_spotify_loading.gif"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(GifWriter::encode(frames, 80));
    return 0;
}
