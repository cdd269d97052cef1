#pragma once

#include "UsbDriver.h"

namespace KdSdk {

// The audio processor's USB device firmware upgrade interface: the DFU 1.1 class
// requests plus the processor's own reset and state requests. Every request goes to
// the interface found by init(); each method returns the libusb result.
class UsbXmosDfuDriver : public UsbDriver {
    Q_OBJECT
public:
    // DFU 1.1 states the update needs to tell apart.
    static constexpr uint8_t kStateDfuIdle = 2;
    static constexpr uint8_t kStateDownloadSync = 3;
    static constexpr uint8_t kStateDownloadBusy = 4;
    static constexpr uint8_t kStateDownloadIdle = 5;
    static constexpr uint8_t kStateManifest = 7;
    static constexpr uint8_t kStateError = 10;
    // A device that stops answering must not hold the upgrade thread forever.
    static constexpr uint kTimeoutMs = 5000;

    explicit UsbXmosDfuDriver(QObject *parent = nullptr);
    ~UsbXmosDfuDriver() override;

    int init(libusb_device_handle *handle) override;
    int queryDfuInterface(uint16_t &interfaceNumber);
    uint16_t interfaceNumber() const { return dfuInterface; }

    int detach(uint16_t timeout);
    int download(uint16_t block, uint16_t length, uint8_t *data);
    int upload(uint16_t block, uint16_t length, uint8_t *data);
    int getStatus(uint8_t &status, uint32_t &pollTimeout, uint8_t &state, uint8_t &stringIndex);
    int clearStatus();
    int getState(uint8_t *state);
    int abort();
    int resetDevice();
    int revertFactory();
    int resetIntoDfu();
    int resetFromDfu();
    int saveState();
    int restoreState();

private:
    int request(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data, uint16_t length);

    uint16_t dfuInterface = 0;
    bool m_claimed = false;
};

} // namespace KdSdk
