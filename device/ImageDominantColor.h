#pragma once

#include <QColor>
#include <QImage>

// The colour that stands for a key picture: the most common red value among the
// samples of the most common hue band, on a grid of about 10 x 10 samples.
// A null image gives an invalid colour.
QColor getImageDominantColor(const QImage &image);
