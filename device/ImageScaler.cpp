#include "device/ImageScaler.h"

#include "device/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEL_SCALER_X86 1
#endif

namespace {
constexpr int kOne = 64; // weights in 64ths: two taps of 64 x 255 fit a signed 16-bit sum
constexpr int kShift = 6;
constexpr int kHalf = kOne / 2;
constexpr quint32 kOpaque = 0xff000000u;
constexpr int kRowsAhead = 2;

inline quint8 blend(int a, int b, int w)
{
    return quint8((a * (kOne - w) + b * w + kHalf) >> kShift);
}

void blendRowsPlain(const quint8 *a, const quint8 *b, quint8 *out, int bytes, int w)
{
    for (int j = 0; j < bytes; ++j)
        out[j] = blend(a[j], b[j], w);
}

void prefetchRow(const quint8 *row, int bytes)
{
    for (int j = 0; row && j < bytes; j += 64)
        __builtin_prefetch(row + j);
}

// `row` holds one more pixel than its width (the last one again), so i + 1 is always there.
void blendColumnsPlain(const quint8 *row, quint8 *out, const int *index, const quint8 *weight, int from, int count)
{
    for (int k = from; k < count; ++k) {
        const quint8 *a = row + index[k] * 4;
        const int w = weight[k];
        quint8 *d = out + k * 4;
        d[0] = blend(a[0], a[4], w);
        d[1] = blend(a[1], a[5], w);
        d[2] = blend(a[2], a[6], w);
        d[3] = 0xff;
    }
}

#ifdef ORVEL_SCALER_X86
using CpuFeatures::hasAvx2;
using CpuFeatures::hasSsse3;

// `ahead`, when set, is a row to come, fetched into the cache as this one is blended.
__attribute__((target("avx2"))) void blendRowsAvx2(
    const quint8 *a, const quint8 *b, quint8 *out, int bytes, int w, const quint8 *ahead)
{
    const __m256i weights = _mm256_set1_epi16(short((w << 8) | (kOne - w)));
    const __m256i half = _mm256_set1_epi16(kHalf);
    int j = 0;
    for (; j + 64 <= bytes; j += 64) {
        if (ahead)
            __builtin_prefetch(ahead + j);
        for (int h = j; h < j + 64; h += 32) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + h));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + h));
            __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(x, y), weights);
            __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(x, y), weights);
            lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), kShift);
            hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), kShift);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + h), _mm256_packus_epi16(lo, hi));
        }
    }
    blendRowsPlain(a + j, b + j, out + j, bytes - j, w);
}

// Four output pixels at a time: each pair of neighbours is loaded as eight bytes, its
// channels interleaved and weighted in one multiply-add.
__attribute__((target("ssse3"))) void blendColumnsSsse3(
    const quint8 *row, quint8 *out, const int *index, const quint8 *weight, const quint64 *taps, int count)
{
    const __m128i interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m128i half = _mm_set1_epi16(kHalf);
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const auto pair
            = [row, index](int at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + index[at] * 4)); };
        const __m128i p01 = _mm_unpacklo_epi64(pair(k), pair(k + 1));
        const __m128i p23 = _mm_unpacklo_epi64(pair(k + 2), pair(k + 3));
        const __m128i w01 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(taps + k));
        const __m128i w23 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(taps + k + 2));
        __m128i s01 = _mm_maddubs_epi16(_mm_shuffle_epi8(p01, interleave), w01);
        __m128i s23 = _mm_maddubs_epi16(_mm_shuffle_epi8(p23, interleave), w23);
        s01 = _mm_srli_epi16(_mm_add_epi16(s01, half), kShift);
        s23 = _mm_srli_epi16(_mm_add_epi16(s23, half), kShift);
        const __m128i pixels = _mm_or_si128(_mm_packus_epi16(s01, s23), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k * 4), pixels);
    }
    blendColumnsPlain(row, out, index, weight, k, count);
}

