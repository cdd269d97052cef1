/*
 * Tracks the consoles on the USB bus in deviceMap, keyed by product name and a
 * vendor:product:serial id, and opens one into a KdCore. With hot-plug support, the libusb
 * callback runs on the event thread and only records arrivals in pendingDevice or drops departed
 * devices from the map. The arrival thread then reads the pending device's strings, moves it into
 * the map and emits deviceArrived. Without hot-plug, the map is filled at construction and
 * refreshed by the onDeviceArrived and onDeviceLeft slots. Every map and pending entry holds a
 * libusb reference, released when it is replaced or removed, and the context is exited last.
 */
#include "KdDeviceManagerPrivate.h"

#include "KdClock.h"
#include "KdCorePrivate.h"
#include "Thread.h"
#include "UsbBackend.h"
#include "UsbHidDriver.h"
#include "UsbIds.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include <algorithm>

namespace KdSdk {

namespace {
// Each wait for USB events is bounded to one second, so a cleared running flag is noticed within
// about that time.
constexpr int kEventTimeoutSec = 1;
// After a failure, the pause grows by 100 ms for each consecutive failure, up to the 1000 ms cap.
constexpr qint64 kEventBackoffMs = 100;
constexpr qint64 kEventBackoffMaxMs = 1000;
// onDeviceArrived re-enumerates up to 11 times, 20 ms apart, giving a console about 220 ms to
// become listable before it gives up without a signal.
constexpr int kArrivalAttempts = 11;
constexpr qint64 kArrivalAttemptDelayMs = 20;

// Reads one ASCII string descriptor. USB strings come from the device, so the
// text is taken by the returned length and never relies on a terminator.
QString readString(UsbBackend *usb, libusb_device_handle *handle, uint8_t index)
{
    // Index 0 means the device offers no such string; the null result becomes an empty part of the
    // key.
    if (index == 0)
        return QString();
    // The byte beyond the limit stays zero, but the text is still bounded by n rather than by it.
    unsigned char buffer[KdDeviceManagerPrivate::kMaxStringLength + 1] = {};
    const int n = usb->get_string_descriptor_ascii(handle, index, buffer, KdDeviceManagerPrivate::kMaxStringLength);
    if (n <= 0)
        return QString();
    // Clamped in case the backend reports more than the requested limit.
    const int length = std::min(n, KdDeviceManagerPrivate::kMaxStringLength);
    return QString::fromLatin1(reinterpret_cast<const char *>(buffer), length);
}
} // namespace

KdDeviceManagerPrivate::KdDeviceManagerPrivate()
{
    // Both thread objects exist even when init fails or hot-plug is missing, because the
    // destructor always stops and deletes them.
    eventThread = new Thread;
    eventThread->setObjectName(QStringLiteral("KdUsbEvents")); // the thread's name in ps and /proc
    arrivalThread = new Thread;
    arrivalThread->setObjectName(QStringLiteral("KdArrival")); // the thread's name in ps and /proc

    UsbBackend *usb = UsbBackend::instance();
    const int rc = usb->init(&context);
    if (rc != LIBUSB_SUCCESS) {
        qDebug("failed to init usb %d", rc);
        // With a null context no thread is started, getDeviceList returns -6, and the destructor
        // skips deregistering and exit.
        context = nullptr;
        return;
    }

    m_hotplugCapable = usb->has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;
    // The threads and the callback exist only with hot-plug support; otherwise the bus is listed
    // once below and afterwards only by the slots.
    if (m_hotplugCapable) {
        eventThread->setCallback(&KdDeviceManagerPrivate::handleEvent, this);
        eventThread->start(QThread::InheritPriority);
        arrivalThread->setCallback(&KdDeviceManagerPrivate::handleDevice, this);
        arrivalThread->start(QThread::InheritPriority);
        libusb_hotplug_callback_handle handle = 0;
        // The filter matches only the console's vendor and product id, and flags 0 means consoles
        // already plugged in are not reported through the callback; the enumeration below covers
        // them.
        const int registered = usb->hotplug_register_callback(context,
            LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, 0, UsbIds::kVendorId,
            UsbIds::kProductId, LIBUSB_HOTPLUG_MATCH_ANY, &KdDeviceManagerPrivate::hotplugCallback, this, &handle);
        if (registered < 0)
            qDebug("failed to register hotplug %d", registered);
        else
            hotplugHandle = int(handle);
    }

    // Consoles present now are listed but not announced.
    getDeviceList(deviceMap);
}

KdDeviceManagerPrivate::~KdDeviceManagerPrivate()
{
    UsbBackend *usb = UsbBackend::instance();
    // Clear the running flags first: deregistering wakes the event handler, and the
    // thread must not go back into another one-second wait.
    eventThread->stop(false);
    arrivalThread->stop(false);
    if (context && m_hotplugCapable && hotplugHandle > 0)
        usb->hotplug_deregister_callback(context, libusb_hotplug_callback_handle(hotplugHandle));
    hotplugHandle = 0;
    // Joining waits for any callback or arrival step still running, so none touches the map after
    // it is freed below.
    eventThread->stop(true);
    delete eventThread;
    eventThread = nullptr;
    arrivalThread->stop(true);
    delete arrivalThread;
    arrivalThread = nullptr;

    {
        // All device references are dropped before usb->exit, since the devices belong to that
        // context.
        QMutexLocker lock(&arrivalMutex);
        setPendingLocked(nullptr);
        clearMapLocked(deviceMap);
        if (deviceList) {
            usb->free_device_list(deviceList, 1);
            deviceList = nullptr;
        }
    }
    if (context) {
        usb->exit(context);
        context = nullptr;
    }
}

void KdDeviceManagerPrivate::handleEvent(void *object)
{
    auto *self = static_cast<KdDeviceManagerPrivate *>(object);
    if (!self)
        return;
    timeval tv { kEventTimeoutSec, 0 };
    const int rc = UsbBackend::instance()->handle_events_timeout_completed(self->context, &tv, nullptr);
    if (rc < 0) {
        qDebug("handle event failed %d", rc);
        // A failing event loop must not spin: back off, longer while it keeps failing.
        self->m_eventErrorRun = std::min(self->m_eventErrorRun + 1, 10);
        KdClock::instance()->sleepMs(std::min(kEventBackoffMs * self->m_eventErrorRun, kEventBackoffMaxMs));
        return;
    }
    self->m_eventErrorRun = 0;
}

void KdDeviceManagerPrivate::handleDevice(void *object)
{
    auto *self = static_cast<KdDeviceManagerPrivate *>(object);
    if (!self)
        return;
    // This is the arrival step, not the signal of the same name; the 500 ms sleep after it is the
    // period at which an unreadable pending console is tried again.
    self->deviceArrived();
    KdClock::instance()->sleepMs(kArrivalPeriodMs);
}

int LIBUSB_CALL KdDeviceManagerPrivate::hotplugCallback(
    libusb_context *, libusb_device *device, libusb_hotplug_event event, void *user)
{
    // Runs on the event thread inside handle_events_timeout_completed, with libusb's event lock
    // held.
    if (user)
        static_cast<KdDeviceManagerPrivate *>(user)->checkHotplugDevice(device, event);
    return 0; // stay registered
}

void KdDeviceManagerPrivate::setPendingLocked(libusb_device *device)
{
    UsbBackend *usb = UsbBackend::instance();
    // The new device is referenced before the old one is released, so passing the device already
    // pending keeps it alive.
    if (device)
        usb->ref_device(device);
    if (pendingDevice)
        usb->unref_device(pendingDevice);
    pendingDevice = device;
}

void KdDeviceManagerPrivate::clearMapLocked(QMap<QString, libusb_device *> &map)
{
    UsbBackend *usb = UsbBackend::instance();
    // Caller holds arrivalMutex; every reference the map kept is released.
    for (libusb_device *device : qAsConst(map))
        usb->unref_device(device);
    map.clear();
}

void KdDeviceManagerPrivate::checkHotplugDevice(libusb_device *device, libusb_hotplug_event event)
{
    if (!device)
        return;
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) {
        // Arrival only records the device; reading its strings would open it here on the event
        // thread, so the arrival thread does that instead.
        QMutexLocker lock(&arrivalMutex);
        setPendingLocked(device); // a newer arrival replaces an older one still pending
        return;
    }
    if (event != LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT)
        return;

