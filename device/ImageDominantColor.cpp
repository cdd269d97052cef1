#include "device/ImageDominantColor.h"

#include <array>

namespace {
constexpr int GreyBin = 6;

int hueBin(const QColor &color)
{
    const int hue = color.hsvHue();
    if (hue < 0)
        return GreyBin;
    const int n = hue - 30;
    if (n >= 0 && n < 300)
        return n / 60 + 1;
    return 0; // reds: 330-359 and 0-29
}
} // namespace

QColor getImageDominantColor(const QImage &image)
{
    if (image.isNull())
        return QColor();

    const int width = image.width();
    const int height = image.height();
    const int stepX = width >= 10 ? width / 10 : 1;
    const int stepY = height >= 10 ? height / 10 : 1;
    const qint64 gridSize = qint64(width) * height / stepX / stepY;

    // First pass: the leading hue band. Once one band holds more than half the grid
    // the leader cannot change, so the rest of the row is skipped.
    std::array<int, 7> binCounts {};
    int leadingBin = -1;
    int highest = 0;
    for (int y = 0; y < height; y += stepY) {
        for (int x = 0; x < width; x += stepX) {
            const int bin = hueBin(QColor::fromRgb(image.pixel(x, y)));
            if (++binCounts[bin] > highest) {
                highest = binCounts[bin];
                leadingBin = bin;
            }
            if (2 * qint64(highest) > gridSize)
                break;
        }
    }
    if (leadingBin < 0)
        return QColor();

    // Second pass: within the leading band, the sample whose red value is most frequent.
    std::array<int, 256> redCounts {};
    int bestCount = 0;
    QColor result;
    for (int y = 0; y < height; y += stepY) {
        for (int x = 0; x < width; x += stepX) {
            const QColor color = QColor::fromRgb(image.pixel(x, y));
            if (hueBin(color) != leadingBin)
                continue;
            if (++redCounts[color.red()] > bestCount) {
                bestCount = redCounts[color.red()];
                result = color;
            }
        }
    }
    return result;
}
