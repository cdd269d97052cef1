// The cost oracle of the fuzz targets (see FuzzCost.h). Nothing here may allocate on the path
// of an allocation, nor print through anything that does before the bound is passed.
#include "FuzzCost.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <thread>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC marks sanitizer builds with these macros and clang reports them through __has_feature;
// either way the counting then goes through the sanitizer allocator's hooks instead of replacing
// the malloc family at the end of this file.
#define ORVEL_COST_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)             \
    || __has_feature(hwaddress_sanitizer)
#define ORVEL_COST_SANITIZER 1
#endif
#endif

#ifdef ORVEL_COST_SANITIZER
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace FuzzSupport {
namespace {

// Used as the limit in report mode, so no held amount or single request can pass it.
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// Heap held by the whole process, as the allocator sees it; live bytes may go below zero where
// memory made before the counting began is freed.
std::atomic<int64_t> liveBytes { 0 };
// True only between CostScope's constructor and destructor; outside that span allocations still
// move liveBytes but are never checked against a bound.
std::atomic<bool> armed { false };
// liveBytes at the moment a scope armed, so live minus this is the heap the current input added.
std::atomic<int64_t> startBytes { 0 };
std::atomic<int64_t> peakBytes { 0 };
std::atomic<int64_t> limitBytes { kNoLimit };
// Set by whichever bound is crossed first, memory or time, so only one thread prints and aborts.
std::atomic<bool> passed { false };
std::atomic<size_t> inputSize { 0 };
CostBound currentBound {};
// ORVEL_FUZZ_COST=report: measure and tell, never stop (what an input would cost unbounded).
bool reportOnly = false;

// Guards the time bound's state against the watchdog, and the record.
std::mutex stateMutex;
// Written by CostScope under stateMutex and read by the watchdog under the same lock.
double cpuStart = 0;
double wallStart = 0;
double cpuLimit = 0;
double wallLimit = 0;
CostRecord record;

double seconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    // For example, tv_sec 3 and tv_nsec 500000000 give 3.5.
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double megabytes(int64_t bytes)
{
    // 1 << 20 bytes make one MB, so 3145728 bytes give 3.0.
    return double(bytes) / double(1 << 20);
}

// Printed with write(): stdio's buffers may allocate.
void say(const char *text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

[[noreturn]] void stop()
{
    // abort ends the process without running exit handlers or destructors, which could allocate
    // again.
    std::abort();
}

void memoryPassed(int64_t held, size_t asked)
{
    if (passed.exchange(true))
        return; // the first thread to pass it is stopping the process
    char line[512];
    char request[64] = "";
    // Only noteRequest passes a nonzero size, for a single request that would cross the bound
    // before it is made.
    if (asked > 0)
        std::snprintf(request, sizeof request, ", and asked for %.2f MB more", megabytes(int64_t(asked)));
    const int64_t limit = limitBytes.load(std::memory_order_relaxed);
    const size_t size = inputSize.load(std::memory_order_relaxed);
    std::snprintf(line, sizeof line,
        "FUZZ COST OUT OF BOUND: %s: an input of %zu bytes made the process hold %.1f MB more heap%s "
        "(bound %.1f MB = %.1f MB + %" PRId64 " x %zu bytes)\n",
        program_invocation_short_name, size, megabytes(held), request, megabytes(limit),
        megabytes(currentBound.baseBytes), currentBound.bytesPerByte, size);
    say(line);
    stop();
}

inline void noteAllocated(int64_t bytes)
{
    // fetch_add returns the old total, so adding bytes gives the new one; frees are counted even
    // while unarmed, so later scopes start from a balanced total.
    const int64_t live = liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (bytes <= 0 || !armed.load(std::memory_order_acquire))
        return;
    const int64_t held = live - startBytes.load(std::memory_order_relaxed);
    int64_t peak = peakBytes.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads peak, so the loop stops once peak is at least held,
    // and racing threads leave the largest value. For example, with peak 100 and held 150 it
    // stores 150.
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) { }
    if (held > limitBytes.load(std::memory_order_relaxed))
        memoryPassed(held, 0);
}

#ifndef ORVEL_COST_SANITIZER
// Before the allocation is made: a single request past the bound stops without being tried.
inline void noteRequest(size_t bytes)
{
    if (!armed.load(std::memory_order_acquire))
        return;
    const int64_t held = liveBytes.load(std::memory_order_relaxed) - startBytes.load(std::memory_order_relaxed);
    const int64_t limit = limitBytes.load(std::memory_order_relaxed);
    // Comparing with limit minus bytes avoids overflowing held plus bytes. For example, with limit
    // 10 MB and held 8 MB, a 3 MB request gives 8 > 7 and stops before glibc is asked.
    if (bytes > uint64_t(kNoLimit) || held > limit - int64_t(bytes))
        memoryPassed(held, bytes);
}
#else
// The sanitizer calls this after the allocation, so sanitizer builds check only the held total,
// never a request beforehand.
void mallocHook(const volatile void *, size_t size)
{
    noteAllocated(int64_t(size));
}

void freeHook(const volatile void *pointer)
{
    const void *p = const_cast<const void *>(pointer);
    // A pointer freed twice is the sanitizer's own finding: it reports it right after.
    if (p && __sanitizer_get_ownership(p))
        noteAllocated(-int64_t(__sanitizer_get_allocated_size(p)));
}
#endif

// The message shows the sanitizer factor only when it applied, and the wall-clock scaling only for
// the elapsed-time bound.
void timePassed(const char *clock, double used, double limit)
{
    if (passed.exchange(true))
        return;
    char line[512];
    const size_t size = inputSize.load(std::memory_order_relaxed);
    std::snprintf(line, sizeof line,
        "FUZZ COST OUT OF BOUND: %s: an input of %zu bytes took %.2f s of %s time (bound %.2f s = %s%.2f s + %.2f s "
        "per MB of input%s%s)\n",
        program_invocation_short_name, size, used, clock, limit, sanitizerTimeFactor() > 1 ? "(" : "",
        currentBound.baseSeconds, currentBound.secondsPerMegabyte,
        sanitizerTimeFactor() > 1 ? ") x 4 under the sanitizers" : "",
        std::strcmp(clock, "CPU") == 0 ? "" : ", then x 4 + 10 s for waits");
    say(line);
    stop();
}

void watch()
{
    for (;;) {
        // Checks every 10 ms, so a time bound is noticed at most about that late; CPU time is
        // tested before elapsed time.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::lock_guard<std::mutex> lock(stateMutex);
        if (!armed.load() || reportOnly)
            continue;
        const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        const double wall = seconds(CLOCK_MONOTONIC) - wallStart;
        if (cpu > cpuLimit)
            timePassed("CPU", cpu, cpuLimit);
        else if (wall > wallLimit)
            timePassed("elapsed", wall, wallLimit);
    }
}

void startOnce()
{
    static std::once_flag once;
    // call_once makes every scope share one hook installation and one detached watchdog, which
    // runs for the rest of the process.
    std::call_once(once, [] {
        const char *mode = std::getenv("ORVEL_FUZZ_COST");
        reportOnly = mode && std::strcmp(mode, "report") == 0;
#ifdef ORVEL_COST_SANITIZER
        __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
#endif
        std::thread(watch).detach();
    });
}

} // namespace

double sanitizerTimeFactor()
{
#ifdef ORVEL_COST_SANITIZER
    // Every time bound a scope computes is multiplied by this.
    return 4;
#else
    return 1;
#endif
}

CostScope::CostScope(const CostBound &bound, size_t size)
{
    startOnce();
    const std::lock_guard<std::mutex> lock(stateMutex);
    currentBound = bound;
    inputSize = size;
    record = CostRecord();
    record.measured = true;
    record.inputSize = size;
    // For example, baseBytes 64 MB, bytesPerByte 100 and a 1000-byte input give 64 MB plus 100000
    // bytes.
    record.boundBytes = bound.baseBytes + bound.bytesPerByte * int64_t(size);
    record.boundSeconds
        = (bound.baseSeconds + bound.secondsPerMegabyte * double(size) / double(1 << 20)) * sanitizerTimeFactor();
    cpuLimit = record.boundSeconds;
    // With baseSeconds 2, secondsPerMegabyte 1 and a 1 MB input, no sanitizer gives 3 s of CPU and
    // 3 x 4 + 10 = 22 s elapsed; under a sanitizer, 12 s and 58 s.
    wallLimit = record.boundSeconds * 4 + 10;
    peakBytes = 0;
    limitBytes = reportOnly ? kNoLimit : record.boundBytes;
    // Taken after the limits are reset, so the hooks measure from here once armed is set.
    startBytes = liveBytes.load();
    cpuStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
    wallStart = seconds(CLOCK_MONOTONIC);
    // Set last, so a hook that sees armed true also sees the new start and limit.
    armed = true;
}

CostScope::~CostScope()
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    // Disarmed first, so neither the watchdog nor the hooks judge the values copied below.
    armed = false;
    record.peakBytes = peakBytes.load();
    record.cpuSeconds = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
}

