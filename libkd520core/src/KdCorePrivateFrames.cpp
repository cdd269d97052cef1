#include "KdCorePrivate.h"

#include "KdClock.h"

namespace KdSdk {

void KdCorePrivate::setTransferDelay(qint64 nanoseconds)
{
    m_transferDelayNs = nanoseconds;
}

int KdCorePrivate::pushFrame(KdSdk::Frame *)
{
    return -8;
}

int KdCorePrivate::render(const KdSdk::Frame &)
{
    return -8;
}

void KdCorePrivate::setFrameBufferSize(quint16)
{
}
void KdCorePrivate::writeFinished(int) {}

void KdCorePrivate::renderThreadCallback(void *object)
{
    auto *self = static_cast<KdCorePrivate *>(object);
    if (!self)
        return;
    KdClock::instance()->sleepMs(10);
}

} // namespace KdSdk
