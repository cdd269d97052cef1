#include "KdCorePrivate.h"

#include "KdClock.h"

namespace KdSdk {

int KdCorePrivate::setN9h26UpgradeFile(const QString &, bool)
{
    return -8;
}

int KdCorePrivate::setNuc100UpgradeFile(const QString &, bool)
{
    return -8;
}

int KdCorePrivate::setXmosUpgradeFile(const QString &, bool)
{
    return -8;
}

int KdCorePrivate::setTouchUpgradeFile(const QString &, bool)
{
    return -8;
}

int KdCorePrivate::upgradeFirmware(const KdSdk::FirmwareVersion &)
{
    return -8;
}

int KdCorePrivate::setMCoreIspEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getMCoreIspEnable(bool &) const
{
    return -8;
}
void KdCorePrivate::upgradeThreadCallback(void *object)
{
    auto *self = static_cast<KdCorePrivate *>(object);
    if (!self)
        return;
    KdClock::instance()->sleepMs(10);
}

} // namespace KdSdk
