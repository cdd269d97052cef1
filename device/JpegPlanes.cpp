#include "device/JpegPlanes.h"

#include "device/CpuFeatures.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVEL_PLANES_X86 1
#endif

namespace {
// JPEG's (JFIF's) conversion in 15-bit fixed point, per byte of a BGRA pixel. Alpha is
// 255 in every pixel passed in, so its weight carries the rounding: 255 x 64 is half of
// the final division for Y. Cb and Cr are weighed on the sum of four pixels (a quarter
// of the precision is in the sum), their alpha weight adds 128.5 to the mean.
constexpr int kShift = 15;
constexpr short kYB = 3736; // 0.114
constexpr short kYG = 19235; // 0.587
constexpr short kYR = 9798; // 0.299
constexpr short kYA = 64;
constexpr short kCbB = 4096; // 0.5 / 4
constexpr short kCbG = -2714; // -0.33126 / 4
constexpr short kCbR = -1382; // -0.16874 / 4
constexpr short kCrB = -666; // -0.08131 / 4
constexpr short kCrG = -3430; // -0.41869 / 4
constexpr short kCrR = 4096; // 0.5 / 4
constexpr short kCA = 4128; // 128.5 x 32768 / (4 x 255)

inline int weighed(const quint8 *p, int b, int g, int r, int a)
{
    return p[0] * b + p[1] * g + p[2] * r + p[3] * a;
}

inline quint8 chroma(int sum)
{
    return quint8(std::clamp(sum >> kShift, 0, 255));
}

// Pixels `from` to `width` of two rows; `from` is even.
void putRowsPlain(
    const quint8 *top, const quint8 *bottom, quint8 *y0, quint8 *y1, quint8 *cb, quint8 *cr, int from, int width)
{
    for (int x = from; x < width; x += 2) {
        const int next = std::min(x + 1, width - 1);
        const quint8 *block[4] = { top + x * 4, top + next * 4, bottom + x * 4, bottom + next * 4 };
        y0[x] = quint8(weighed(block[0], kYB, kYG, kYR, kYA) >> kShift);
        y1[x] = quint8(weighed(block[2], kYB, kYG, kYR, kYA) >> kShift);
        // An odd width: the padding column repeats the last pixel, as libjpeg pads.
        y0[x + 1] = quint8(weighed(block[1], kYB, kYG, kYR, kYA) >> kShift);
        y1[x + 1] = quint8(weighed(block[3], kYB, kYG, kYR, kYA) >> kShift);
        int blue = 0;
        int red = 0;
        for (const quint8 *p : block) {
            blue += weighed(p, kCbB, kCbG, kCbR, kCA);
            red += weighed(p, kCrB, kCrG, kCrR, kCA);
        }
        cb[x / 2] = chroma(blue);
        cr[x / 2] = chroma(red);
    }
}

#ifdef ORVEL_PLANES_X86
__attribute__((target("avx2"), always_inline)) inline __m256i taps(short b, short g, short r, short a)
{
    return _mm256_setr_epi16(b, g, r, a, b, g, r, a, b, g, r, a, b, g, r, a);
}

// Per 128-bit lane, the weighed sums of the four pixels whose 16-bit channels are in
// `lo` (two pixels) and `hi` (the next two), in pixel order.
__attribute__((target("avx2"), always_inline)) inline __m256i weighed4(__m256i lo, __m256i hi, __m256i weights)
{
    return _mm256_hadd_epi32(_mm256_madd_epi16(lo, weights), _mm256_madd_epi16(hi, weights));
}

// Cb and Cr of four 2 x 2 blocks from their column sums (16-bit channels; per lane, the
// blocks' first pixels in `lo`, their second ones in `hi`... as putRowsAvx2 lays them
// out): per lane, Cb and Cr of two blocks as 32-bit values, Cb Cb Cr Cr.
__attribute__((target("avx2"), always_inline)) inline __m256i chroma4(
    __m256i lo, __m256i hi, __m256i blueTaps, __m256i redTaps)
{
    // Neighbours added first: each lane then holds the channel sums of its two blocks.
    const __m256i blocks = _mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi));
    return _mm256_srai_epi32(
        _mm256_hadd_epi32(_mm256_madd_epi16(blocks, blueTaps), _mm256_madd_epi16(blocks, redTaps)), kShift);
}