// Eight output pixels at a time. Two neighbouring outputs need at most four source
// pixels (the scale step is at most two), so one 16-byte load at the first output's pair
// serves both, and a per-pair shuffle picks their neighbours. The plan lays out the
// shuffles and weights of each group of eight in the order the lanes use: outputs 0, 1,
// 4, 5 in the first register, 2, 3, 6, 7 in the second, so packing needs no reordering.
__attribute__((target("avx2"), always_inline)) inline __m256i load256(const quint8 *at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

// Four pixels from `low` in the lower lane, four from `high` in the upper one.
__attribute__((target("avx2"), always_inline)) inline __m256i pixelPairs(const quint8 *row, int low, int high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + low * 4))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + high * 4)), 1);
}

__attribute__((target("avx2"))) int blendColumnsAvx2(
    const quint8 *row, quint8 *out, const int *index, const quint8 *groups, int count)
{
    const __m256i half = _mm256_set1_epi16(kHalf);
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    int k = 0;
    for (; k + 8 <= count; k += 8, groups += 128) {
        __m256i a = _mm256_maddubs_epi16(
            _mm256_shuffle_epi8(pixelPairs(row, index[k], index[k + 4]), load256(groups)), load256(groups + 64));
        __m256i b = _mm256_maddubs_epi16(
            _mm256_shuffle_epi8(pixelPairs(row, index[k + 2], index[k + 6]), load256(groups + 32)),
            load256(groups + 96));
        a = _mm256_srli_epi16(_mm256_add_epi16(a, half), kShift);
        b = _mm256_srli_epi16(_mm256_add_epi16(b, half), kShift);
        const __m256i packed = _mm256_or_si256(_mm256_packus_epi16(a, b), opaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k * 4), packed);
    }
    return k;
}
#endif

// 32-bit pixels whose bytes blend as they are and mean the same over black.
QImage blendable(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

ImageScaler::Axis ImageScaler::axis(int from, int to)
{
    Axis axis;
    axis.index.resize(to);
    axis.weight.resize(to);
    const double step = double(from) / to;
    for (int k = 0; k < to; ++k) {
        // Pixel centres onto pixel centres, as Qt's smooth drawing maps them.
        const double at = std::clamp((k + 0.5) * step - 0.5, 0.0, double(from - 1));
        int i = int(at);
        int w = int(std::lround((at - i) * kOne));
        if (w == kOne) {
            ++i;
            w = 0;
        }
        if (i >= from - 1) {
            i = from - 1;
            w = 0;
        }
        axis.index[k] = i;
        axis.weight[k] = quint8(w);
    }
    return axis;
}

void ImageScaler::plan(const QSize &from, const QSize &to)
{
    if (from == m_from && m_to == to)
        return;
    m_from = from;
    m_to = to;
    m_x = axis(from.width(), to.width());
    m_y = axis(from.height(), to.height());
    m_xTaps.resize(to.width());
    for (int k = 0; k < to.width(); ++k) {
        quint8 taps[8];
        for (int c = 0; c < 4; ++c) {
            taps[2 * c] = quint8(kOne - m_x.weight[k]);
            taps[2 * c + 1] = m_x.weight[k];
        }
        std::memcpy(&m_xTaps[k], taps, sizeof taps);
    }
    // The eight-at-a-time path: per group of eight outputs, the shuffles of pairs (0, 1),
    // (4, 5), (2, 3), (6, 7), then their weights in the same order.
    const int groups = to.width() / 8;
    m_groups.resize(groups * 128);
    m_pairsNear = true;
    for (int g = 0; g < groups; ++g) {
        quint8 *group = m_groups.data() + g * 128;
        const int pairs[4] = { 0, 4, 2, 6 };
        for (int p = 0; p < 4; ++p) {
            const int k = g * 8 + pairs[p];
            const int step = m_x.index[k + 1] - m_x.index[k];
            m_pairsNear = m_pairsNear && step >= 0 && step <= 2;
            quint8 *shuffle = group + p * 16;
            for (int c = 0; c < 4; ++c) {
                shuffle[2 * c] = quint8(c);
                shuffle[2 * c + 1] = quint8(4 + c);
                shuffle[8 + 2 * c] = quint8(4 * step + c);
                shuffle[8 + 2 * c + 1] = quint8(4 * step + 4 + c);
            }
            std::memcpy(group + 64 + p * 16, &m_xTaps[k], 16);
        }
    }
    // Spare bytes: the vector paths load up to four pixels from the last one.
    m_row.resize((from.width() + 4) * 4);
}

bool ImageScaler::start(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty()) {
        m_out = QImage();
        m_from = QSize();
        m_source = QImage();
        return false;
    }
    m_source = blendable(image);
    plan(m_source.size(), size);
    return true;
}

