/*
 * Implements the libusb calls in-process on top of ConsoleEmulator objects. Devices and handles
 * are heap objects whose addresses are cast to libusb_device and libusb_device_handle, and
 * incoming pointers are looked up in m_devices or m_handles before use. Synchronous calls go
 * straight to the console. Submitted transfers are finished at submit time but parked in
 * m_pending, and their callbacks run only in handle_events_timeout_completed, once their bus time
 * has passed, after any queued hot-plug events. OUT interrupt transfers get per-endpoint slots
 * that model high-speed polling and may be handed over on a device thread; one mutex guards all of
 * this and is released around console calls and user callbacks.
 */
#include "EmulatedUsbBackend.h"

#include "KdClock.h"

#include <QtCore/QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace KdEmu {

// One plug-in of a console. After unplug, attached turns false but the object stays in m_devices,
// so old pointers still resolve. refs counts list entries, explicit refs and open handles.
struct EmulatedUsbBackend::Device {
    ConsoleEmulator *console = nullptr;
    bool attached = false;
    int refs = 0;
};

struct EmulatedUsbBackend::Handle {
    // autoDetach is stored by set_auto_detach_kernel_driver and passed on to claimInterface.
    Device *device = nullptr;
    bool autoDetach = false;
};

namespace {
// A fake context pointer: callers only pass it back.
libusb_context *const kContext = reinterpret_cast<libusb_context *>(0x1);

// The bus runs on real time whatever clock the library uses.
qint64 realNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

EmulatedUsbBackend::EmulatedUsbBackend() = default;

EmulatedUsbBackend::~EmulatedUsbBackend()
{
    // The device thread is joined before the handles are deleted, so no running delivery can look
    // up a freed handle.
    setDeviceThread(false);
    qDeleteAll(m_handles);
}

void EmulatedUsbBackend::setDeviceThread(bool enabled)
{
    // Does nothing when the thread is already in the requested state.
    if (enabled == bool(m_deviceThread))
        return;
    if (enabled) {
        m_deviceStop = false;
        m_deviceThread = std::make_unique<std::thread>([this] { deviceLoop(); });
        return;
    }
    {
        // The stop flag is set under the mutex and the loop is woken. The join happens outside the
        // mutex, because the loop needs the mutex to see the flag and leave.
        QMutexLocker lock(&m_mutex);
        m_deviceStop = true;
        m_deviceWake.wakeAll();
    }
    m_deviceThread->join();
    m_deviceThread.reset();
}

void EmulatedUsbBackend::deviceLoop()
{
    QMutexLocker lock(&m_mutex);
    while (!m_deviceStop) {
        if (m_deliveries.isEmpty()) {
            m_deviceWake.wait(&m_mutex);
            continue;
        }
        // Deliveries are handed over first in, first out. m_delivering marks one in flight while
        // the lock is released, so waitForDevice() does not return mid-delivery.
        const Delivery delivery = m_deliveries.takeFirst();
        m_delivering = true;
        lock.unlock();
        int transferred = 0;
        // The result is not used here, because in thread mode submit_transfer has already marked
        // the transfer completed.
        deliver(delivery, &transferred);
        lock.relock();
        m_delivering = false;
        m_deviceWake.wakeAll();
    }
}

EmulatedUsbBackend::Lateness EmulatedUsbBackend::takeLateness()
{
    QMutexLocker lock(&m_mutex);
    // Returns the lateness gathered so far and resets it to zero.
    return std::exchange(m_lateness, {});
}

void EmulatedUsbBackend::waitForDevice()
{
    QMutexLocker lock(&m_mutex);
    // Returns at once when there is no device thread or it is stopping. Otherwise it waits until
    // the queue is empty and nothing is in flight.
    while (m_deviceThread && !m_deviceStop && (m_delivering || !m_deliveries.isEmpty()))
        m_deviceWake.wait(&m_mutex);
}

// Hands a queued OUT transfer's packets to the console, without the bus lock; returns
// the console's result for the first packet that failed, or 0.
int EmulatedUsbBackend::deliver(const Delivery &delivery, int *transferred)
{
    // Each packet's journal time is its slot on the bus when the library runs on the
    // system clock; on a test's virtual clock, the moment it is handed over.
    KdSdk::KdClock *clock = KdSdk::KdClock::instance();
    const bool systemClock = dynamic_cast<KdSdk::SystemClock *>(clock) != nullptr;
    ConsoleEmulator *console = consoleOf(delivery.handle);
    const int length = delivery.data.size();
    // A packet size of 0 (endpoint not found) sends the whole buffer as one packet. For example,
    // 100 bytes with 64-byte packets go as 64 bytes at slotNs and 36 bytes at slotNs + intervalNs.
    const int packetSize = delivery.packetSize > 0 ? delivery.packetSize : std::max(1, length);
    const auto *data = reinterpret_cast<const uint8_t *>(delivery.data.constData());
    // If the handle has been closed, no console is called and kErrorNoDevice is returned.
    int rc = console ? 0 : ConsoleEmulator::kErrorNoDevice;
    *transferred = 0;
    // max(1, length) makes an empty buffer still produce one zero-length packet. The loop stops at
    // the first packet that fails.
    for (int offset = 0, index = 0; rc == 0 && offset < std::max(1, length); offset += packetSize, ++index) {
        int sent = 0;
        const qint64 at = systemClock ? delivery.slotNs + index * delivery.intervalNs : clock->nowNs();
        rc = console->interruptOut(delivery.endpoint, data + offset, std::min(packetSize, length - offset), &sent, at);
        *transferred += sent;
    }
    return rc;
}

void EmulatedUsbBackend::plug(ConsoleEmulator *console)
{
    QMutexLocker lock(&m_mutex);
    console->setUnplugged(false);
    // Each plug makes a new Device, so a re-enumerated console shows up as a new libusb_device and
    // the old one stays detached.
    auto device = std::make_shared<Device>();
    device->console = console;
    device->attached = true;
    m_devices.append(device);
    // As with libusb, only a live context sees hot-plug events.
    if (m_contexts > 0)
        m_events.append({device.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
    m_wake.wakeAll();
}

void EmulatedUsbBackend::unplug(ConsoleEmulator *console)
{
    QMutexLocker lock(&m_mutex);
    console->setUnplugged(true);
    for (const auto &device : m_devices) {
        if (device->console == console && device->attached) {
            device->attached = false;
            if (m_contexts > 0)
                m_events.append({device.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT});
        }
    }
    // Transfers still on the bus end at once with the device gone, as the host
    // controller gives them back when the port goes away.
    const qint64 now = realNowNs();
    // Queued transfers still on the bus, or held, get dueNs 0. That makes them due at once, so the
    // next event handling completes them with NO_DEVICE.
    for (Pending &pending : m_pending) {
        const Handle *handle = handleOf(pending.transfer->dev_handle);
        if (pending.queued && pending.dueNs != 0 && (pending.dueNs > now || m_outHeld) && handle
            && handle->device->console == console) {
            pending.dueNs = 0;
            pending.transfer->status = LIBUSB_TRANSFER_NO_DEVICE;
            pending.transfer->actual_length = 0;
        }
    }
    m_wake.wakeAll();
}

void EmulatedUsbBackend::holdOutTransfers(bool held)
{
    QMutexLocker lock(&m_mutex);
    // Wakes event handling so a waiting thread looks again at which transfers are held.
    m_outHeld = held;
    m_wake.wakeAll();
}

int EmulatedUsbBackend::outTransfersOnBus() const
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    // Counts every queued OUT entry still in m_pending, whether or not it has been delivered or is
    // due.
    for (const Pending &pending : m_pending)
        count += pending.queued;
    return count;
}

void EmulatedUsbBackend::interrupt_event_handler(libusb_context *)
{
    QMutexLocker lock(&m_mutex);
    // Makes one waiting event handling return early; that call clears the flag again.
    m_interrupted = true;
    m_wake.wakeAll();
}

void EmulatedUsbBackend::reenumerate(ConsoleEmulator *device, const std::function<void()> &whileAway)
{
    // Unplug comes first, so pending transfers fail and a LEFT event is queued. whileAway then
    // changes the console, and plug queues ARRIVED with the new ids.
    unplug(device);
    if (whileAway)
        whileAway();
    plug(device);
}

void EmulatedUsbBackend::setHotplugCapability(bool capable)
{
    QMutexLocker lock(&m_mutex);
    m_hotplug = capable;
}

void EmulatedUsbBackend::setInitResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_initResult = result;
}

int EmulatedUsbBackend::openHandles() const
{
    QMutexLocker lock(&m_mutex);
    return m_handles.size();
}

int EmulatedUsbBackend::deviceReferences() const
{
    QMutexLocker lock(&m_mutex);
    int refs = 0;
    for (const auto &device : m_devices)
        refs += device->refs;
    return refs;
}

libusb_device_handle *EmulatedUsbBackend::openConsole(ConsoleEmulator *console)
{
    QMutexLocker lock(&m_mutex);
    for (const auto &device : m_devices) {
        if (device->console == console && device->attached)
            return openLocked(device.get());
    }
    return nullptr;
}

EmulatedUsbBackend::Device *EmulatedUsbBackend::deviceOf(libusb_device *dev) const
{
    auto *device = reinterpret_cast<Device *>(dev);
    for (const auto &known : m_devices) {
        if (known.get() == device)
            return device;
    }
    return nullptr;
}

EmulatedUsbBackend::Handle *EmulatedUsbBackend::handleOf(libusb_device_handle *handle) const
{
    auto *h = reinterpret_cast<Handle *>(handle);
    return m_handles.contains(h) ? h : nullptr;
}

ConsoleEmulator *EmulatedUsbBackend::consoleOf(libusb_device_handle *handle) const
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    return h ? h->device->console : nullptr;
}

