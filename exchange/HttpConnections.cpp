#include "HttpConnections.h"

#include "GuiCall.h"
#include "http.h"

#include <QCoreApplication>
#include <QThread>

namespace {
constexpr std::size_t kStackSize = 512 * 1024;

bool open(const TTCPHttpThrd *t)
{
    return !t->Finished() && !t->Dropped();
}
} // namespace

HttpConnections &HttpConnections::Instance()
{
    // Never destroyed: threads still running at process exit must not meet a dead list.
    static HttpConnections *set = new HttpConnections;
    return *set;
}

TTCPHttpThrd *HttpConnections::Victim(bool idleOnly) const
{
    TTCPHttpThrd *best = nullptr;
    for (TTCPHttpThrd *t : m_threads) {
        if (!open(t))
            continue;
        const auto state = t->State();
        if (state == TTCPHttpThrd::Serving::Working || (idleOnly && state != TTCPHttpThrd::Serving::Idle))
            continue;
        // Idle ones go before those reading a request; among equals the longest in its state.
        if (!best || (state == TTCPHttpThrd::Serving::Idle && best->State() != TTCPHttpThrd::Serving::Idle) ||
            (state == best->State() && t->Since() < best->Since()))
            best = t;
    }
    return best;
}

bool HttpConnections::Admit(TTCPHttpThrd *connection, int limit)
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const TTCPHttpThrd *t : m_threads)
        count += open(t) ? 1 : 0;
    if (count >= limit) {
        TTCPHttpThrd *victim = Victim(false);
        if (!victim) {
            delete connection;
            return false;
        }
        victim->Drop();
    }
    if (!connection->Start(kStackSize)) {
        delete connection;   // no thread could be made for it
        return false;
    }
    m_threads.append(connection);
    return true;
}

bool HttpConnections::DropOldestIdle()
{
    QMutexLocker lock(&m_mutex);
    TTCPHttpThrd *victim = Victim(true);
    if (victim)
        victim->Drop();
    return victim != nullptr;
}

void HttpConnections::Reap()
{
    QList<TTCPHttpThrd *> ended;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if ((*it)->Finished()) {
                ended.append(*it);
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (TTCPHttpThrd *t : ended) {
        t->Wait();
        delete t;
    }
}

void HttpConnections::CloseAll()
{
    QList<TTCPHttpThrd *> all;
    {
        QMutexLocker lock(&m_mutex);
        all.swap(m_threads);
        for (TTCPHttpThrd *t : all)
            t->Drop();
    }
    // A thread may be waiting for the GUI thread to store its record. Once the program is
    // stopping that wait is refused; before that (a window test ending the server) the
    // GUI thread serves it while waiting here.
    const bool pump = !GuiCall::shuttingDown() && QCoreApplication::instance() &&
                      QThread::currentThread() == QCoreApplication::instance()->thread();
    for (TTCPHttpThrd *t : all) {
        while (!t->Wait(pump ? 10 : -1))
            QCoreApplication::processEvents();
        delete t;
    }
}

int HttpConnections::OpenCount()
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const TTCPHttpThrd *t : m_threads)
        count += open(t) ? 1 : 0;
    return count;
}
