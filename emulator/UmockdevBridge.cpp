// GLib's headers must come before Qt's: Qt's "signals" keyword clashes with them.
#include <umockdev.h>

#include "UmockdevBridge.h"

#include "ConsoleEmulator.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <functional>

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#ifndef ORVEL_UMOCKDEV_PRELOAD
// Names umockdev's preload library. It is checked for readability before a re-exec and put first
// in LD_PRELOAD. A build may define its own name.
#define ORVEL_UMOCKDEV_PRELOAD "libumockdev-preload.so.0"
#endif

namespace KdEmu {

namespace {
// Size of a USB setup packet at the front of a control URB's buffer: bmRequestType, bRequest, then
// wValue, wIndex and wLength, each little-endian.
constexpr int kSetupSize = 8;
// Set before the re-exec so the new image does not try a second time when the preload still is not
// active.
constexpr const char *kReexecMarker = "ORVEL_UMOCKDEV_REEXEC";

// One submitted URB: our local copy of the client's usbdevfs_urb (and of its
// buffer, resolved as a child), written back to the client when it is reaped.
struct Urb {
    // The client that submitted the URB. Reaps, discards and drops find their URBs by this
    // pointer.
    UMockdevIoctlClient *client = nullptr;
    UMockdevIoctlData *data = nullptr; // holds a reference
    // data is the resolved local copy of the client's usbdevfs_urb. The status and length written
    // into it are what the client reads back after a reap.
    usbdevfs_urb *urb() const { return reinterpret_cast<usbdevfs_urb *>(data->data); }
    uint8_t *buffer() const { return static_cast<uint8_t *>(urb()->buffer); }
};

// Records the outcome a reap will report: status is 0 or a negative errno, actual is the byte
// count. Callers then move the URB to completed.
void finish(Urb &urb, int status, int actual)
{
    urb.urb()->status = status;
    urb.urb()->actual_length = actual;
}

// One plug of a device. Kept after it leaves, so a client still holding the old
// node gets ENODEV rather than reaching the emulator's next plug.
struct Device {
    ConsoleEmulator *console = nullptr; // names the device; reached only while plugged
    // Set to false by unplug while the entry stays in devices. Later ioctls on its node still
    // resolve to it and get ENODEV.
    bool plugged = false;
    // Node under /dev/bus/usb/001. A client is bound to a Device by comparing this node with the
    // one umockdev reports for the client.
    QString devnode;
    // sysfs path used to set attributes, send the remove uevent and remove the device from the
    // testbed.
    QString syspath;
};

// An unplug and replug asked for while an ioctl is being answered. handleIoctl runs it after the
// answer is sent, calling whileAway between the two steps.
struct Reenumeration {
    ConsoleEmulator *device;
    std::function<void()> whileAway;
};

// Set while umockdev's worker thread answers an ioctl.
thread_local bool t_answering = false;
} // namespace

// State shared by umockdev's worker thread (the ioctl callbacks) and the caller's thread (plug,
// unplug, stats). Everything except reenumerations is read and written under mutex.
struct UmockdevBridge::Private {
    UmockdevBridge *q = nullptr;
    UMockdevTestbed *testbed = nullptr;
    UMockdevIoctlBase *handler = nullptr;
    QString error;

    mutable QMutex mutex;
    QList<std::shared_ptr<Device>> devices; // every plug, newest last
    // Binds each seen client to the plug whose node it opened. Every key holds a g_object_ref,
    // which dropClients gives back.
    QHash<UMockdevIoctlClient *, std::shared_ptr<Device>> clients;
    // Incremented before each plug, so the first console gets 002.
    int deviceNumber = 1; // 001 is left for a root hub
    // Node of the newest successful plug, returned by deviceNode().
    QString lastDevnode;
    // Microseconds a repeated empty reap is delayed. setNothingReadyHoldUs keeps it at zero or
    // above.
    int holdUs = 1000;
    QList<Urb> waiting; // IN URBs waiting for a report, OUT URBs held by a stall
    QList<Urb> completed; // reaped in order
    // True when the client's previous reap found nothing; only then is its next empty reap held.
    QHash<UMockdevIoctlClient *, bool> lastReapEmpty;
    Stats stats;
    // Only the worker thread queues and runs these, so they need no lock.
    QList<Reenumeration> reenumerations;
    // Called, with the lock released, once for each control request answered during one ioctl.
    UmockdevBridge::ControlObserver controlObserver;
    struct AnsweredControl {
        ConsoleEmulator *device;
        uint8_t requestType;
        uint8_t request;
        uint16_t value;
    };
    QList<AnsweredControl> answeredControls; // under mutex, for the observer

