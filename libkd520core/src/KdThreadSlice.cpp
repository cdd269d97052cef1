#include "KdThreadSlice.h"

#include <QtCore/QDebug>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace KdSdk {

namespace {

// The kernel's struct sched_attr (first two published sizes); the C library has no wrapper,
// and the kernel's header clashes with the C library's sched.h.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
    uint32_t utilMin;
    uint32_t utilMax;
};

bool readAttr(int tid, SchedAttr &attr)
{
    std::memset(&attr, 0, sizeof attr);
    return syscall(SYS_sched_getattr, tid, &attr, unsigned(sizeof attr), 0U) == 0;
}

} // namespace

namespace {
// Only the turn changes: policy and niceness stay as they are. A normal thread's requested
// runtime is its turn (0: the kernel's own); no privilege is needed, as its share does not grow.
bool requestTurn(uint64_t runtimeNs)
{
    SchedAttr attr;
    if (!readAttr(0, attr)) {
        qDebug("time slice: cannot read the thread's scheduling: %s", std::strerror(errno));
        return false;
    }
    if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH)
        return false; // real-time or idle threads keep what they were given
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtime = runtimeNs;
    attr.deadline = 0;
    attr.period = 0;
    if (syscall(SYS_sched_setattr, 0, &attr, 0U) != 0) {
        qDebug("time slice refused: %s", std::strerror(errno));
        return false;
    }
    return true;
}
} // namespace

bool requestShortTimeSlice()
{
    return requestTurn(uint64_t(kShortTimeSliceUs) * 1000);
}

bool requestDefaultTimeSlice()
{
    return requestTurn(0);
}

long timeSliceUs(int tid)
{
    SchedAttr attr;
    return readAttr(tid, attr) ? long(attr.runtime / 1000) : -1;
}

} // namespace KdSdk
