#pragma once

#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "UsbHidDriver.h"

#include <QtCore/QScopedPointer>

// One emulated console on an in-process bus, a virtual clock, and a core private
// object. The backend and clock stay installed until the core is gone, since its
// destruction closes the handle through them.
template <class Console = KdEmu::ConsoleEmulator>
struct CoreBenchT {
    static constexpr qint64 kMs = 1000000;

    KdSdk::TestClock clock;
    KdEmu::EmulatedUsbBackend usb;
    Console console;
    QScopedPointer<KdSdk::KdCorePrivate> core;

    CoreBenchT()
    {
        KdSdk::KdClock::setInstance(&clock);
        KdSdk::UsbBackend::setInstance(&usb);
        usb.plug(&console);
        core.reset(new KdSdk::KdCorePrivate);
    }
    ~CoreBenchT()
    {
        core.reset();
        KdSdk::UsbBackend::setInstance(nullptr);
        KdSdk::KdClock::setInstance(nullptr);
    }
    int attachDriver() { return core->hidDriver()->init(usb.openConsole(&console)); }
    // Clears the construction-time hold-off and forgets the traffic so far.
    void settle()
    {
        clock.advanceNs(200 * kMs);
        clock.takeWaits();
        console.clearJournal();
    }
};

using CoreBench = CoreBenchT<>;
