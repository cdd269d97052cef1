/*
 * Drives the console's HID interface on top of UsbDriver: init selects the configuration, finds
 * the HID interface and the endpoint parameters in configuration descriptor 0, and claims that
 * interface. Reads and writes use the fixed interrupt endpoints from UsbIds; writes go
 * synchronously, as a one-shot asynchronous report, or as queued batches. Feature and report
 * requests go over the control endpoint, addressed to the claimed interface. Everything here needs
 * a successful init first, since a failed init drops the handle again.
 */
#include "UsbHidDriver.h"

#include "UsbBackend.h"
#include "UsbIds.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cstring>

namespace KdSdk {

UsbHidDriver::UsbHidDriver(QObject *parent) : UsbDriver(parent) {}

int UsbHidDriver::scanDescriptor(uint16_t &interfaceNumber, bool &found)
{
    libusb_config_descriptor *config = nullptr;
    const int rc = getConfigDescriptor(0, &config);
    // found is cleared before any exit, so callers can rely on it even when the descriptor cannot
    // be read.
    found = false;
    if (rc != 0 || !config)
        return rc != 0 ? rc : -1;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &iface = config->interface[i];
        if (iface.num_altsetting < 1)
            continue;
        const libusb_interface_descriptor &alt = iface.altsetting[0];
        // Only the first HID interface with subclass 0 is taken; later interfaces are still
        // scanned for endpoints.
        if (alt.bInterfaceClass == LIBUSB_CLASS_HID && alt.bInterfaceSubClass == 0 && !found) {
            interfaceNumber = alt.bInterfaceNumber;
            found = true;
        }
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            // Endpoints of every interface are checked, so a later interface with the same
            // endpoint address overwrites earlier values. For the OUT endpoint a bInterval of 4
            // gives kMicroframeNs << 3, eight microframes; values outside 1..16 are clamped first.
            if (alt.endpoint[e].bEndpointAddress == UsbIds::kInterruptInEndpoint)
                m_maxPacketSize = uint8_t(alt.endpoint[e].wMaxPacketSize & 0xff);
            // 1024-byte interrupt packets exist only at high speed: 2^(bInterval-1) microframes.
            if (alt.endpoint[e].bEndpointAddress == UsbIds::kInterruptOutEndpoint)
                m_outIntervalNs = qint64(kMicroframeNs) << (std::clamp<int>(alt.endpoint[e].bInterval, 1, 16) - 1);
        }
    }
    freeConfigDescriptor(config);
    return 0;
}

int UsbHidDriver::init(libusb_device_handle *handle)
{
    if (!handle) {
        qDebug("failed to init");
        return -1;
    }
    UsbDriver::init(handle);
    UsbBackend *usb = UsbBackend::instance();

    // Setting a configuration while kernel drivers are bound fails with BUSY on
    // Linux, and setting 0 would unconfigure the console: only change it when the
    // active one differs from the console's first configuration.
    libusb_config_descriptor *config = nullptr;
    // Configuration value 1 is used when descriptor 0 cannot be read.
    int wanted = 1;
    if (getConfigDescriptor(0, &config) == 0 && config) {
        wanted = config->bConfigurationValue;
        freeConfigDescriptor(config);
    }
    int active = -1;
    // When the active configuration cannot be read, the wanted one is set anyway.
    if (getConfiguration(active) != 0 || active != wanted) {
        const int rc = setConfiguration(wanted);
        if (rc != 0) {
            qDebug("failed to set configuration");
            // deinit only drops the handle; closing it stays with the caller.
            deinit();
            return rc;
        }
    }

    uint16_t interfaceNumber = 0;
    bool found = false;
    const int rc = scanDescriptor(interfaceNumber, found);
    if (rc != 0) {
        qDebug("failed to query hid interface");
        deinit();
        return rc;
    }
    // Without a HID interface, interface 0 is claimed and used as the control requests' index.
    m_hidInterface = found ? interfaceNumber : 0;

    // The kernel's HID driver holds the interface until it is detached.
    usb->set_auto_detach_kernel_driver(handle, 1);
    // The result of the auto-detach request above is not checked; a claim that still meets a bound
    // driver fails here.
    const int claim = claimInterface(m_hidInterface);
    if (claim != 0) {
        qDebug("failed to claim interface %d", int(m_hidInterface));
        deinit();
        return claim;
    }
    return 0;
}

