#pragma once

#include <QImage>
#include <QSize>

// The picture-fitting rule of every key face and preview: a picture larger than the size in
// either direction is scaled to cover it (aspect kept) and centred, the overflow cut; a
// smaller one is never enlarged and sits centred on a transparent canvas.
QImage scaleImageToFill(const QImage &picture, const QSize &size);