// 32 pixels of both rows at a time; returns how many pixels were done.
__attribute__((target("avx2"))) int putRowsAvx2(
    const quint8 *top, const quint8 *bottom, quint8 *y0, quint8 *y1, quint8 *cb, quint8 *cr, int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i luma = taps(kYB, kYG, kYR, kYA);
    const __m256i blueTaps = taps(kCbB, kCbG, kCbR, kCA);
    const __m256i redTaps = taps(kCrB, kCrG, kCrR, kCA);
    // Packing works within 128-bit lanes: this puts groups of four pixels back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i split = _mm256_setr_epi8(
        0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        // Per group of eight pixels, lane by lane: pixels 0, 1 | 4, 5 in lo, 2, 3 | 6, 7 in hi.
        __m256i sumLo[4];
        __m256i sumHi[4];
        for (int r = 0; r < 2; ++r) {
            const quint8 *row = (r ? bottom : top) + x * 4;
            __m256i y[4];
            for (int c = 0; c < 4; ++c) {
                const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + 32 * c));
                const __m256i lo = _mm256_unpacklo_epi8(pixels, zero);
                const __m256i hi = _mm256_unpackhi_epi8(pixels, zero);
                y[c] = _mm256_srli_epi32(weighed4(lo, hi, luma), kShift);
                sumLo[c] = r ? _mm256_add_epi16(sumLo[c], lo) : lo;
                sumHi[c] = r ? _mm256_add_epi16(sumHi[c], hi) : hi;
            }
            const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(y[0], y[1]), _mm256_packus_epi32(y[2], y[3]));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i *>((r ? y1 : y0) + x), _mm256_permutevar8x32_epi32(bytes, order));
        }
        // Bytes per lane: Cb Cb Cr Cr of blocks 0 1 | 2 3, then of 4 5 | 6 7, and so on;
        // `split` puts each lane's Cb first and its Cr after.
        const __m256i words = _mm256_packs_epi32(
            chroma4(sumLo[0], sumHi[0], blueTaps, redTaps), chroma4(sumLo[1], sumHi[1], blueTaps, redTaps));
        const __m256i words2 = _mm256_packs_epi32(
            chroma4(sumLo[2], sumHi[2], blueTaps, redTaps), chroma4(sumLo[3], sumHi[3], blueTaps, redTaps));
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_packus_epi16(words, words2), split);
        const __m128i lower = _mm256_castsi256_si128(bytes);
        const __m128i upper = _mm256_extracti128_si256(bytes, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(cb + x / 2), _mm_unpacklo_epi16(lower, upper));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(cr + x / 2), _mm_unpackhi_epi16(lower, upper));
    }
    return x;
}
#endif
} // namespace

JpegPlanes::JpegPlanes(bool vectors)
    : m_vectors(vectors)
{
}

void JpegPlanes::resize(const QSize &size)
{
    if (size == m_size)
        return;
    m_size = size;
    const int width = (size.width() + 1) / 2 * 2;
    const int height = (size.height() + 1) / 2 * 2;
    m_y.resize(width * height);
    m_cb.resize(width / 2 * height / 2);
    m_cr.resize(m_cb.size());
    m_planes[0] = m_y.constData();
    m_planes[1] = m_cb.constData();
    m_planes[2] = m_cr.constData();
    m_strides[0] = width;
    m_strides[1] = width / 2;
    m_strides[2] = width / 2;
}

void JpegPlanes::putRows(int pair, const quint8 *top, const quint8 *bottom)
{
    quint8 *y0 = m_y.data() + 2 * pair * m_strides[0];
    quint8 *y1 = y0 + m_strides[0];
    quint8 *cb = m_cb.data() + pair * m_strides[1];
    quint8 *cr = m_cr.data() + pair * m_strides[2];
    int done = 0;
#ifdef ORVEL_PLANES_X86
    if (m_vectors && CpuFeatures::hasAvx2())
        done = putRowsAvx2(top, bottom, y0, y1, cb, cr, m_size.width());
#endif
    putRowsPlain(top, bottom, y0, y1, cb, cr, done, m_size.width());
}
