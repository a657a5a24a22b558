#pragma once
#include "ProcessMark.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// Owners of temporary files as the tests of leftovers need them: the mark of this process, of
// a process that runs, of one that has ended, and of a process whose id is taken by another.
class Owners
{
public:
    Owners()
    {
        m_sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        m_sleeper.waitForStarted();
        m_running = ProcessMark::of(m_sleeper.processId());
    }
    ~Owners() { endRunning(); }
    Owners(const Owners &) = delete;
    Owners &operator=(const Owners &) = delete;

    // "self", "running", "ended" (the running one, ended now), "reused" (this process's id
    // with another start time); any other text is returned as it is.
    QString mark(const QString &owner)
    {
        if (owner == QLatin1String("self"))
            return ProcessMark::own();
        if (owner == QLatin1String("running"))
            return m_running;
        if (owner == QLatin1String("ended")) {
            endRunning();
            return m_running;
        }
        if (owner == QLatin1String("reused")) {
            const QStringList parts = ProcessMark::own().split(QLatin1Char('-'));
            return parts.value(0) + QLatin1Char('-') + QString::number(parts.value(1).toULongLong() + 1);
        }
        return owner;
    }

private:
    void endRunning()
    {
        m_sleeper.kill();
        m_sleeper.waitForFinished();
    }

    QProcess m_sleeper;
    QString m_running;
};
