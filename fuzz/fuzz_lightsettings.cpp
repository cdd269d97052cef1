// LedSetting and BackgroundSetting fromString on arbitrary text. A record that reads
// must turn into a command record and write a text that reads back to the same text.
#include "FuzzSupport.h"

#include "device/BackgroundSetting.h"
#include "device/LedSetting.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::quietMessages();
    return 0;
}

// A JSON record read, written and read again. Heap: 4 MB and 64 bytes for each input byte; CPU:
// 0.5 s and 4 s for each MB. JSON records of 1 MB took at most 28 bytes per byte and 0.4 s.
constexpr FuzzSupport::CostBound kCost { 4 << 20, 64, 0.5, 4.0 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzSupport::CostScope cost(kCost, size);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    LedSetting led;
    const QString ledBefore = led.toString();
    if (led.fromString(text)) {
        led.getLedControl();
        const QString written = led.toString();
        LedSetting again;
        if (!again.fromString(written) || again.toString() != written)
            FuzzSupport::fail("a light setting does not survive a write and read");
    } else if (led.toString() != ledBefore) {
        FuzzSupport::fail("a refused light setting changed the record");
    }

    BackgroundSetting background;
    const QString backgroundBefore = background.toString();
    if (background.fromString(text)) {
        const QString written = background.toString();
        BackgroundSetting again;
        if (!again.fromString(written) || again.toString() != written)
            FuzzSupport::fail("a background setting does not survive a write and read");
    } else if (background.toString() != backgroundBefore) {
        FuzzSupport::fail("a refused background setting changed the record");
    }
    return 0;
}
