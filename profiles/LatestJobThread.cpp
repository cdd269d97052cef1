/*
 * Runs handed-over jobs one at a time on a worker thread started at construction; a single waiting
 * slot holds the newest job, so a post made before the worker takes the waiting one replaces it.
 * Tickets count posts, and the worker marks as done the newest ticket it saw when it took its job.
 */
#include "profiles/LatestJobThread.h"

LatestJobThread::LatestJobThread()
    : m_thread([this] { run(); })
{
}

LatestJobThread::~LatestJobThread()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

std::uint64_t LatestJobThread::post(std::function<void()> job)
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_waiting = std::move(job);
        ticket = ++m_posted;
    }
    m_changed.notify_all();
    return ticket;
}

void LatestJobThread::waitIdle()
{
    std::unique_lock<std::mutex> locker(m_lock);
    const std::uint64_t until = m_posted;
    m_changed.wait(locker, [&] { return m_done >= until; });
}

bool LatestJobThread::busy() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_done < m_posted;
}

bool LatestJobThread::waiting() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return bool(m_waiting);
}

void LatestJobThread::run()
{
    std::unique_lock<std::mutex> locker(m_lock);
    for (;;) {
        m_changed.wait(locker, [&] { return m_waiting || m_stopping; });
        if (!m_waiting)
            return; // stopping, with nothing left to do
        std::function<void()> job = std::move(m_waiting);
        m_waiting = nullptr;
        // Every post up to this point is covered by this job, so jobs that were replaced count as
        // done once it finishes; waitIdle wakes on the notify below.
        const std::uint64_t ticket = m_posted;
        locker.unlock();
        job();
        job = nullptr;
        locker.lock();
        m_done = ticket;
        m_changed.notify_all();
    }
}
