#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <pthread.h>

// A plain system thread for the result server. Unlike a QThread it has no event dispatcher,
// which would cost a descriptor (or a pipe pair) per connection and abort the program when
// descriptors run out. Execute runs once on the new thread; an exception escaping it ends
// the thread quietly. The owner joins the thread before destroying the object.
class ServerThread
{
public:
    ServerThread() = default;
    virtual ~ServerThread();
    ServerThread(const ServerThread &) = delete;
    ServerThread &operator=(const ServerThread &) = delete;

    // False when the system could not make the thread.
    bool Start(std::size_t stackSize = 0);
    // Waits until Execute has returned, at most `ms` milliseconds (forever when negative);
    // true when it has (the thread is then joined).
    bool Wait(int ms = -1);
    bool Finished() const;

protected:
    virtual void Execute() = 0;

private:
    static void *Entry(void *self);

    pthread_t m_thread{};
    bool m_started = false;
    bool m_joined = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
};
