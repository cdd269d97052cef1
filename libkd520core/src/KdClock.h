#pragma once

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtGlobal>

namespace KdSdk {

// Every wait and timestamp of the library goes through this clock so the fixed
// waits of the protocol can be checked in tests with virtual time, and the console
// emulator can stamp its journal on the same time base.
class KdClock {
public:
    virtual ~KdClock() = default;
    virtual qint64 nowNs() const = 0; // monotonic
    virtual void sleepNs(qint64 ns) = 0; // yields the thread
    virtual void spinNs(qint64 ns) = 0; // busy-waits
    // Returns at the monotonic time `deadlineNs` or just after, never before:
    // sleeps for most of the wait and busy-waits only the last few microseconds.
    virtual void paceUntilNs(qint64 deadlineNs) = 0;
    qint64 nowMs() const { return nowNs() / 1000000; }
    void sleepMs(qint64 ms) { sleepNs(ms * 1000000); }

    static KdClock *instance();
    static void setInstance(KdClock *clock); // not owned; nullptr restores the system clock
};

class SystemClock : public KdClock {
public:
    qint64 nowNs() const override;
    void sleepNs(qint64 ns) override;
    void spinNs(qint64 ns) override;
    void paceUntilNs(qint64 deadlineNs) override;
};

// Virtual time for tests. Only the thread that created the clock (the test) moves
// time: its sleeps and spins advance it at once and are logged. Other threads
// (render, event) sleep for real, briefly, so their loops stay live without making
// the test's timeline depend on scheduling.
class TestClock : public KdClock {
public:
    TestClock();
    struct Wait {
        enum Kind { Sleep, Spin, Pace } kind;
        // the time waited; for Pace the time left until the deadline
        qint64 ns;
    };
    qint64 nowNs() const override;
    void sleepNs(qint64 ns) override;
    void spinNs(qint64 ns) override;
    void paceUntilNs(qint64 deadlineNs) override;
    void advanceNs(qint64 ns);
    QList<Wait> takeWaits();

private:
    mutable QMutex m_mutex;
    qint64 m_now = 1000000000000LL;
    QList<Wait> m_waits;
    Qt::HANDLE m_owner;
};

} // namespace KdSdk
