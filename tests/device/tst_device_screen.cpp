/*
 * Tests the hot-key screen and its helpers against a DeviceBench that emulates the console. Touch
 * and gesture input is replayed through play and read back as words by TouchLog. Frames are pushed
 * into Screen's queue, and tick runs one onUpdate and then the library's render loop on the test
 * thread, returning only the JPEG frames the console completed during that tick. FrameEncoder,
 * ImageScaler and JpegPlanes are also checked on their own, against exact bilinear values,
 * libjpeg-turbo's planes and Qt's smooth drawing, and getBackground is checked against sampled
 * pixels. init and cleanup reset the global isFwUpdating flag, which silentDuringUpgrade sets.
 */
#include "DeviceBench.h"
#include "MessageLog.h"

#include "device/BackgroundSetting.h"
#include "device/ClickableButton.h"
#include "device/ImageScaler.h"
#include "device/JpegPlanes.h"
#include "device/IsFwUpdating.h"
#include "device/KdHotKeyWidgetInterface.h"
#include "device/Screen.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <turbojpeg.h>

#include <cmath>

using KdEmu::ReceivedFrame;

namespace {
// Screen signals as words, in the order they were emitted.
struct TouchLog {
    // Every signal appends to this one list, so the joined words show the emission order across
    // all five signals.
    QStringList words;
    explicit TouchLog(Screen *screen)
    {
        // The lambdas capture this with no context object, so a TouchLog must stay alive for as
        // long as the screen may emit.
        QObject::connect(screen, &Screen::screenKeyDown, [this](int c, int r) { add("down", c, r); });
        QObject::connect(screen, &Screen::screenKeyUp, [this](int c, int r) { add("up", c, r); });
        QObject::connect(screen, &Screen::triggered, [this](int c, int r) { add("tap", c, r); });
        QObject::connect(
            screen, &Screen::eventReceived, [this](Screen::EVENT e) { words << QStringLiteral("gesture%1").arg(e); });
        // A touch at 0,0 is the release point and logs as T0; any other point logs as T.
        QObject::connect(
            screen, &Screen::touched, [this](double x, double y) { words << (x == 0 && y == 0 ? "T0" : "T"); });
    }
    void add(const char *what, int column, int row)
    {
        words << QStringLiteral("%1 %2,%3").arg(QLatin1String(what)).arg(column).arg(row);
    }
};

// Runs "t x y" (touch point in panel pixels), "g bits" (gesture) and "w ms" (time passes).
void play(Screen &screen, const QString &script)
{
    // Steps are separated by semicolons, and unknown words are ignored. w advances
    // ClickableButton's test clock instead of sleeping, so the 500 ms gesture rows give the same
    // result on every run.
    for (const QString &step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = step.simplified().split(' ');
        if (w.at(0) == "t")
            screen.onTouchEvent(quint16(w.at(1).toInt()), quint16(w.at(2).toInt()));
        else if (w.at(0) == "g")
            screen.onGestureEvent(quint8(w.at(1).toInt()));
        else if (w.at(0) == "w")
            ClickableButton::advanceClockForTesting(w.at(1).toInt());
    }
}

// The default 400 x 240 is half the 800 x 480 panel in each direction, so pushed frames reach the
// console scaled up.
QImage solid(const QColor &color, const QSize &size = QSize(400, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Seeded, so every run draws the same pixels. range bounds the 24 colour bits and alpha is forced
// opaque; with the default range any RGB value can occur, which is what makes these pictures
// encode large.
QImage noise(quint32 seed = 5, int range = 0x1000000)
{
    QImage image(800, 480, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | quint32(random.bounded(range));
    }
    return image;
}

// Smooth shading with a few hard edges, as a replica of key faces has.
QImage shaded(const QSize &size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Cells of 37 x 23 pixels alternate, and every other cell adds 60 to red and blue. For
            // example, x 40, y 0 lies in cells 1 and 0, an odd sum, so it gets the step.
            const int edge = (x / 37 + y / 23) % 2 ? 60 : 0;
            // Alpha varies only when the requested format is ARGB32; for any other format it is
            // opaque before the conversion.
            line[x] = qRgba((x * 255 / size.width() + edge) % 256, (y * 255 / size.height()) % 256,
                (128 + x / 3 - y / 5 + edge) & 0xff, format == QImage::Format_ARGB32 ? (x + y) % 256 : 255);
        }
    }
    return image.convertToFormat(format);
}

bool near(QRgb a, QRgb b, int tolerance = 10)
{
    // Only the colour channels are compared, each within the tolerance; alpha is not looked at.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The picture at `to` as exact bilinear arithmetic gives it (pixel centres onto pixel
// centres, translucent pixels over black), in floating point: what every scaled frame is
// held against.
QVector<double> exactlyScaled(const QImage &picture, const QSize &to)
{
    // Premultiplying first makes a translucent pixel's channels equal to that pixel drawn over
    // black.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto tap = [](int k, int from, int to, int &i, double &f) {
        // Maps output pixel centre k + 0.5 back into source coordinates, clamped to the first and
        // last source pixel. For 1000 to 800, k 1 gives 1.5 * 1.25 - 0.5 = 1.375, so i is 1 and f
        // is 0.375. When enlarging 640 to 800, k 0 gives -0.1, which is clamped to 0.
        const double at = std::clamp((k + 0.5) * from / to - 0.5, 0.0, double(from - 1));
        i = std::min(int(at), from - 1);
        f = at - i;
    };
    QVector<double> out;
    out.reserve(to.width() * to.height() * 3);
    for (int y = 0; y < to.height(); ++y) {
        int iy;
        double fy;
        tap(y, source.height(), to.height(), iy, fy);
        const auto *a = reinterpret_cast<const QRgb *>(source.constScanLine(iy));
        // The second row, like the second column below, is clamped, so the last pixel blends with
        // itself.
        const auto *b = reinterpret_cast<const QRgb *>(source.constScanLine(std::min(iy + 1, source.height() - 1)));
        for (int x = 0; x < to.width(); ++x) {
            int ix;
            double fx;
            tap(x, source.width(), to.width(), ix, fx);
            const int jx = std::min(ix + 1, source.width() - 1);
            for (const int shift : { 16, 8, 0 }) {
                const auto c = [shift](QRgb p) { return double((p >> shift) & 0xff); };
                // Values are appended as red, green, blue for each pixel, row by row, which is the
                // order psnr reads them in.
                out << (c(a[ix]) * (1 - fx) + c(a[jx]) * fx) * (1 - fy) + (c(b[ix]) * (1 - fx) + c(b[jx]) * fx) * fy;
            }
        }
    }
    return out;
}

// Peak signal to noise in dB of a decoded frame against exact values.
double psnr(const QImage &decoded, const QVector<double> &exact)
{
    double squares = 0;
    int at = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(decoded.constScanLine(y));
        for (int x = 0; x < decoded.width(); ++x) {
            for (const int value : { qRed(line[x]), qGreen(line[x]), qBlue(line[x]) }) {
                const double d = value - exact.at(at++);
                squares += d * d;
            }
        }
    }
    // exact must hold three values per decoded pixel, in that order. The mean squared error is
    // floored at 1e-9, so identical pixels give about 138 dB instead of an infinite value.
    return 10 * std::log10(255.0 * 255.0 / std::max(squares / exact.size(), 1e-9));
}

