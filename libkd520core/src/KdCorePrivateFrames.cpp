#include "KdCorePrivate.h"

#include "KdClock.h"
#include "KdDeviceManagerPrivate.h"
#include "Thread.h"
#include "UsbBackend.h"
#include "UsbHidDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

namespace KdSdk {

namespace {
constexpr qint64 kNsPerMs = 1000000;
constexpr int kEventErrorLimit = 10; // failed event handling in a row before frames on the bus are given up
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
    if (m_renderWaitsOnBus && m_renderHasRoom) {
        // The render thread waits for the bus with room for this frame: it queues it
        // behind the one going out, so the bus starts it without waiting for a wake-up.
        m_renderWaitsOnBus = false;
        __atomic_store_n(&m_renderWake, 1, __ATOMIC_RELEASE);
        UsbBackend::instance()->interrupt_event_handler(usbContext());
    }
    return 0;
}

void KdCorePrivate::wakeRenderThread()
{
    QMutexLocker lock(&m_frameLock);
    m_frameQueued.wakeAll();
    __atomic_store_n(&m_renderWake, 1, __ATOMIC_RELEASE);
    if (m_renderWaitsOnBus) {
        m_renderWaitsOnBus = false;
        UsbBackend::instance()->interrupt_event_handler(usbContext());
    }
}

libusb_context *KdCorePrivate::usbContext() const
{
    return m_manager ? m_manager->libusbContext() : nullptr;
}

bool KdCorePrivate::busSpacesPackets() const
{
    const qint64 busInterval = m_hid->outIntervalNs();
    return busInterval > 0 && m_transferDelayNs <= busInterval;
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
    if (busSpacesPackets()) {
        // The host controller sends at most one packet per polling interval of the
        // endpoint, so with every packet queued the bus keeps them that far apart, however
        // busy the machine is, while this thread sleeps until the last one is out.
        const int rc = m_hid->writeQueued(usbContext(), packets, kFramePacketSize,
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
    if (busSpacesPackets()) {
        streamFrames(std::move(frame));
        return;
    }
    KdClock *clock = KdClock::instance();
    m_renderStartNs = clock->nowNs();
    const int rc = render(*frame);
    emit renderStatus(rc, (clock->nowNs() - m_renderStartNs) / kNsPerMs);
}

void KdCorePrivate::streamFrames(std::unique_ptr<KdSdk::Frame> first)
{
    // Held until the bus has drained, so no command lands between the packets of any
    // frame on it; the hold-off then counts from the end of the last one.
    QMutexLocker inner(&m_innerLock);
    KdClock *clock = KdClock::instance();
    UsbBackend *usb = UsbBackend::instance();
    libusb_context *context = usbContext();

    struct OnBus {
        std::unique_ptr<UsbDriver::QueuedWrite> write; // null: refused before the bus
        int result = 0;
        int bytes = 0;
        qint64 takenNs = 0;
        bool cancelled = false;
    };
    std::deque<OnBus> onBus;
    const auto roomOnBus = [&onBus, this] {
        if (onBus.size() < 2)
            return true;
        qint64 behindNs = 0; // the bus time of the frames queued behind the one going out
        for (size_t i = 1; i < onBus.size(); ++i)
            behindNs += framePacketCount(onBus[i].bytes) * m_hid->outIntervalNs();
        return int(onBus.size()) < kFramesOnBus && behindNs < kBusAheadNs;
    };
    std::unique_ptr<KdSdk::Frame> next = std::move(first);
    int eventErrors = 0;
    bool commandWaits = false;
    for (;;) {
        if (next) {
            OnBus entry;
            entry.takenNs = clock->nowNs();
            entry.bytes = next->data.size();
            m_renderStartNs = entry.takenNs;
            if (m_closed) {
                entry.result = -8;
            } else if (next->data.isEmpty()) {
                entry.result = -9;
            } else if (next->data.size() > kMaxFrameBytes) {
                entry.result = -18;
            } else {
                const KdSdk::Frame &frame = *next;
                entry.write = m_hid->startQueuedWrite(framePacketCount(frame.data.size()), kFramePacketSize,
                    [&frame](int index, uchar *packet) { fillFramePacket(frame, index, packet); }, &m_renderWake);
                if (!entry.write) {
                    qDebug("failed to queue the packets of a frame of %d", framePacketCount(entry.bytes));
                    entry.result = -22;
                }
            }
            next.reset();
            onBus.push_back(std::move(entry));
        }

        // Frames end in the order they went on the bus; each reports as it ends (with the
        // inner lock held: receivers get it queued, on their own thread).
        while (!onBus.empty() && (!onBus.front().write || onBus.front().write->done)) {
            OnBus ended = std::move(onBus.front());
            onBus.pop_front();
            int rc = ended.result;
            if (ended.write) {
                rc = ended.write->succeeded() ? 0 : -22;
                if (rc == 0) {
                    m_lastFrameSize = ended.bytes;
                    stampLastFrameTime();
                } else {
                    qDebug("failed to write the packets of a frame of %d", framePacketCount(ended.bytes));
                }
            }
            emit renderStatus(rc, (clock->nowNs() - ended.takenNs) / kNsPerMs);
        }

        {
            QMutexLocker lock(&m_frameLock);
            m_renderWaitsOnBus = false;
            // Read under the lock that wakeRenderThread takes after the stop: either the
            // stop is seen here or the wake reaches the wait below. Only the render thread
            // is ever stopped; a caller of renderLoop on its own thread sends to the end.
            const bool stopping = QThread::currentThread() == m_renderThread && m_renderThread->isStopping();
            if (stopping) {
                for (OnBus &entry : onBus) {
                    if (entry.write && !entry.cancelled) {
                        UsbDriver::cancelQueued(*entry.write);
                        entry.cancelled = true;
                    }
                }
            }
            if (!stopping && roomOnBus() && !m_frameQueue.isEmpty() && busSpacesPackets()) {
                // A command waiting for the inner lock holds the outer one: the bus drains
                // and the command goes first.
                if (m_outerLock.tryLock()) {
                    m_outerLock.unlock();
                    next.reset(m_frameQueue.takeFirst());
                    continue;
                }
                commandWaits = true;
            }
            if (onBus.empty())
                break;
            // Cleared before the last look at the bus: an end or a push after it sets it
            // again, and the wait below returns at once.
            __atomic_store_n(&m_renderWake, 0, __ATOMIC_RELEASE);
            if (onBus.front().write->done)
                continue;
            m_renderWaitsOnBus = true;
            m_renderHasRoom = roomOnBus();
        }
        // Asleep until a frame ends (or a push or a stop sets the flag): the bus spaces
        // the packets and the frames, not this thread.
        timeval tv { 1, 0 };
        if (usb->handle_events_timeout_completed(context, &tv, &m_renderWake) < 0) {
            qDebug("frame transfer: event handling failed");
            if (++eventErrors >= kEventErrorLimit) {
                // The transfers still point at their buffers: leaving them is safer than
                // freeing memory libusb may still write to.
                qDebug("frame transfers abandoned");
                for (OnBus &entry : onBus) {
                    if (entry.write && !entry.write->done) {
                        UsbDriver::cancelQueued(*entry.write);
                        entry.write->wake = nullptr;
                        entry.write.release();
                        entry.result = -22;
                    }
                }
            }
        } else {
            eventErrors = 0;
        }
    }
    {
        QMutexLocker lock(&m_frameLock);
        m_renderWaitsOnBus = false;
    }
    inner.unlock();
    if (commandWaits) {
        // Mutexes are not fair: this thread could take the inner lock again before the
        // waiting command does. Through the outer lock it waits for the command instead.
        QMutexLocker turn(&m_outerLock);
    }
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
