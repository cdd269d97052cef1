#pragma once

#include <libusb-1.0/libusb.h>

namespace KdSdk {

// The library's only way to USB. Each method mirrors the libusb call of the same
// name so the production backend is a 1:1 pass-through; the console emulator
// implements the same calls in process (opaque device and handle pointers are its
// own objects there).
class UsbBackend {
public:
    virtual ~UsbBackend() = default;

    virtual int init(libusb_context **ctx) = 0;
    virtual void exit(libusb_context *ctx) = 0;
    virtual int has_capability(uint32_t capability) = 0;
    virtual int hotplug_register_callback(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                                          int devClass, libusb_hotplug_callback_fn cb, void *userData,
                                          libusb_hotplug_callback_handle *handle) = 0;
    virtual void hotplug_deregister_callback(libusb_context *ctx, libusb_hotplug_callback_handle handle) = 0;
    virtual int handle_events_timeout_completed(libusb_context *ctx, struct timeval *tv, int *completed) = 0;
    virtual void interrupt_event_handler(libusb_context *ctx) = 0;

    virtual ssize_t get_device_list(libusb_context *ctx, libusb_device ***list) = 0;
    virtual void free_device_list(libusb_device **list, int unrefDevices) = 0;
    virtual libusb_device *ref_device(libusb_device *dev) = 0;
    virtual void unref_device(libusb_device *dev) = 0;
    virtual int get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc) = 0;
    virtual int get_active_config_descriptor(libusb_device *dev, libusb_config_descriptor **config) = 0;
    virtual int get_config_descriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config) = 0;
    virtual void free_config_descriptor(libusb_config_descriptor *config) = 0;

    virtual int open(libusb_device *dev, libusb_device_handle **handle) = 0;
    virtual libusb_device_handle *open_device_with_vid_pid(libusb_context *ctx, uint16_t vendorId,
                                                           uint16_t productId) = 0;
    virtual void close(libusb_device_handle *handle) = 0;
    virtual libusb_device *get_device(libusb_device_handle *handle) = 0;
    virtual int get_string_descriptor_ascii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                            int length) = 0;

    virtual int get_configuration(libusb_device_handle *handle, int *config) = 0;
    virtual int set_configuration(libusb_device_handle *handle, int config) = 0;
    virtual int set_auto_detach_kernel_driver(libusb_device_handle *handle, int enable) = 0;
    virtual int claim_interface(libusb_device_handle *handle, int interfaceNumber) = 0;
    virtual int release_interface(libusb_device_handle *handle, int interfaceNumber) = 0;

    virtual int control_transfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request, uint16_t value,
                                 uint16_t index, unsigned char *data, uint16_t length, unsigned int timeout) = 0;
    virtual int interrupt_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                                   int length, int *transferred, unsigned int timeout) = 0;

    // Asynchronous transfers: completion calls transfer->callback from handle_events
    // (libusb) or from the backend's own completion path (emulator).
    virtual libusb_transfer *alloc_transfer(int isoPackets) = 0;
    virtual int submit_transfer(libusb_transfer *transfer) = 0;
    virtual int cancel_transfer(libusb_transfer *transfer) = 0;
    virtual void free_transfer(libusb_transfer *transfer) = 0;

    // The backend every part of the library uses. Defaults to libusb; tests and the
    // emulated run install theirs before the device manager or a core is created.
    static UsbBackend *instance();
    static void setInstance(UsbBackend *backend); // not owned; nullptr restores libusb
};

} // namespace KdSdk
