/*
 * Reads a table's column names from a prepared select and copies its rows from one database to
 * another with one select and one insert. The caller owns both transactions: nothing here commits
 * or rolls back. Table and column names go into the SQL unquoted.
 */
#include "BareCopy.h"

#include "db/FbDatabase.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QVariant>
#include <QVector>

QStringList TableColumnNames(FbDatabase &db, FbTransaction &tr, const QString &table)
{
    FbStatement cols(db);
    // Preparing is enough to learn the columns; no cursor is opened here.
    cols.prepare(tr, QStringLiteral("select * from ") + table);
    QStringList names;
    for (const FbColumn &c : cols.columns())
        names << c.name;
    return names;
}

void CopyTableRows(FbDatabase &src, FbTransaction &rtr, FbDatabase &dst, FbTransaction &wtr, const QString &table,
                   const QStringList &names)
{
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    FbStatement sel(src), ins(dst);
    sel.prepare(rtr, QStringLiteral("select ") + names.join(QLatin1Char(',')) + QStringLiteral(" from ") + table);
    ins.prepare(wtr, QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QLatin1Char(','))
                         + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    sel.openCursor(rtr);
    QVector<QVariant> row;
    while (sel.fetch(row)) {
        // Select and insert list the names in the same order, so column i fills marker i.
        for (int i = 0; i < row.size(); ++i)
            ins.setParam(i, row[i]);
        ins.execute(wtr);
    }
}
