#pragma once
#include <QString>
#include <QStringList>

class FbDatabase;
class FbTransaction;

// The least the engine can be asked to do to copy rows: the named columns of one table, read
// with a plain select and written with one prepared insert per row, values passed as they come.
// The copy benchmarks measure the program's own copies against this.
QStringList TableColumnNames(FbDatabase &db, FbTransaction &tr, const QString &table);
void CopyTableRows(FbDatabase &src, FbTransaction &rtr, FbDatabase &dst, FbTransaction &wtr, const QString &table,
                   const QStringList &names);
