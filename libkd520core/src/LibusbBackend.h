/*
 * Forwards every UsbBackend call unchanged to the libusb function of the same name, so return
 * codes, ownership rules and threading are exactly libusb's. UsbBackend::instance() hands out one
 * static instance of it whenever no other backend is installed. It keeps no state of its own: the
 * context, devices, handles and transfers all belong to libusb.
 */
#pragma once

#include "UsbBackend.h"

namespace KdSdk {

// Production backend: straight calls into libusb.
class LibusbBackend : public UsbBackend {
public:
    // With a null ctx pointer libusb sets up its default context; each successful init needs a
    // matching exit on the same context.
    int init(libusb_context **ctx) override { return libusb_init(ctx); }
    void exit(libusb_context *ctx) override { libusb_exit(ctx); }
    // Nonzero when this libusb build supports the capability, for instance LIBUSB_CAP_HAS_HOTPLUG
    // before registering a hotplug callback.
    int has_capability(uint32_t capability) override { return libusb_has_capability(capability); }
    int hotplug_register_callback(libusb_context *ctx, int events, int flags, int vendorId, int productId,
                                  int devClass, libusb_hotplug_callback_fn cb, void *userData,
                                  libusb_hotplug_callback_handle *handle) override
    {
        return libusb_hotplug_register_callback(ctx, events, flags, vendorId, productId, devClass, cb, userData,
                                                handle);
    }
    void hotplug_deregister_callback(libusb_context *ctx, libusb_hotplug_callback_handle handle) override
    {
        libusb_hotplug_deregister_callback(ctx, handle);
    }
    // Handles pending events, waiting at most tv; when *completed is already nonzero it returns
    // without blocking, which lets a waiter pass the flag its transfer callback sets.
    int handle_events_timeout_completed(libusb_context *ctx, struct timeval *tv, int *completed) override
    {
        return libusb_handle_events_timeout_completed(ctx, tv, completed);
    }
    // Wakes a thread blocked in event handling on ctx, so it can return and check its own state.
    void interrupt_event_handler(libusb_context *ctx) override { libusb_interrupt_event_handler(ctx); }
    // Returns the number of devices or a negative libusb error; the list is null-terminated and
    // must go back through free_device_list.
    ssize_t get_device_list(libusb_context *ctx, libusb_device ***list) override
    {
        return libusb_get_device_list(ctx, list);
    }
    // With unrefDevices nonzero each listed device loses the reference the list held; take one
    // with ref_device first to keep using a device afterwards.
    void free_device_list(libusb_device **list, int unrefDevices) override
    {
        libusb_free_device_list(list, unrefDevices);
    }
    libusb_device *ref_device(libusb_device *dev) override { return libusb_ref_device(dev); }
    void unref_device(libusb_device *dev) override { libusb_unref_device(dev); }
    int get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc) override
    {
        return libusb_get_device_descriptor(dev, desc);
    }
    int get_active_config_descriptor(libusb_device *dev, libusb_config_descriptor **config) override
    {
        return libusb_get_active_config_descriptor(dev, config);
    }
    // Descriptors from either getter are allocated by libusb and must be released with
    // free_config_descriptor.
    int get_config_descriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config) override
    {
        return libusb_get_config_descriptor(dev, index, config);
    }
    void free_config_descriptor(libusb_config_descriptor *config) override { libusb_free_config_descriptor(config); }
    int open(libusb_device *dev, libusb_device_handle **handle) override { return libusb_open(dev, handle); }
    // Opens the first matching device and returns null when none matches or opening fails, without
    // saying which.
    libusb_device_handle *open_device_with_vid_pid(libusb_context *ctx, uint16_t vendorId,
                                                   uint16_t productId) override
    {
        return libusb_open_device_with_vid_pid(ctx, vendorId, productId);
    }
    void close(libusb_device_handle *handle) override { libusb_close(handle); }
    // Returns the handle's device without adding a reference.
    libusb_device *get_device(libusb_device_handle *handle) override { return libusb_get_device(handle); }
    // Returns the string's length in bytes or a negative libusb error.
    int get_string_descriptor_ascii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                    int length) override
    {
        return libusb_get_string_descriptor_ascii(handle, index, data, length);
    }
    int get_configuration(libusb_device_handle *handle, int *config) override
    {
        return libusb_get_configuration(handle, config);
    }
    int set_configuration(libusb_device_handle *handle, int config) override
    {
        return libusb_set_configuration(handle, config);
    }
    // Returns LIBUSB_ERROR_NOT_SUPPORTED on platforms that cannot detach kernel drivers.
    int set_auto_detach_kernel_driver(libusb_device_handle *handle, int enable) override
    {
        return libusb_set_auto_detach_kernel_driver(handle, enable);
    }
    int claim_interface(libusb_device_handle *handle, int interfaceNumber) override
    {
        return libusb_claim_interface(handle, interfaceNumber);
    }
    int release_interface(libusb_device_handle *handle, int interfaceNumber) override
    {
        return libusb_release_interface(handle, interfaceNumber);
    }
    // Returns the number of bytes moved in the data stage, or a negative libusb error.
    int control_transfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request, uint16_t value,
                         uint16_t index, unsigned char *data, uint16_t length, unsigned int timeout) override
    {
        return libusb_control_transfer(handle, requestType, request, value, index, data, length, timeout);
    }
    // Returns 0 or a negative error; *transferred holds the bytes moved even when the call times
    // out.
    int interrupt_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data, int length,
                           int *transferred, unsigned int timeout) override
    {
        return libusb_interrupt_transfer(handle, endpoint, data, length, transferred, timeout);
    }
    // isoPackets is 0 for interrupt and control transfers.
    libusb_transfer *alloc_transfer(int isoPackets) override { return libusb_alloc_transfer(isoPackets); }
    int submit_transfer(libusb_transfer *transfer) override { return libusb_submit_transfer(transfer); }
    // Cancellation is asynchronous: the transfer's callback still runs later from event handling,
    // with status LIBUSB_TRANSFER_CANCELLED.
    int cancel_transfer(libusb_transfer *transfer) override { return libusb_cancel_transfer(transfer); }
    // With LIBUSB_TRANSFER_FREE_BUFFER set, the data buffer is freed together with the transfer.
    void free_transfer(libusb_transfer *transfer) override { libusb_free_transfer(transfer); }
};

} // namespace KdSdk
