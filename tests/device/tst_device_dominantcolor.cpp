#include <QImage>
#include <QtTest>

#include "device/ImageDominantColor.h"

namespace {
// A 100 x 100 image sampled on a 10 x 10 grid; `rowColour` gives the colour of each grid row.
QImage gridImage(const QVector<QColor> &rowColour)
{
    QImage image(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
            image.setPixelColor(x, y, rowColour.at(y / 10));
    }
    return image;
}
} // namespace

class TestDominantColor : public QObject {
    Q_OBJECT
private slots:
    void dominantColour_data();
    void dominantColour();
    void smallImageSampledAtEveryPixel();
};

void TestDominantColor::dominantColour_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("null image") << QImage() << QColor();

    QImage grey(50, 37, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    QTest::newRow("grey") << grey << QColor(128, 128, 128);

    // Six rows of hue 200 beat four rows of red; among the hue-200 samples the red
    // value 127 (four rows) is more frequent than red 0 (two rows).
    const QColor hue200a = QColor::fromHsv(200, 255, 255);
    const QColor hue200b = QColor::fromHsv(200, 128, 255);
    const QColor red(255, 0, 0);
    QTest::newRow("hue 200") << gridImage({ hue200a, hue200a, hue200b, hue200b, hue200b, hue200b, red, red, red, red })
                             << hue200b;

    // Samples are grouped by red alone: the two red-0 colours (30 + 30 samples) beat the
    // single most frequent colour (40 samples), and the result is the sample that last
    // lifted the winning group, the later of the two.
    const QColor c1(0, 150, 255);
    const QColor d(100, 255, 255);
    const QColor c2(0, 255, 200);
    QTest::newRow("red grouping") << gridImage({ c1, c1, c1, d, d, d, d, c2, c2, c2 }) << c2;

    // Ties go to the group that reached the count first.
    QTest::newRow("tie") << gridImage({ d, c1, d, c1, d, c1, d, c1, d, c1 }) << d;
}

void TestDominantColor::dominantColour()
{
    QFETCH(QImage, image);
    QFETCH(QColor, expected);
    const QColor result = getImageDominantColor(image);
    QCOMPARE(result.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(result.rgb(), expected.rgb());
}

void TestDominantColor::smallImageSampledAtEveryPixel()
{
    // 41 of 81 pixels are blue-green, all in odd columns but five: any sampling step
    // above 1 would see mostly green.
    const QColor green(0, 200, 0);
    const QColor cyan(0, 150, 255);
    QImage image(9, 9, QImage::Format_RGB32);
    image.fill(green);
    for (int y = 0; y < 9; ++y) {
        for (int x = 1; x < 9; x += 2)
            image.setPixelColor(x, y, cyan);
    }
    for (int y = 0; y < 5; ++y)
        image.setPixelColor(0, y, cyan);
    QCOMPARE(getImageDominantColor(image).rgb(), cyan.rgb());
}

QTEST_GUILESS_MAIN(TestDominantColor)
#include "tst_device_dominantcolor.moc"