int UsbHidDriver::queryHidInterface(uint16_t &interfaceNumber)
{
    bool found = false;
    uint16_t number = 0;
    const int rc = scanDescriptor(number, found);
    // Runs the same scan as init, which also refreshes the cached packet size and OUT interval; 0
    // when no HID interface exists.
    interfaceNumber = found ? number : 0;
    return rc;
}

int UsbHidDriver::write(uchar *data, long length)
{
    int transferred = 0;
    const int rc = interruptTransferSync(UsbIds::kInterruptOutEndpoint, data, int(length), &transferred,
                                         kWriteTimeoutMs);
    // Success needs every byte written; a short write gives -1 even when libusb reports no error.
    return rc == 0 && transferred == length ? 0 : -1;
}

int UsbHidDriver::writeAsync(uchar *data, long length)
{
    // Returns once the report is submitted; the result arrives through writeFinished.
    return interruptTransfer(UsbIds::kInterruptOutEndpoint, data, int(length), kWriteTimeoutMs) == 0 ? 0 : -1;
}

int UsbHidDriver::writeQueued(libusb_context *context, int count, int size,
                              const std::function<void(int, uchar *)> &fill)
{
    return interruptTransferQueued(context, UsbIds::kInterruptOutEndpoint, count, size, kWriteTimeoutMs, fill);
}

std::unique_ptr<UsbDriver::QueuedWrite> UsbHidDriver::startQueuedWrite(int count, int size,
                                                                       const std::function<void(int, uchar *)> &fill,
                                                                       int *wake)
{
    return submitQueued(UsbIds::kInterruptOutEndpoint, count, size, kWriteTimeoutMs, fill, wake);
}

int UsbHidDriver::read(uchar *data, long length)
{
    // Asks for one packet of the size the scan found, capped at the receive buffer; a cached size
    // of 0 falls back to the whole buffer.
    const int ask = m_maxPacketSize ? m_maxPacketSize : int(sizeof(m_receiveBuffer));
    int transferred = 0;
    const int rc = interruptTransferSync(UsbIds::kInterruptInEndpoint, m_receiveBuffer,
                                         std::min(ask, int(sizeof(m_receiveBuffer))), &transferred, kReadTimeoutMs);
    // Copies at most length bytes and never more than arrived; the return value is libusb's code,
    // not the byte count, and a failed read leaves data untouched.
    if (rc == 0 && data && length > 0)
        std::memcpy(data, m_receiveBuffer, size_t(std::min<long>(length, transferred)));
    return rc;
}

int UsbHidDriver::hidRequest(uint8_t requestType, uint8_t request, uint16_t value, uchar *data, long length)
{
    // The length must fit the control request's 16-bit wLength.
    if (length < 0 || length > 0xffff)
        return LIBUSB_ERROR_INVALID_PARAM;
    // wIndex carries the claimed HID interface number, as HID class requests to an interface
    // require.
    return controlTransferSync(requestType, request, value, m_hidInterface, data, uint16_t(length),
                               kControlTimeoutMs);
}

int UsbHidDriver::setFeature(uchar *data, long length)
{
    // HID class SET_REPORT (0x09) from host to interface (0x21); wValue 0x0300 is report type
    // feature in the high byte and report ID 0 in the low byte.
    return hidRequest(0x21, 0x09, 0x0300, data, length);
}

int UsbHidDriver::getFeature(uchar *data, long length)
{
    // GET_REPORT (0x01) from interface to host (0xA1) for the feature report with ID 0.
    return hidRequest(0xA1, 0x01, 0x0300, data, length);
}

int UsbHidDriver::setOutputReport(uchar *data, long length)
{
    // SET_REPORT with report type 2, output, and report ID 0.
    return hidRequest(0x21, 0x09, 0x0200, data, length);
}

int UsbHidDriver::getInputReport(uchar *data, long length)
{
    // GET_REPORT with report type 1, input, and report ID 0.
    return hidRequest(0xA1, 0x01, 0x0100, data, length);
}

} // namespace KdSdk
