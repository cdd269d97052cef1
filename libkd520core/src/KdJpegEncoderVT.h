#pragma once

#include <kd520core/KdCore.h>

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtGui/QImage>

namespace KdSdk {

// The accelerated JPEG encoder: libturbojpeg, 4:2:0, baseline. It keeps one
// compressor and one BGRA pixel buffer for the current image size.
class KD520CORE_EXPORT KdJpegEncoderVT {
public:
    using OSStatus = int;

    KdJpegEncoderVT();
    ~KdJpegEncoderVT();
    KdJpegEncoderVT(const KdJpegEncoderVT &) = delete;
    KdJpegEncoderVT &operator=(const KdJpegEncoderVT &) = delete;

    // 0, -9 for a null frame, -21 when the image cannot be encoded here (the
    // caller then falls back to another encoder).
    int encodeFrame(QImage &image, KdSdk::Frame *frame, int quality);
    OSStatus createSession();
    void destroySession();
    // Receives the encoded bytes of one frame; `frameRef` is the frame being filled.
    static void outputCallback(
        void *outputRef, void *frameRef, OSStatus status, const uchar *data, unsigned long length);

    QSize size { -1, -1 };
    void *compressor = nullptr; // the libturbojpeg handle
    QByteArray pixelBuffer; // size.height() rows of size.width() BGRA pixels
    KdSdk::Frame *target = nullptr;

private:
    QByteArray m_output; // reused compressed-data buffer of the worst-case size
};

} // namespace KdSdk
