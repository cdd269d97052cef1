#pragma once

#include "ConsoleEmulator.h"
#include "EmulatedBus.h"
#include "UsbBackend.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#include <memory>
#include <thread>

namespace KdEmu {

// In-process USB bus hosting emulated consoles behind the library's USB seam.
// libusb's opaque device and handle pointers are this backend's own records.
// As with libusb, hot-plug callbacks and asynchronous transfer completions are
// delivered from handle_events_timeout_completed. Queued interrupt OUT transfers
// leave as a host controller sends them: one per polling interval of the endpoint,
// on real time, each reaching the console (and ending) when its interval is over.
class EmulatedUsbBackend : public KdSdk::UsbBackend, public EmulatedBus {
public:
    EmulatedUsbBackend();
    ~EmulatedUsbBackend() override;

    // bus control for tests; the backend does not own the consoles
    void plug(ConsoleEmulator *console);
    void unplug(ConsoleEmulator *console);
    void reenumerate(ConsoleEmulator *device, const std::function<void()> &whileAway) override;
    void setHotplugCapability(bool capable);
    void setInitResult(int result);
    int openHandles() const;
    // Queued OUT packets are handed to the console on a thread of the bus's own, as a
    // console works beside the host: the sending thread then carries none of the
    // console's work, and a transfer ends when the bus is done with it even when the
    // emulated console lags (benchmarks; its failures then do not reach the sender,
    // and control transfers wait until it has caught up). Off: the console takes the
    // packets on the submitting thread, at submission.
    void setDeviceThread(bool enabled);
    // While held, the console takes no packet (it answers NAK, as a busy device does):
    // queued OUT transfers stay on the bus until released, cancelled or unplugged (the
    // packets reach the console's journal at submission all the same when no device
    // thread runs).
    void holdOutTransfers(bool held);
    // Queued OUT transfers submitted and not yet reported ended (on the bus or waiting
    // for their end to be handled).
    int outTransfersOnBus() const;
    // How late queued OUT transfers were reported ended after the bus was done with
    // them (the event handler's wake-up), since the last call: mean and largest in ns.
    struct Lateness {
        qint64 count = 0;
        qint64 totalNs = 0;
        qint64 maxNs = 0;
    };
    Lateness takeLateness();
    // References held on devices (lists, ref_device, open handles) not yet dropped.
    int deviceReferences() const;
    // The handle the backend gave out for a console, or nullptr.
    libusb_device_handle *openConsole(ConsoleEmulator *console);

    int init(libusb_context **ctx) override;
    void exit(libusb_context *ctx) override;
    int has_capability(uint32_t capability) override;
    int hotplug_register_callback(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                                  int devClass, libusb_hotplug_callback_fn cb, void *userData,
                                  libusb_hotplug_callback_handle *handle) override;
    void hotplug_deregister_callback(libusb_context *ctx, libusb_hotplug_callback_handle handle) override;
    int handle_events_timeout_completed(libusb_context *ctx, struct timeval *tv, int *completed) override;
    void interrupt_event_handler(libusb_context *ctx) override;

    ssize_t get_device_list(libusb_context *ctx, libusb_device ***list) override;
    void free_device_list(libusb_device **list, int unrefDevices) override;
    libusb_device *ref_device(libusb_device *dev) override;
    void unref_device(libusb_device *dev) override;
    int get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc) override;
    int get_active_config_descriptor(libusb_device *dev, libusb_config_descriptor **config) override;
    int get_config_descriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config) override;
    void free_config_descriptor(libusb_config_descriptor *config) override;

    int open(libusb_device *dev, libusb_device_handle **handle) override;
    libusb_device_handle *open_device_with_vid_pid(libusb_context *ctx, uint16_t vendorId,
                                                   uint16_t productId) override;
    void close(libusb_device_handle *handle) override;
    libusb_device *get_device(libusb_device_handle *handle) override;
    int get_string_descriptor_ascii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                    int length) override;

    int get_configuration(libusb_device_handle *handle, int *config) override;
    int set_configuration(libusb_device_handle *handle, int config) override;
    int set_auto_detach_kernel_driver(libusb_device_handle *handle, int enable) override;
    int claim_interface(libusb_device_handle *handle, int interfaceNumber) override;
    int release_interface(libusb_device_handle *handle, int interfaceNumber) override;

    int control_transfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request, uint16_t value,
                         uint16_t index, unsigned char *data, uint16_t length, unsigned int timeout) override;
    int interrupt_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                           int *transferred, unsigned int timeout) override;

    libusb_transfer *alloc_transfer(int isoPackets) override;
    int submit_transfer(libusb_transfer *transfer) override;
    int cancel_transfer(libusb_transfer *transfer) override;
    void free_transfer(libusb_transfer *transfer) override;

    struct Device;
    struct Handle;

private:
    Device *deviceOf(libusb_device *dev) const;
    Handle *handleOf(libusb_device_handle *handle) const;
    // The console behind an open handle, looked up under the lock; transfers then run
    // without it, so a blocking interrupt read does not stall the bus.
    ConsoleEmulator *consoleOf(libusb_device_handle *handle) const;
    libusb_device_handle *openLocked(Device *device);

    struct Callback {
        libusb_hotplug_callback_handle id;
        int events;
        int vendorId;
        int productId;
        libusb_hotplug_callback_fn fn;
        void *userData;
    };
    struct Event {
        Device *device;
        libusb_hotplug_event event;
    };

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QList<std::shared_ptr<Device>> m_devices; // every device ever plugged, kept so pointers stay valid
    QList<Handle *> m_handles;
    QList<Callback> m_callbacks;
    QList<Event> m_events;
    struct Pending {
        libusb_transfer *transfer;
        qint64 dueNs; // real time it ends; 0: ended already
        bool queued; // an OUT transfer on the bus
        bool delivered; // the console has its packets (or will, on the device thread)
    };
    QList<Pending> m_pending; // submission order
    // A queued OUT transfer the held console has not taken yet; under m_mutex.
    bool heldOnBus(const Pending &pending) const { return m_outHeld && pending.queued && pending.dueNs != 0; }
    QHash<QPair<Device *, uint8_t>, qint64> m_busFree; // real time an endpoint's next slot starts
    int m_nextCallback = 1;
    bool m_hotplug = true;
    int m_initResult = 0;
    int m_contexts = 0;
    bool m_interrupted = false; // a deregistration or interrupt_event_handler woke the event handler
    bool m_outHeld = false;
    struct Delivery {
        libusb_device_handle *handle;
        uint8_t endpoint;
        QByteArray data;
        qint64 slotNs;
        qint64 intervalNs;
        int packetSize;
    };
    int deliver(const Delivery &delivery, int *transferred);
    void deviceLoop();
    void waitForDevice();
    QList<Delivery> m_deliveries; // for the device thread
    Lateness m_lateness;
    bool m_delivering = false;
    std::unique_ptr<std::thread> m_deviceThread;
    bool m_deviceStop = false;
    QWaitCondition m_deviceWake;
};

} // namespace KdEmu
