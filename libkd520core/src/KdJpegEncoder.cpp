#include "KdJpegEncoder.h"

#include "KdJpegEncoderPrivate.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageWriter>

namespace KdSdk {

QMutex KdJpegEncoder::mInstanceMutex;
KdJpegEncoder *KdJpegEncoder::pEncoder = nullptr;

KdJpegEncoder::KdJpegEncoder()
    : d(std::make_unique<KdJpegEncoderPrivate>())
{
}

KdJpegEncoder::~KdJpegEncoder() = default;

KdJpegEncoder *KdJpegEncoder::getInstance()
{
    QMutexLocker lock(&mInstanceMutex);
    if (!pEncoder) {
        // Lives until the process ends; pEncoder only points at it.
        static std::unique_ptr<KdJpegEncoder> instance(new KdJpegEncoder);
        pEncoder = instance.get();
    }
    return pEncoder;
}

int KdJpegEncoder::encodeFrame(QImage &image, KdSdk::Frame *frame, int quality)
{
    if (!frame)
        return -9;
    QMutexLocker lock(&m_encodeLock);
    // The cache also keys on quality: the same picture asked for at another
    // quality must be encoded again.
    if (!m_lastData.isEmpty() && quality == m_lastQuality && image == m_lastImage) {
        frame->data = m_lastData;
        return 0;
    }

    if (d->encoderVT.encodeFrame(image, frame, quality) != 0) {
        frame->data.clear();
        QBuffer buffer(&frame->data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setQuality(quality);
        if (!writer.write(image)) {
            frame->data.clear();
            return -21;
        }
    }
    m_lastImage = image;
    m_lastData = frame->data;
    m_lastQuality = quality;
    return 0;
}

} // namespace KdSdk
