#include "KdClock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <cerrno>
#include <ctime>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace KdSdk {

namespace {
std::atomic<KdClock *> g_clock { nullptr };

// Paced waits: the thread sleeps until a little before the deadline and spins the
// rest. How early it must wake is learnt from how late its sleeps end: the estimate
// moves quickly towards a later wake and slowly towards an earlier one, so it sits
// near the 99th percentile of the scheduler's lateness. Where that is longer than
// the wait (a loaded or virtual machine) the wait is only spun, as the pacing needs,
// and each spun wait lowers the estimate a little so sleeping is tried again later.
constexpr qint64 kPaceMarginNs = 4000; // spun on top of the expected lateness
constexpr qint64 kPaceMinSleepNs = 15000; // shorter waits are only spun
constexpr qint64 kPaceMinLatenessNs = 2000;
constexpr qint64 kPaceMaxLatenessNs = 2000000;
constexpr qint64 kTimerSlackNs = 1000; // Linux's default of 50 us would swamp the gap
thread_local qint64 t_wakeLatenessNs = 30000;
thread_local bool t_slackSet = false;
} // namespace

KdClock *KdClock::instance()
{
    static SystemClock systemClock;
    KdClock *clock = g_clock.load();
    return clock ? clock : &systemClock;
}

void KdClock::setInstance(KdClock *clock)
{
    g_clock.store(clock);
}

qint64 SystemClock::nowNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemClock::sleepNs(qint64 ns)
{
    if (ns > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

void SystemClock::spinNs(qint64 ns)
{
    if (ns <= 0)
        return;
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < ns) { }
}

void SystemClock::paceUntilNs(qint64 deadlineNs)
{
#ifdef __linux__
    if (!t_slackSet) {
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(kTimerSlackNs), 0, 0, 0);
        t_slackSet = true;
    }
#endif
    const qint64 wake = deadlineNs - t_wakeLatenessNs - kPaceMarginNs;
    if (wake - nowNs() >= kPaceMinSleepNs) {
        // steady_clock is CLOCK_MONOTONIC here, so the deadline is an absolute time of it.
        const timespec until { time_t(wake / 1000000000LL), long(wake % 1000000000LL) };
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) { }
        const qint64 late = nowNs() - wake;
        if (late > t_wakeLatenessNs)
            t_wakeLatenessNs += (late - t_wakeLatenessNs) / 2;
        else
            t_wakeLatenessNs -= (t_wakeLatenessNs - late) / 256;
    } else {
        t_wakeLatenessNs -= t_wakeLatenessNs / 256;
    }
    t_wakeLatenessNs = std::clamp(t_wakeLatenessNs, kPaceMinLatenessNs, kPaceMaxLatenessNs);
    while (nowNs() < deadlineNs) { }
}

TestClock::TestClock()
    : m_owner(QThread::currentThreadId())
{
}

qint64 TestClock::nowNs() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

void TestClock::sleepNs(qint64 ns)
{
    if (QThread::currentThreadId() != m_owner) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(qBound<qint64>(0, ns, 2000000)));
        return;
    }
    QMutexLocker lock(&m_mutex);
    m_waits.append({ Wait::Sleep, ns });
    if (ns > 0)
        m_now += ns;
}

void TestClock::spinNs(qint64 ns)
{
    if (QThread::currentThreadId() != m_owner) {
        std::this_thread::sleep_for(std::chrono::nanoseconds(qBound<qint64>(0, ns, 2000000)));
        return;
    }
    QMutexLocker lock(&m_mutex);
    m_waits.append({ Wait::Spin, ns });
    if (ns > 0)
        m_now += ns;
}

void TestClock::paceUntilNs(qint64 deadlineNs)
{
    if (QThread::currentThreadId() != m_owner) {
        const qint64 left = deadlineNs - nowNs();
        std::this_thread::sleep_for(std::chrono::nanoseconds(qBound<qint64>(0, left, 2000000)));
        return;
    }
    QMutexLocker lock(&m_mutex);
    const qint64 left = deadlineNs - m_now;
    m_waits.append({ Wait::Pace, left });
    if (left > 0)
        m_now = deadlineNs;
}

void TestClock::advanceNs(qint64 ns)
{
    QMutexLocker lock(&m_mutex);
    m_now += ns;
}

QList<TestClock::Wait> TestClock::takeWaits()
{
    QMutexLocker lock(&m_mutex);
    QList<Wait> waits;
    waits.swap(m_waits);
    return waits;
}

} // namespace KdSdk
