#pragma once

#include <QtCore/QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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
    // One OUT transfer of whole packets handed to the host controller, which sends one
    // packet of it per polling interval of the endpoint. It ends inside libusb's event
    // handling, on whichever thread runs it: `done` is set then, and so is `*wake` (the
    // flag a thread waiting in the event handling passes as its completed flag).
    struct QueuedWrite {
        std::vector<uchar> buffer;
        libusb_transfer *transfer = nullptr;
        int *wake = nullptr;
        std::atomic<bool> done { false };
        libusb_transfer_status status = LIBUSB_TRANSFER_ERROR; // valid once done
        int actual = 0;
        bool succeeded() const { return done && status == LIBUSB_TRANSFER_COMPLETED && actual == int(buffer.size()); }
        ~QueuedWrite(); // frees the transfer; only once done (or when it was never submitted)
    };
    // Fills `count` packets of `size` bytes (`fill` (index, buffer) writes packet
    // `index`) and submits them to an OUT endpoint as one transfer; returns it on its
    // way, or nullptr when it could not be submitted. Its time-out is `timeout` plus
    // 1 ms per packet.
    std::unique_ptr<QueuedWrite> submitQueued(uint8_t endpoint, int count, int size, uint timeout,
                                              const std::function<void(int, uchar *)> &fill, int *wake);
    // Asks libusb to end a queued write still on the bus; it ends (cancelled) through
    // the event handling like any other.
    static void cancelQueued(QueuedWrite &write);
    // Sends `count` packets of `size` bytes to an OUT endpoint, all queued at once, and
    // returns when they have gone, sleeping in libusb's event handling of `context`
    // meanwhile. Returns 0, or -1 when the transfer failed; a failed packet ends it, and
    // the rest of the packets are not sent.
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
