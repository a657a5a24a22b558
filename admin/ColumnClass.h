#pragma once
#include "db/FbColumn.h"
#include "db/FbField.h"

#include <QString>
#include <QVariant>
#include <QVector>

class FbDatabase;
class FbTransaction;

// How a column travels when rows are copied from one database to another. Each column falls
// into one class (FbColumn::columnClass: id, text, integer, floating, date-time, blob, none)
// which decides the item that selects it, the item that passes it as a parameter, and the
// form in which its value is carried:
//
//   class      select item                     parameter item          value
//   id         UUID_TO_CHAR(C) as C            CHAR_TO_UUID(:C)        the 36-character id text
//   text       C                               :C                      text
//   integer    C                               :C                      32-bit integer
//   floating   C                               :C                      double
//   date-time  C                               :C                      date and time
//   blob       C                               :C                      bytes
//   none       CAST(C AS VARCHAR(64)) as C     :C                      its exact decimal text
//
// The none class holds BIGINT, NUMERIC/DECIMAL of 10 to 18 digits with at most four
// decimals, and BOOLEAN: numbers that a double cannot always hold exactly. They travel as
// text, which the engine turns back into the exact value of the target column.
namespace ColumnClass {

// The column's name as it stands in a statement (quoted unless it is a plain upper-case name).
QString sqlName(const QString &name);
QString selectItem(const FbColumn &column);
// The name of the parameter that carries the column (the column's name, upper case).
QString parameterName(const QString &columnName);
QString parameterItem(const FbColumn &column);
// Whether a text is an id as the id class carries it: 36 characters, hex digits and dashes
// in the GUID pattern, without braces.
bool isIdText(const QString &text);
// The type a results file gives a column of this class, with a leading space:
//   id " CHAR(16) CHARACTER SET OCTETS", text " VARCHAR(n)" (n: the length in bytes, plus one
//   for OCTETS and NONE), integer " INTEGER", floating " FLOAT", date-time " TIMESTAMP",
//   blob " BLOB", none its own exact type (" BIGINT", " NUMERIC(18,s)", " BOOLEAN").
// Throws FbError for a column of a type no file can take.
QString columnType(const FbColumn &column);
// The value of the field's current row in the form of its class; an invalid QVariant for
// NULL.
QVariant copyValue(const FbField &field);
// The columns of a table of a database, in their stored order (the table is prepared, not
// read).
QVector<FbColumn> tableColumns(FbDatabase &db, FbTransaction &tr, const QString &table);

} // namespace ColumnClass
