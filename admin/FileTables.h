#pragma once
#include <QString>
#include <QStringList>

class ForeignDbReader;

// Checks on the tables of a foreign database file before its rows are read (through the
// reader process, see ForeignDbReader).
namespace FileTables {

// The columns of the file's table, by name (upper case, in their stored order); empty when
// the file has no table or view of that name.
QStringList columnNames(ForeignDbReader &file, const QString &table);

// The file's table must hold stored rows: a view, an external table or a computed column
// would run code of the file's own (or read outside it) while the rows are selected. Throws
// FbError naming the table, the column and the file otherwise. A table the file lacks is
// left to the select, whose error names it.
void checkStoredTable(ForeignDbReader &file, const QString &table, const QStringList &columns);

} // namespace FileTables