QImage keyFaces(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(18, 19, 24));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing uses 800 x 480 coordinates scaled to the requested size, so every size shows the
    // same layout.
    painter.scale(size.width() / 800.0, size.height() / 480.0);
    for (int key = 0; key < 15; ++key) {
        // Fifteen faces in five columns and three rows. Key 7, for example, is in column 2, row 1,
        // with its face at 328,168.
        const QRect face(16 + key % 5 * 156, 16 + key / 5 * 152, 140, 140);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(36, 38, 46));
        painter.drawRoundedRect(face, 14, 14);
        painter.setBrush(QColor::fromHsv(key * 24, 180, 230));
        painter.drawEllipse(face.center(), 34, 34);
        painter.setPen(Qt::white);
        painter.drawText(face.adjusted(0, 96, 0, 0), Qt::AlignHCenter, QStringLiteral("Key %1").arg(key));
    }
    return image;
}

// One tick of the screen, then the library's render step on this thread: the frame
// it sent, if any, as the console received it.
QList<ReceivedFrame> tick(DeviceBench &bench, Screen &screen)
{
    // Counts completed frames rather than using the list's size, so the frames this tick completed
    // are the tail of frames().
    const int before = bench.console.frames().completedFrames();
    screen.onUpdate();
    // The render step runs here on the test thread, so the frame is complete when tick returns.
    bench.d()->renderLoop();
    const QList<ReceivedFrame> frames = bench.console.frames().frames();
    return frames.mid(frames.size() - (bench.console.frames().completedFrames() - before));
}
} // namespace

class TestScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { isFwUpdating = false; }
    void cleanup() { isFwUpdating = false; }
    void touchSignals_data();
    void touchSignals();
    void unknownGestureLeavesTap();
    void widgetInterfaceCounts_data();
    void widgetInterfaceCounts();
    void queueSendsOldestOfNewestThree();
    void nullAndRefusedFrames();
    void busyImageStillReachesConsole();
    void unchangedScreenSendsNothing_data();
    void unchangedScreenSendsNothing();
    void encoderPredictsQuality_data();
    void encoderPredictsQuality();
    void scaledReplica_data();
    void scaledReplica();
    void scaledFrameKeepsQuality_data();
    void scaledFrameKeepsQuality();
    void planesOnEveryPath_data();
    void planesOnEveryPath();
    void activityOfAnyWidth_data();
    void activityOfAnyWidth();
    void powerSaving_data();
    void powerSaving();
    void frameRateLimit();
    void brightnessCoalesced();
    void silentDuringUpgrade();
    void backgroundModes_data();
    void backgroundModes();
    void backgroundSizes();
};

void TestScreen::touchSignals_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");

    // 5 x 4 cells of 160 x 120 pixels on the 800 x 480 panel.
    QTest::newRow("tap in one cell") << "t 100 100; t 110 105; t 0 0"
                                     << "down 0,0 T T up 0,0 tap 0,0 T0";
    // A cell's column is x / 160 and its row is y / 120, so 100,100 is cell 0,0 and 700,400 is
    // cell 4,3.
    QTest::newRow("tap in the last cell") << "t 700 400; t 0 0"
                                          << "down 4,3 T up 4,3 tap 4,3 T0";
    // Leaving the cell gives no tap, and key up names the cell the touch started in; coming back
    // to that cell before the release gives a tap again.
    QTest::newRow("move to another cell: key up names the start") << "t 170 130; t 500 300; t 0 0"
                                                                  << "down 1,1 T T up 1,1 T0";
    QTest::newRow("move away and back: a tap") << "t 170 130; t 500 300; t 200 200; t 0 0"
                                               << "down 1,1 T T T up 1,1 tap 1,1 T0";
    // A gesture within 500 ms of the touch replaces the tap. The logged gesture number is the
    // bit's position, so bit value 4 gives gesture2, 8 gives gesture3 and 2 gives gesture1.
    QTest::newRow("gesture within 500 ms") << "t 100 100; g 4; w 300; t 0 0"
                                           << "down 0,0 T up 0,0 gesture2 T0";
    QTest::newRow("gesture bit 8") << "t 100 100; g 8; t 0 0"
                                   << "down 0,0 T up 0,0 gesture3 T0";
    // Past 500 ms neither a gesture nor a tap is logged, and exactly 500 ms already counts as
    // past.
    QTest::newRow("gesture longer than 500 ms") << "t 100 100; g 4; w 600; t 0 0"
                                                << "down 0,0 T up 0,0 T0";
    QTest::newRow("gesture at 500 ms counts as longer") << "t 100 100; g 1; w 500; t 0 0"
                                                        << "down 0,0 T up 0,0 T0";
    // Points beyond 800 or 480 are dropped before any signal, including touched.
    QTest::newRow("x beyond the width ignored") << "t 801 100"
                                                << "";
    QTest::newRow("y beyond the height ignored") << "t 100 481"
                                                 << "";
    QTest::newRow("out of range during a touch ignored") << "t 100 100; t 900 100; t 0 0"
                                                         << "down 0,0 T up 0,0 tap 0,0 T0";
    QTest::newRow("release without touch") << "t 0 0"
                                           << "T0";
    // 800,480 would fall in cell 5,4, which is clamped to the last cell, 4,3.
    QTest::newRow("edge point clamped to the last cell") << "t 800 480; t 0 0"
                                                         << "down 4,3 T up 4,3 tap 4,3 T0";
    // After a gesture, the next touch starts from a clean state and taps as usual.
    QTest::newRow("state cleared after a gesture") << "t 100 100; g 2; t 0 0; t 100 100; t 0 0"
                                                   << "down 0,0 T up 0,0 gesture1 T0 down 0,0 T up 0,0 tap 0,0 T0";
}

