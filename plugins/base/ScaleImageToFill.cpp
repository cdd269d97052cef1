/*
 * Fits a picture into a fixed-size canvas. A larger picture is scaled to cover the canvas and
 * centred, with the overflow cropped. A smaller one is drawn unscaled in the middle of a
 * transparent canvas.
 */
#include "plugins/base/ScaleImageToFill.h"

#include <QPainter>

QImage scaleImageToFill(const QImage &picture, const QSize &size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    QImage copy = picture;
    if (picture.width() > size.width() || picture.height() > size.height())
        copy = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);

    // Painting needs a true-colour canvas; indexed pictures get one with alpha.
    QImage::Format format = picture.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Invalid)
        format = QImage::Format_ARGB32_Premultiplied;
    QImage canvas(size, format);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Offsets go negative for a covering copy: 200x100 into 100x100 stays 200x100 and is drawn at
    // x = -50.
    painter.drawImage((size.width() - copy.width()) / 2, (size.height() - copy.height()) / 2, copy);
    return canvas;
}
