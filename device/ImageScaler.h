#pragma once

#include <QImage>
#include <QSize>
#include <QVector>

// Bilinear scaling of a 32-bit picture to the panel's size, for the frame tick. The
// replica is scaled by small factors, so two taps per axis look as Qt's smooth drawing
// does, at a fraction of its cost: rows are blended first (whole rows at a time), then
// each output pixel from its two neighbours, with the processor's vector instructions
// where it has them (the result does not depend on which path ran). Weights have six
// bits. The output is opaque RGB32 (translucent pictures are seen over black) and is
// reused from one picture to the next. Not thread-safe.
class ImageScaler {
public:
    // The picture at `size` in the scaler's own buffer, valid until the next call (a
    // null image for a null picture or an empty size).
    const QImage &scale(const QImage &image, const QSize &size);

    // Row by row, for callers that use each row at once (while it is still in the
    // cache) instead of keeping the picture: start() takes the picture (false for a
    // null one or an empty size), then scaleRow() writes output row k, size.width()
    // pixels, into `out`; end() lets the picture go.
    bool start(const QImage &image, const QSize &size);
    void scaleRow(int k, quint8 *out);
    void end();

    // The same arithmetic without vector instructions: what every path must give.
    static QImage scalePlain(const QImage &image, const QSize &size);

private:
    struct Axis {
        QVector<int> index; // first source pixel; the second is the next one (clamped)
        QVector<quint8> weight; // of the second, in 64ths
    };
    static Axis axis(int from, int to);
    void plan(const QSize &from, const QSize &to);

    QImage m_out;
    QImage m_source;
    QSize m_from;
    QSize m_to;
    Axis m_x;
    Axis m_y;
    QVector<quint64> m_xTaps; // per output pixel, eight bytes: (64 - w, w) four times
    QVector<quint8> m_groups; // shuffles and weights of the eight-at-a-time path
    bool m_pairsNear = false; // every second output's pair lies within four pixels of the one before
    QVector<quint8> m_row; // one blended source row and a copy of its last pixel
};
