/*
 * Wraps one libusb device handle with calls that all go through UsbBackend::instance(), so the
 * same code runs on libusb or on an installed backend. Descriptor and configuration calls fold any
 * libusb error into -1, while the two synchronous transfers return libusb's own result.
 * Asynchronous writes come in two forms: interruptTransfer copies one report into a transfer that
 * frees itself and reports through writeFinished, and queued writes pack many packets into one
 * transfer tracked by a QueuedWrite, whose done flag and wake pointer are the state shared with
 * the event-handling thread.
 */
#include "UsbDriver.h"

#include "UsbBackend.h"

#include <QtCore/QDebug>

#include <cstring>
#include <memory>
#include <vector>

namespace KdSdk {

UsbDriver::UsbDriver(QObject *parent) : QObject(parent) {}

UsbDriver::~UsbDriver()
{
    qDebug("%s", "~UsbDriver");
    // Only a handle still held is closed; after deinit the pointer is already null and the handle
    // stays with whoever passed it in.
    if (m_handle) {
        qDebug("close handle %p", static_cast<void *>(m_handle));
        UsbBackend::instance()->close(m_handle);
        m_handle = nullptr;
    }
}

// Takes the handle as given, even null; the calls that use it check m_handle and return -1 while
// it is null.
int UsbDriver::init(libusb_device_handle *handle)
{
    m_handle = handle;
    return 0;
}

int UsbDriver::deinit()
{
    m_handle = nullptr;
    return 0;
}

int UsbDriver::setConfiguration(int configuration)
{
    if (!m_handle)
        return -1;
    return UsbBackend::instance()->set_configuration(m_handle, configuration) == 0 ? 0 : -1;
}

int UsbDriver::getConfiguration(int &configuration)
{
    if (!m_handle)
        return -1;
    return UsbBackend::instance()->get_configuration(m_handle, &configuration) == 0 ? 0 : -1;
}

int UsbDriver::claimInterface(int interfaceNumber)
{
    if (!m_handle)
        return -1;
    return UsbBackend::instance()->claim_interface(m_handle, interfaceNumber) == 0 ? 0 : -1;
}

int UsbDriver::releaseInterface(int interfaceNumber)
{
    if (!m_handle)
        return -1;
    return UsbBackend::instance()->release_interface(m_handle, interfaceNumber) == 0 ? 0 : -1;
}

int UsbDriver::getDeviceDescriptor(libusb_device_descriptor *descriptor)
{
    if (!m_handle)
        return -1;
    UsbBackend *usb = UsbBackend::instance();
    // get_device adds no reference, so the device is used only while the open handle keeps it.
    return usb->get_device_descriptor(usb->get_device(m_handle), descriptor) == 0 ? 0 : -1;
}

int UsbDriver::getActiveConfigDescriptor(libusb_config_descriptor **descriptor)
{
    if (!m_handle)
        return -1;
    UsbBackend *usb = UsbBackend::instance();
    return usb->get_active_config_descriptor(usb->get_device(m_handle), descriptor) == 0 ? 0 : -1;
}

int UsbDriver::getConfigDescriptor(uint8_t index, libusb_config_descriptor **descriptor)
{
    if (!m_handle)
        return -1;
    UsbBackend *usb = UsbBackend::instance();
    return usb->get_config_descriptor(usb->get_device(m_handle), index, descriptor) == 0 ? 0 : -1;
}

void UsbDriver::freeConfigDescriptor(libusb_config_descriptor *descriptor)
{
    if (descriptor)
        UsbBackend::instance()->free_config_descriptor(descriptor);
}

int UsbDriver::interruptTransfer(uint8_t endpoint, uchar *data, int length, uint timeout)
{
    if (!m_handle || length < 0)
        return -1;
    UsbBackend *usb = UsbBackend::instance();
    libusb_transfer *transfer = usb->alloc_transfer(0);
    if (!transfer)
        return -1;
    // A zero-length transfer still gets a one-byte buffer, so malloc has a size to allocate; the
    // transfer's length stays 0.
    auto *buffer = static_cast<uchar *>(std::malloc(length > 0 ? size_t(length) : 1));
    if (!buffer) {
        usb->free_transfer(transfer);
        return -1;
    }
    // Only OUT data is copied, so the caller's buffer can be reused as soon as this returns.
    if (!(endpoint & LIBUSB_ENDPOINT_IN) && data && length > 0)
        std::memcpy(buffer, data, size_t(length));
    libusb_fill_interrupt_transfer(transfer, m_handle, endpoint, buffer, length, &UsbDriver::transferCallback, this,
                                   timeout);
    // From here the buffer belongs to the transfer: freeing the transfer, in the callback or after
    // a failed submit, frees it too.
    transfer->flags |= LIBUSB_TRANSFER_FREE_BUFFER;
    const int rc = usb->submit_transfer(transfer);
    if (rc < 0)
        usb->free_transfer(transfer);
    // Returns 0 once submitted; the outcome arrives later through writeFinished.
    return rc < 0 ? rc : 0;
}

namespace {
constexpr int kQueuedErrorLimit = 10;

void LIBUSB_CALL queuedWriteEnded(libusb_transfer *transfer)
{
    auto *write = static_cast<UsbDriver::QueuedWrite *>(transfer->user_data);
    // wake is copied out before done is set, because after that the write may already be freed.
    int *wake = write->wake;
    write->status = transfer->status;
    write->actual = transfer->actual_length;
    // Once done is set, the waiting thread may free the write and the transfer at once.
    write->done = true;
    if (wake)
        __atomic_store_n(wake, 1, __ATOMIC_RELEASE);
}
} // namespace

UsbDriver::QueuedWrite::~QueuedWrite()
{
    if (transfer)
        UsbBackend::instance()->free_transfer(transfer);
}

std::unique_ptr<UsbDriver::QueuedWrite> UsbDriver::submitQueued(uint8_t endpoint, int count, int size, uint timeout,
                                                                 const std::function<void(int, uchar *)> &fill,
                                                                 int *wake)
{
    // IN endpoints are refused: the buffer is only ever filled, never read back.
    if (!m_handle || count <= 0 || size <= 0 || (endpoint & LIBUSB_ENDPOINT_IN))
        return nullptr;
    UsbBackend *usb = UsbBackend::instance();
    auto write = std::make_unique<QueuedWrite>();
    write->transfer = usb->alloc_transfer(0);
    if (!write->transfer)
        return nullptr;
    write->wake = wake;
    // Packets sit back to back, packet i at i * size: count 4 and size 64 give a 256-byte buffer
    // with packet 2 at byte 128.
    write->buffer.resize(size_t(count) * size_t(size));
    for (int i = 0; i < count; ++i)
        fill(i, write->buffer.data() + size_t(i) * size_t(size));
    // One transfer of whole packets: the host controller sends one packet of it per
    // polling interval and reports the end once, so its thread wakes once per batch.
    const uint total = timeout == 0 ? 0 : timeout + uint(count);
    libusb_fill_interrupt_transfer(write->transfer, m_handle, endpoint, write->buffer.data(),
                                   int(write->buffer.size()), &queuedWriteEnded, write.get(), total);
    if (usb->submit_transfer(write->transfer) < 0)
        return nullptr; // never submitted: freed with the write
    return write;
}

void UsbDriver::cancelQueued(QueuedWrite &write)
{
    // A finished write is not cancelled; a cancelled one still ends through queuedWriteEnded.
    if (write.transfer && !write.done)
        UsbBackend::instance()->cancel_transfer(write.transfer);
}

int UsbDriver::interruptTransferQueued(libusb_context *context, uint8_t endpoint, int count, int size, uint timeout,
                                       const std::function<void(int, uchar *)> &fill)
{
    if (!m_handle || count < 0 || size <= 0 || (endpoint & LIBUSB_ENDPOINT_IN))
        return -1;
    // Nothing to send: success without touching the bus.
    if (count == 0)
        return 0;
    // ended is both the wake flag handed to submitQueued and the completed flag for event
    // handling, so the wait returns as soon as this write's callback runs.
    int ended = 0;
    std::unique_ptr<QueuedWrite> write = submitQueued(endpoint, count, size, timeout, fill, &ended);
    if (!write)
        return -1;
    UsbBackend *usb = UsbBackend::instance();
    int errors = 0;
    // Loops on done rather than on ended, so an event round that returns early or after its
    // one-second time-out simply checks again.
    while (!write->done) {
        timeval tv { 1, 0 };
        if (usb->handle_events_timeout_completed(context, &tv, &ended) >= 0)
            continue;
        qDebug("queued transfer: event handling failed");
        // After an event-handling error the write is cancelled but still awaited, since its
        // callback must run before the write may be freed.
        cancelQueued(*write);
        if (++errors >= kQueuedErrorLimit && !write->done) {
            // The transfer still points at the buffer: leaving both is safer than
            // freeing memory libusb may still write to.
            qDebug("queued transfer abandoned");
            write.release();
            return -1;
        }
    }
    // Success needs a completed status and every byte of every packet sent; a short, timed-out or
    // cancelled transfer gives -1.
    return write->succeeded() ? 0 : -1;
}

void LIBUSB_CALL UsbDriver::transferCallback(libusb_transfer *transfer)
{
    auto *self = static_cast<UsbDriver *>(transfer->user_data);
    // Any status other than completed, time-out and cancellation included, is reported as -1.
    const int length = transfer->status == LIBUSB_TRANSFER_COMPLETED ? transfer->actual_length : -1;
    // The transfer and, through LIBUSB_TRANSFER_FREE_BUFFER, its copied buffer are freed before
    // the signal, so receivers get only the length.
    UsbBackend::instance()->free_transfer(transfer);
    // Emitted on the thread handling libusb events; receivers living in other threads get it
    // queued.
    if (self)
        emit self->writeFinished(length);
}

int UsbDriver::controlTransferSync(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uchar *data,
                                   uint16_t length, uint timeout)
{
    if (!m_handle)
        return -1;
    // Returns libusb's result unchanged: the bytes transferred or a negative error.
    return UsbBackend::instance()->control_transfer(m_handle, requestType, request, value, index, data, length,
                                                    timeout);
}

int UsbDriver::interruptTransferSync(uint8_t endpoint, uchar *data, int length, int *transferred, uint timeout)
{
    if (!m_handle)
        return -1;
    return UsbBackend::instance()->interrupt_transfer(m_handle, endpoint, data, length, transferred, timeout);
}

} // namespace KdSdk
