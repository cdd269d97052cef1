/*
 * Encodes a QImage to JPEG with libturbojpeg, keeping one compressor, one unpadded BGRA pixel
 * buffer and one worst-case output buffer for the current image size. encodeFrame rebuilds that
 * session whenever the size changes, copies the image rows into the pixel buffer and compresses
 * into the output buffer. It then hands the bytes to outputCallback, which copies them into the
 * frame held in target for the duration of the call. Any failure returns -21 so the caller can
 * fall back to another encoder.
 */
#include "KdJpegEncoderVT.h"

#include <QtCore/QtEndian>

#include <turbojpeg.h>

#include <cstring>
#include <limits>

namespace KdSdk {

namespace {
constexpr KdJpegEncoderVT::OSStatus kNoErr = 0;
constexpr KdJpegEncoderVT::OSStatus kSessionError = -1;

// Formats whose pixels already lie in memory as blue, green, red, alpha.
bool isBgraInMemory(QImage::Format format)
{
    // On a big-endian host these formats lie as alpha, red, green, blue; encodeFrame then uses the
    // matching XRGB layout.
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        return false;
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}
} // namespace

KdJpegEncoderVT::KdJpegEncoderVT() = default;

KdJpegEncoderVT::~KdJpegEncoderVT()
{
    destroySession();
}

KdJpegEncoderVT::OSStatus KdJpegEncoderVT::createSession()
{
    if (size.width() <= 0 || size.height() <= 0)
        return kSessionError;
    compressor = tjInitCompress();
    if (!compressor)
        return kSessionError;
    // Example: 1920×1080 needs 8,294,400 pixel bytes; both buffers must fit the int size a
    // QByteArray takes, or the session is torn down.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    // tjBufSize gives the largest JPEG this size could produce, or -1 on error; with
    // TJFLAG_NOREALLOC the output must fit into that buffer.
    const unsigned long worst = tjBufSize(size.width(), size.height(), TJSAMP_420);
    if (bytes > std::numeric_limits<int>::max() || worst == static_cast<unsigned long>(-1)
        || worst > static_cast<unsigned long>(std::numeric_limits<int>::max())) {
        destroySession();
        return kSessionError;
    }
    pixelBuffer = QByteArray(int(bytes), Qt::Uninitialized);
    m_output = QByteArray(int(worst), Qt::Uninitialized);
    return kNoErr;
}

void KdJpegEncoderVT::destroySession()
{
    pixelBuffer = QByteArray();
    m_output = QByteArray();
    if (compressor) {
        tjDestroy(compressor);
        compressor = nullptr;
    }
}

void KdJpegEncoderVT::outputCallback(
    void *outputRef, void *frameRef, OSStatus status, const uchar *data, unsigned long length)
{
    auto *encoder = static_cast<KdJpegEncoderVT *>(outputRef);
    // frameRef must be this encoder itself; the bytes are copied out so m_output can be reused by
    // the next frame.
    if (!encoder || frameRef != encoder || status != kNoErr || !data || !encoder->target)
        return;
    encoder->target->data = QByteArray(reinterpret_cast<const char *>(data), int(length));
}

int KdJpegEncoderVT::encodeFrame(QImage &image, KdSdk::Frame *frame, int quality)
{
    if (!frame)
        return -9;
    if (image.isNull())
        return -21;
    // The session is kept across frames of one size and rebuilt when the size changes.
    if (!compressor || image.size() != size) {
        destroySession();
        size = image.size();
        if (createSession() != kNoErr)
            return -21;
    }

    // Copy row by row: the image's rows may be padded, the buffer's are not. Images
    // in another layout are converted first instead of being read past their end.
    const QImage source = isBgraInMemory(image.format()) ? image : image.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = size.width() * 4;
    char *pixels = pixelBuffer.data();
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(pixels + qsizetype(y) * rowBytes, source.constScanLine(y), size_t(rowBytes));

    target = frame;
    auto *out = reinterpret_cast<uchar *>(m_output.data());
    unsigned long outLength = static_cast<unsigned long>(m_output.size());
    // Little-endian memory order B, G, R, X matches TJPF_BGRX, and the fourth byte is ignored.
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    // Quality is clamped to libturbojpeg's range: 0 gives 1, 150 gives 100.
    const int rc = tjCompress2(compressor, reinterpret_cast<const uchar *>(pixels), size.width(), rowBytes,
        size.height(), pixelFormat, &out, &outLength, TJSAMP_420, qBound(1, quality, 100), TJFLAG_NOREALLOC);
    if (rc != 0) {
        target = nullptr;
        return -21;
    }
    outputCallback(this, this, kNoErr, out, outLength);
    // Cleared so no frame pointer outlives the call.
    target = nullptr;
    return 0;
}

} // namespace KdSdk