    QString id;
    {
        QMutexLocker lock(&arrivalMutex);
        if (pendingDevice == device)
            setPendingLocked(nullptr);
        // Matched by device pointer, not by key, since a device that is gone cannot be read; only
        // the first entry holding it is removed.
        for (auto it = deviceMap.begin(); it != deviceMap.end(); ++it) {
            if (it.value() != device)
                continue;
            id = getDeviceIdByKey(it.key());
            UsbBackend::instance()->unref_device(it.value());
            deviceMap.erase(it);
            break;
        }
    }
    // A device that never reached the map (still pending, or a duplicate) leaves without a signal.
    if (!id.isNull()) {
        qDebug("device left %s", qPrintable(id));
        // Emitted on the event thread with no lock held.
        emit deviceLeft(id);
    }
}

void KdDeviceManagerPrivate::deviceArrived()
{
    UsbBackend *usb = UsbBackend::instance();
    libusb_device *device = nullptr;
    {
        QMutexLocker lock(&arrivalMutex);
        if (!pendingDevice)
            return;
        // This extra reference keeps the device valid while the lock is dropped, even if the
        // callback clears the pending slot meanwhile.
        device = usb->ref_device(pendingDevice);
    }
    // The key is read with no lock held: reading it opens the device and closing
    // waits for libusb's event lock, which the event thread holds while the
    // hot-plug callback waits for arrivalMutex.
    const QString key = getDeviceKey(device);
    const QString name = getDeviceNameByKey(key);
    const QString id = getDeviceIdByKey(key);
    libusb_device *released = nullptr;
    bool announce = false;
    {
        QMutexLocker lock(&arrivalMutex);
        // It may have left, or a newer arrival taken the slot, while its strings were read.
        if (pendingDevice == device && !key.isEmpty() && !name.isEmpty()) {
            if (deviceMap.contains(key)) {
                // The first console with a key keeps it; a second one is not announced.
                if (deviceMap.value(key) != pendingDevice)
                    qDebug("duplicate device %s", qPrintable(key));
            } else {
                deviceMap.insert(key, device);
                device = nullptr; // the map keeps this reference
                announce = true;
            }
            // The pending reference is released whether the device was announced, a duplicate, or
            // already mapped; in the last case nothing is logged or announced.
            released = pendingDevice;
            pendingDevice = nullptr;
        }
    }
    // Not readable yet (key empty): still pending, tried again next period.
    if (device)
        usb->unref_device(device);
    if (released)
        usb->unref_device(released);
    if (!announce)
        return;
    qDebug("device arrived %s %s", qPrintable(name), qPrintable(id));
    emit deviceArrived(name, id);
}