void TestScreen::touchSignals()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);

    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.init();
    screen.setGridRule(5, 4);
    TouchLog log(&screen);
    play(screen, script);
    QCOMPARE(log.words.join(' '), expected);
}

void TestScreen::unknownGestureLeavesTap()
{
    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.setGridRule(5, 4);
    TouchLog log(&screen);
    MessageLog messages;
    play(screen, "t 100 100; g 0; t 0 0");
    QCOMPARE(log.words.join(' '), QStringLiteral("down 0,0 T up 0,0 tap 0,0 T0"));
    // Gesture 0 is not a known event: it is logged once, and the touch still ends in a tap.
    QCOMPARE(messages.starting("[void Screen::onGestureEvent(quint8)] Recieved unknown screen event(0)").size(), 1);
}

void TestScreen::widgetInterfaceCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("screens");

    // A count of 0 or 1 is accepted; 2 is refused, logged, and leaves no screen.
    QTest::newRow("one") << 1 << true << 1;
    QTest::newRow("none") << 0 << true << 0;
    QTest::newRow("two: over the limit") << 2 << false << 0;
}

void TestScreen::widgetInterfaceCounts()
{
    QFETCH(int, count);
    QFETCH(bool, ok);
    QFETCH(int, screens);

    DeviceBench bench;
    KdHotKeyWidgetInterface widgets(bench.core.data());
    MessageLog messages;
    QCOMPARE(widgets.init(count), ok);
    QCOMPARE(widgets.count(), screens);
    QCOMPARE(messages.starting("[bool KdHotKeyWidgetInterface::init(int)] hot key widget is over limit.").size(),
        ok ? 0 : 1);
    if (screens == 0)
        return;

    // The screen's touches come out with its id in front, from the library's own signal.
    widgets.setGridRule(5, 4);
    QSignalSpy down(&widgets, &KdHotKeyWidgetInterface::screenKeyDown);
    QSignalSpy taps(&widgets, &KdHotKeyWidgetInterface::triggered);
    // 500,300 lies in cell 3,2, and the interface's signal puts the screen id 0 in front.
    emit bench.core->touchEvent(500, 300);
    emit bench.core->touchEvent(0, 0);
    QCOMPARE(down.size(), 1);
    QCOMPARE(down.at(0), (QList<QVariant> { 0, 3, 2 }));
    QCOMPARE(taps.size(), 1);
    QVERIFY(widgets.findScreen(0));
    QVERIFY(!widgets.findScreen(1));
    // uninit removes the screen, leaving a count of zero.
    widgets.uninit();
    QCOMPARE(widgets.count(), 0);
}

void TestScreen::queueSendsOldestOfNewestThree()
{
    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    // Only the newest three images stay queued, so red is dropped; getLastFrame gives the newest
    // one, yellow.
    for (const QColor &colour : colours)
        screen.pushFrameBuffer(solid(colour));
    QCOMPARE(screen.queuedFrames(), 3);
    QCOMPARE(screen.getLastFrame().pixel(0, 0), QColor(Qt::yellow).rgb());

    // Images 2, 3 and 4 are left; each tick sends the oldest, scaled up to the panel.
    for (int i = 1; i <= 3; ++i) {
        // For i from 1 to 3, colours[i] is green, blue and then yellow, so each tick sends the
        // oldest image still queued.
        const QList<ReceivedFrame> sent = tick(bench, screen);
        QCOMPARE(sent.size(), 1);
        const ReceivedFrame &frame = sent.first();
        // Each frame starts with the JPEG start-of-image marker and has every header field at
        // zero.
        QCOMPARE(frame.data.left(2), QByteArray("\xFF\xD8"));
        QVERIFY2(frame.jpeg.problems.isEmpty(), qPrintable(frame.jpeg.problems.join("; ")));
        QCOMPARE(frame.jpeg.width, 800);
        QCOMPARE(frame.jpeg.height, 480);
        QCOMPARE(frame.headerByte, 0);
        QCOMPARE(frame.headerWord1, 0);
        QCOMPARE(frame.headerWord2, 0);
        // The centre pixel is compared with a tolerance because JPEG is lossy.
        QVERIFY(near(frame.jpeg.image.pixel(400, 240), colours[i].rgb()));
        QCOMPARE(screen.queuedFrames(), 3 - i);
    }
    QVERIFY(tick(bench, screen).isEmpty());
    // Once the queue is empty, getLastFrame gives a null image.
    QVERIFY(screen.getLastFrame().isNull());
}

void TestScreen::nullAndRefusedFrames()
{
    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    // The null image takes a place in the queue, and a tick discards it without producing a frame.
    screen.pushFrameBuffer(QImage());
    screen.pushFrameBuffer(solid(Qt::blue));
    QVERIFY(tick(bench, screen).isEmpty()); // the null image is dropped without a frame
    QCOMPARE(screen.queuedFrames(), 1);
    QCOMPARE(tick(bench, screen).size(), 1);

    // A refused frame is the screen's to delete; the image leaves the queue all the same.
    MessageLog messages;
    // After markClosedForTesting the render fails; onUpdate alone is enough for the failure to be
    // logged and for the image to leave the queue.
    bench.d()->markClosedForTesting();
    screen.pushFrameBuffer(solid(Qt::red));
    screen.onUpdate();
    QCOMPARE(screen.queuedFrames(), 0);
    QCOMPARE(messages.starting("[void Screen::onUpdate()] Render failed.").size(), 1);
}

