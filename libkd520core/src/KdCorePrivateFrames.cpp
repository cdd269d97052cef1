#include "KdCorePrivate.h"

#include "KdClock.h"
#include "KdDeviceManagerPrivate.h"
#include "Thread.h"
#include "UsbHidDriver.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>
#include <memory>

namespace KdSdk {

namespace {
constexpr qint64 kNsPerMs = 1000000;
} // namespace

void KdCorePrivate::setTransferDelay(qint64 nanoseconds)
{
    m_transferDelayNs = nanoseconds;
}

void KdCorePrivate::setFrameBufferSize(quint16 size)
{
    QMutexLocker lock(&m_frameLock);
    m_frameBufferSize = size;
}

int KdCorePrivate::pushFrame(KdSdk::Frame *frame)
{
    if (m_closed)
        return -8;
    if (!frame || frame->data.isEmpty())
        return -9;
    if (frame->data.size() > kMaxFrameBytes)
        return -18;

    QMutexLocker lock(&m_frameLock);
    // A size of 0 would leave no room for the new frame: it holds one, like 1.
    const int capacity = std::max<int>(1, m_frameBufferSize);
    while (m_frameQueue.size() >= capacity)
        delete m_frameQueue.takeFirst();
    m_frameQueue.append(frame);
    m_frameQueued.wakeOne();
    return 0;
}

int KdCorePrivate::framePacketCount(int bytes)
{
    return bytes <= 0 ? 0 : (bytes + kFramePayload - 1) / kFramePayload;
}

void KdCorePrivate::fillFramePacket(const KdSdk::Frame &frame, int index, uchar *packet)
{
    const int total = frame.data.size();
    const int offset = index * kFramePayload;
    const int length = std::clamp(total - offset, 0, kFramePayload);
    const bool last = offset + length >= total;

    std::memset(packet, 0, kFramePacketSize);
    packet[0] = uchar(index & 0xff);
    packet[1] = last ? 1 : 0;
    packet[2] = last ? 1 : 0;
    packet[3] = frame.headerByte;
    packet[4] = uchar(frame.headerWord1 & 0xff);
    packet[5] = uchar(frame.headerWord1 >> 8);
    packet[6] = uchar(frame.headerWord2 & 0xff);
    packet[7] = uchar(frame.headerWord2 >> 8);
    packet[8] = uchar(length & 0xff);
    packet[9] = uchar(length >> 8);
    if (length > 0)
        std::memcpy(packet + kFramePacketHeader, frame.data.constData() + offset, size_t(length));
}

int KdCorePrivate::render(const KdSdk::Frame &frame)
{
    // The whole frame goes out under the inner lock so no command lands between
    // its packets; commands then wait for the hold-off after it.
    QMutexLocker lock(&m_innerLock);
    if (m_closed)
        return -8;
    if (frame.data.isEmpty())
        return -9;
    if (frame.data.size() > kMaxFrameBytes)
        return -18;

    KdClock *clock = KdClock::instance();
    const int packets = framePacketCount(frame.data.size());
    const qint64 delay = m_transferDelayNs;
    const qint64 busInterval = m_hid->outIntervalNs();
    if (busInterval > 0 && delay <= busInterval) {
        // The host controller sends at most one packet per polling interval of the
        // endpoint, so with every packet queued the bus keeps them that far apart, however
        // busy the machine is, while this thread sleeps until the last one is out.
        libusb_context *context = m_manager ? m_manager->libusbContext() : nullptr;
        const int rc = m_hid->writeQueued(context, packets, kFramePacketSize,
            [&frame](int index, uchar *packet) { fillFramePacket(frame, index, packet); });
        if (rc != 0) {
            qDebug("failed to write the packets of a frame of %d", packets);
            return -22;
        }
    } else {
        uchar packet[kFramePacketSize];
        for (int index = 0; index < packets; ++index) {
            fillFramePacket(frame, index, packet);
            // The driver's write has a finite time-out, so a stalled endpoint ends the
            // frame instead of holding the inner lock (and every command) forever.
            if (m_hid->write(packet, kFramePacketSize) != 0) {
                qDebug("failed to write frame packet %d of %d", index, packets);
                return -22;
            }
            // A gap longer than the bus keeps: a minimum after each write; the thread
            // sleeps through most of it.
            if (delay > 0)
                clock->paceUntilNs(clock->nowNs() + delay);
        }
    }
    m_lastFrameSize = frame.data.size();
    stampLastFrameTime();
    return 0;
}

void KdCorePrivate::renderLoop()
{
    std::unique_ptr<KdSdk::Frame> frame;
    {
        QMutexLocker lock(&m_frameLock);
        if (m_frameQueue.isEmpty()) {
            // Woken by pushFrame, or by whoever stops the thread: idle costs nothing.
            if (!m_renderThread->isStopping())
                m_frameQueued.wait(&m_frameLock);
            return;
        }
        frame.reset(m_frameQueue.takeFirst());
    }
    KdClock *clock = KdClock::instance();
    m_renderStartNs = clock->nowNs();
    const int rc = render(*frame);
    emit renderStatus(rc, (clock->nowNs() - m_renderStartNs) / kNsPerMs);
}

void KdCorePrivate::writeFinished(int length)
{
    if (length <= 0)
        return; // a failed write carries no bytes
    m_writtenBytes += length;
    if (m_writtenBytes > m_lastFrameSize) {
        emit renderStatus(0, (KdClock::instance()->nowNs() - m_renderStartNs) / kNsPerMs);
        m_writtenBytes = 0;
    }
}

void KdCorePrivate::renderCallback(void *object)
{
    if (auto *self = static_cast<KdCorePrivate *>(object))
        self->renderLoop();
}

} // namespace KdSdk
