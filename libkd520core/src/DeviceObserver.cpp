/*
 * Passes capture devices coming and going to the one registered callback as CONNECTED or
 * DISCONNECTED, together with the stored user data.
 */
#include "DeviceObserver.h"

namespace KdSdk {

void DeviceObserver::addObserver(Callback callback, void *userData)
{
    // A later registration replaces the earlier one.
    m_callback = callback;
    m_userData = userData;
}

void DeviceObserver::connect(const CaptureDevice &device)
{
    notify(CONNECTED, device);
}

void DeviceObserver::disconnect(const CaptureDevice &device)
{
    notify(DISCONNECTED, device);
}

void DeviceObserver::notify(DEVICE_OBSERVER_TYPE type, const CaptureDevice &device)
{
    // A device without audio or on the virtual transport, or any device while no callback is set,
    // is dropped silently.
    if (!device.hasAudio || device.transportType == kTransportVirtual || !m_callback)
        return;
    m_callback(type, device.uniqueID, device.modelID, device.localizedName, m_userData);
}

} // namespace KdSdk