int EmulatedUsbBackend::init(libusb_context **ctx)
{
    QMutexLocker lock(&m_mutex);
    // An injected failure returns without counting a context.
    if (m_initResult != 0)
        return m_initResult;
    ++m_contexts;
    if (ctx)
        *ctx = kContext;
    return LIBUSB_SUCCESS;
}

void EmulatedUsbBackend::exit(libusb_context *)
{
    QMutexLocker lock(&m_mutex);
    // When the last context exits, queued hot-plug events are dropped; plug and unplug queue
    // events only while a context exists.
    if (--m_contexts <= 0)
        m_events.clear();
}

int EmulatedUsbBackend::has_capability(uint32_t capability)
{
    QMutexLocker lock(&m_mutex);
    // Only hot-plug support can be configured; every other capability reports 1.
    return capability == LIBUSB_CAP_HAS_HOTPLUG ? int(m_hotplug) : 1;
}

int EmulatedUsbBackend::hotplug_register_callback(libusb_context *, int events, int flags, int vendorId,
                                                  int productId, int, libusb_hotplug_callback_fn cb,
                                                  void *userData, libusb_hotplug_callback_handle *handle)
{
    QMutexLocker lock(&m_mutex);
    if (!m_hotplug)
        return LIBUSB_ERROR_NOT_SUPPORTED;
    Callback callback{m_nextCallback++, events, vendorId, productId, cb, userData};
    m_callbacks.append(callback);
    if (handle)
        *handle = callback.id;
    // With ENUMERATE, ARRIVED events for attached devices are queued for the next event handling
    // instead of being delivered during registration.
    if (flags & LIBUSB_HOTPLUG_ENUMERATE) {
        for (const auto &device : m_devices) {
            if (device->attached)
                m_events.append({device.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
        }
    }
    return LIBUSB_SUCCESS;
}

void EmulatedUsbBackend::hotplug_deregister_callback(libusb_context *, libusb_hotplug_callback_handle handle)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_callbacks.size(); ++i) {
        // i-- makes up for removeAt shifting the next entry into slot i.
        if (m_callbacks[i].id == handle)
            m_callbacks.removeAt(i--);
    }
    // libusb wakes a thread waiting in event handling when a callback goes away.
    m_interrupted = true;
    m_wake.wakeAll();
}

