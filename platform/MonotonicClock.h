#pragma once
#include <QElapsedTimer>

// Milliseconds on a clock that never goes back, counted from its first use in the process
// (safe to call from any thread once the first call has returned).
inline qint64 MonotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