void TestScreen::busyImageStillReachesConsole()
{
    // Noise encodes far above the frame limit at quality 90.
    QByteArray atNinety;
    QBuffer buffer(&atNinety);
    buffer.open(QIODevice::WriteOnly);
    // Confirms that the picture is over the limit at quality 90 before the screen is asked to send
    // it.
    QVERIFY(noise().save(&buffer, "JPG", 90));
    QVERIFY(atNinety.size() > Screen::kMaxFrameBytes);

    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    MessageLog messages;
    for (int i = 0; i < 2; ++i) {
        screen.pushFrameBuffer(noise(5 + quint32(i))); // an unchanged picture would not be sent again
        const QList<ReceivedFrame> sent = tick(bench, screen);
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().data.size() <= Screen::kMaxFrameBytes);
        QVERIFY2(sent.first().jpeg.problems.isEmpty(), qPrintable(sent.first().jpeg.problems.join("; ")));
        QCOMPARE(sent.first().jpeg.width, 800);
    }
    QCOMPARE(messages.starting("[void Screen::onUpdate()] Frame over 200000 bytes").size(), 1); // logged once
    QVERIFY(messages.starting("[void Screen::onUpdate()] Render failed.").isEmpty());

    // A frame that fits keeps quality 90.
    QByteArray data;
    // encodeFrame returns the quality it used; a grey frame fits at the screen's full quality of
    // 90.
    QCOMPARE(Screen::encodeFrame(solid(Qt::gray), QSize(800, 480), data), Screen::kJpegQuality);
    int start = 60;
    // With a starting quality of 60 passed in, the result is 60 or lower and still fits.
    QVERIFY(Screen::encodeFrame(noise(), QSize(800, 480), data, &start) <= 60);
    QVERIFY(data.size() <= Screen::kMaxFrameBytes);
}

void TestScreen::unchangedScreenSendsNothing_data()
{
    // Script: a, b push a picture (a copy each time: equal pixels, another image),
    // "." is a tick, w wakes the console from power saving, o shows its opening screen
    // and restarts the frames, f is a frame that failed on the wire. `sent`: frames per tick.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("sent");
    // One digit per tick: "100" means one frame, then none, then none, because the pixels stayed
    // equal.
    QTest::newRow("the same picture again: nothing") << "a.a.a." << "100";
    QTest::newRow("a changed picture goes out") << "a.b." << "11";
    QTest::newRow("back to an earlier picture goes out") << "a.b.a." << "111";
    QTest::newRow("waking the console sends it again") << "a.wa." << "11";
    QTest::newRow("after the opening screen it goes out again") << "a.oa." << "11";
    // After the failed frame, the same picture goes out once more and is then held back again,
    // giving 110.
    QTest::newRow("after a failed frame it goes out again") << "a.fa.a." << "110";
}

void TestScreen::unchangedScreenSendsNothing()
{
    QFETCH(QString, script);
    QFETCH(QString, sent);

    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.init();
    QString counts;
    for (const QChar step : script) {
        switch (step.toLatin1()) {
        case 'a':
            // copy() gives a new image with the same pixels, so unchanged content has to be
            // recognised by its pixels, not by the image object.
            screen.pushFrameBuffer(solid(Qt::darkCyan).copy());
            break;
        case 'b':
            screen.pushFrameBuffer(solid(Qt::darkMagenta).copy());
            break;
        case 'w':
            screen.stopPowerSaving();
            break;
        case 'o':
            screen.showDeviceOpening();
            screen.setFPS(15);
            break;
        case 'f':
            // A negative render status reports the last frame as failed; processEvents lets any
            // queued handling of that signal run before the next step.
            emit bench.core->renderStatus(-22, 0);
            QCoreApplication::processEvents();
            break;
        default:
            counts += QString::number(tick(bench, screen).size());
        }
    }
    QCOMPARE(counts, sent);
}

void TestScreen::encoderPredictsQuality_data()
{
    // Pictures by letter: g grey, N busy noise (a new seed each time), n noise in the
    // low bits only (busy but smaller), f a flat picture at the replica's larger size.
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("encodes");
    QTest::addColumn<QString>("fullQuality");

    // encodes holds each picture's encode count, and fullQuality holds y when quality 90 was kept
    // and n when it was not; a dot skips that check.
    QTest::newRow("light stays at 90, one encode") << "ggg" << "111" << "yyy";
    // The first busy picture needs two encodes; later ones, once the size is known, need one each.
    QTest::newRow("busy: one encode per tick after the first") << "NNNNN" << "21111" << "nnnnn";
    QTest::newRow("busy then light: full quality at once") << "NNg" << "211" << "nny";
    QTest::newRow("light then busy: measured again") << "gNN" << "121" << "ynn";
    // Low-bit noise after busy noise: the third picture's encode count and the quality of the last
    // two are not checked.
    QTest::newRow("smaller busy content after busy") << "NNnn" << "21.1" << "nn..";
    // A flat 1000 x 600 picture is scaled to 800 x 480 with one encode and still keeps quality 90.
    QTest::newRow("a larger replica is scaled once") << "fNf" << "121" << "yny";
}

