#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <csignal>
#include <pthread.h>
#include <thread>

namespace TerminationSignals {

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void block()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void install(std::function<void(int signal)> onSignal)
{
    QObject *app = QCoreApplication::instance();
    // The thread lives as long as the process; it never touches anything but the queue of
    // the application object, and nothing is queued once the application is gone.
    std::thread([app, onSignal = std::move(onSignal)] {
        const sigset_t set = terminationSet();
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0)
                return;
            QMetaObject::invokeMethod(app, [onSignal, sig] { onSignal(sig); }, Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace TerminationSignals