int EmulatedUsbBackend::handle_events_timeout_completed(libusb_context *, struct timeval *tv, int *completed)
{
    QMutexLocker lock(&m_mutex);
    // A null tv means poll without waiting; for example, 1 s and 500000 us give 1.5e9 ns.
    const qint64 timeoutNs = tv ? qint64(tv->tv_sec) * 1000000000LL + qint64(tv->tv_usec) * 1000 : 0;
    const qint64 end = realNowNs() + timeoutNs;
    for (;;) {
        if (!m_events.isEmpty() || (completed && *completed) || m_interrupted)
            break;
        const qint64 now = realNowNs();
        qint64 until = end;
        // The wait ends at the earlier of the timeout and the due time of any delivered, unheld
        // transfer. For example, a transfer due in 2 ms with a 1 s timeout wakes after 2 ms.
        for (const Pending &pending : qAsConst(m_pending)) {
            if (pending.delivered && !heldOnBus(pending))
                until = std::min(until, pending.dueNs);
        }
        if (until <= now)
            break;
        QDeadlineTimer deadline;
        deadline.setPreciseRemainingTime(0, until - now, Qt::PreciseTimer);
        // The wait releases the mutex, so plug, submit and cancel can wake it.
        m_wake.wait(&m_mutex, deadline);
    }
    m_interrupted = false;
    // Events are taken and the callbacks copied before unlocking, so a callback may call back into
    // the backend without deadlock. Because of the copy, a callback removed during this batch
    // still gets the batch's later events.
    const QList<Event> events = std::exchange(m_events, {});
    const QList<Callback> callbacks = m_callbacks;
    lock.unlock();

    for (const Event &event : events) {
        const uint16_t vid = event.device->console->vendorId();
        const uint16_t pid = event.device->console->productId();
        for (const Callback &callback : callbacks) {
            if (!(callback.events & event.event))
                continue;
            if (callback.vendorId != LIBUSB_HOTPLUG_MATCH_ANY && callback.vendorId != vid)
                continue;
            if (callback.productId != LIBUSB_HOTPLUG_MATCH_ANY && callback.productId != pid)
                continue;
            // A non-zero return deregisters the callback, as in libusb; this takes the mutex
            // again, which is possible because the lock is released here.
            if (callback.fn(kContext, reinterpret_cast<libusb_device *>(event.device), event.event,
                            callback.userData))
                hotplug_deregister_callback(kContext, callback.id);
        }
    }
    // One transfer at a time, so a callback that cancels the rest of its batch reaches
    // them before they are handed to the console.
    for (;;) {
        Pending pending {};
        {
            QMutexLocker take(&m_mutex);
            const qint64 now = realNowNs();
            int index = -1;
            // Takes the first due, delivered, unheld entry. It is removed before its callback
            // runs, so the callback may resubmit or free the transfer.
            for (int i = 0; i < m_pending.size() && index < 0; ++i) {
                if (m_pending.at(i).delivered && !heldOnBus(m_pending.at(i)) && m_pending.at(i).dueNs <= now)
                    index = i;
            }
            if (index < 0)
                break;
            pending = m_pending.takeAt(index);
            // Only queued OUT entries with a real due time count. Cancelled or unplugged ones have
            // dueNs 0 and are skipped; for example, due at 10 ms and run at 10.3 ms records 0.3
            // ms.
            if (pending.queued && pending.dueNs > 0) {
                const qint64 late = now - pending.dueNs;
                ++m_lateness.count;
                m_lateness.totalNs += late;
                m_lateness.maxNs = std::max(m_lateness.maxNs, late);
            }
        }
        libusb_transfer *transfer = pending.transfer;
        if (transfer->callback)
            transfer->callback(transfer);
    }
    // Threads waiting for their own completion flag look again, as libusb wakes them.
    lock.relock();
    m_wake.wakeAll();
    return LIBUSB_SUCCESS;
}

