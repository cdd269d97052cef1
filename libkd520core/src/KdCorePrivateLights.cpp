#include "KdCorePrivate.h"

namespace KdSdk {

int KdCorePrivate::showDeviceOpening() const
{
    return -8;
}

int KdCorePrivate::setLedControl(const KdSdk::LedControl &)
{
    return -8;
}

int KdCorePrivate::setBackLight(uchar)
{
    return -8;
}

int KdCorePrivate::getBackLight(uchar &, uchar &, uchar &) const
{
    return -8;
}

int KdCorePrivate::setPowerSaving(const bool &, const uchar &)
{
    return -8;
}

int KdCorePrivate::getPowerSaving(bool &, uchar &) const
{
    return -8;
}

int KdCorePrivate::startPowerSaving() const
{
    return -8;
}

int KdCorePrivate::stopPowerSaving() const
{
    return -8;
}

int KdCorePrivate::saveToFlash() const
{
    return -8;
}

int KdCorePrivate::getFirmwareVersion(KdSdk::FirmwareVersion &) const
{
    return -8;
}

int KdCorePrivate::setProjectVersion(const KdSdk::FirmwareVersion &)
{
    return -8;
}

int KdCorePrivate::setN9h26SerialNumber(const QString &)
{
    return -8;
}

int KdCorePrivate::getN9h26SerialNumber(QString &) const
{
    return -8;
}

int KdCorePrivate::setXmosSerialNumber(const QString &)
{
    return -8;
}

int KdCorePrivate::getXmosSerialNumber(QString &) const
{
    return -8;
}

int KdCorePrivate::setCheckXmosEnable(const bool &)
{
    return -8;
}

int KdCorePrivate::getCheckXmosEnable(bool &) const
{
    return -8;
}

} // namespace KdSdk
