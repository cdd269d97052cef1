#pragma once

#include <QtCore/QObject>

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

signals:
    void writeFinished(int length);

protected:
    libusb_device_handle *m_handle = nullptr;

private:
    static void LIBUSB_CALL transferCallback(libusb_transfer *transfer);
};

} // namespace KdSdk