ssize_t EmulatedUsbBackend::get_device_list(libusb_context *, libusb_device ***list)
{
    QMutexLocker lock(&m_mutex);
    QList<Device *> attached;
    for (const auto &device : m_devices) {
        if (device->attached)
            attached.append(device.get());
    }
    // calloc with count + 1 leaves the null terminator that free_device_list walks to. Each listed
    // device gets one ref.
    auto **out = static_cast<libusb_device **>(std::calloc(size_t(attached.size() + 1), sizeof(libusb_device *)));
    for (int i = 0; i < attached.size(); ++i) {
        ++attached[i]->refs;
        out[i] = reinterpret_cast<libusb_device *>(attached[i]);
    }
    *list = out;
    return attached.size();
}

void EmulatedUsbBackend::free_device_list(libusb_device **list, int unrefDevices)
{
    if (!list)
        return;
    if (unrefDevices) {
        for (libusb_device **it = list; *it; ++it)
            unref_device(*it);
    }
    std::free(list);
}

libusb_device *EmulatedUsbBackend::ref_device(libusb_device *dev)
{
    QMutexLocker lock(&m_mutex);
    if (Device *device = deviceOf(dev))
        ++device->refs;
    return dev;
}

void EmulatedUsbBackend::unref_device(libusb_device *dev)
{
    QMutexLocker lock(&m_mutex);
    if (Device *device = deviceOf(dev))
        --device->refs;
}

