#include "device/KdDeviceInterface.h"

#include "device/KdButtonInterface.h"

KdDeviceInterface *KdDeviceInterface::getInstance(DEVICE_TYPE type)
{
    // Never destroyed: device interfaces are reached from timers until the process ends.
    static KdDeviceInterface *instance = new KdDeviceInterface(type);
    return instance;
}

KdDeviceInterface::KdDeviceInterface(DEVICE_TYPE type, QObject *parent)
    : QObject(parent)
    , m_deviceType(type)
{
}

KdDeviceInterface::~KdDeviceInterface()
{
    delete m_buttonInterface;
}

void KdDeviceInterface::setButtonInterface(KdButtonInterface *buttons)
{
    if (buttons == m_buttonInterface)
        return;
    delete m_buttonInterface;
    m_buttonInterface = buttons;
}