int KdDeviceManagerPrivate::getDeviceList(QMap<QString, libusb_device *> &map)
{
    // -6 both without a context and when the bus cannot be listed.
    if (!context)
        return -6;
    UsbBackend *usb = UsbBackend::instance();
    libusb_device **list = nullptr;
    const ssize_t count = usb->get_device_list(context, &list);
    if (count < 0 || !list)
        return -6;

    // Keys are read without the lock: reading them opens each device.
    QMap<QString, libusb_device *> found;
    for (ssize_t i = 0; i < count; ++i) {
        const QString key = getDeviceKey(list[i]);
        if (key.isEmpty() || found.contains(key))
            continue; // the first device with a key wins
        found.insert(key, usb->ref_device(list[i]));
    }

    libusb_device **oldList = nullptr;
    QMap<QString, libusb_device *> oldMap;
    {
        QMutexLocker lock(&arrivalMutex);
        oldList = deviceList;
        // The libusb list is kept until the next enumeration or destruction, then freed together
        // with its own references.
        deviceList = list;
        oldMap.swap(map);
        // The map is replaced as a whole: devices gone since the last listing drop out, and new
        // ones appear without any deviceArrived being emitted here.
        map = found;
    }
    // Released outside the lock, like every other call into libusb here.
    for (libusb_device *device : qAsConst(oldMap))
        usb->unref_device(device);
    if (oldList)
        usb->free_device_list(oldList, 1);
    return 0;
}

int KdDeviceManagerPrivate::getDeviceList(QMap<QString, QString> &list)
{
    // Adds id → name for each mapped console without clearing list first, so an id already present
    // gets the current name; keys with an empty product are skipped.
    QMutexLocker lock(&arrivalMutex);
    for (auto it = deviceMap.cbegin(); it != deviceMap.cend(); ++it) {
        const QString name = getDeviceNameByKey(it.key());
        if (!name.isEmpty())
            list.insert(getDeviceIdByKey(it.key()), name);
    }
    return 0;
}

