#pragma once

#include <QtCore/QString>

namespace KdSdk {

// Reports capture devices with audio coming and going, leaving out the virtual
// driver's own devices. Nothing registers a callback with it yet; on Linux there is
// no system notification to subscribe to, so its owner feeds connect/disconnect.
class DeviceObserver {
public:
    enum DEVICE_OBSERVER_TYPE { CONNECTED = 1, DISCONNECTED = 2 };
    using Callback
        = void (*)(DEVICE_OBSERVER_TYPE type, QString uniqueID, QString modelID, QString localizedName, void *userData);

    // What the observer needs to know about a capture device.
    struct CaptureDevice {
        QString uniqueID;
        QString modelID;
        QString localizedName;
        bool hasAudio = false;
        quint32 transportType = 0;
    };
    static constexpr quint32 kTransportVirtual = 0x76697274; // "virt"

    DeviceObserver() = default;
    ~DeviceObserver() = default;

    void addObserver(Callback callback, void *userData);
    void connect(const CaptureDevice &device);
    void disconnect(const CaptureDevice &device);

private:
    void notify(DEVICE_OBSERVER_TYPE type, const CaptureDevice &device);

    Callback m_callback = nullptr;
    void *m_userData = nullptr;
};

} // namespace KdSdk
