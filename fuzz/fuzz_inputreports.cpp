// The library's handling of the console's input reports: knob, mic-mix and link settings
// from the input, then a run of (possibly short) reports the event loop reads from the
// emulated console and decodes, keeping its mixer caches in step.
#include "FuzzSupport.h"

#include "ConsoleEmulator.h"
#include "EmulatedUsbBackend.h"
#include "InterruptIn.h"
#include "KdClock.h"
#include "KdCorePrivate.h"
#include "UsbHidDriver.h"

#include <memory>

using FuzzSupport::Reader;
using namespace KdSdk;

namespace {
std::unique_ptr<TestClock> testClock;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::quietMessages();
    FuzzSupport::startApplication(argc, argv);
    testClock = std::make_unique<TestClock>();
    KdClock::setInstance(testClock.get());
    return 0;
}

// Heap: 4 MB and 64 bytes for each input byte; CPU: 0.5 s and 4 s for each MB. A console, a bus
// and a core for each input, then at most 64 reports.
constexpr FuzzSupport::CostBound kCost { 4 << 20, 64, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    Reader in(data, size);
    // A bus of its own for each input: the bus keeps every device ever plugged, so a shared
    // one would make each input slower than the last and its memory look like a leak.
    KdEmu::EmulatedUsbBackend usb;
    UsbBackend::setInstance(&usb);
    KdEmu::ConsoleEmulator console;
    console.setInputWaitCapMs(1);
    usb.plug(&console);
    {
        KdCorePrivate core;
        if (core.hidDriver()->init(usb.openConsole(&console)) != 0)
            FuzzSupport::fail("the emulated console does not open");
        // One read per statement: the order of a call's arguments differs between compilers.
        const int micMix = int8_t(in.u8());
        const int micSync = int8_t(in.u8());
        const int knobMix = int8_t(in.u8());
        core.setCachedKnobControl(micMix, micSync, knobMix, in.u8() & 1);
        const uint8_t speakerVolume = in.u8();
        core.setCachedOutputVolumes(speakerVolume, in.u8());
        for (int mix = 0; mix < 3; ++mix) {
            MixerVolume volume;
            for (quint8 *level :
                { &volume.system, &volume.game, &volume.chat, &volume.mic, &volume.lineIn, &volume.console })
                *level = in.u8();
            const uint8_t muted = in.u8();
            MixerMute mute;
            int bit = 0;
            for (bool *flag : { &mute.system, &mute.game, &mute.chat, &mute.mic, &mute.lineIn, &mute.console })
                *flag = muted >> bit++ & 1;
            core.setCachedMixer(mix, volume, mute);
        }
        int reports = 0;
        while (!in.atEnd() && reports < 64) {
            const uint8_t length = in.u8() % (InterruptIn::kSize + 8);
            console.queueInputReport(in.bytes(length));
            ++reports;
        }
        for (int i = 0; i < reports; ++i)
            core.eventLoop();
        for (int mix = -1; mix <= 3; ++mix) {
            core.cachedMixerVolume(mix);
            core.cachedMixerMute(mix);
        }
    }
    usb.unplug(&console);
    UsbBackend::setInstance(nullptr);
    return 0;
}