// The screen's encoder: frames that fit keep quality 90; busy content costs one
// encode per tick once its size is known; every frame stays under the limit.
void TestScreen::encoderPredictsQuality()
{
    QFETCH(QString, pictures);
    QFETCH(QString, encodes);
    QFETCH(QString, fullQuality);

    FrameEncoder encoder(Screen::kJpegQuality, Screen::kMaxFrameBytes);
    quint32 seed = 1;
    for (int i = 0; i < pictures.size(); ++i) {
        QImage image;
        switch (pictures.at(i).toLatin1()) {
        case 'g':
            image = solid(Qt::gray, QSize(800, 480));
            break;
        case 'N':
            // The seed grows, so each busy picture differs from the one before.
            image = noise(seed++);
            break;
        case 'n':
            // Values stay below 0x404040, so red never exceeds 0x40 and the picture is smaller
            // than full noise.
            image = noise(seed++, 0x404040);
            break;
        default:
            image = solid(Qt::darkCyan, QSize(1000, 600));
        }
        QByteArray data;
        const int quality = encoder.encode(image, QSize(800, 480), data);
        const QString at = QStringLiteral("picture %1: quality %2, %3 bytes, %4 encodes")
                               .arg(i)
                               .arg(quality)
                               .arg(data.size())
                               .arg(encoder.lastEncodes());
        // Every picture must stay at or above the encoder's minimum quality and under the frame
        // limit, and must decode at the panel's size.
        QVERIFY2(quality >= FrameEncoder::kMinQuality, qPrintable(at));
        QVERIFY2(data.size() <= Screen::kMaxFrameBytes, qPrintable(at));
        const QImage decoded = QImage::fromData(data, "JPG");
        QCOMPARE(decoded.size(), QSize(800, 480));
        if (encodes.at(i) != '.')
            QVERIFY2(encoder.lastEncodes() == encodes.at(i).digitValue(), qPrintable(at));
        if (fullQuality.at(i) != '.')
            QVERIFY2((quality == Screen::kJpegQuality) == (fullQuality.at(i) == 'y'), qPrintable(at));
    }
}

void TestScreen::scaledReplica_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<int>("format");
    const int rgb32 = QImage::Format_RGB32;
    QTest::newRow("1000 x 600 replica to the panel") << QSize(1000, 600) << QSize(800, 480) << rgb32;
    QTest::newRow("odd sizes") << QSize(1003, 601) << QSize(799, 479) << rgb32;
    QTest::newRow("twice the panel") << QSize(1600, 960) << QSize(800, 480) << rgb32;
    // Shrinking to a third still blends only two source pixels per axis.
    QTest::newRow("three times: two taps still") << QSize(2400, 1440) << QSize(800, 480) << rgb32;
    QTest::newRow("smaller replica enlarged") << QSize(640, 384) << QSize(800, 480) << rgb32;
    // Tiny sizes exercise the edge clamping of every tap.
    QTest::newRow("a few pixels") << QSize(3, 2) << QSize(13, 7) << rgb32;
    // Translucent pixels must come out opaque, as if drawn over black.
    QTest::newRow("translucent: seen over black") << QSize(1000, 600) << QSize(800, 480) << int(QImage::Format_ARGB32);
    QTest::newRow("24-bit picture") << QSize(900, 540) << QSize(800, 480) << int(QImage::Format_RGB888);
}

// A replica larger or smaller than the panel is scaled once per tick: every path of
// the scaler gives the same pixels, and they look as Qt's smooth drawing, which the
// console was sent before, did.
void TestScreen::scaledReplica()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, format);
    const QImage picture = shaded(from, QImage::Format(format));
    QImage expected(to, QImage::Format_RGB32);
    // The black behind the drawing gives translucent pixels the same background the scaler uses.
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), to), picture);
    }
    ImageScaler scaler;
    // Scaling another size first checks that a plan kept from an earlier size does not affect the
    // next result.
    scaler.scale(solid(Qt::red, QSize(321, 123)), to); // a plan for another size first
    const QImage scaled = scaler.scale(picture, to);
    QCOMPARE(scaled.format(), QImage::Format_RGB32);
    QCOMPARE(scaled.size(), to);
    // The plain path and FrameEncoder's own scaling must give exactly the same pixels.
    QCOMPARE(scaled, ImageScaler::scalePlain(picture, to));
    QCOMPARE(FrameEncoder::toSize(picture, to), scaled);

    qint64 total = 0;
    int worst = 0;
    for (int y = 0; y < to.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < to.width(); ++x) {
            QCOMPARE(qAlpha(a[x]), 255);
            for (const int shift : { 0, 8, 16 }) {
                const int step = qAbs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff));
                total += step;
                worst = qMax(worst, step);
            }
        }
    }
    // The mean absolute difference per channel against Qt's drawing must stay below 1.5 levels.
    const double mean = double(total) / (3.0 * to.width() * to.height());
    QVERIFY2(mean < 1.5, qPrintable(QStringLiteral("mean difference %1").arg(mean)));
    // Hard edges between neighbouring pixels: Qt rounds its weights more coarsely.
    QVERIFY2(worst <= 24, qPrintable(QStringLiteral("largest difference %1").arg(worst)));
}

void TestScreen::scaledFrameKeepsQuality_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    const QSize panel(800, 480);
    QTest::newRow("key faces, 1000 x 600 replica") << "faces" << QSize(1000, 600) << panel;
    QTest::newRow("shading, 1000 x 600 replica") << "shaded" << QSize(1000, 600) << panel;
    QTest::newRow("noise: lower quality, still as good") << "noise" << QSize(1000, 600) << panel;
    QTest::newRow("translucent: seen over black") << "translucent" << QSize(1000, 600) << panel;
    QTest::newRow("smaller replica enlarged") << "shaded" << QSize(640, 384) << panel;
    QTest::newRow("odd sizes: padded planes") << "shaded" << QSize(1003, 601) << QSize(799, 479);
    QTest::newRow("key faces at the panel's size") << "faces" << panel << panel;
}

