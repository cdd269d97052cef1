#include <kd520core/KdCore.h>

#include "KdDeviceManagerPrivate.h"

#include <QtCore/QMutex>

namespace KdSdk {

namespace {
// The single instance and the lock that guards it and every public operation. Made once and
// never destroyed: a process that ends with exit() (Qt's answer to a lost display) runs the
// static destructors while the console's opening thread may still hold it.
QMutex &managerMutex()
{
    static QMutex *const kMutex = new QMutex;
    return *kMutex;
}
KdDeviceManager *pDeviceManager = nullptr;
} // namespace

KdDeviceManager *KdDeviceManager::getInstance()
{
    QMutexLocker lock(&managerMutex());
    if (!pDeviceManager)
        pDeviceManager = new KdDeviceManager;
    return pDeviceManager;
}

KdDeviceManager::KdDeviceManager()
    : d(new KdDeviceManagerPrivate)
{
    // Signal to signal with automatic connections: the private object emits on its
    // own threads, so receivers living in the main thread get the signals queued.
    connect(
        d, qOverload<QString, QString>(&KdDeviceManagerPrivate::deviceArrived), this, &KdDeviceManager::deviceArrived);
    connect(d, &KdDeviceManagerPrivate::deviceLeft, this, &KdDeviceManager::deviceLeft);
}

// Deleting the instance (tests do) lets the next getInstance() build a fresh one.
KdDeviceManager::~KdDeviceManager()
{
    QMutexLocker lock(&managerMutex());
    delete d;
    d = nullptr;
    if (pDeviceManager == this)
        pDeviceManager = nullptr;
}

int KdDeviceManager::getDeviceList(QMap<QString, QString> &devices)
{
    QMutexLocker lock(&managerMutex());
    return d->getDeviceList(devices);
}

int KdDeviceManager::openDevice(QString &deviceId, KdSdk::KdCore *core, bool flag)
{
    QMutexLocker lock(&managerMutex());
    return d->openDevice(deviceId, core, flag);
}

void KdDeviceManager::closeDevice(KdSdk::KdCore *core)
{
    QMutexLocker lock(&managerMutex());
    d->closeDevice(core);
}

} // namespace KdSdk
