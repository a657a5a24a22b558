#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the process when a step of the stop sequence does not return in time. The database
// engine can fail to let go of a damaged database (its detach after a corrupt page never
// returns); the program must end all the same. While the watchdog lives, a second thread
// waits; when `ms` pass first, it writes `reason` to stderr and ends the process with
// `exitCode` at once (no further clean-up runs, so everything that must be kept has to be
// written before).
class ExitWatchdog
{
public:
    ExitWatchdog(int ms, const char *reason, int exitCode = 3);
    ~ExitWatchdog();
    ExitWatchdog(const ExitWatchdog &) = delete;
    ExitWatchdog &operator=(const ExitWatchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};
