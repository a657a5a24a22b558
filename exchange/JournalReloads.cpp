#include "JournalReloads.h"

#include "core/unitConnector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace JournalReloads {

namespace {

constexpr int g_interval = 500;   // ms: at most about two reloads a second
QTimer *g_timer = nullptr;   // GUI thread
QElapsedTimer g_sinceReload;

void reload()
{
    // An engine error here reaches the application's error handler like any other.
    struct Stamp
    {
        ~Stamp() { g_sinceReload.start(); }
    } stamp;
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
    g_timer->start(int(qMax<qint64>(0, g_interval - since)));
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
}

} // namespace JournalReloads
