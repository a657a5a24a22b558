/*
 * Carries a function from another thread to the GUI thread as a queued call and blocks the caller
 * until it has run, was cancelled or missed its start limit. Each waiting call is a shared record,
 * listed until the GUI thread takes it up, and its done flag settles which outcome counts. install
 * must come first: without a target object the function runs on the calling thread.
 */
#include "GuiCall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <exception>
#include <memory>

namespace {

std::atomic<bool> g_shutdown{false};
QObject *g_target = nullptr;

// One pending call: the GUI thread runs it, or shutdown cancels it; the caller waits for either.
struct Pending
{
    std::function<void()> fn;
    std::exception_ptr error;
    bool started = false;
    bool done = false;
    bool cancelled = false;
    QMutex mutex;
    QWaitCondition cond;
};

QMutex g_listMutex;
QList<std::shared_ptr<Pending>> g_pending;

void finish(const std::shared_ptr<Pending> &p, bool cancelled)
{
    QMutexLocker lock(&p->mutex);
    if (p->done)
        return;
    p->cancelled = cancelled;
    p->done = true;
    p->cond.wakeAll();
}

} // namespace

namespace GuiCall {

void install()
{
    if (!g_target) {
        g_target = new QObject(QCoreApplication::instance());
    }
    g_shutdown = false;
}

bool shuttingDown() { return g_shutdown.load(); }

void beginShutdown()
{
    g_shutdown = true;
    QList<std::shared_ptr<Pending>> waiting;
    {
        QMutexLocker lock(&g_listMutex);
        // Taken out under the list lock but finished after it is released, so the list lock and a
        // record's lock are not held together.
        waiting.swap(g_pending);
    }
    for (const auto &p : waiting)
        finish(p, true);
}

namespace {

void call(const std::function<void()> &fn, QDeadlineTimer startBy)
{
    if (g_shutdown)
        throw Refused();
    if (!g_target || QThread::currentThread() == g_target->thread()) {
        fn();
        return;
    }
    auto p = std::make_shared<Pending>();
    p->fn = fn;
    {
        QMutexLocker lock(&g_listMutex);
        // Checked again under the list lock: a shutdown that emptied the list since the first
        // check would never cancel a call appended now.
        if (g_shutdown)
            throw Refused();
        g_pending.append(p);
    }
    QMetaObject::invokeMethod(g_target, [p] {
        {
            QMutexLocker lock(&g_listMutex);
            g_pending.removeOne(p);
        }
        if (g_shutdown) {
            finish(p, true);
            return;
        }
        {
            QMutexLocker lock(&p->mutex);
            if (p->done)
                return;   // given up by the caller before it could begin
            // Set under the record's lock, so the caller's time-out either comes first and stops
            // the function, or sees this flag and waits for the end.
            p->started = true;
        }
        try {
            p->fn();
        } catch (...) {
            p->error = std::current_exception();
        }
        finish(p, false);
    }, Qt::QueuedConnection);

    QMutexLocker lock(&p->mutex);
    while (!p->done) {
        if (p->started || startBy.isForever()) {
            p->cond.wait(&p->mutex);
            continue;
        }
        if (!p->cond.wait(&p->mutex, startBy) && !p->started && !p->done) {
            // Marks the record settled, so that the queued call returns without running the
            // function when it arrives.
            p->done = true;
            lock.unlock();
            QMutexLocker listLock(&g_listMutex);
            g_pending.removeOne(p);
            throw NotStarted();
        }
    }
    if (p->cancelled)
        throw Refused();
    if (p->error)
        std::rethrow_exception(p->error);
}

} // namespace

void invoke(const std::function<void()> &fn)
{
    call(fn, QDeadlineTimer(QDeadlineTimer::Forever));
}

void invokeWithin(const std::function<void()> &fn, std::chrono::milliseconds startLimit)
{
    call(fn, QDeadlineTimer(startLimit));
}

} // namespace GuiCall