// A replica of another size is scaled straight into the JPEG's planes: the console still
// gets a baseline 4:2:0 JPEG at the same quality, as close to the exactly scaled picture
// as one encoded from the scaled pixels; a picture at the panel's size is compressed from
// its own pixels as before, byte for byte.
void TestScreen::scaledFrameKeepsQuality()
{
    QFETCH(QString, content);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QImage picture;
    // QImage::scaled uses fast transformation by default, so the noise stays sharp at the replica
    // size.
    if (content == "faces")
        picture = keyFaces(from);
    else if (content == "noise")
        picture = noise(9).scaled(from);
    else
        picture = shaded(from, content == "translucent" ? QImage::Format_ARGB32 : QImage::Format_RGB32);

    FrameEncoder encoder(Screen::kJpegQuality, Screen::kMaxFrameBytes);
    QByteArray data;
    const int quality = encoder.encode(picture, to, data);
    QVERIFY(quality >= FrameEncoder::kMinQuality);
    QVERIFY(data.size() <= Screen::kMaxFrameBytes);
    // inspectJpeg decodes the frame and reports on it: the frame must be baseline, with 4:2:0
    // chroma, at the target size.
    const KdEmu::JpegInfo info = KdEmu::ConsoleFrames::inspectJpeg(data);
    QVERIFY(info.decoded);
    QVERIFY(info.baseline);
    QCOMPARE(info.subsampling, int(TJSAMP_420));
    QCOMPARE(QSize(info.width, info.height), to);

    // The frame as it was made before: the scaled pixels compressed at the same quality.
    FrameEncoder pixels;
    QByteArray before;
    // before holds the same picture scaled to pixels first and then compressed, at the quality the
    // encoder chose.
    QVERIFY(pixels.compress(FrameEncoder::toSize(picture, to), quality, before));
    if (from == to) {
        // At the panel's size no scaling takes place, so the bytes must match exactly.
        QCOMPARE(data, before);
        return;
    }
    const QVector<double> exact = exactlyScaled(picture, to);
    const double now = psnr(info.image, exact);
    const double then = psnr(KdEmu::ConsoleFrames::inspectJpeg(before).image, exact);
    const QString figures = QStringLiteral("%1 dB, before %2 dB, %3 bytes, before %4 bytes")
                                .arg(now)
                                .arg(then)
                                .arg(data.size())
                                .arg(before.size());
    // The new frame may be at most 0.1 dB worse than before and at most 2 percent larger.
    QVERIFY2(now >= then - 0.1, qPrintable(figures));
    QVERIFY2(data.size() <= before.size() * 1.02, qPrintable(figures));
}

void TestScreen::planesOnEveryPath_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("content");
    QTest::newRow("panel, noise") << QSize(800, 480) << "noise";
    QTest::newRow("panel, shading") << QSize(800, 480) << "shaded";
    QTest::newRow("odd sizes, noise") << QSize(77, 13) << "noise";
    QTest::newRow("narrower than one vector step") << QSize(5, 3) << "noise";
    QTest::newRow("one pixel") << QSize(1, 1) << "noise";
}

// The planes are the same on every path, and within one level of what libjpeg-turbo's
// own colour conversion and downsampling make of the same pixels.
void TestScreen::planesOnEveryPath()
{
    QFETCH(QSize, size);
    QFETCH(QString, content);
    // The noise seed is the width, and the crop produces the odd sizes.
    const QImage picture
        = content == "noise" ? noise(size.width()).copy(QRect(QPoint(0, 0), size)) : shaded(size, QImage::Format_RGB32);
    JpegPlanes vectors;
    // The default instance and the one built with false are fed the same rows and must give
    // identical planes.
    JpegPlanes plain(false);
    for (JpegPlanes *planes : { &vectors, &plain }) {
        planes->resize(size);
        // Rows go in pairs, one chroma row per pair; for an odd height the last row is passed
        // twice, so 5 x 3 takes rows 0,1 and then 2,2.
        for (int y = 0; y < size.height(); y += 2)
            planes->putRows(y / 2, picture.constScanLine(y), picture.constScanLine(std::min(y + 1, size.height() - 1)));
    }
    // libjpeg's planes for the same picture.
    const int chromaWidth = (size.width() + 1) / 2;
    // Chroma is half the size, rounded up: 5 x 3 gives 3 x 2.
    const int chromaHeight = (size.height() + 1) / 2;
    // The luma buffer uses JpegPlanes' stride and an even number of rows, leaving room for the
    // padded rows.
    QVector<quint8> y(vectors.strides()[0] * chromaHeight * 2);
    QVector<quint8> cb(chromaWidth * chromaHeight);
    QVector<quint8> cr(cb.size());
    unsigned char *theirs[3] = { y.data(), cb.data(), cr.data() };
    int strides[3] = { vectors.strides()[0], chromaWidth, chromaWidth };
    tjhandle handle = tjInitCompress();
    // TJPF_BGRX matches Format_RGB32's byte order on little-endian machines.
    QCOMPARE(tjEncodeYUVPlanes(handle, picture.constBits(), size.width(), int(picture.bytesPerLine()), size.height(),
                 TJPF_BGRX, theirs, strides, TJSAMP_420, 0),
        0);
    tjDestroy(handle);

    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane ? chromaWidth : size.width();
        const int height = plane ? chromaHeight : size.height();
        int worst = 0;
        for (int row = 0; row < height; ++row) {
            const quint8 *a = vectors.planes()[plane] + row * vectors.strides()[plane];
            const quint8 *b = plain.planes()[plane] + row * plain.strides()[plane];
            const quint8 *c = theirs[plane] + row * strides[plane];
            // Only the first width bytes of each row are compared.
            QVERIFY2(std::equal(a, a + width, b), qPrintable(QStringLiteral("plane %1 row %2").arg(plane).arg(row)));
            for (int x = 0; x < width; ++x)
                worst = std::max(worst, qAbs(a[x] - c[x]));
        }
        // Against libjpeg-turbo, each value may differ by at most one level.
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("plane %1 differs by %2").arg(plane).arg(worst)));
    }
}

void TestScreen::activityOfAnyWidth_data()
{
    QTest::addColumn<int>("width");
    // Width 1 gives no pair and width 2 gives one pair per row, while 803 and 9 end on an unpaired
    // pixel.
    for (const int width : { 800, 803, 17, 9, 2, 1 })
        QTest::newRow(qPrintable(QStringLiteral("%1 pixels wide").arg(width))) << width;
}

// The activity (what the next frame's quality is guessed from) is the mean colour step
// between the pixel pairs (x - 1, x), x odd, of every fourth row, alpha left out.
void TestScreen::activityOfAnyWidth()
{
    QFETCH(int, width);
    QImage image(width, 9, QImage::Format_ARGB32);
    QRandomGenerator random(width);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        // generate fills all 32 bits, alpha included, so the check also shows that alpha is
        // ignored.
        for (int x = 0; x < width; ++x)
            line[x] = random.generate();
    }
    qint64 sum = 0;
    qint64 pairs = 0;
    // Rows 0, 4 and 8 of the nine are sampled; width 9 gives 4 pairs per row, 12 in all.
    for (int y = 0; y < image.height(); y += 4) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 1; x < width; x += 2, ++pairs)
            sum += qAbs(qRed(line[x]) - qRed(line[x - 1])) + qAbs(qGreen(line[x]) - qGreen(line[x - 1]))
                + qAbs(qBlue(line[x]) - qBlue(line[x - 1]));
    }
    // The activity is 1 plus the mean step, or exactly 1.0 when there are no pairs.
    QCOMPARE(FrameEncoder::activity(image), pairs ? 1.0 + double(sum) / pairs : 1.0);
}

