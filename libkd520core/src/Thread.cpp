/*
 * Runs a plain callback repeatedly on a QThread until its atomic running flag is cleared; stop
 * only clears the flag, so each callback must return for the loop to end.
 */
#include "Thread.h"

#include "KdThreadSlice.h"

namespace KdSdk {

Thread::Thread(QObject *parent) : QThread(parent) {}

Thread::~Thread()
{
    // Waits for run to end so the QThread is not destroyed while running.
    stop(true);
}

void Thread::setCallback(Callback callback, void *userData)
{
    m_callback = callback;
    m_userData = userData;
}

void Thread::setShortTurns(bool shortTurns)
{
    m_shortTurns = shortTurns;
}

void Thread::start(QThread::Priority priority)
{
    m_running = true;
    QThread::start(priority);
}

void Thread::stop(bool wait)
{
    m_running = false;
    // Waiting from the thread itself would never return, so a callback may call stop(true).
    if (wait && QThread::currentThread() != this)
        QThread::wait();
}

bool Thread::isStopping() const
{
    return !m_running;
}

void Thread::run()
{
    if (m_shortTurns)
        requestShortTimeSlice();
    while (m_running) {
        if (!m_callback)
            return;
        m_callback(m_userData);
    }
}

} // namespace KdSdk