int EmulatedUsbBackend::get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc)
{
    QMutexLocker lock(&m_mutex);
    Device *device = deviceOf(dev);
    if (!device || !desc)
        return LIBUSB_ERROR_INVALID_PARAM;
    std::memset(desc, 0, sizeof(*desc));
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->bMaxPacketSize0 = 64;
    desc->idVendor = device->console->vendorId();
    desc->idProduct = device->console->productId();
    desc->bcdDevice = 0x0100;
    desc->iManufacturer = ConsoleEmulator::kManufacturerIndex;
    desc->iProduct = ConsoleEmulator::kProductIndex;
    // Index 0 tells the caller there is no serial string when the console's serial is empty.
    desc->iSerialNumber = device->console->serial().isEmpty() ? 0 : ConsoleEmulator::kSerialIndex;
    desc->bNumConfigurations = 1;
    return LIBUSB_SUCCESS;
}

int EmulatedUsbBackend::get_active_config_descriptor(libusb_device *dev, libusb_config_descriptor **config)
{
    return get_config_descriptor(dev, 0, config);
}

int EmulatedUsbBackend::get_config_descriptor(libusb_device *dev, uint8_t index, libusb_config_descriptor **config)
{
    QMutexLocker lock(&m_mutex);
    Device *device = deviceOf(dev);
    if (!device || !config)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    // The caller owns the returned tree and releases it with free_config_descriptor. Each
    // interface has exactly one alternate setting, and every array is zero-filled with one extra
    // entry.
    const QList<InterfaceModel> models = device->console->interfaces();
    auto *cfg = static_cast<libusb_config_descriptor *>(std::calloc(1, sizeof(libusb_config_descriptor)));
    cfg->bLength = LIBUSB_DT_CONFIG_SIZE;
    cfg->bDescriptorType = LIBUSB_DT_CONFIG;
    cfg->bNumInterfaces = uint8_t(models.size());
    cfg->bConfigurationValue = device->console->configurationValue();
    auto *interfaces = static_cast<libusb_interface *>(std::calloc(size_t(models.size()) + 1, sizeof(libusb_interface)));
    for (int i = 0; i < models.size(); ++i) {
        const InterfaceModel &model = models[i];
        auto *alt = static_cast<libusb_interface_descriptor *>(std::calloc(1, sizeof(libusb_interface_descriptor)));
        alt->bLength = LIBUSB_DT_INTERFACE_SIZE;
        alt->bDescriptorType = LIBUSB_DT_INTERFACE;
        alt->bInterfaceNumber = model.number;
        alt->bNumEndpoints = uint8_t(model.endpoints.size());
        alt->bInterfaceClass = model.interfaceClass;
        alt->bInterfaceSubClass = model.subClass;
        auto *eps = static_cast<libusb_endpoint_descriptor *>(
            std::calloc(size_t(model.endpoints.size()) + 1, sizeof(libusb_endpoint_descriptor)));
        for (int e = 0; e < model.endpoints.size(); ++e) {
            eps[e].bLength = LIBUSB_DT_ENDPOINT_SIZE;
            eps[e].bDescriptorType = LIBUSB_DT_ENDPOINT;
            eps[e].bEndpointAddress = model.endpoints[e].address;
            eps[e].bmAttributes = model.endpoints[e].attributes;
            eps[e].wMaxPacketSize = model.endpoints[e].maxPacketSize;
            eps[e].bInterval = model.endpoints[e].interval;
        }
        alt->endpoint = eps;
        interfaces[i].altsetting = alt;
        interfaces[i].num_altsetting = 1;
    }
    cfg->interface = interfaces;
    *config = cfg;
    return LIBUSB_SUCCESS;
}

