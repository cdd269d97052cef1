#include "device/FrameEncoder.h"

#include "device/ImageScaler.h"
#include "device/JpegPlanes.h"

#include <QtDebug>

#include <turbojpeg.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// JPEG size relative to quality 90 for busy pictures, qualities 10, 15, ... 95 (libjpeg's
// standard tables, 4:2:0). Only ratios between neighbouring qualities are used, and the
// result of every encode corrects the next guess.
constexpr double kRelativeSize[] = { 0.124, 0.173, 0.222, 0.271, 0.313, 0.352, 0.388, 0.424, 0.458, 0.491, 0.528, 0.570,
    0.618, 0.671, 0.745, 0.843, 1.000, 1.308 };
// Aim below the limit so content that grows a little still fits with one encode.
constexpr double kTargetShare = 0.92;
// Outside this change of activity the last size says nothing about this picture.
constexpr double kSimilarActivity = 2.0;

struct PixelLayout {
    int format = -1;
    int subsampling = TJSAMP_420;
};

PixelLayout layoutOf(QImage::Format format)
{
    const bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return { little ? TJPF_BGRX : TJPF_XRGB, TJSAMP_420 };
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return { TJPF_RGBX, TJSAMP_420 };
    case QImage::Format_RGB888:
        return { TJPF_RGB, TJSAMP_420 };
    case QImage::Format_BGR888:
        return { TJPF_BGR, TJSAMP_420 };
    case QImage::Format_Grayscale8:
        return { TJPF_GRAY, TJSAMP_GRAY };
    default:
        return {};
    }
}
} // namespace

FrameEncoder::FrameEncoder(int quality, int maxBytes)
    : m_quality(std::clamp(quality, kMinQuality, 100))
    , m_maxBytes(maxBytes)
    , m_scaler(std::make_unique<ImageScaler>())
    , m_planes(std::make_unique<JpegPlanes>())
{
}

FrameEncoder::~FrameEncoder()
{
    if (m_handle)
        tjDestroy(m_handle);
}

void FrameEncoder::reset()
{
    m_lastQuality = 0;
    m_lastBytes = 0;
    m_lastActivity = 0;
    m_lastEncodes = 0;
}

QImage FrameEncoder::toSize(const QImage &image, const QSize &size)
{
    if (image.size() == size || image.isNull() || size.isEmpty())
        return image;
    ImageScaler scaler;
    return scaler.scale(image, size);
}

namespace {
// Sum over the pixel pairs (x - 1, x), x odd, of one row of the absolute differences of
// their three colour bytes.
qint64 rowActivity(const quint32 *line, int width)
{
    qint64 sum = 0;
    int x = 1;
#if defined(__SSE2__)
    // Eight pixels at a time: the even ones against the odd ones, alpha masked off.
    const __m128i colour = _mm_set1_epi32(0x00ffffff);
    __m128i total = _mm_setzero_si128();
    for (; x + 7 < width; x += 8) {
        const __m128 lo = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x - 1)));
        const __m128 hi = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x + 3)));
        const __m128i even = _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))), colour);
        const __m128i odd = _mm_and_si128(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))), colour);
        total = _mm_add_epi64(total, _mm_sad_epu8(even, odd));
    }
    sum += _mm_cvtsi128_si64(total) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total));
#endif
    for (; x < width; x += 2) {
        const quint32 a = line[x - 1];
        const quint32 b = line[x];
        sum += std::abs(int(a & 0xff) - int(b & 0xff)) + std::abs(int((a >> 8) & 0xff) - int((b >> 8) & 0xff))
            + std::abs(int((a >> 16) & 0xff) - int((b >> 16) & 0xff));
    }
    return sum;
}

double activityOf(qint64 sum, qint64 samples)
{
    // Flat pictures still cost headers and edges: never predict zero.
    return samples ? 1.0 + double(sum) / samples : 1.0;
}
} // namespace

double FrameEncoder::activity(const QImage &image)
{
    if (image.isNull())
        return 0;
    const QImage pixels = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    const int height = pixels.height();
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = 0; y < height; y += 4) {
        sum += rowActivity(reinterpret_cast<const quint32 *>(pixels.constScanLine(y)), width);
        samples += width / 2;
    }
    return activityOf(sum, samples);
}

// Scales the picture two rows at a time into the planes, and measures the activity of
// the scaled rows as activity() would of the scaled picture.
double FrameEncoder::scaleToPlanes(const QImage &image, const QSize &size)
{
    m_scaler->start(image, size);
    m_planes->resize(size);
    const int width = size.width();
    const int rowBytes = width * 4;
    if (m_rows.size() < 2 * rowBytes)
        m_rows.resize(2 * rowBytes);
    quint8 *top = m_rows.data();
    quint8 *bottom = top + rowBytes;
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = 0; y < size.height(); y += 2) {
        m_scaler->scaleRow(y, top);
        const bool last = y + 1 == size.height();
        if (!last)
            m_scaler->scaleRow(y + 1, bottom);
        if (y % 4 == 0) {
            sum += rowActivity(reinterpret_cast<const quint32 *>(top), width);
            samples += width / 2;
        }
        m_planes->putRows(y / 2, top, last ? top : bottom);
    }
    m_scaler->end();
    return activityOf(sum, samples);
}

