#pragma once

// Only the export mark of the library's public header: this one is included beside X11's,
// whose macros Qt's container headers cannot follow.
#ifndef KD520CORE_EXPORT
#if defined(KD520CORE_BUILD)
#define KD520CORE_EXPORT __attribute__((visibility("default")))
#else
#define KD520CORE_EXPORT
#endif
#endif

namespace KdSdk {

// The turn, in microseconds, that threads carrying the console's input ask the scheduler for.
constexpr long kShortTimeSliceUs = 100;

// Asks the scheduler to run the calling thread in short turns, so that it gets a processor
// soon after it wakes even while other programs keep every core busy (a video encoder beside
// the application); its share of the processor stays the same. Threads it starts afterwards
// inherit the setting. Kernels without custom turns ignore it; false when refused.
KD520CORE_EXPORT bool requestShortTimeSlice();

// Gives the calling thread the scheduler's ordinary turns again, for instance while it starts
// another program, which would inherit the short ones.
KD520CORE_EXPORT bool requestDefaultTimeSlice();

// The turn the scheduler gives a thread of this process (0: the calling one), in
// microseconds; -1 when it cannot tell.
KD520CORE_EXPORT long timeSliceUs(int tid = 0);

} // namespace KdSdk