void EmulatedUsbBackend::free_config_descriptor(libusb_config_descriptor *config)
{
    if (!config)
        return;
    // Frees by bNumInterfaces, which get_config_descriptor sets to the number of interfaces it
    // allocated.
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        auto *alt = const_cast<libusb_interface_descriptor *>(config->interface[i].altsetting);
        if (alt)
            std::free(const_cast<libusb_endpoint_descriptor *>(alt->endpoint));
        std::free(alt);
    }
    std::free(const_cast<libusb_interface *>(config->interface));
    std::free(config);
}

libusb_device_handle *EmulatedUsbBackend::openLocked(Device *device)
{
    // The caller holds the mutex. The handle takes a device ref, which close() gives back.
    auto *handle = new Handle;
    handle->device = device;
    ++device->refs;
    m_handles.append(handle);
    return reinterpret_cast<libusb_device_handle *>(handle);
}

int EmulatedUsbBackend::open(libusb_device *dev, libusb_device_handle **handle)
{
    QMutexLocker lock(&m_mutex);
    Device *device = deviceOf(dev);
    if (!device || !handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    // The pointer is still known after unplug, but opening it fails with NO_DEVICE.
    if (!device->attached)
        return LIBUSB_ERROR_NO_DEVICE;
    *handle = openLocked(device);
    return LIBUSB_SUCCESS;
}

libusb_device_handle *EmulatedUsbBackend::open_device_with_vid_pid(libusb_context *, uint16_t vendorId,
                                                                   uint16_t productId)
{
    QMutexLocker lock(&m_mutex);
    for (const auto &device : m_devices) {
        if (device->attached && device->console->vendorId() == vendorId &&
            device->console->productId() == productId)
            return openLocked(device.get());
    }
    return nullptr;
}

void EmulatedUsbBackend::close(libusb_device_handle *handle)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    if (!h)
        return;
    // Releases every interface the console reports as claimed, whichever handle claimed it.
    for (const InterfaceModel &model : h->device->console->interfaces()) {
        if (h->device->console->isClaimed(model.number))
            h->device->console->releaseInterface(model.number);
    }
    --h->device->refs;
    m_handles.removeAll(h);
    delete h;
}

libusb_device *EmulatedUsbBackend::get_device(libusb_device_handle *handle)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    return h ? reinterpret_cast<libusb_device *>(h->device) : nullptr;
}

int EmulatedUsbBackend::get_string_descriptor_ascii(libusb_device_handle *handle, uint8_t index, unsigned char *data,
                                                    int length)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    if (!h || !data || length <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (!h->device->attached)
        return LIBUSB_ERROR_NO_DEVICE;
    if (index == 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    const QString text = h->device->console->stringDescriptor(index);
    // An empty string is reported as a stall (PIPE).
    if (text.isEmpty())
        return LIBUSB_ERROR_PIPE;
    // libusb replaces characters outside ASCII with '?'
    QByteArray ascii;
    for (QChar c : text)
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    // One byte is kept for the terminator. For example, length 8 with a 9-character string copies
    // 7 bytes plus NUL and returns 7.
    const int n = qMin(length - 1, int(ascii.size()));
    std::memcpy(data, ascii.constData(), size_t(n));
    data[n] = 0;
    return n;
}

int EmulatedUsbBackend::get_configuration(libusb_device_handle *handle, int *config)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    if (!h || !config)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (!h->device->attached)
        return LIBUSB_ERROR_NO_DEVICE;
    *config = h->device->console->activeConfiguration();
    return LIBUSB_SUCCESS;
}

int EmulatedUsbBackend::set_configuration(libusb_device_handle *handle, int config)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    return h ? h->device->console->setConfiguration(config) : LIBUSB_ERROR_INVALID_PARAM;
}

