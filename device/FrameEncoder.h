#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVector>

#include <memory>

class ImageScaler;
class JpegPlanes;

// The screen's JPEG encoder: libturbojpeg straight from the picture's pixels (a picture
// of another size is scaled row by row into the JPEG's Y/Cb/Cr planes), and a quality
// choice that keeps busy pictures under the library's frame limit with one
// encode per tick. Each encode's size is remembered with the picture's activity, so
// the next picture of similar content goes out at the quality that will fit. Light
// pictures keep the full quality. Not thread-safe; one per screen.
class FrameEncoder {
public:
    static constexpr int kMinQuality = 10;

    explicit FrameEncoder(int quality = 90, int maxBytes = 200000);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder &) = delete;
    FrameEncoder &operator=(const FrameEncoder &) = delete;

    // The picture at `size` as a JPEG of at most maxBytes in `data`. Returns the
    // quality of the data, or -1 when even the lowest quality does not fit (data then
    // holds that attempt) or encoding failed (data empty).
    int encode(const QImage &image, const QSize &size, QByteArray &data);
    // Encodes the last encode() needed (1 in the steady state).
    int lastEncodes() const { return m_lastEncodes; }
    // Forgets the sizes seen, as for a new screen.
    void reset();

    // One JPEG of the picture as it is, at `quality` (4:2:0, baseline).
    bool compress(const QImage &image, int quality, QByteArray &data);
    // The picture at `size`: itself when it already has it, else one bilinear scale
    // (ImageScaler).
    static QImage toSize(const QImage &image, const QSize &size);
    // Mean absolute step between neighbouring pixels on a sparse grid: a cheap
    // stand-in for how many bytes the picture will cost.
    static double activity(const QImage &image);

private:
    double scaleToPlanes(const QImage &image, const QSize &size);
    bool compressPlanes(int quality, QByteArray &data);
    unsigned char *output(const QSize &size, unsigned long &length);
    int predictedQuality(double activity) const;
    static double relativeSize(int quality);
    int fittingQuality(double bytes, int quality, int below) const;

    int m_quality;
    int m_maxBytes;
    void *m_handle = nullptr;
    QByteArray m_out; // reused worst-case output buffer
    std::unique_ptr<ImageScaler> m_scaler;
    std::unique_ptr<JpegPlanes> m_planes;
    QVector<quint8> m_rows; // two scaled rows on their way into the planes
    QSize m_outSize;
    int m_lastQuality = 0; // 0: nothing seen yet
    qint64 m_lastBytes = 0;
    double m_lastActivity = 0;
    int m_lastEncodes = 0;
};
