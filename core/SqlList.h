#pragma once
#include <QString>
#include <QStringList>

// Lists of SQL values as the journal and the reports pass them: items joined by ", "
// ('id1', 'id2' or char_to_uuid('id1'), char_to_uuid('id2')).
//
// The engine takes at most 1500 items in one IN list, so a longer list is sent as several
// shorter ones.

// The items of a list: split at the commas outside apostrophes and parentheses, each item
// without the blanks around it; empty items are dropped.
QStringList SplitSqlList(const QString &List);

// The items joined by ", " into groups of at most MaxItems items each.
QStringList ChunkSqlList(const QStringList &Items, int MaxItems);

// The text of a quoted item ('ab''c' gives ab'c); any other item is given back unchanged.
QString UnquoteSqlItem(const QString &Item);

// Most items the engine accepts in one IN list.
constexpr int kMaxInListItems = 1500;
