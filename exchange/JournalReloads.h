#pragma once
#include <QString>
#include <functional>

// Results received one after another must not reload the journal once per result: while a
// Deferral lives, the reload that storing asks for (LoadTestResultListHook) is queued
// instead, and queued reloads run on the GUI thread at most once per interval, the interval
// counted from the end of the previous reload: 500 ms, or four times the previous reload's
// duration when that is longer (a big journal never keeps the GUI thread busy reloading).
namespace JournalReloads {

class Deferral
{
public:
    Deferral();
    ~Deferral();
    Deferral(const Deferral &) = delete;
    Deferral &operator=(const Deferral &) = delete;

private:
    std::function<void(const QString &, const QString &, const QString &)> m_saved;
};

// Drops a queued reload (the program is stopping).
void Shutdown();

} // namespace JournalReloads