    // GLib signal trampolines: self is the Private passed as user data in the constructor.
    static gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
    {
        return static_cast<Private *>(self)->handleIoctl(client);
    }
    // Sweeps clients whose connection closed without notice, binds the new client to its plug, and
    // then watches its connected property so a later close drops it at once.
    static void onClientConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
    {
        auto *d = static_cast<Private *>(self);
        QList<UMockdevIoctlClient *> closed;
        {
            QMutexLocker lock(&d->mutex);
            closed = d->closedClientsLocked();
            d->deviceOfLocked(client);
        }
        // Dropped outside the lock, because dropClients takes the mutex itself and may unref the
        // last reference to a client.
        d->dropClients(closed);
        g_signal_connect(client, "notify::connected", G_CALLBACK(&Private::onConnectionChanged), self);
    }
    static void onConnectionChanged(GObject *client, GParamSpec *, gpointer self)
    {
        auto *c = reinterpret_cast<UMockdevIoctlClient *>(client);
        // Only the change to disconnected matters; other notifications are ignored.
        if (!umockdev_ioctl_client_get_connected(c))
            static_cast<Private *>(self)->dropClients({ c });
    }

    gboolean handleIoctl(UMockdevIoctlClient *client);
    void answer(UMockdevIoctlClient *client);
    Device *deviceOfLocked(UMockdevIoctlClient *client);
    ConsoleEmulator *pluggedConsoleLocked(UMockdevIoctlClient *client);
    void submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    void reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    void discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg);
    bool takeCompletedLocked(UMockdevIoctlClient *client, Urb *out);
    bool fillInLocked(UMockdevIoctlClient *client);
    // Forgets clients and their URBs; every tracked client holds a reference, so
    // its address is not reused while it is known here.
    void dropClients(const QList<UMockdevIoctlClient *> &gone);
    QList<UMockdevIoctlClient *> closedClientsLocked() const;
    // Gives back the reference taken when the URB was resolved in submit. The resolved buffer, a
    // child of that data, goes with it.
    static void release(Urb &urb) { umockdev_ioctl_data_unref(urb.data); }
};

namespace {
// Resolves the ioctl's pointer argument into a local copy of `size` bytes.
UMockdevIoctlData *resolveArg(UMockdevIoctlClient *client, gsize size)
{
    GError *error = nullptr;
    // Offset 0 and size give a local copy of the bytes the argument points at, and the caller must
    // unref it. On failure a warning is logged and null is returned.
    UMockdevIoctlData *data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    if (error) {
        qWarning("umockdev: cannot read ioctl argument: %s", error->message);
        g_error_free(error);
    }
    return data;
}

// Turns the console's negative result codes into errno values for an ioctl's answer. Any code not
// listed becomes EIO.
int errnoOf(int consoleResult)
{
    switch (consoleResult) {
    case -6:
        return EBUSY;
    case -5:
        return ENOENT;
    case ConsoleEmulator::kErrorNoDevice:
        return ENODEV;
    default:
        return EIO;
    }
}
} // namespace

Device *UmockdevBridge::Private::deviceOfLocked(UMockdevIoctlClient *client)
{
    // A client that is already bound keeps its plug, even after a later plug has taken a newer
    // node.
    const auto known = clients.constFind(client);
    if (known != clients.constEnd())
        return known->get();
    // Device numbers are never reused, so the node names one plug.
    const QString devnode = QString::fromUtf8(umockdev_ioctl_client_get_devnode(client));
    // Searches newest first. A client on a node that no plug ever had gets null and is not
    // remembered, so it is looked up again on its next ioctl.
    for (int i = devices.size() - 1; i >= 0; --i) {
        if (devices.at(i)->devnode == devnode) {
            // The reference keeps the client's address from being reused while it is a key in
            // clients.
            g_object_ref(client);
            clients.insert(client, devices.at(i));
            return devices.at(i).get();
        }
    }
    return nullptr;
}

ConsoleEmulator *UmockdevBridge::Private::pluggedConsoleLocked(UMockdevIoctlClient *client)
{
    Device *device = deviceOfLocked(client);
    // Null both for an unknown node and for a plug that has since left. Callers answer ENODEV or
    // ESHUTDOWN in that case.
    return device && device->plugged ? device->console : nullptr;
}

gboolean UmockdevBridge::Private::handleIoctl(UMockdevIoctlClient *client)
{
    // While set, reenumerate, if the console calls it during the answer, queues the request
    // instead of unplugging while the mutex is held.
    t_answering = true;
    answer(client);
    t_answering = false;
    // The observer and the list of answers are taken under the lock and run after it is released,
    // so an observer may call back into the bridge without deadlocking.
    UmockdevBridge::ControlObserver observer;
    QList<AnsweredControl> answered;
    {
        QMutexLocker lock(&mutex);
        observer = controlObserver;
        answered.swap(answeredControls);
    }
    if (observer) {
        for (const AnsweredControl &control : qAsConst(answered))
            observer(control.device, control.requestType, control.request, control.value);
    }
    // A reset the request asked for happens now that the host has its answer.
    while (!reenumerations.isEmpty()) {
        const Reenumeration next = reenumerations.takeFirst();
        {
            QMutexLocker lock(&mutex);
            ++stats.reenumerations;
        }
        // unplug and plug take the mutex themselves; no lock is held here.
        q->unplug(next.device);
        if (next.whileAway)
            next.whileAway();
        if (!q->plug(next.device))
            qWarning("umockdev: the device did not come back: %s", qPrintable(error));
    }
    // TRUE tells umockdev the ioctl was handled, including when it was answered with an error.
    return TRUE;
}

