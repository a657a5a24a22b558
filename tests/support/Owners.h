#pragma once
#include "ProcessMark.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <QFile>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

// Owners of temporary files as the tests of leftovers need them: the mark of this process, of
// a process that runs, of one that has ended, of one that has ended but was not collected by
// its parent (a zombie), and of a process whose id is taken by another.
class Owners
{
public:
    Owners()
    {
        m_sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        m_sleeper.waitForStarted();
        m_running = ProcessMark::of(m_sleeper.processId());
    }
    ~Owners()
    {
        endRunning();
        if (m_zombie > 0)
            ::waitpid(m_zombie, nullptr, 0);
    }
    Owners(const Owners &) = delete;
    Owners &operator=(const Owners &) = delete;

    // "self", "running", "ended" (the running one, ended now), "zombie" (a child that has
    // ended and is not waited for), "reused" (this process's id with another start time); any
    // other text is returned as it is.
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
        if (owner == QLatin1String("zombie"))
            return zombie();
        if (owner == QLatin1String("reused")) {
            const QStringList parts = ProcessMark::own().split(QLatin1Char('-'));
            return parts.value(0) + QLatin1Char('-') + QString::number(parts.value(1).toULongLong() + 1);
        }
        return owner;
    }

private:
    QString zombie()
    {
        m_zombie = ::fork();
        if (m_zombie == 0)
            ::_exit(0);
        // Its mark, once it has ended: the id and start time it had while it ran.
        for (int i = 0; i < 500 && !isZombie(m_zombie); ++i)
            QThread::msleep(10);
        return isZombie(m_zombie) ? ProcessMark::of(m_zombie) : QString();
    }

    static bool isZombie(pid_t pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray stat = f.readAll();
        return stat.mid(stat.lastIndexOf(')') + 1).trimmed().startsWith('Z');
    }

    void endRunning()
    {
        m_sleeper.kill();
        m_sleeper.waitForFinished();
    }

    QProcess m_sleeper;
    QString m_running;
    pid_t m_zombie = -1;
};
