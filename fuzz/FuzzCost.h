#pragma once

#include <cstddef>
#include <cstdint>

// Cost as a finding: one input may make the process hold at most `baseBytes + bytesPerByte x
// size` more heap than it held when the input began, and take at most `baseSeconds +
// secondsPerMegabyte x size / 1 MiB` of the process's CPU time (a multiple of that, plus a
// margin, of elapsed time, for an input that waits rather than works). Past either, the
// process aborts with a line naming the target, the input's size, the bound and what was
// reached, so libFuzzer keeps the input and a replay fails on it.
//
// Heap is counted by the allocator itself: in a build without sanitizers this file's own
// malloc family, which every library of the process calls in place of glibc's (and which
// hands the work to glibc's); under AddressSanitizer, its malloc and free hooks. The check is
// made at every allocation, so an input stops at its bound, not when the machine runs out.
// Time is watched by a thread of its own.
namespace FuzzSupport {

struct CostBound {
    int64_t baseBytes;
    int64_t bytesPerByte;
    double baseSeconds;
    double secondsPerMegabyte;
};

// What the last input took, and what it was allowed.
struct CostRecord {
    bool measured = false;
    size_t inputSize = 0;
    int64_t peakBytes = 0; // the most heap held at once beyond what the input began with
    int64_t boundBytes = 0;
    double cpuSeconds = 0;
    double boundSeconds = 0;
};

// Measures one input for as long as it lives: the first object of a target's
// LLVMFuzzerTestOneInput, so everything else the input makes is gone when it ends.
class CostScope {
public:
    CostScope(const CostBound &bound, size_t inputSize);
    ~CostScope();
    CostScope(const CostScope &) = delete;
    CostScope &operator=(const CostScope &) = delete;
};

CostRecord lastCost();

// Sanitizers make every instruction and allocation slower; their builds give each input this
// many times the time.
double sanitizerTimeFactor();

} // namespace FuzzSupport
