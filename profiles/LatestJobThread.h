#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A thread of its own for jobs of which only the newest matters (each writes a whole file):
// one handed over while another waits to start takes its place. The one under way finishes.
class LatestJobThread {
public:
    LatestJobThread();
    // Finishes what was handed over, then stops.
    ~LatestJobThread();
    LatestJobThread(const LatestJobThread &) = delete;
    LatestJobThread &operator=(const LatestJobThread &) = delete;

    // Hands a job over; returns its ticket (ascending).
    std::uint64_t post(std::function<void()> job);
    // Returns once every job handed over so far has run or given way to a newer one.
    void waitIdle();
    // Whether a job waits or runs.
    bool busy() const;
    // Whether a job waits to start: the one under way may give way to it.
    bool waiting() const;

private:
    void run();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_waiting;
    std::uint64_t m_posted = 0;
    std::uint64_t m_done = 0;
    bool m_stopping = false;
    std::thread m_thread;
};
