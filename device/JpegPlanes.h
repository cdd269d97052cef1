#pragma once

#include <QSize>
#include <QVector>

// A picture as the planes a baseline JPEG at 4:2:0 stores: full-size Y, and Cb and Cr
// at half size each way, each chroma sample from the mean of its 2 x 2 pixels (what
// libjpeg's own colour conversion and downsampling give, with less rounding). Filled
// two rows at a time from opaque RGB32 pixels, so a caller can hand each pair of rows
// over while it is still in the cache; the encoder then compresses the planes without
// converting anything. The processor's vector instructions are used where it has them
// (the planes do not depend on which path ran). Not thread-safe.
class JpegPlanes {
public:
    // `vectors` false: the plain arithmetic every path must give (for tests).
    explicit JpegPlanes(bool vectors = true);
    JpegPlanes(const JpegPlanes &) = delete;
    JpegPlanes &operator=(const JpegPlanes &) = delete;

    // Planes for a picture of `size` (the contents are undefined until filled).
    void resize(const QSize &size);
    QSize size() const { return m_size; }

    // Rows 2 * pair and 2 * pair + 1 of the picture, size().width() opaque RGB32 pixels
    // each. A picture of odd height passes its last row as both.
    void putRows(int pair, const quint8 *top, const quint8 *bottom);

    // Y, Cb and Cr, and their row lengths in bytes (the luminance plane is padded to an
    // even width and height, as libjpeg-turbo's planar functions expect).
    const quint8 *const *planes() const { return m_planes; }
    const int *strides() const { return m_strides; }

private:
    bool m_vectors;
    QSize m_size;
    QVector<quint8> m_y;
    QVector<quint8> m_cb;
    QVector<quint8> m_cr;
    const quint8 *m_planes[3] = {};
    int m_strides[3] = {};
};