void TestScreen::powerSaving_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("minutes");

    // Minutes are the seconds divided by 60 and truncated: 90 gives 1, 30 stays enabled with 0
    // minutes, and 0 disables power saving.
    QTest::newRow("90 s: one minute") << 90 << 1 << 1;
    QTest::newRow("0: off") << 0 << 0 << 0;
    QTest::newRow("30 s: on with 0 minutes") << 30 << 1 << 0;
    QTest::newRow("600 s") << 600 << 1 << 10;
}

void TestScreen::powerSaving()
{
    QFETCH(int, seconds);
    QFETCH(int, enabled);
    QFETCH(int, minutes);

    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.setPowerSaving(seconds);
    const QList<QByteArray> writes = bench.commands(0xA0);
    QCOMPARE(writes.size(), 1);
    // Offsets 21 and 22 of the written report hold the enabled flag and the minutes.
    QCOMPARE(int(writes.first().at(21)), enabled);
    QCOMPARE(int(writes.first().at(22)), minutes);
    QCOMPARE(screen.getPowerSaving(), seconds);

    // A refused write keeps the stored value.
    bench.console.failNextTransfers(8);
    // The next eight transfers fail, so this write is refused.
    screen.setPowerSaving(seconds + 60);
    QCOMPARE(screen.getPowerSaving(), seconds);
}

void TestScreen::frameRateLimit()
{
    Screen screen(nullptr, 0);
    // The interval is 1000 / fps, truncated: 15 gives 66 ms and 10 gives 100 ms.
    QCOMPARE(screen.frameInterval(), 66);
    MessageLog messages;
    // 16 is above the maximum of 15, so it is logged and the interval is unchanged; 0 also leaves
    // it unchanged.
    screen.setFPS(16);
    QCOMPARE(messages.lines(), QStringList { "[void Screen::setFPS(int)] Set fps failed, max fps is 15." });
    QCOMPARE(screen.frameInterval(), 66);
    screen.setFPS(0);
    QCOMPARE(screen.frameInterval(), 66);
    screen.setFPS(10);
    QCOMPARE(screen.frameInterval(), 100);
    screen.setFPS(15);
    QCOMPARE(screen.frameInterval(), 66);
}

void TestScreen::brightnessCoalesced()
{
    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.init();
    uchar minimum = 0, maximum = 0;
    screen.getBrightnessRange(minimum, maximum);
    // The range is 1 to 100, and the starting value is read from the console.
    QCOMPARE(int(minimum), 1);
    QCOMPARE(int(maximum), 100);
    QCOMPARE(int(screen.getBrightness()), 80); // the console's value at start

    QSignalSpy tasks(&screen, &Screen::deviceTask);
    for (int value : { 10, 40, 70 })
        screen.setBrightness(uchar(value));
    // The three quick changes are coalesced: 150 ms after the first task there is still no second
    // one, and that single task carries the last value, 70.
    QVERIFY(tasks.wait(1000));
    QTest::qWait(150);
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(tasks.at(0).at(1).toInt(), 2);
    QCOMPARE(tasks.at(0).at(2), QVariant(70));
}

void TestScreen::silentDuringUpgrade()
{
    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.init();
    QSignalSpy tasks(&screen, &Screen::deviceTask);
    bench.console.clearJournal(); // the back-light read of the constructor
    isFwUpdating = true;
    // During the upgrade, images still queue up to three, and a tick neither sends one nor removes
    // one.
    for (int i = 0; i < 4; ++i)
        screen.pushFrameBuffer(solid(Qt::red));
    QCOMPARE(screen.queuedFrames(), 3); // images still queue
    QVERIFY(tick(bench, screen).isEmpty());
    QCOMPARE(screen.queuedFrames(), 3);
    screen.setBrightness(50);
    screen.setPowerSaving(120);
    screen.startPowerSaving();
    screen.stopPowerSaving();
    // While upgrading, showDeviceOpening returns 0 without touching the console.
    QCOMPARE(screen.showDeviceOpening(), 0);
    QTest::qWait(150);
    QVERIFY(tasks.isEmpty());
    QVERIFY(bench.console.journal().isEmpty());
    // The 120 s power saving was not stored, and the frame timer keeps running.
    QCOMPARE(screen.getPowerSaving(), 0);
    QVERIFY(screen.isFrameTimerActive());

    // The device-opening screen stops the frames for good (until setFPS).
    isFwUpdating = false;
    // After the upgrade, the opening screen reaches the console once and stops the timer.
    QCOMPARE(screen.showDeviceOpening(), 0);
    QVERIFY(!screen.isFrameTimerActive());
    QCOMPARE(bench.console.settings().openingScreensShown(), 1);
    screen.setFPS(15);
    QVERIFY(screen.isFrameTimerActive());
}