CostRecord lastCost()
{
    const std::lock_guard<std::mutex> lock(stateMutex);
    // Returned by copy under the lock, since the watchdog thread shares stateMutex with the scope.
    return record;
}

} // namespace FuzzSupport

#ifndef ORVEL_COST_SANITIZER
// glibc's allocator under the counting one: every library of the process resolves the malloc
// family to these (glibc supports replacing it so), and they hand the work to glibc's own.
// operator new and delete of libstdc++ allocate through malloc and free.
extern "C" {
void *__libc_malloc(size_t size);
void __libc_free(void *pointer);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void *__libc_valloc(size_t size);
void *__libc_pvalloc(size_t size);

namespace {
inline void *counted(void *pointer)
{
    // The usable size is counted, not the requested one, because free subtracts the usable size as
    // well and each pair must cancel.
    if (pointer)
        FuzzSupport::noteAllocated(int64_t(malloc_usable_size(pointer)));
    return pointer;
}
} // namespace

void *malloc(size_t size) noexcept
{
    FuzzSupport::noteRequest(size);
    return counted(__libc_malloc(size));
}

void free(void *pointer) noexcept
{
    if (!pointer)
        return;
    FuzzSupport::noteAllocated(-int64_t(malloc_usable_size(pointer)));
    __libc_free(pointer);
}

void *calloc(size_t count, size_t size) noexcept
{
    size_t bytes = 0;
    // When count times size overflows there is no check; the call is still handed to
    // __libc_calloc.
    if (!__builtin_mul_overflow(count, size, &bytes))
        FuzzSupport::noteRequest(bytes);
    return counted(__libc_calloc(count, size));
}

void *realloc(void *pointer, size_t size) noexcept
{
    if (!pointer)
        return malloc(size);
    const size_t before = malloc_usable_size(pointer);
    // Only growth is checked beforehand. For example, a block with 24 usable bytes grown to 100
    // checks a request of 76.
    if (size > before)
        FuzzSupport::noteRequest(size - before);
    void *moved = __libc_realloc(pointer, size);
    if (moved)
        FuzzSupport::noteAllocated(int64_t(malloc_usable_size(moved)) - int64_t(before));
    else if (size == 0)
        FuzzSupport::noteAllocated(-int64_t(before)); // glibc freed it
    return moved;
}

void *reallocarray(void *pointer, size_t count, size_t size) noexcept
{
    size_t bytes = 0;
    // Fails the way reallocarray is defined to, leaving the old block untouched.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, bytes);
}

void *memalign(size_t alignment, size_t size) noexcept
{
    FuzzSupport::noteRequest(size);
    return counted(__libc_memalign(alignment, size));
}

void *aligned_alloc(size_t alignment, size_t size) noexcept
{
    // Handled exactly like memalign, with the same check and count.
    return memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size) noexcept
{
    // POSIX wants a power of two that is a multiple of sizeof(void *); on a 64-bit build 24 fails
    // as no power of two and 4 as too small.
    if (alignment == 0 || alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void *valloc(size_t size) noexcept
{
    // The requested size is checked; what glibc actually hands out is counted afterwards through
    // counted().
    FuzzSupport::noteRequest(size);
    return counted(__libc_valloc(size));
}

void *pvalloc(size_t size) noexcept
{
    // Any rounding up by pvalloc shows only in the usable size counted after the call.
    FuzzSupport::noteRequest(size);
    return counted(__libc_pvalloc(size));
}
} // extern "C"
#endif