void ImageScaler::scaleRow(int k, quint8 *out)
{
    const int width = m_source.width();
    const int height = m_source.height();
    const int rowBytes = width * 4;
    quint8 *row = m_row.data();
    const int y = m_y.index[k];
    const int w = m_y.weight[k];
    const quint8 *a = m_source.constScanLine(y);
    const quint8 *b = m_source.constScanLine(std::min(y + 1, height - 1));
    // A replica is read once per tick, from memory rather than the cache: the row after
    // next is asked for while these two are blended, which hides most of the wait.
    const quint8 *ahead = y + kRowsAhead < height && (k == 0 || m_y.index[k - 1] != y)
        ? m_source.constScanLine(y + kRowsAhead)
        : nullptr;
    if (w == 0) {
        std::memcpy(row, a, size_t(rowBytes));
        prefetchRow(ahead, rowBytes);
    }
#ifdef ORVEL_SCALER_X86
    else if (hasAvx2())
        blendRowsAvx2(a, b, row, rowBytes, w, ahead);
#endif
    else {
        blendRowsPlain(a, b, row, rowBytes, w);
        prefetchRow(ahead, rowBytes);
    }
    std::memcpy(row + rowBytes, row + rowBytes - 4, 4);
    const int count = m_to.width();
#ifdef ORVEL_SCALER_X86
    if (hasAvx2() && m_pairsNear) {
        const int done = blendColumnsAvx2(row, out, m_x.index.constData(), m_groups.constData(), count);
        blendColumnsPlain(row, out, m_x.index.constData(), m_x.weight.constData(), done, count);
        return;
    }
    if (hasSsse3()) {
        blendColumnsSsse3(row, out, m_x.index.constData(), m_x.weight.constData(), m_xTaps.constData(), count);
        return;
    }
#endif
    blendColumnsPlain(row, out, m_x.index.constData(), m_x.weight.constData(), 0, count);
}

void ImageScaler::end()
{
    m_source = QImage();
}

const QImage &ImageScaler::scale(const QImage &image, const QSize &size)
{
    if (!start(image, size))
        return m_out;
    if (m_out.size() != size)
        m_out = QImage(size, QImage::Format_RGB32);
    for (int k = 0; k < size.height(); ++k)
        scaleRow(k, m_out.scanLine(k));
    end();
    return m_out;
}

QImage ImageScaler::scalePlain(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    const QImage source = blendable(image);
    const Axis x = axis(source.width(), size.width());
    const Axis y = axis(source.height(), size.height());
    QImage out(size, QImage::Format_RGB32);
    const int rowBytes = source.width() * 4;
    QVector<quint8> row((source.width() + 2) * 4);
    for (int k = 0; k < size.height(); ++k) {
        const quint8 *a = source.constScanLine(y.index[k]);
        const quint8 *b = source.constScanLine(std::min(y.index[k] + 1, source.height() - 1));
        blendRowsPlain(a, b, row.data(), rowBytes, y.weight[k]);
        std::memcpy(row.data() + rowBytes, row.data() + rowBytes - 4, 4);
        blendColumnsPlain(row.constData(), out.scanLine(k), x.index.constData(), x.weight.constData(), 0, size.width());
    }
    return out;
}