int EmulatedUsbBackend::set_auto_detach_kernel_driver(libusb_device_handle *handle, int enable)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    if (!h)
        return LIBUSB_ERROR_INVALID_PARAM;
    h->autoDetach = enable != 0;
    return LIBUSB_SUCCESS;
}

int EmulatedUsbBackend::claim_interface(libusb_device_handle *handle, int interfaceNumber)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    return h ? h->device->console->claimInterface(interfaceNumber, h->autoDetach) : LIBUSB_ERROR_INVALID_PARAM;
}

int EmulatedUsbBackend::release_interface(libusb_device_handle *handle, int interfaceNumber)
{
    QMutexLocker lock(&m_mutex);
    Handle *h = handleOf(handle);
    return h ? h->device->console->releaseInterface(interfaceNumber) : LIBUSB_ERROR_INVALID_PARAM;
}

int EmulatedUsbBackend::control_transfer(libusb_device_handle *handle, uint8_t requestType, uint8_t request,
                                         uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
                                         unsigned int)
{
    waitForDevice(); // the bus keeps its order: queued packets reach the console first
    ConsoleEmulator *console = consoleOf(handle);
    if (!console)
        return LIBUSB_ERROR_INVALID_PARAM;
    return console->controlTransfer(requestType, request, value, index, data, length);
}

int EmulatedUsbBackend::interrupt_transfer(libusb_device_handle *handle, unsigned char endpoint, unsigned char *data,
                                           int length, int *transferred, unsigned int timeout)
{
    // Only OUT waits for queued deliveries, so its packets reach the console after earlier ones.
    // IN does not wait.
    if (!(endpoint & LIBUSB_ENDPOINT_IN))
        waitForDevice();
    ConsoleEmulator *console = consoleOf(handle);
    if (!console)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (endpoint & LIBUSB_ENDPOINT_IN)
        return console->interruptIn(endpoint, data, length, transferred, timeout);
    return console->interruptOut(endpoint, data, length, transferred);
}

libusb_transfer *EmulatedUsbBackend::alloc_transfer(int isoPackets)
{
    const size_t size = sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * size_t(qMax(0, isoPackets));
    // calloc zeroes the transfer, so callback, flags and buffer start out null or 0.
    return static_cast<libusb_transfer *>(std::calloc(1, size));
}

