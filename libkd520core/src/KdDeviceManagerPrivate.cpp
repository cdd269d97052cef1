#include "KdDeviceManagerPrivate.h"

namespace KdSdk {

KdDeviceManagerPrivate::KdDeviceManagerPrivate() = default;
KdDeviceManagerPrivate::~KdDeviceManagerPrivate() = default;

int KdDeviceManagerPrivate::getDeviceList(QMap<QString, QString> &)
{
    return 0;
}

int KdDeviceManagerPrivate::openDevice(QString &, KdSdk::KdCore *, bool)
{
    return -2;
}

void KdDeviceManagerPrivate::closeDevice(KdSdk::KdCore *) {}

} // namespace KdSdk
