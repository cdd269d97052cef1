/*
 * Speaks to the audio processor's DFU interface over control transfers. init finds the DFU-class
 * interface in the active configuration, claims it with automatic kernel-driver detach, and every
 * later call goes through request() with a fixed time-out. Standard requests are addressed to the
 * claimed interface number. A caller must init successfully first, since dfuInterface stays 0
 * until then.
 */
#include "UsbXmosDfuDriver.h"

#include "UsbBackend.h"

#include <QtCore/QDebug>

namespace KdSdk {

namespace {
constexpr uint8_t kToDevice = 0x21; // class request, interface, host to device
constexpr uint8_t kFromDevice = 0xA1; // class request, interface, device to host
constexpr uint8_t kDfuDetach = 0;
constexpr uint8_t kDfuDownload = 1;
constexpr uint8_t kDfuUpload = 2;
constexpr uint8_t kDfuGetStatus = 3;
constexpr uint8_t kDfuClearStatus = 4;
constexpr uint8_t kDfuGetState = 5;
constexpr uint8_t kDfuAbort = 6;
constexpr uint8_t kResetDevice = 0xF0;
constexpr uint8_t kRevertFactory = 0xF1;
constexpr uint8_t kResetIntoDfu = 0xF2;
constexpr uint8_t kResetFromDfu = 0xF3;
constexpr uint8_t kSaveState = 0xF5;
constexpr uint8_t kRestoreState = 0xF6;
constexpr uint8_t kDfuClass = 0xFE;
constexpr uint8_t kDfuSubClass = 0x01;
constexpr int kStatusBytes = 6;
} // namespace

UsbXmosDfuDriver::UsbXmosDfuDriver(QObject *parent)
    : UsbDriver(parent)
{
}

// Releases the interface only when init claimed it, so a failed init leaves nothing to release
// here.
UsbXmosDfuDriver::~UsbXmosDfuDriver()
{
    if (m_handle && m_claimed)
        releaseInterface(dfuInterface);
    m_claimed = false;
}

int UsbXmosDfuDriver::init(libusb_device_handle *handle)
{
    if (!handle) {
        qDebug("failed to init");
        return -1;
    }
    // The base gets the handle before the descriptor lookup and claim below; if either fails,
    // deinit runs before the error is passed back.
    UsbDriver::init(handle);
    uint16_t number = 0;
    int rc = queryDfuInterface(number);
    if (rc != 0) {
        qDebug("failed to query dfu interface");
        deinit();
        return rc;
    }
    dfuInterface = number;
    UsbBackend::instance()->set_auto_detach_kernel_driver(handle, 1);
    rc = claimInterface(dfuInterface);
    if (rc != 0) {
        qDebug("failed to claim interface");
        deinit();
        return rc;
    }
    m_claimed = true;
    return 0;
}

int UsbXmosDfuDriver::queryDfuInterface(uint16_t &interfaceNumber)
{
    libusb_config_descriptor *config = nullptr;
    if (getActiveConfigDescriptor(&config) != 0 || !config)
        return LIBUSB_ERROR_IO;
    // Only each interface's first alternate setting is checked for the DFU class and subclass, and
    // the loop position becomes the interface number.
    int found = -1;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &iface = config->interface[i];
        if (iface.num_altsetting < 1)
            continue;
        const libusb_interface_descriptor &alt = iface.altsetting[0];
        if (alt.bInterfaceClass == kDfuClass && alt.bInterfaceSubClass == kDfuSubClass)
            found = i; // the last one wins
    }
    // The descriptor is freed before the result is decided, so both the found and the not-found
    // paths release it.
    freeConfigDescriptor(config);
    if (found < 0)
        return LIBUSB_ERROR_NOT_FOUND;
    interfaceNumber = uint16_t(found);
    return 0;
}

int UsbXmosDfuDriver::request(
    uint8_t requestType, uint8_t req, uint16_t value, uint16_t index, uint8_t *data, uint16_t length)
{
    return controlTransferSync(requestType, req, value, index, data, length, kTimeoutMs);
}

int UsbXmosDfuDriver::detach(uint16_t timeout)
{
    return request(kToDevice, kDfuDetach, timeout, dfuInterface, nullptr, 0);
}

int UsbXmosDfuDriver::download(uint16_t block, uint16_t length, uint8_t *data)
{
    // A non-zero length needs a buffer, while a zero length with no data is allowed; in DFU a
    // zero-length download marks the end of the image.
    if (length > 0 && !data)
        return LIBUSB_ERROR_INVALID_PARAM;
    return request(kToDevice, kDfuDownload, block, dfuInterface, data, length);
}

int UsbXmosDfuDriver::upload(uint16_t block, uint16_t length, uint8_t *data)
{
    if (length > 0 && !data)
        return LIBUSB_ERROR_INVALID_PARAM;
    return request(kFromDevice, kDfuUpload, block, dfuInterface, data, length);
}

int UsbXmosDfuDriver::getStatus(uint8_t &status, uint32_t &pollTimeout, uint8_t &state, uint8_t &stringIndex)
{
    uint8_t reply[kStatusBytes] = {};
    const int rc = request(kFromDevice, kDfuGetStatus, 0, dfuInterface, reply, kStatusBytes);
    if (rc < 0)
        return rc;
    // Here rc is the byte count; a reply under 6 bytes is rejected rather than read as partly
    // zero.
    if (rc < kStatusBytes)
        return LIBUSB_ERROR_IO; // a short status is no status
    status = reply[0];
    // The poll time-out is three little-endian bytes: bytes 0x10, 0x27, 0x00 give 0x2710, that is
    // 10000.
    pollTimeout = uint32_t(reply[1]) | (uint32_t(reply[2]) << 8) | (uint32_t(reply[3]) << 16);
    state = reply[4];
    stringIndex = reply[5];
    return rc;
}

int UsbXmosDfuDriver::clearStatus()
{
    return request(kToDevice, kDfuClearStatus, 0, dfuInterface, nullptr, 0);
}

int UsbXmosDfuDriver::getState(uint8_t *state)
{
    if (!state)
        return LIBUSB_ERROR_INVALID_PARAM;
    const int rc = request(kFromDevice, kDfuGetState, 0, dfuInterface, state, 1);
    // A transfer that returns no byte leaves *state unwritten, so zero becomes an I/O error; a
    // positive count is returned as is.
    return rc == 0 ? LIBUSB_ERROR_IO : rc;
}

int UsbXmosDfuDriver::abort()
{
    return request(kToDevice, kDfuAbort, 0, dfuInterface, nullptr, 0);
}

int UsbXmosDfuDriver::resetDevice()
{
    // Sent with index 0 instead of the DFU interface number, as revertFactory is too.
    return request(kToDevice, kResetDevice, 0, 0, nullptr, 0);
}

int UsbXmosDfuDriver::revertFactory()
{
    return request(kToDevice, kRevertFactory, 0, 0, nullptr, 0);
}

int UsbXmosDfuDriver::resetIntoDfu()
{
    return request(kToDevice, kResetIntoDfu, 0, dfuInterface, nullptr, 0);
}

int UsbXmosDfuDriver::resetFromDfu()
{
    return request(kToDevice, kResetFromDfu, 0, dfuInterface, nullptr, 0);
}

int UsbXmosDfuDriver::saveState()
{
    return request(kToDevice, kSaveState, 0, dfuInterface, nullptr, 0);
}

int UsbXmosDfuDriver::restoreState()
{
    return request(kToDevice, kRestoreState, 0, dfuInterface, nullptr, 0);
}

} // namespace KdSdk
