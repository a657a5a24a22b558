#include "FbLocalTime.h"

namespace {

// ISC_DATE counts days from 17 November 1858 (the modified Julian day); ISC_TIME counts
// ten-thousandths of a second since midnight.
constexpr qint64 kIscDateJulianDay = 2400001;
constexpr int kChangingDay = 1 << 30;

} // namespace

QDate FbLocalTime::date(ISC_DATE d)
{
    return QDate::fromJulianDay(julianDay(d));
}

qint64 FbLocalTime::julianDay(ISC_DATE d)
{
    return qint64(d) + kIscDateJulianDay;
}

QTime FbLocalTime::time(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int((t / 10) % 86400000));
}

ISC_DATE FbLocalTime::encodeDate(QDate d)
{
    return ISC_DATE(d.toJulianDay() - kIscDateJulianDay);
}

ISC_TIME FbLocalTime::encodeTime(QTime t)
{
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

int FbLocalTime::dayOffset(QDate date)
{
    const qint64 day = date.toJulianDay();
    if (day == m_lastDay)
        return m_lastOffset;
    m_lastDay = day;
    if (const auto it = m_dayOffsets.constFind(day); it != m_dayOffsets.cend())
        return m_lastOffset = *it;
    const QDateTime start(date, QTime(0, 0));
    const QDateTime end(date, QTime(23, 59, 59, 999));
    const bool steady = start.isValid() && end.isValid() && start.time() == QTime(0, 0)
                        && start.offsetFromUtc() == end.offsetFromUtc();
    const int offset = steady ? start.offsetFromUtc() : kChangingDay;
    m_dayOffsets.insert(day, offset);
    return m_lastOffset = offset;
}

bool FbLocalTime::steadyOffset(qint64 julianDay, int &offsetSeconds)
{
    const QDate date = QDate::fromJulianDay(julianDay);
    if (!date.isValid())
        return false;
    offsetSeconds = dayOffset(date);
    return offsetSeconds != kChangingDay;
}

QDateTime FbLocalTime::dateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time);
    const int offset = dayOffset(date);
    if (offset != kChangingDay)
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    // The offset changes on this day: the zone decides for this value. The offset is taken as
    // the distance between the wall clock and the instant the zone gives it, so the value
    // always shows its wall clock, also in the hour skipped by a spring change.
    const QDateTime local(date, time);
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return QDateTime(date, time, Qt::OffsetFromUTC, int((wall - local.toMSecsSinceEpoch()) / 1000));
}

QDateTime FbLocalTime::dateTime(const ISC_TIMESTAMP &ts)
{
    return dateTime(date(ts.timestamp_date), time(ts.timestamp_time));
}
