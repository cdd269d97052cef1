#include <kd520core/KdCore.h>

#include "KdDeviceManagerPrivate.h"

#include <QtCore/QMutex>

namespace KdSdk {

namespace {
QMutex mManagerMutex;
KdDeviceManager *pDeviceManager = nullptr;
} // namespace

KdDeviceManager *KdDeviceManager::getInstance()
{
    QMutexLocker lock(&mManagerMutex);
    if (!pDeviceManager)
        pDeviceManager = new KdDeviceManager;
    return pDeviceManager;
}

KdDeviceManager::KdDeviceManager() : d(new KdDeviceManagerPrivate)
{
    connect(d, &KdDeviceManagerPrivate::deviceArrived, this, &KdDeviceManager::deviceArrived);
    connect(d, &KdDeviceManagerPrivate::deviceLeft, this, &KdDeviceManager::deviceLeft);
}

KdDeviceManager::~KdDeviceManager()
{
    delete d;
    QMutexLocker lock(&mManagerMutex);
    if (pDeviceManager == this)
        pDeviceManager = nullptr;
}

int KdDeviceManager::getDeviceList(QMap<QString, QString> &devices)
{
    QMutexLocker lock(&mManagerMutex);
    return d->getDeviceList(devices);
}

int KdDeviceManager::openDevice(QString &deviceId, KdSdk::KdCore *core, bool flag)
{
    QMutexLocker lock(&mManagerMutex);
    return d->openDevice(deviceId, core, flag);
}

void KdDeviceManager::closeDevice(KdSdk::KdCore *core)
{
    QMutexLocker lock(&mManagerMutex);
    d->closeDevice(core);
}

} // namespace KdSdk