void TestScreen::backgroundModes_data()
{
    QTest::addColumn<int>("backgroundMode");
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<QSize>("size");
    // "x,y=colour" samples; colours r g b w (white) k (black) m (the setting's colour).
    QTest::addColumn<QString>("samples");

    // The picture is 100 x 50 in four 25-pixel stripes: red, green, blue, white.
    const QSize square(200, 200);
    // Fill scales the 100 x 50 picture by 4 to 400 x 200 and crops its centre: output x 50 is
    // picture x (50 + 100) / 4 = 37.5, green, and x 150 is 62.5, blue.
    QTest::newRow("fill: centre of the expanded picture") << 0 << 0 << square << "50,100=g 150,100=b 10,5=g 190,195=b";
    // Fit scales by 2 to 200 x 100, centred between y 50 and 150, so y 20 and y 180 fall in black
    // bars.
    QTest::newRow("fit: letterboxed") << 0 << 1 << square << "100,20=k 100,180=k 10,100=r 190,100=w";
    // Stretch scales x by 2 and y by 4: x 70 is picture x 35, green, and x 120 is picture x 60,
    // blue.
    QTest::newRow("stretch") << 0 << 2 << square << "10,10=r 70,190=g 120,100=b 190,190=w";
    // Tile repeats the picture at natural size, so 110,60 maps to 10,10, which is red.
    QTest::newRow("tile: natural size repeated") << 0 << 3 << square << "10,10=r 90,10=w 110,60=r 190,190=w";
    // Centre places the picture at 50,75: 60,80 is picture 10,5, red, and 140,120 is picture
    // 90,45, white.
    QTest::newRow("centre: smaller picture on black") << 0 << 4 << square << "10,10=k 60,80=r 140,120=w 100,160=k";
    // A 50 x 30 target crops the centre with an offset of 25,10: 10,10 is picture 35,20, green,
    // and 40,25 is picture 65,35, blue.
    QTest::newRow("centre: larger picture cropped") << 0 << 4 << QSize(50, 30) << "10,10=g 40,25=b";
    // Colour mode ignores the picture and fills with 10,20,30.
    QTest::newRow("colour") << 1 << 0 << square << "0,0=m 199,199=m";
}

void TestScreen::backgroundModes()
{
    QFETCH(int, backgroundMode);
    QFETCH(int, displayMode);
    QFETCH(QSize, size);
    QFETCH(QString, samples);

    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    QImage picture(100, 50, QImage::Format_RGB32);
    QPainter painter(&picture);
    const QColor stripes[] = { Qt::red, Qt::green, Qt::blue, Qt::white };
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * 25, 0, 25, 50, stripes[i]);
    painter.end();
    QVERIFY(picture.save(path));

    BackgroundSetting setting;
    setting.setBackgroundMode(BackgroundSetting::BG_MODE(backgroundMode));
    setting.setDisplayMode(BackgroundSetting::DISPLAY_MODE(displayMode));
    setting.setImagePath(path);
    setting.setColor(QColor(10, 20, 30));
    // getBackground returns an image of exactly the requested size.
    const QImage image = Screen::getBackground(setting, size);
    QCOMPARE(image.size(), size);

    const QMap<QString, QRgb> colours { { "r", qRgb(255, 0, 0) }, { "g", qRgb(0, 255, 0) }, { "b", qRgb(0, 0, 255) },
        { "w", qRgb(255, 255, 255) }, { "k", qRgb(0, 0, 0) }, { "m", qRgb(10, 20, 30) } };
    for (const QString &sample : samples.split(' ')) {
        const QStringList parts = sample.split('=');
        const QStringList xy = parts.at(0).split(',');
        const QRgb pixel = image.pixel(xy.at(0).toInt(), xy.at(1).toInt());
        // Each sample is matched within near's default tolerance of 10.
        QVERIFY2(near(pixel, colours.value(parts.at(1))),
            qPrintable(QStringLiteral("%1 is %2").arg(sample, QColor(pixel).name())));
    }
}

void TestScreen::backgroundSizes()
{
    BackgroundSetting colour;
    colour.setBackgroundMode(BackgroundSetting::BG_MODE_COLOR);
    colour.setColor(Qt::red);
    // An empty or zero-width size gives a null image, even for a plain colour.
    QVERIFY(Screen::getBackground(colour, QSize()).isNull());
    QVERIFY(Screen::getBackground(colour, QSize(0, 10)).isNull());

    BackgroundSetting missing;
    missing.setImagePath(QStringLiteral("/nonexistent/picture.png"));
    // A missing file gives a null image.
    QVERIFY(Screen::getBackground(missing, QSize(10, 10)).isNull());

    // A picture read as a key's is: an RLE bitmap of 320 bytes claiming 11000 x 11000 is refused,
    // not decoded at half a gigabyte.
    QTemporaryDir dir;
    QFile claims(dir.filePath(QStringLiteral("claims.bmp")));
    QVERIFY(claims.open(QIODevice::WriteOnly));
    QByteArray bmp("BM");
    QDataStream out(&bmp, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(320) << quint32(0) << quint32(62) << quint32(40) << qint32(11000) << qint32(11000) << quint16(1)
        << quint16(4) << quint32(2) << quint32(258) << quint32(0) << quint32(0) << quint32(2) << quint32(0)
        << quint32(0) << quint32(0x00ffffff);
    claims.write(bmp + QByteArray("\xff\x11", 2).repeated(128) + QByteArray("\0\1", 2));
    claims.close();
    BackgroundSetting claiming;
    claiming.setBackgroundMode(BackgroundSetting::BG_MODE_IMAGE);
    claiming.setDisplayMode(BackgroundSetting::DISPLAY_FILL);
    claiming.setImagePath(claims.fileName());
    QVERIFY(Screen::getBackground(claiming, QSize(800, 480)).isNull());

    MessageLog messages;
    BackgroundSetting odd;
    odd.setBackgroundMode(BackgroundSetting::BG_MODE(2));
    // Background mode 2 and display mode 5 fall outside the known values; each gives a null image
    // and one log line, two in all.
    QVERIFY(Screen::getBackground(odd, QSize(10, 10)).isNull());
    odd.setBackgroundMode(BackgroundSetting::BG_MODE_IMAGE);
    odd.setDisplayMode(BackgroundSetting::DISPLAY_MODE(5));
    QVERIFY(Screen::getBackground(odd, QSize(10, 10)).isNull());
    QCOMPARE(messages
                 .starting("[static QImage Screen::getBackground(const BackgroundSetting&, const QSize&)] "
                           "Unexpect background mode")
                 .size(),
        2);

    // A screen composes at its panel size when asked for an empty one.
    DeviceBench bench;
    Screen screen(bench.core.data(), 0);
    screen.setBackgroundSetting(colour);
    // An empty size falls back to the 800 x 480 panel, while a given size is kept.
    QCOMPARE(screen.getBackground(QSize()).size(), QSize(800, 480));
    QCOMPARE(screen.getBackground(QSize(40, 30)).size(), QSize(40, 30));
}

QTEST_MAIN(TestScreen)
#include "tst_device_screen.moc"