void UmockdevBridge::Private::answer(UMockdevIoctlClient *client)
{
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);

    // The URB requests do their own lookup and locking, because a reap may sleep and must not hold
    // the mutex while it does.
    switch (request) {
    case USBDEVFS_SUBMITURB:
        submit(client, arg);
        return;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        reap(client, arg);
        return;
    case USBDEVFS_DISCARDURB:
        discard(client, arg);
        return;
    default:
        break;
    }

    // Every other request needs the console still plugged, and the lock is held until the request
    // is answered.
    QMutexLocker lock(&mutex);
    ConsoleEmulator *console = pluggedConsoleLocked(client);
    if (!console) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        // The capability bits are written into the local copy of the client's guint32, which is
        // what the client reads.
        UMockdevIoctlData *caps = resolveArg(client, sizeof(guint32));
        if (!caps) {
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        *reinterpret_cast<guint32 *>(caps->data)
            = USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        umockdev_ioctl_data_unref(caps);
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    case USBDEVFS_SETCONFIGURATION: {
        UMockdevIoctlData *value = resolveArg(client, sizeof(int));
        // An unreadable argument reaches the console as configuration 0.
        const int config = value ? *reinterpret_cast<int *>(value->data) : 0;
        if (value)
            umockdev_ioctl_data_unref(value);
        const int rc = console->setConfiguration(config);
        if (rc == 0) {
            // libusb reads the active configuration from sysfs.
            umockdev_testbed_set_attribute_int(testbed, deviceOfLocked(client)->syspath.toUtf8().constData(),
                "bConfigurationValue", console->activeConfiguration());
        }
        umockdev_ioctl_client_complete(client, rc == 0 ? 0 : -1, rc == 0 ? 0 : errnoOf(rc));
        return;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE: {
        UMockdevIoctlData *value = resolveArg(client, sizeof(unsigned int));
        // An unreadable argument reaches the console as interface -1, and the console's answer
        // decides the errno.
        const int number = value ? int(*reinterpret_cast<unsigned int *>(value->data)) : -1;
        if (value)
            umockdev_ioctl_data_unref(value);
        // claimInterface gets false here and true for DISCONNECT_CLAIM, where the kernel driver is
        // also unbound.
        const int rc = request == USBDEVFS_CLAIMINTERFACE ? console->claimInterface(number, false)
                                                          : console->releaseInterface(number);
        umockdev_ioctl_client_complete(client, rc == 0 ? 0 : -1, rc == 0 ? 0 : errnoOf(rc));
        return;
    }
    case USBDEVFS_DISCONNECT_CLAIM: {
        // libusb's auto-detach: unbind the kernel's driver and claim in one step.
        UMockdevIoctlData *value = resolveArg(client, sizeof(usbdevfs_disconnect_claim));
        const int number = value ? int(reinterpret_cast<usbdevfs_disconnect_claim *>(value->data)->interface) : -1;
        if (value)
            umockdev_ioctl_data_unref(value);
        const int rc = console->claimInterface(number, true);
        umockdev_ioctl_client_complete(client, rc == 0 ? 0 : -1, rc == 0 ? 0 : errnoOf(rc));
        return;
    }
    case USBDEVFS_IOCTL: {
        // Re-attaching the kernel driver after a release (libusb does that when it
        // auto-detached): the console's HID driver is bound again.
        UMockdevIoctlData *value = resolveArg(client, sizeof(usbdevfs_ioctl));
        if (value) {
            const auto *io = reinterpret_cast<usbdevfs_ioctl *>(value->data);
            // Only CONNECT and DISCONNECT change the console. Any other wrapped code is answered
            // with success and has no effect.
            if (io->ioctl_code == int(USBDEVFS_CONNECT))
                console->setKernelDriverBound(io->ifno, true);
            else if (io->ioctl_code == int(USBDEVFS_DISCONNECT))
                console->setKernelDriverBound(io->ifno, false);
            umockdev_ioctl_data_unref(value);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    }
    case USBDEVFS_GETDRIVER:
        // No driver name to report: libusb then goes straight to claiming.
        umockdev_ioctl_client_complete(client, -1, ENODATA);
        return;
    // Resets and halt clears succeed without touching the console.
    case USBDEVFS_RESET:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        umockdev_ioctl_client_complete(client, 0, 0);
        return;
    default:
        // Every ioctl must be answered, or the client waits for ever.
        ++stats.unknownIoctls;
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return;
    }
}

// Copies the client's URB and its buffer, then handles the URB at once. Control and interrupt OUT
// URBs complete now; interrupt IN URBs, and OUT URBs that time out, wait. Every accepted
// submission answers 0; the transfer's own outcome reaches the client through a reap.
void UmockdevBridge::Private::submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    GError *error = nullptr;
    // The argument points at the client's URB; this resolves a local copy of the struct.
    UMockdevIoctlData *data = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
    if (!data) {
        if (error)
            g_error_free(error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto *raw = reinterpret_cast<usbdevfs_urb *>(data->data);
    const int length = raw->buffer_length;
    UMockdevIoctlData *buffer = nullptr;
    // A buffer is resolved only for a positive length. A control URB also needs at least eight
    // bytes to pass the setup check below.
    if (length > 0) {
        // Resolved at the offset of the buffer field, so the copy of the client's bytes becomes a
        // child of data.
        buffer = umockdev_ioctl_data_resolve(data, G_STRUCT_OFFSET(usbdevfs_urb, buffer), gsize(length), &error);
        if (!buffer) {
            if (error)
                g_error_free(error);
            umockdev_ioctl_data_unref(data);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        umockdev_ioctl_data_unref(buffer); // the URB's copy keeps it as a child
    }

    QMutexLocker lock(&mutex);
    ConsoleEmulator *console = pluggedConsoleLocked(client);
    if (!console) {
        umockdev_ioctl_data_unref(data);
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    Urb urb { client, data };
    const usbdevfs_urb *u = urb.urb();
    // A control URB shorter than a setup packet falls through to the last branch and gets EINVAL.
    if (u->type == USBDEVFS_URB_TYPE_CONTROL && length >= kSetupSize) {
        ++stats.controlUrbs;
        uint8_t *setup = urb.buffer();
        // Little-endian: bytes 0x00 then 0x01 give wValue 0x0100.
        const uint16_t value = uint16_t(setup[2] | setup[3] << 8);
        const uint16_t index = uint16_t(setup[4] | setup[5] << 8);
        const uint16_t wanted = uint16_t(setup[6] | setup[7] << 8);
        // The smaller of wLength and what follows the setup: wLength 64 in a 40-byte buffer gives
        // 32.
        const uint16_t room = uint16_t(qMin<int>(wanted, length - kSetupSize));
        // The data stage is read from or written to the bytes right after the setup packet. rc is
        // a byte count or a negative error.
        const int rc = console->controlTransfer(setup[0], setup[1], value, index, setup + kSetupSize, room);
        // Recorded under the lock; handleIoctl passes the records to the observer after answering.
        if (controlObserver)
            answeredControls.append({ console, setup[0], setup[1], value });
        // actual_length counts the data stage only, as the kernel reports it.
        if (rc >= 0)
            finish(urb, 0, rc);
        else if (rc == ConsoleEmulator::kErrorPipe)
            finish(urb, -EPIPE, 0);
        else if (rc == ConsoleEmulator::kErrorNoDevice)
            finish(urb, -ESHUTDOWN, 0);
        else
            finish(urb, -EPROTO, 0);
        completed.append(urb);
    } else if (u->type == USBDEVFS_URB_TYPE_INTERRUPT && (u->endpoint & 0x80)) {
        ++stats.interruptInUrbs;
        waiting.append(urb); // answered by a later reap once a report is queued
    } else if (u->type == USBDEVFS_URB_TYPE_INTERRUPT) {
        ++stats.interruptOutUrbs;
        // A URB longer than the endpoint's packet goes out one packet per poll.
        int packetSize = 0;
        // Finds the endpoint's max packet size across every interface; the last match wins.
        for (const InterfaceModel &model : console->interfaces()) {
            for (const InterfaceModel::Endpoint &endpoint : model.endpoints) {
                if (endpoint.address == u->endpoint)
                    packetSize = endpoint.maxPacketSize;
            }
        }
        // For an unknown endpoint the whole URB goes as one packet. A zero length gives a packet
        // size of 1.
        if (packetSize <= 0)
            packetSize = qMax(1, length);
        int transferred = 0;
        int rc = 0;
        // Runs at least once, so a zero-length URB still sends one empty packet, and stops at the
        // first non-zero rc. With 100 bytes and 64-byte packets it sends 64 bytes, then 36.
        for (int offset = 0; rc == 0 && offset < qMax(1, length); offset += packetSize) {
            int sent = 0;
            rc = console->interruptOut(u->endpoint, urb.buffer() + offset, qMin(packetSize, length - offset), &sent);
            transferred += sent;
        }
        // The URB stays in waiting uncompleted. Only DISCARDURB, an unplug or dropping the client
        // ends it.
        if (rc == ConsoleEmulator::kErrorTimeout) {
            waiting.append(urb); // a stalled packet: only the host's time-out ends it
        } else {
            if (rc == 0)
                finish(urb, 0, transferred);
            else if (rc == ConsoleEmulator::kErrorNoDevice)
                finish(urb, -ESHUTDOWN, 0);
            else
                finish(urb, -EPIPE, 0);
            completed.append(urb);
        }
    } else {
        // Bulk and isochronous transfers do not exist on the console.
        umockdev_ioctl_data_unref(data);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    // The submission itself succeeds; the client learns the URB's status when it reaps.
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Takes the client's oldest completed URB, so each client reaps its completions in the order they
// completed.
bool UmockdevBridge::Private::takeCompletedLocked(UMockdevIoctlClient *client, Urb *out)
{
    for (int i = 0; i < completed.size(); ++i) {
        if (completed.at(i).client == client) {
            *out = completed.takeAt(i);
            return true;
        }
    }
    return false;
}

// Completes the oldest waiting IN URB of this client when a report is queued.
bool UmockdevBridge::Private::fillInLocked(UMockdevIoctlClient *client)
{
    // Only the client's first waiting IN URB is tried; later ones wait for further reaps.
    ConsoleEmulator *console = pluggedConsoleLocked(client);
    if (!console)
        return false;
    for (int i = 0; i < waiting.size(); ++i) {
        Urb &urb = waiting[i];
        if (urb.client != client || !(urb.urb()->endpoint & 0x80))
            continue;
        // Without a queued report the URB keeps waiting.
        if (!console->hasInputReport())
            return false;
        int transferred = 0;
        const int rc
            = console->interruptIn(urb.urb()->endpoint, urb.buffer(), urb.urb()->buffer_length, &transferred, 1);
        if (rc == ConsoleEmulator::kErrorTimeout)
            return false;
        if (rc == 0)
            finish(urb, 0, transferred);
        else if (rc == ConsoleEmulator::kErrorNoDevice)
            finish(urb, -ESHUTDOWN, 0);
        else
            finish(urb, -EPIPE, 0);
        // Moved to completed so the caller's next takeCompletedLocked hands it out.
        completed.append(waiting.takeAt(i));
        return true;
    }
    return false;
}

// Answers a reap with the oldest completed URB, or else fills a waiting IN URB from a queued
// report. When nothing is ready it answers EAGAIN, or ENODEV once the plug is gone and no URB of
// the client waits.
void UmockdevBridge::Private::reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    Urb urb;
    bool found = false;
    int hold = 0;
    {
        QMutexLocker lock(&mutex);
        ++stats.reaps;
        // Already completed URBs go first; a report is used only when none is ready.
        found = takeCompletedLocked(client, &urb) || (fillInLocked(client) && takeCompletedLocked(client, &urb));
        // libusb reaps until "nothing ready" after every completion; only a
        // repeated empty answer means a thread is waiting, so only that one is held.
        hold = lastReapEmpty.value(client) ? holdUs : 0;
    }
    // The sleep happens outside the mutex, so plug, unplug and other clients' ioctls are not
    // blocked by it.
    if (!found && hold > 0) {
        // The client asks again at once after "nothing ready"; holding the answer
        // briefly is what keeps its event loop from spinning a core.
        usleep(useconds_t(hold));
        QMutexLocker lock(&mutex);
        found = takeCompletedLocked(client, &urb) || (fillInLocked(client) && takeCompletedLocked(client, &urb));
    }
    if (!found) {
        QMutexLocker lock(&mutex);
        ++stats.emptyReaps;
        lastReapEmpty.insert(client, true);
        bool pending = false;
        for (const Urb &w : qAsConst(waiting))
            pending = pending || w.client == client;
        // With a URB of this client still waiting, EAGAIN keeps the client reaping even after the
        // console is gone, so that URB can still be reaped.
        umockdev_ioctl_client_complete(client, -1, pluggedConsoleLocked(client) || pending ? EAGAIN : ENODEV);
        return;
    }
    {
        QMutexLocker lock(&mutex);
        // A found URB clears the mark, so the next empty answer after a completion is not held.
        lastReapEmpty.insert(client, false);
    }
    GError *error = nullptr;
    // The reap's argument is a slot for a pointer; filling it tells the client which of its URBs
    // completed.
    UMockdevIoctlData *pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), &error);
    if (!pointer) {
        if (error)
            g_error_free(error);
        release(urb);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    // Stores the URB's data in the slot, so the client gets back its own URB's address with the
    // written status and length.
    umockdev_ioctl_data_set_ptr(pointer, 0, urb.data);
    umockdev_ioctl_data_unref(pointer);
    umockdev_ioctl_client_complete(client, 0, 0);
    // The local URB copy is given up only after the answer has been sent.
    release(urb);
}

void UmockdevBridge::Private::discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    // DISCARDURB carries the client's URB address itself, not a pointer to it.
    const gulong address = *reinterpret_cast<const gulong *>(arg->data);
    QMutexLocker lock(&mutex);
    for (int i = 0; i < waiting.size(); ++i) {
        // Matched by the client's own URB address, recorded when the URB was resolved in submit.
        if (waiting.at(i).client == client && waiting.at(i).data->client_addr == address) {
            Urb urb = waiting.takeAt(i);
            // A discarded URB still has to be reaped; it reports -ENOENT and no bytes.
            finish(urb, -ENOENT, 0);
            completed.append(urb);
            ++stats.discardedUrbs;
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
    }
    // Already completed (or never ours): the kernel answers EINVAL too.
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

// Lists tracked clients whose connection has closed. Callers drop them after releasing the lock.
QList<UMockdevIoctlClient *> UmockdevBridge::Private::closedClientsLocked() const
{
    // This umockdev does not always announce a closed connection, so ask.
    QList<UMockdevIoctlClient *> closed;
    for (auto it = clients.constBegin(); it != clients.constEnd(); ++it) {
        if (!umockdev_ioctl_client_get_connected(it.key()))
            closed.append(it.key());
    }
    return closed;
}

void UmockdevBridge::Private::dropClients(const QList<UMockdevIoctlClient *> &gone)
{
    QList<UMockdevIoctlClient *> unref;
    {
        QMutexLocker lock(&mutex);
        for (UMockdevIoctlClient *client : gone) {
            lastReapEmpty.remove(client);
            // Every URB of the client is released, whether waiting or completed. The loop runs
            // backwards so takeAt keeps the remaining indices valid.
            for (QList<Urb> *list : { &waiting, &completed }) {
                for (int i = list->size() - 1; i >= 0; --i) {
                    if (list->at(i).client == client) {
                        Urb urb = list->takeAt(i);
                        release(urb);
                    }
                }
            }
            // Only clients that had an entry in clients hold a reference, so only those are
            // unreffed.
            if (clients.remove(client) > 0)
                unref.append(client);
        }
    }
    // Outside the lock: the last reference may take the connection down with it.
    for (UMockdevIoctlClient *client : qAsConst(unref))
        g_object_unref(client);
}

// If the testbed cannot be made, error is set, no handler is created and isValid() stays false.
UmockdevBridge::UmockdevBridge()
    : d(new Private)
{
    d->q = this;
    d->testbed = umockdev_testbed_new();
    if (!d->testbed) {
        d->error = QStringLiteral("cannot create the umockdev testbed");
        return;
    }
    d->handler = umockdev_ioctl_base_new();
    // d.get() is the user data for both signals; the destructor unrefs the handler while d still
    // exists.
    g_signal_connect(d->handler, "handle-ioctl", G_CALLBACK(&Private::onIoctl), d.get());
    g_signal_connect(d->handler, "client-connected", G_CALLBACK(&Private::onClientConnected), d.get());
}

UmockdevBridge::~UmockdevBridge()
{
    // Unplugging first moves the waiting URBs of bound clients to completed, and dropping the
    // clients then releases them.
    if (isPlugged())
        unplug();
    d->dropClients(d->clients.keys());
    if (d->testbed)
        g_object_unref(d->testbed);
    if (d->handler)
        g_object_unref(d->handler);
    // URBs of clients that were never bound to a plug are still here and are released now.
    for (QList<Urb> *list : { &d->waiting, &d->completed }) {
        for (Urb &urb : *list)
            Private::release(urb);
        list->clear();
    }
}

QString UmockdevBridge::preloadLibrary()
{
    return QStringLiteral(ORVEL_UMOCKDEV_PRELOAD);
}

bool UmockdevBridge::preloadActive()
{
    const QByteArray preload = qgetenv("LD_PRELOAD");
    // Only the variable is checked: any LD_PRELOAD entry containing libumockdev-preload counts.
    return preload.contains("libumockdev-preload");
}

// Restarts the running executable through /proc/self/exe with the preload put first in LD_PRELOAD,
// so this process runs under it too. The marker stops a second attempt in the new image.
void UmockdevBridge::reexecUnderPreload(char **argv)
{
    if (preloadActive() || qEnvironmentVariableIsSet(kReexecMarker))
        return;
    const QByteArray library = preloadLibrary().toLocal8Bit();
    // An unreadable library leaves the environment as it is, and the caller then sees
    // preloadActive() false.
    if (access(library.constData(), R_OK) != 0)
        return;
    QByteArray preload = library;
    const QByteArray old = qgetenv("LD_PRELOAD");
    // Existing entries are kept after the preload: "library:old".
    if (!old.isEmpty())
        preload += ':' + old;
    setenv("LD_PRELOAD", preload.constData(), 1);
    setenv(kReexecMarker, "1", 1);
    execv("/proc/self/exe", argv);
    // exec failed: carry on without the preload; the caller sees preloadActive() false.
    unsetenv("LD_PRELOAD");
    if (!old.isEmpty())
        setenv("LD_PRELOAD", old.constData(), 1);
}

bool UmockdevBridge::isValid() const
{
    return d->testbed && d->handler;
}

QString UmockdevBridge::errorString() const
{
    return d->error;
}

QString UmockdevBridge::rootDir() const
{
    if (!d->testbed)
        return QString();
    gchar *dir = umockdev_testbed_get_root_dir(d->testbed);
    const QString out = QString::fromUtf8(dir);
    g_free(dir);
    return out;
}

void UmockdevBridge::setNothingReadyHoldUs(int microseconds)
{
    QMutexLocker lock(&d->mutex);
    // Negative values become 0, which turns the hold off.
    d->holdUs = qMax(0, microseconds);
}

int UmockdevBridge::nothingReadyHoldUs() const
{
    QMutexLocker lock(&d->mutex);
    return d->holdUs;
}

// Reads the console's descriptors as a host would, picks a new node and sysfs path, attaches the
// ioctl handler, then adds the device record to the testbed. Any failure sets error and returns
// false with nothing left attached.
bool UmockdevBridge::plug(ConsoleEmulator *console)
{
    if (!isValid() || !console)
        return false;
    // Plugging a console that is already plugged first unplugs it, so it comes back under a new
    // number.
    if (isPlugged(console))
        unplug(console);

    // A device coming back answers again, first for its own descriptors.
    console->setUnplugged(false);
    // The descriptors file of sysfs: the device descriptor, then the whole
    // configuration descriptor, as the console answers GET_DESCRIPTOR.
    uint8_t device[18] = {};
    uint8_t config[1024] = {};
    // GET_DESCRIPTOR with wValue 0x0100 reads the device descriptor and 0x0200 the configuration.
    // The first must be exactly 18 bytes and the second at least its 9-byte header.
    const int deviceLength = console->controlTransfer(0x80, 0x06, 0x0100, 0, device, sizeof(device));
    const int configLength = console->controlTransfer(0x80, 0x06, 0x0200, 0, config, sizeof(config));
    if (deviceLength != int(sizeof(device)) || configLength < 9) {
        d->error = QStringLiteral("the console's descriptors cannot be read");
        return false;
    }
    const QByteArray descriptors = QByteArray(reinterpret_cast<const char *>(device), deviceLength)
        + QByteArray(reinterpret_cast<const char *>(config), configLength);

    QMutexLocker lock(&d->mutex);
    // The first plug gets number 2: node /dev/bus/usb/001/002 and sysfs path
    // /sys/devices/pci0000:00/usb1/1-2.
    ++d->deviceNumber;
    const int number = d->deviceNumber;
    auto entry = std::make_shared<Device>();
    entry->console = console;
    entry->devnode = QStringLiteral("/dev/bus/usb/001/%1").arg(number, 3, 10, QLatin1Char('0'));
    entry->syspath = QStringLiteral("/sys/devices/pci0000:00/usb1/1-%1").arg(number);

    GError *error = nullptr;
    // The ioctl handler goes first so libusb can open the node as soon as the
    // "add" uevent arrives.
    if (!umockdev_testbed_attach_ioctl(d->testbed, entry->devnode.toUtf8().constData(), d->handler, &error)) {
        d->error = QStringLiteral("cannot attach the ioctl handler: %1")
                       .arg(QString::fromUtf8(error ? error->message : "unknown"));
        if (error)
            g_error_free(error);
        return false;
    }
    // A device record in umockdev's text format: P is the path, N the node, E the properties, A
    // the sysfs attributes (each ending in a newline) and H the descriptors in hex. PRODUCT takes
    // unpadded hex while idVendor is padded to four digits: vendor 0xa5 gives "a5" and "00a5".
    const QString record = QStringLiteral("P: /devices/pci0000:00/usb1/1-%1\n"
                                          "N: bus/usb/001/%2\n"
                                          "E: SUBSYSTEM=usb\n"
                                          "E: DEVTYPE=usb_device\n"
                                          "E: DRIVER=usb\n"
                                          "E: BUSNUM=001\n"
                                          "E: DEVNUM=%2\n"
                                          "E: DEVNAME=%3\n"
                                          "E: PRODUCT=%4/%5/100\n"
                                          "A: idVendor=%6\\n\n"
                                          "A: idProduct=%7\\n\n"
                                          "A: busnum=1\\n\n"
                                          "A: devnum=%1\\n\n"
                                          "A: bConfigurationValue=%8\\n\n"
                                          "A: speed=480\\n\n"
                                          "A: manufacturer=%9\\n\n")
                               .arg(number)
                               .arg(number, 3, 10, QLatin1Char('0'))
                               .arg(entry->devnode)
                               .arg(console->vendorId(), 0, 16)
                               .arg(console->productId(), 0, 16)
                               .arg(console->vendorId(), 4, 16, QLatin1Char('0'))
                               .arg(console->productId(), 4, 16, QLatin1Char('0'))
                               .arg(console->activeConfiguration())
                               .arg(console->manufacturer())
        + QStringLiteral("A: product=%1\\n\nA: serial=%2\\n\nH: descriptors=%3\n")
              .arg(console->product(), console->serial(), QString::fromLatin1(descriptors.toHex()));
    if (!umockdev_testbed_add_from_string(d->testbed, record.toUtf8().constData(), &error)) {
        d->error
            = QStringLiteral("cannot add the console: %1").arg(QString::fromUtf8(error ? error->message : "unknown"));
        if (error)
            g_error_free(error);
        // A failed add takes the ioctl handler back off the node.
        umockdev_testbed_detach_ioctl(d->testbed, entry->devnode.toUtf8().constData(), nullptr);
        return false;
    }
    // The entry is recorded only after both the handler and the record were added.
    entry->plugged = true;
    d->devices.append(entry);
    d->lastDevnode = entry->devnode;
    return true;
}

// A null device unplugs every plugged console. Each entry stays in devices, marked unplugged.
void UmockdevBridge::unplug(ConsoleEmulator *device)
{
    QList<QByteArray> syspaths;
    {
        QMutexLocker lock(&d->mutex);
        for (const std::shared_ptr<Device> &entry : qAsConst(d->devices)) {
            if (!entry->plugged || (device && entry->console != device))
                continue;
            entry->plugged = false;
            entry->console->setUnplugged(true);
            syspaths.append(entry->syspath.toUtf8());
            // URBs in flight end as they do when the kernel loses the device; the
            // client reaps them (REAP_AFTER_DISCONNECT) before it sees ENODEV.
            for (int i = d->waiting.size() - 1; i >= 0; --i) {
                // A waiting URB belongs to this plug when its client is bound to this entry.
                if (d->clients.value(d->waiting.at(i).client).get() == entry.get()) {
                    Urb urb = d->waiting.takeAt(i);
                    finish(urb, -ESHUTDOWN, 0);
                    d->completed.append(urb);
                }
            }
        }
    }
    // The remove uevent and the removal are sent after the mutex is released.
    for (const QByteArray &path : qAsConst(syspaths)) {
        umockdev_testbed_uevent(d->testbed, path.constData(), "remove");
        umockdev_testbed_remove_device(d->testbed, path.constData());
    }
}

void UmockdevBridge::unplug()
{
    unplug(nullptr);
}

bool UmockdevBridge::isPlugged() const
{
    return isPlugged(nullptr);
}

// A null device matches any console.
bool UmockdevBridge::isPlugged(ConsoleEmulator *device) const
{
    QMutexLocker lock(&d->mutex);
    for (const std::shared_ptr<Device> &entry : qAsConst(d->devices)) {
        if (entry->plugged && (!device || entry->console == device))
            return true;
    }
    return false;
}

QString UmockdevBridge::deviceNode() const
{
    QMutexLocker lock(&d->mutex);
    return d->lastDevnode;
}

// Returns the node of that console's newest plug, whether or not it is still plugged, or an empty
// string if it was never plugged.
QString UmockdevBridge::deviceNode(ConsoleEmulator *device) const
{
    QMutexLocker lock(&d->mutex);
    for (int i = d->devices.size() - 1; i >= 0; --i) {
        if (d->devices.at(i)->console == device)
            return d->devices.at(i)->devnode;
    }
    return QString();
}

// Unplugs, runs whileAway, then plugs again under a new number. Called while an ioctl is being
// answered, it is queued for handleIoctl instead.
void UmockdevBridge::reenumerate(ConsoleEmulator *device, const std::function<void()> &whileAway)
{
    // Asked while answering a request, with the bridge's lock held: done after it.
    if (t_answering) {
        // whileAway is copied into the queue and runs after the current answer.
        d->reenumerations.append({ device, whileAway });
        return;
    }
    {
        QMutexLocker lock(&d->mutex);
        ++d->stats.reenumerations;
    }
    unplug(device);
    if (whileAway)
        whileAway();
    plug(device);
}

void UmockdevBridge::setControlObserver(ControlObserver observer)
{
    QMutexLocker lock(&d->mutex);
    d->controlObserver = std::move(observer);
    // Answers recorded for a previous observer are dropped.
    d->answeredControls.clear();
}

// Closed clients are swept first, so openConnections counts only clients that are still connected.
UmockdevBridge::Stats UmockdevBridge::stats() const
{
    QList<UMockdevIoctlClient *> closed;
    {
        QMutexLocker lock(&d->mutex);
        closed = d->closedClientsLocked();
    }
    d->dropClients(closed);
    QMutexLocker lock(&d->mutex);
    Stats out = d->stats;
    out.openConnections = d->clients.size();
    return out;
}

} // namespace KdEmu
