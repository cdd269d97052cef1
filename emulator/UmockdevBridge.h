#pragma once

#include "EmulatedBus.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace KdEmu {

class ConsoleEmulator;

// Puts emulated devices (the console, its audio interface) on umockdev's fake USB
// bus, so an unmodified libusb (in this process or in a child that inherits
// LD_PRELOAD and UMOCKDEV_DIR) finds them under /dev/bus/usb with their sysfs
// attributes and talks to them through usbdevfs ioctls. Control, interrupt IN and
// interrupt OUT URBs are answered by the device's emulator; several URBs may be in
// flight at once (an IN read waiting while control transfers run).
//
// umockdev answers every ioctl on one worker thread of its own; the bridge's state
// is guarded by a mutex because plug, unplug and statistics come from other
// threads.
class UmockdevBridge : public EmulatedBus {
public:
    struct Stats {
        int controlUrbs = 0;
        int interruptInUrbs = 0;
        int interruptOutUrbs = 0;
        int discardedUrbs = 0;
        int reaps = 0;
        int emptyReaps = 0; // "nothing ready" answers
        int unknownIoctls = 0;
        int reenumerations = 0;
        int openConnections = 0; // device nodes a client holds open now
    };

    UmockdevBridge();
    ~UmockdevBridge() override;
    UmockdevBridge(const UmockdevBridge &) = delete;
    UmockdevBridge &operator=(const UmockdevBridge &) = delete;

    // umockdev only sees a process that runs under its preload library.
    static QString preloadLibrary();
    static bool preloadActive();
    // Runs this program again with the preload library added to LD_PRELOAD (once).
    // Returns only when that is not needed or not possible; check preloadActive().
    static void reexecUnderPreload(char **argv);

    // False when the testbed could not be created (no preload, unwritable /tmp...).
    bool isValid() const;
    QString errorString() const;
    QString rootDir() const;

    // libusb polls the emulated device node, which is a regular file, so its event
    // loop asks again at once after every "nothing ready". Holding that answer
    // this long keeps a waiting client from spinning a core; 0 answers at once.
    void setNothingReadyHoldUs(int microseconds);
    int nothingReadyHoldUs() const;

    // Plugs a device in beside the others (bus 1, next device number; one already
    // plugged comes back as a new device); an "add" uevent announces it to hot-plug
    // listeners. The device is not owned and must outlive the plug.
    bool plug(ConsoleEmulator *device);
    // "remove" uevent, device gone: URBs in flight end with -ESHUTDOWN, later
    // ioctls on its node fail with ENODEV. Without an argument: every device.
    void unplug(ConsoleEmulator *device);
    void unplug();
    bool isPlugged() const; // any device
    bool isPlugged(ConsoleEmulator *device) const;
    // /dev/bus/usb/001/NNN of the current or last plug (of that device)
    QString deviceNode() const;
    QString deviceNode(ConsoleEmulator *device) const;

    // A device that resets itself while answering a request (the audio interface
    // switching to update mode) leaves and comes back once that request has been
    // answered, so the host sees the request succeed first.
    void reenumerate(ConsoleEmulator *device, const std::function<void()> &whileAway) override;

    // Runs on umockdev's worker thread once a control request to a plugged device
    // has been answered, with no lock held, so it may unplug the device: a device
    // that leaves in the middle of the host's work. Empty: none.
    using ControlObserver
        = std::function<void(ConsoleEmulator *device, uint8_t requestType, uint8_t request, uint16_t value)>;
    void setControlObserver(ControlObserver observer);

    Stats stats() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace KdEmu
