/*
 * Execute's end is recorded in m_finished under m_mutex and signalled through m_done, which lets
 * Wait give up after a time limit before it joins the pthread.
 */
#include "ServerThread.h"

#include <chrono>

// The derived part is already gone here, so a derived class calls Wait in its own destructor,
// while Execute can still run.
ServerThread::~ServerThread()
{
    Wait();
}

bool ServerThread::Start(std::size_t stackSize)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize)
        pthread_attr_setstacksize(&attr, stackSize);
    m_started = pthread_create(&m_thread, &attr, &ServerThread::Entry, this) == 0;
    pthread_attr_destroy(&attr);
    return m_started;
}

void *ServerThread::Entry(void *self)
{
    auto *t = static_cast<ServerThread *>(self);
    try {
        t->Execute();
    } catch (...) {
    }
    {
        std::lock_guard<std::mutex> lock(t->m_mutex);
        t->m_finished = true;
    }
    t->m_done.notify_all();
    return nullptr;
}

bool ServerThread::Wait(int ms)
{
    if (!m_started)
        return true;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (ms < 0)
            m_done.wait(lock, [this] { return m_finished; });
        else if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_finished; }))
            return false;
    }
    // A pthread may be joined only once; the flag lets Wait be called again.
    if (!m_joined) {
        pthread_join(m_thread, nullptr);
        m_joined = true;
    }
    return true;
}

bool ServerThread::Finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}
