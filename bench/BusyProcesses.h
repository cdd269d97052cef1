#pragma once

// Busy-looping processes beside a benchmark, as a streamer's video encoder keeps the
// cores busy. They inherit the benchmark's CPU affinity (taskset), so they compete for
// the same cores, and die with the object, or with the benchmark if it is killed.

#include "../libkd520core/src/KdThreadSlice.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

class BusyProcesses {
public:
    // `niceness` above 0 lets the benchmark's threads go first.
    explicit BusyProcesses(int count, int niceness = 0)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                // A program of its own: not the short scheduler turns the application asks for.
                KdSdk::requestDefaultTimeSlice();
                if (niceness != 0 && nice(niceness) == -1)
                    _exit(1);
                for (;;)
                    asm volatile("" ::: "memory");
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~BusyProcesses()
    {
        for (const pid_t pid : m_pids)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            waitpid(pid, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses &) = delete;
    BusyProcesses &operator=(const BusyProcesses &) = delete;

    int count() const { return int(m_pids.size()); }

private:
    std::vector<pid_t> m_pids;
};