QString KdDeviceManagerPrivate::getDeviceKey(libusb_device *device)
{
    UsbBackend *usb = UsbBackend::instance();
    libusb_device_descriptor descriptor {};
    if (!device || usb->get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        return QString();
    // Any other device yields an empty key, which every caller treats as not a console.
    if (descriptor.idVendor != UsbIds::kVendorId || descriptor.idProduct != UsbIds::kProductId)
        return QString();
    libusb_device_handle *handle = nullptr;
    if (usb->open(device, &handle) != LIBUSB_SUCCESS || !handle)
        return QString();
    const QString serial = readString(usb, handle, descriptor.iSerialNumber);
    const QString product = readString(usb, handle, descriptor.iProduct);
    usb->close(handle);

    // Example: vendor 0x0abc, product 0x0012, serial "ab1" and product string "Pad" give
    // "Pad#0ABC:0012:AB1"; only the id part is upper-cased, and the name keeps its case.
    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(descriptor.idVendor, 4, 16, QLatin1Char('0'))
                           .arg(descriptor.idProduct, 4, 16, QLatin1Char('0'))
                           .arg(serial)
                           .toUpper();
    return getDeviceKey(product, id);
}

QString KdDeviceManagerPrivate::getDeviceKey(const QString &product, const QString &id) const
{
    return QStringLiteral("%1#%2").arg(product, id.toUpper());
}

QString KdDeviceManagerPrivate::getDeviceNameByKey(const QString &key) const
{
    // The name is the text before the first '#', or the whole key when there is none.
    return key.section(QLatin1Char('#'), 0, 0);
}

QString KdDeviceManagerPrivate::getDeviceIdByKey(const QString &key) const
{
    // The id is everything after the first '#', or a null string for a key without one; both
    // helpers split at that same '#'.
    const int hash = key.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : key.mid(hash + 1);
}

QString KdDeviceManagerPrivate::getDeviceNameById(QString id)
{
    QMutexLocker lock(&arrivalMutex);
    // Returns the first entry whose id matches; an empty result tells onDeviceArrived the console
    // is not listed yet.
    for (auto it = deviceMap.cbegin(); it != deviceMap.cend(); ++it) {
        if (getDeviceIdByKey(it.key()) == id)
            return getDeviceNameByKey(it.key());
    }
    return QString();
}

libusb_device_handle *KdDeviceManagerPrivate::openDevice(QString id)
{
    UsbBackend *usb = UsbBackend::instance();
    libusb_device *device = nullptr;
    {
        QMutexLocker lock(&arrivalMutex);
        for (auto it = deviceMap.cbegin(); it != deviceMap.cend(); ++it) {
            if (getDeviceIdByKey(it.key()) == id) {
                device = usb->ref_device(it.value()); // stays valid if it leaves meanwhile
                break;
            }
        }
    }
    if (!device)
        return nullptr;
    libusb_device_handle *handle = nullptr;
    // Opened with no lock held, because opening can wait on libusb.
    const int rc = usb->open(device, &handle);
    // The open handle keeps its own reference inside libusb, so this temporary one can go right
    // away.
    usb->unref_device(device);
    if (rc != LIBUSB_SUCCESS || !handle) {
        qDebug("failed to open %s %d", qPrintable(id), rc);
        return nullptr;
    }
    return handle;
}

int KdDeviceManagerPrivate::openDevice(QString &id, KdSdk::KdCore *core, bool flag)
{
    // Only logged; the look-up goes ahead with any id.
    if (id.split(QLatin1Char(':')).size() != 3)
        qDebug("invalid device id");
    if (!core) {
        qDebug("no console object for %s", qPrintable(id));
        // Returns -3 without a core, -2 when the id is unknown or the open fails, and otherwise
        // core->init's result.
        return -3;
    }
    libusb_device_handle *handle = openDevice(id);
    if (!handle)
        return -2;
    const int rc = core->init(this, id, handle, flag);
    if (rc != 0) {
        // A driver that could not set the interface up has let go of the handle;
        // nobody else would close it.
        auto *d = core->findChild<KdCorePrivate *>();
        // The handle is closed here only when the core's HID driver does not hold it, so it is
        // never closed twice.
        if (!d || !d->hidDriver() || d->hidDriver()->handle() != handle)
            UsbBackend::instance()->close(handle);
    }
    return rc;
}

void KdDeviceManagerPrivate::closeDevice(KdSdk::KdCore *)
{
}

bool KdDeviceManagerPrivate::hasPendingDevice() const
{
    // For tests; takes the same lock as the threads.
    QMutexLocker lock(&arrivalMutex);
    return pendingDevice != nullptr;
}

int KdDeviceManagerPrivate::knownDevices() const
{
    QMutexLocker lock(&arrivalMutex);
    return deviceMap.size();
}

void KdDeviceManagerPrivate::onDeviceArrived(QString id)
{
    for (int attempt = 0; attempt < kArrivalAttempts; ++attempt) {
        KdClock::instance()->sleepMs(kArrivalAttemptDelayMs);
        // Re-enumerates on the caller's thread; deviceMap is passed, but getDeviceList swaps the
        // new entries in under arrivalMutex.
        getDeviceList(deviceMap);
        const QString name = getDeviceNameById(id);
        if (!name.isEmpty()) {
            emit deviceArrived(name, id);
            return;
        }
    }
}

void KdDeviceManagerPrivate::onDeviceLeft(QString id)
{
    // The leave is announced even when the id was not in the map.
    getDeviceList(deviceMap);
    emit deviceLeft(id);
}

} // namespace KdSdk
