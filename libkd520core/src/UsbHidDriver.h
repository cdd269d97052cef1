#pragma once

#include "UsbDriver.h"

namespace KdSdk {

// The console's HID interface: feature reports for commands, interrupt IN for
// input reports, interrupt OUT for screen frame packets.
class UsbHidDriver : public UsbDriver {
    Q_OBJECT
public:
    // Finite time-outs: a console that stops answering must not freeze every command.
    static constexpr uint kControlTimeoutMs = 1000;
    static constexpr uint kReadTimeoutMs = 1000;
    static constexpr uint kWriteTimeoutMs = 1000;
    static constexpr qint64 kMicroframeNs = 125000;

    explicit UsbHidDriver(QObject *parent = nullptr);

    int init(libusb_device_handle *handle) override;
    int queryHidInterface(uint16_t &interfaceNumber);
    uint16_t hidInterface() const { return m_hidInterface; }

    int write(uchar *data, long length);
    int writeAsync(uchar *data, long length);
    // `count` packets of `size` bytes to the OUT endpoint, queued at once (see
    // interruptTransferQueued); 0 or -1.
    int writeQueued(libusb_context *context, int count, int size, const std::function<void(int, uchar *)> &fill);
    // The same without waiting: the write on its way to the OUT endpoint (see
    // submitQueued), or nullptr.
    std::unique_ptr<QueuedWrite> startQueuedWrite(int count, int size, const std::function<void(int, uchar *)> &fill,
                                                  int *wake);
    // The OUT endpoint's polling interval in nanoseconds (a high-speed endpoint's
    // bInterval), 0 before the descriptor was read: the host controller sends at most
    // one packet per interval.
    qint64 outIntervalNs() const { return m_outIntervalNs; }
    int read(uchar *data, long length);

    int setFeature(uchar *data, long length);
    int getFeature(uchar *data, long length);
    int setOutputReport(uchar *data, long length);
    int getInputReport(uchar *data, long length);

private:
    int scanDescriptor(uint16_t &interfaceNumber, bool &found);
    int hidRequest(uint8_t requestType, uint8_t request, uint16_t value, uchar *data, long length);

    uint16_t m_hidInterface = 0;
    uint8_t m_maxPacketSize = 0;
    qint64 m_outIntervalNs = 0;
    uchar m_receiveBuffer[512] = {};
};

} // namespace KdSdk
