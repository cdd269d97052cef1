#pragma once

#include <kd520core/KdCore.h>

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtGui/QImage>

#include <memory>

namespace KdSdk {

class KdJpegEncoderPrivate;

// Process-wide JPEG encoder for screen frames: returns the previous bytes for an
// unchanged image, tries the accelerated encoder and falls back to Qt's writer.
class KD520CORE_EXPORT KdJpegEncoder {
public:
    static KdJpegEncoder *getInstance();

    // 0; -9 for a null frame; -21 when no encoder could encode the image.
    int encodeFrame(QImage &image, KdSdk::Frame *frame, int quality);

    ~KdJpegEncoder();
    KdJpegEncoder(const KdJpegEncoder &) = delete;
    KdJpegEncoder &operator=(const KdJpegEncoder &) = delete;

private:
    KdJpegEncoder();

    static QMutex mInstanceMutex;
    static KdJpegEncoder *pEncoder;

    std::unique_ptr<KdJpegEncoderPrivate> d;
    QMutex m_encodeLock; // the instance is shared: one encode (and cache update) at a time
    QImage m_lastImage;
    QByteArray m_lastData;
    int m_lastQuality = 0;
};

} // namespace KdSdk