int EmulatedUsbBackend::submit_transfer(libusb_transfer *transfer)
{
    if (!transfer)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (transfer->type == LIBUSB_TRANSFER_TYPE_INTERRUPT && !(transfer->endpoint & LIBUSB_ENDPOINT_IN)) {
        QMutexLocker lock(&m_mutex);
        Handle *handle = handleOf(transfer->dev_handle);
        if (!handle || !handle->device)
            return LIBUSB_ERROR_INVALID_PARAM;
        if (!handle->device->attached)
            return LIBUSB_ERROR_NO_DEVICE;
        // A high-speed endpoint is polled every 2^(bInterval-1) microframes of 125 us,
        // and a transfer longer than a packet goes out one packet per poll.
        int interval = 1;
        int packetSize = 0;
        for (const InterfaceModel &model : handle->device->console->interfaces()) {
            for (const InterfaceModel::Endpoint &endpoint : model.endpoints) {
                if (endpoint.address == transfer->endpoint) {
                    // The interval is clamped to 1..16. For example, 4 gives 125000 << 3 = 1 ms
                    // per packet. Without a matching endpoint the default is 1 with a packet size
                    // of 0.
                    interval = qBound(1, int(endpoint.interval), 16);
                    packetSize = endpoint.maxPacketSize;
                }
            }
        }
        const qint64 intervalNs = 125000LL << (interval - 1);
        // The packet count is rounded up; for example, 130 bytes with 64-byte packets take 3
        // polls.
        const int packets = packetSize > 0 && transfer->length > 0 ? (transfer->length + packetSize - 1) / packetSize : 1;
        const auto key = qMakePair(handle->device, uint8_t(transfer->endpoint));
        // m_busFree holds, per device and endpoint, when the last packet already scheduled ends,
        // so back-to-back transfers queue up. For example, with the bus free, 3 packets at 1 ms
        // are due at now + 3 ms, and the next transfer starts there.
        const qint64 slot = std::max(realNowNs(), m_busFree.value(key, 0));
        m_busFree.insert(key, slot + packets * intervalNs);
        const Delivery delivery { transfer->dev_handle, transfer->endpoint,
            QByteArray(reinterpret_cast<const char *>(transfer->buffer), qMax(0, transfer->length)), slot, intervalNs,
            packetSize };
        // In thread mode the transfer is marked completed at full length right away and is due at
        // the end of its slot, whatever the console answers later.
        if (m_deviceThread) {
            m_deliveries.append(delivery);
            m_deviceWake.wakeAll();
            transfer->actual_length = transfer->length;
            transfer->status = LIBUSB_TRANSFER_COMPLETED;
            m_pending.append({ transfer, slot + packets * intervalNs, true, true });
            m_wake.wakeAll();
            return LIBUSB_SUCCESS;
        }
        // The entry is added as not delivered before unlocking, so event handling cannot complete
        // it while the console is still working on it on this thread.
        m_pending.append({ transfer, slot + packets * intervalNs, true, false });
        lock.unlock();
        int transferred = 0;
        const int rc = deliver(delivery, &transferred);
        transfer->actual_length = transferred;
        transfer->status = rc == 0 ? LIBUSB_TRANSFER_COMPLETED
            : rc == ConsoleEmulator::kErrorNoDevice ? LIBUSB_TRANSFER_NO_DEVICE
            : rc == ConsoleEmulator::kErrorTimeout ? LIBUSB_TRANSFER_TIMED_OUT
                                                   : LIBUSB_TRANSFER_ERROR;
        lock.relock();
        // Only now may event handling complete it, with the status mapped from the console's
        // result.
        for (Pending &p : m_pending) {
            if (p.transfer == transfer)
                p.delivered = true;
        }
        m_wake.wakeAll();
        return LIBUSB_SUCCESS;
    }
    int transferred = 0;
    // Every other transfer is performed at once through interrupt_transfer. NO_DEVICE and
    // INVALID_PARAM fail the submit itself; any other result completes on the next event handling
    // (dueNs 0).
    const int rc = interrupt_transfer(transfer->dev_handle, transfer->endpoint, transfer->buffer, transfer->length,
                                      &transferred, transfer->timeout);
    if (rc == LIBUSB_ERROR_NO_DEVICE || rc == LIBUSB_ERROR_INVALID_PARAM)
        return rc;
    transfer->actual_length = transferred;
    transfer->status = rc == 0 ? LIBUSB_TRANSFER_COMPLETED
                               : (rc == LIBUSB_ERROR_TIMEOUT ? LIBUSB_TRANSFER_TIMED_OUT : LIBUSB_TRANSFER_ERROR);
    QMutexLocker lock(&m_mutex);
    m_pending.append({ transfer, 0, false, true });
    m_wake.wakeAll();
    return LIBUSB_SUCCESS;
}

int EmulatedUsbBackend::cancel_transfer(libusb_transfer *transfer)
{
    QMutexLocker lock(&m_mutex);
    for (Pending &pending : m_pending) {
        // Only a queued OUT transfer still on the bus, or held, can be cancelled. dueNs 0 ends it
        // at the next event handling with CANCELLED instead of the status set at submit.
        if (pending.transfer == transfer && pending.queued && pending.delivered
            && (pending.dueNs > realNowNs() || heldOnBus(pending))) {
            // Still on the bus: it ends at once, cancelled.
            pending.dueNs = 0;
            transfer->status = LIBUSB_TRANSFER_CANCELLED;
            m_wake.wakeAll();
            return LIBUSB_SUCCESS;
        }
    }
    return LIBUSB_ERROR_NOT_FOUND; // already ended
}

void EmulatedUsbBackend::free_transfer(libusb_transfer *transfer)
{
    if (!transfer)
        return;
    // The buffer is freed only when the transfer carries the FREE_BUFFER flag.
    if ((transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) && transfer->buffer)
        std::free(transfer->buffer);
    std::free(transfer);
}

} // namespace KdEmu
