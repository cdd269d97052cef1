/*
 * Runs one console-open attempt on its own thread: the caller passes the device manager and core
 * through setParameter, starts the thread, and reads getOpenResult and deviceId once it has ended.
 * run() quietly gives up on a list error or an empty list, reports more than one console as a
 * multi-device event, and otherwise opens the single console and reports success or failure.
 */
#include "device/OpenDeviceThread.h"

#include "device/DeviceEventCode.h"
#include "platform/DisplayLoss.h"

#include <kd520core/KdCore.h>

#include <QMap>

OpenDeviceThread::OpenDeviceThread(QObject *parent)
    : QThread(parent)
{
}

OpenDeviceThread::~OpenDeviceThread()
{
    // Never destroy a running thread: let the open attempt finish first.
    wait();
}

void OpenDeviceThread::setParameter(KdSdk::KdDeviceManager *manager, KdSdk::KdCore *core)
{
    m_manager = manager;
    m_core = core;
}

bool OpenDeviceThread::getOpenResult(KdSdk::KdCore **core) const
{
    if (core)
        *core = m_core;
    return m_opened;
}

void OpenDeviceThread::run()
{
    // Reset first, so a second run that returns early does not report the previous success.
    m_opened = false;
    if (!m_manager)
        return;
    QMap<QString, QString> devices;
    if (m_manager->getDeviceList(devices) != 0)
        return;
    if (devices.size() > 1) {
        emit eventDidDispatch(this, DEVICE_EVENT_MULTI_DEVICE, QVariant());
        return;
    }
    if (devices.isEmpty())
        return;
    QThread::msleep(10);
    QString deviceId = devices.firstKey();
    m_deviceId = deviceId;
    DisplayLoss::pauseAt("console-open");
    if (m_manager->openDevice(deviceId, m_core, true) == 0) {
        m_opened = true;
        emit eventDidDispatch(this, DEVICE_EVENT_DEVICE_CONNECTED, QVariant());
    } else {
        emit eventDidDispatch(this, DEVICE_EVENT_DEVICE_CONNECT_FAILED, QVariant());
    }
}
