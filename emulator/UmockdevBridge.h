#pragma once

#include <QtCore/QString>

#include <memory>

namespace KdEmu {

class ConsoleEmulator;

// Puts one emulated console on umockdev's fake USB bus, so an unmodified libusb
// (in this process or in a child that inherits LD_PRELOAD and UMOCKDEV_DIR) finds
// it under /dev/bus/usb with its sysfs attributes and talks to it through usbdevfs
// ioctls. Control, interrupt IN and interrupt OUT URBs are answered by the console
// emulator; several URBs may be in flight at once (an IN read waiting while
// control transfers run).
//
// umockdev answers every ioctl on one worker thread of its own; the bridge's state
// is guarded by a mutex because plug, unplug and statistics come from other
// threads.
class UmockdevBridge {
public:
    struct Stats {
        int controlUrbs = 0;
        int interruptInUrbs = 0;
        int interruptOutUrbs = 0;
        int discardedUrbs = 0;
        int reaps = 0;
        int emptyReaps = 0; // "nothing ready" answers
        int unknownIoctls = 0;
    };

    UmockdevBridge();
    ~UmockdevBridge();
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

    // Plugs the console in (bus 1, next device number); an "add" uevent announces
    // it to hot-plug listeners. The console is not owned and must outlive the plug.
    bool plug(ConsoleEmulator *console);
    // "remove" uevent, device gone: URBs in flight end with -ESHUTDOWN, later
    // ioctls on its node fail with ENODEV.
    void unplug();
    bool isPlugged() const;
    QString deviceNode() const; // /dev/bus/usb/001/NNN of the current or last plug

    Stats stats() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace KdEmu
