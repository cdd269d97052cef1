#pragma once

#include <cstdint>

// USB identity of the console, shared by the device manager, the DFU updater and
// the console emulator. The values are ours; a real console is matched by the udev
// rule in packaging/ with the same numbers.
namespace KdSdk::UsbIds {
constexpr uint16_t kVendorId = 0x1209;
constexpr uint16_t kProductId = 0x0520;
// The console's audio interface, at run time and in DFU update mode.
constexpr uint16_t kAudioRuntimeProductId = 0x0521;
constexpr uint16_t kAudioDfuProductId = 0x0522;
constexpr uint8_t kInterruptInEndpoint = 0x81;
constexpr uint8_t kInterruptOutEndpoint = 0x02;
} // namespace KdSdk::UsbIds
