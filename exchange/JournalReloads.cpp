#include "JournalReloads.h"

#include "core/unitConnector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace JournalReloads {

namespace {

// At most about two reloads a second; a big journal that takes long to reload waits four
// times its reload, so that reloading never takes more than a fifth of the GUI thread's time.
constexpr qint64 kMinInterval = 500;
qint64 g_interval = kMinInterval;   // ms
QTimer *g_timer = nullptr;          // GUI thread
QElapsedTimer g_sinceReload;

void reload()
{
    // An engine error here reaches the application's error handler like any other.
    QElapsedTimer took;
    took.start();
    struct Stamp
    {
        QElapsedTimer &took;
        ~Stamp()
        {
            g_interval = qMax(kMinInterval, 4 * took.elapsed());
            g_sinceReload.start();
        }
    } stamp{took};
    if (LoadTestResultListHook)
        LoadTestResultListHook(QString(), QString(), QString());
}

void request()
{
    if (!g_timer) {
        g_timer = new QTimer(QCoreApplication::instance());
        g_timer->setSingleShot(true);
        QObject::connect(g_timer, &QTimer::timeout, &reload);
    }
    if (g_timer->isActive())
        return;
    const qint64 since = g_sinceReload.isValid() ? g_sinceReload.elapsed() : g_interval;
    g_timer->start(int(qBound<qint64>(0, g_interval - since, g_interval)));
}

} // namespace

Deferral::Deferral() : m_saved(LoadTestResultListHook)
{
    LoadTestResultListHook = [](const QString &, const QString &, const QString &) { request(); };
}

Deferral::~Deferral()
{
    LoadTestResultListHook = m_saved;
}

void Shutdown()
{
    delete g_timer;
    g_timer = nullptr;
    g_sinceReload.invalidate();
    g_interval = kMinInterval;
}

} // namespace JournalReloads
