#pragma once

#include <QtCore/QObject>

#include <functional>

#include <libusb-1.0/libusb.h>

namespace KdSdk {

// Holds one USB device handle and wraps the calls the console needs. Owns the
// handle from init() until deinit() or destruction.
class UsbDriver : public QObject {
    Q_OBJECT
public:
    explicit UsbDriver(QObject *parent = nullptr);
    ~UsbDriver() override;

    virtual int init(libusb_device_handle *handle);
    int deinit();
    libusb_device_handle *handle() const { return m_handle; }

    int setConfiguration(int configuration);
    int getConfiguration(int &configuration);
    int claimInterface(int interfaceNumber);
    int releaseInterface(int interfaceNumber);
    int getDeviceDescriptor(libusb_device_descriptor *descriptor);
    int getActiveConfigDescriptor(libusb_config_descriptor **descriptor);
    int getConfigDescriptor(uint8_t index, libusb_config_descriptor **descriptor);
    void freeConfigDescriptor(libusb_config_descriptor *descriptor);

    int interruptTransfer(uint8_t endpoint, uchar *data, int length, uint timeout);
    int controlTransferSync(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uchar *data,
                            uint16_t length, uint timeout);
    int interruptTransferSync(uint8_t endpoint, uchar *data, int length, int *transferred, uint timeout);
    // Sends `count` packets of `size` bytes (the endpoint's packet size) to an OUT
    // endpoint, all queued at once, and returns when they have gone: the host
    // controller spaces them (one per polling interval of the endpoint) while this
    // thread sleeps in libusb's event handling of `context`. `fill` (index, buffer)
    // writes packet `index`. Returns 0, or -1 when the transfer failed; a failed packet
    // ends it, and the rest of the packets are not sent.
    int interruptTransferQueued(libusb_context *context, uint8_t endpoint, int count, int size, uint timeout,
                                const std::function<void(int, uchar *)> &fill);

signals:
    void writeFinished(int length);

protected:
    libusb_device_handle *m_handle = nullptr;

private:
    static void LIBUSB_CALL transferCallback(libusb_transfer *transfer);
};

} // namespace KdSdk
