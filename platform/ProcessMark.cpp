#include "ProcessMark.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

const QRegularExpression &markPattern()
{
    static const QRegularExpression re(QStringLiteral("^([1-9][0-9]{0,9})-([0-9]{1,20})$"));
    return re;
}

// What /proc/<pid>/stat tells of a process: its state (field 3), its number of threads (field
// 20) and start time (field 22).
// The command name (field 2, in parentheses) may hold blanks and parentheses itself, so the
// fields are counted from the last ')'. Nothing is known (state 0, start 0) when it cannot be
// read.
struct ProcStat
{
    char state = 0;
    long long threads = 0;
    unsigned long long start = 0;
};

ProcStat procStat(long long pid)
{
    ProcStat out;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray stat = f.read(4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return out;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (!fields.isEmpty() && fields[0].size() == 1)
        out.state = fields[0][0];
    constexpr int kThreadsField = 20 - 3;
    constexpr int kStartField = 22 - 3;
    if (fields.size() <= kStartField)
        return out;
    out.threads = fields[kThreadsField].toLongLong();
    bool ok = false;
    const unsigned long long v = fields[kStartField].toULongLong(&ok);
    out.start = ok ? v : 0;
    return out;
}

bool exists(long long pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

namespace ProcessMark {

QString own()
{
    static const QString mark = of(::getpid());
    return mark;
}

QString of(long long pid)
{
    if (pid <= 0 || !exists(pid))
        return QString();
    return QStringLiteral("%1-%2").arg(pid).arg(procStat(pid).start);
}

bool isMark(const QString &text)
{
    return markPattern().match(text).hasMatch();
}

bool ended(const QString &mark)
{
    const QRegularExpressionMatch m = markPattern().match(mark);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const long long pid = m.captured(1).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > 0x7fffffffLL)
        return false;
    const unsigned long long start = m.captured(2).toULongLong(&ok);
    if (!ok)
        return false;
    if (!exists(pid))
        return true;
    // A process of that id is there. A zombie has ended (its parent has not collected it yet;
    // a killed program's parent may never do so) - unless only its first thread has, and others
    // still run. Otherwise it is the owner unless it started at another time.
    const ProcStat now = procStat(pid);
    if ((now.state == 'Z' || now.state == 'X') && now.threads <= 1)
        return true;
    return start != 0 && now.start != 0 && now.start != start;
}

} // namespace ProcessMark
