#pragma once

#include <functional>

namespace KdEmu {

class ConsoleEmulator;

// What an emulated device needs from the bus it sits on to re-enumerate: leave the
// bus, change while away (ids, interfaces), and come back as a new device. The
// in-process backend does that at once; the umockdev bridge does it once the
// request that caused it has been answered, as a device acks before it resets.
class EmulatedBus {
public:
    virtual ~EmulatedBus() = default;
    virtual void reenumerate(ConsoleEmulator *device, const std::function<void()> &whileAway) = 0;
};

} // namespace KdEmu
