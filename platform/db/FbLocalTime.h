#pragma once
#include <QDateTime>
#include <QHash>
#include <firebird/Interface.h>
#include <limits>

// Turns the engine's date and time values (a TIMESTAMP holds no zone: it is the local wall
// clock) into QDates, QTimes and QDateTimes without the engine's client calls.
//
// A QDateTime in local time asks the C library for the zone's offset each time it is made,
// and the library looks the zone file up again whenever TZ is not set; over a large fetch
// that dominated the cost. Here the offset is worked out once per calendar day and the value
// made with that fixed offset: it shows the same wall clock and denotes the same instant as
// the local-time value. On a day on which the offset changes (daylight saving) each value
// takes its own offset from the zone, so values around the change stay exact.
class FbLocalTime
{
public:
    static QDate date(ISC_DATE d);
    static qint64 julianDay(ISC_DATE d);
    static QTime time(ISC_TIME t);
    static ISC_DATE encodeDate(QDate d);
    static ISC_TIME encodeTime(QTime t);

    QDateTime dateTime(const ISC_TIMESTAMP &ts);
    QDateTime dateTime(QDate date, QTime time);
    // The offset from UTC of every wall clock of a day, false on a day on which it changes
    // (or a day the zone cannot tell).
    bool steadyOffset(qint64 julianDay, int &offsetSeconds);
    // Forgets the offsets learnt so far (a fetch starts afresh, so a changed zone is seen).
    void reset()
    {
        m_dayOffsets.clear();
        m_lastDay = kNoDay;
    }

private:
    int dayOffset(QDate date);
    QHash<qint64, int> m_dayOffsets; // julian day -> offset in seconds, or kChangingDay
    // The day asked last and its offset: rows in date order ask for one day many times.
    static constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();
    qint64 m_lastDay = kNoDay;
    int m_lastOffset = 0;
};
