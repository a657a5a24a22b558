/*
 * Runs a deadline on a thread of its own: destroying the object in time wakes and joins that
 * thread, otherwise the process ends.
 */
#include "ExitWatchdog.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

ExitWatchdog::ExitWatchdog(int ms, const char *reason, int exitCode)
{
    m_thread = std::thread([this, ms, reason, exitCode] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate also catches a finish signalled before this wait began.
        if (m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; }))
            return;
        const ssize_t ignored = ::write(STDERR_FILENO, reason, strlen(reason));
        (void)ignored;
        _exit(exitCode);
    });
}

ExitWatchdog::~ExitWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
}
