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

// The start time of a process (field 22 of /proc/<pid>/stat), 0 when it cannot be read. The
// command name (field 2, in parentheses) may hold blanks and parentheses itself, so the fields
// are counted from the last ')'.
unsigned long long startTime(long long pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.read(4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    // After ')': field 3 (state) onwards; the start time is field 22.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr int kStartField = 22 - 3;
    if (fields.size() <= kStartField)
        return 0;
    bool ok = false;
    const unsigned long long v = fields[kStartField].toULongLong(&ok);
    return ok ? v : 0;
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
    return QStringLiteral("%1-%2").arg(pid).arg(startTime(pid));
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
    // A process of that id runs: it is the owner unless it started at another time.
    const unsigned long long now = startTime(pid);
    return start != 0 && now != 0 && now != start;
}

} // namespace ProcessMark
