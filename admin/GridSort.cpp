/*
 * Works out the next sort of a list from its present ORDER BY tail and the clicked field. Neither
 * function keeps state: the step reached is read back from the words in `order`, and `marker` is
 * set on every path.
 */
#include "GridSort.h"

QString NextTestListOrder(const QString &order, const QString &field, SortMarker &marker)
{
    // A plain substring search, as the tail only ever names one field.
    if (!order.contains(field)) {
        marker = SortMarker::Ascending;
        return QStringLiteral("order by ") + field + QStringLiteral(" asc");
    }
    if (!order.contains(QLatin1String("asc"))) {
        marker = SortMarker::None;
        return QString();
    }
    marker = SortMarker::Descending;
    return QStringLiteral("order by ") + field + QStringLiteral(" desc");
}

QString NextResultListOrder(const QString &order, const QString &field, SortMarker &marker)
{
    if (field == QLatin1String("processdate")) {
        if (order.contains(QLatin1String("asc"))) {
            marker = SortMarker::Descending;
            return QStringLiteral("order by processdate desc");
        }
        marker = SortMarker::Ascending;
        return QStringLiteral("order by processdate asc");
    }
    if (!order.contains(field)) {
        marker = SortMarker::Ascending;
        return QStringLiteral("order by ") + field + QStringLiteral(" asc, processdate desc");
    }
    // The date part of a tail built here says desc, so an "asc" can only come from the clicked
    // field: "order by name desc, processdate desc" has none and falls back to the date alone.
    if (!order.contains(QLatin1String("asc"))) {
        marker = SortMarker::None;
        return QStringLiteral("order by processdate desc");
    }
    marker = SortMarker::Descending;
    return QStringLiteral("order by ") + field + QStringLiteral(" desc, processdate desc");
}