double FrameEncoder::relativeSize(int quality)
{
    const double q = std::clamp(quality, kMinQuality, 95);
    const double position = (q - 10) / 5;
    const int index = std::min(int(position), int(std::size(kRelativeSize)) - 2);
    const double t = position - index;
    return kRelativeSize[index] * (1 - t) + kRelativeSize[index + 1] * t;
}

// The highest quality below `below` whose size, scaled from `bytes` measured at
// `quality`, lands under the target.
int FrameEncoder::fittingQuality(double bytes, int quality, int below) const
{
    const double target = kTargetShare * m_maxBytes;
    for (int q = below - 1; q > kMinQuality; --q) {
        if (bytes * relativeSize(q) / relativeSize(quality) <= target)
            return q;
    }
    return kMinQuality;
}

int FrameEncoder::predictedQuality(double activity) const
{
    if (m_lastQuality <= 0 || m_lastActivity <= 0)
        return m_quality;
    const double change = activity / m_lastActivity;
    if (change > kSimilarActivity || change < 1 / kSimilarActivity)
        return m_quality; // new content: measure it at full quality first
    const double bytes = m_lastBytes * change;
    const double atFull = bytes * relativeSize(m_quality) / relativeSize(m_lastQuality);
    if (atFull <= m_maxBytes)
        return m_quality;
    return fittingQuality(bytes, m_lastQuality, m_quality);
}

int FrameEncoder::encode(const QImage &image, const QSize &size, QByteArray &data)
{
    m_lastEncodes = 0;
    data.clear();
    if (image.isNull())
        return -1;
    // A picture of another size goes into the planes as it is scaled, a row pair at a
    // time: nothing the size of the picture is written and read back, and the library
    // has no colour conversion left to do.
    const bool scaled = !size.isEmpty() && image.size() != size;
    const double active = scaled ? scaleToPlanes(image, size) : activity(image);
    int quality = predictedQuality(active);
    for (;;) {
        ++m_lastEncodes;
        if (!(scaled ? compressPlanes(quality, data) : compress(image, quality, data)))
            return -1;
        m_lastQuality = quality;
        m_lastBytes = data.size();
        m_lastActivity = active;
        if (data.size() <= m_maxBytes)
            return quality;
        if (quality <= kMinQuality)
            return -1;
        quality = fittingQuality(data.size(), quality, quality);
    }
}

// The reused output buffer, large enough for any JPEG of `size`; null when the
// compressor or the buffer is not there.
unsigned char *FrameEncoder::output(const QSize &size, unsigned long &length)
{
    if (!m_handle) {
        m_handle = tjInitCompress();
        if (!m_handle) {
            qWarning("[%s] libturbojpeg has no compressor.", Q_FUNC_INFO);
            return nullptr;
        }
    }
    if (m_outSize != size) {
        const unsigned long worst = tjBufSize(size.width(), size.height(), TJSAMP_444);
        if (worst == static_cast<unsigned long>(-1) || worst > static_cast<unsigned long>(INT_MAX))
            return nullptr;
        m_out = QByteArray(int(worst), Qt::Uninitialized);
        m_outSize = size;
    }
    length = static_cast<unsigned long>(m_out.size());
    return reinterpret_cast<uchar *>(m_out.data());
}

bool FrameEncoder::compress(const QImage &image, int quality, QByteArray &data)
{
    data.clear();
    if (image.isNull())
        return false;
    PixelLayout layout = layoutOf(image.format());
    QImage converted;
    const QImage *source = &image;
    if (layout.format < 0) {
        converted = image.convertToFormat(QImage::Format_RGB32);
        source = &converted;
        layout = layoutOf(converted.format());
    }
    unsigned long length = 0;
    unsigned char *out = output(source->size(), length);
    if (!out)
        return false;
    // Rows straight from the picture, padding and all: no copy, no second conversion.
    const int rc
        = tjCompress2(m_handle, source->constBits(), source->width(), int(source->bytesPerLine()), source->height(),
            layout.format, &out, &length, layout.subsampling, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC);
    if (rc != 0) {
        qWarning("[%s] libturbojpeg: %s", Q_FUNC_INFO, tjGetErrorStr2(m_handle));
        return false;
    }
    data = QByteArray(m_out.constData(), int(length));
    return true;
}

bool FrameEncoder::compressPlanes(int quality, QByteArray &data)
{
    data.clear();
    const QSize size = m_planes->size();
    unsigned long length = 0;
    unsigned char *out = output(size, length);
    if (!out)
        return false;
    const quint8 *const *planes = m_planes->planes();
    const unsigned char *source[3] = { planes[0], planes[1], planes[2] };
    const int rc = tjCompressFromYUVPlanes(m_handle, source, size.width(), m_planes->strides(), size.height(),
        TJSAMP_420, &out, &length, std::clamp(quality, 1, 100), TJFLAG_NOREALLOC);
    if (rc != 0) {
        qWarning("[%s] libturbojpeg: %s", Q_FUNC_INFO, tjGetErrorStr2(m_handle));
        return false;
    }
    data = QByteArray(m_out.constData(), int(length));
    return true;
}
