#include "KdCorePrivate.h"

#include "KdClock.h"

namespace KdSdk {

void KdCorePrivate::eventThreadCallback(void *object)
{
    auto *self = static_cast<KdCorePrivate *>(object);
    if (!self)
        return;
    KdClock::instance()->sleepMs(10);
}

} // namespace KdSdk
