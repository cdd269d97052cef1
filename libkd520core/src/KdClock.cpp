#include "KdClock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace KdSdk {

namespace {
std::atomic<KdClock *> g_clock{nullptr};
}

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
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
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
    while (timer.nsecsElapsed() < ns) {
    }
}

TestClock::TestClock() : m_owner(QThread::currentThreadId()) {}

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
    m_waits.append({Wait::Sleep, ns});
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
    m_waits.append({Wait::Spin, ns});
    if (ns > 0)
        m_now += ns;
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
