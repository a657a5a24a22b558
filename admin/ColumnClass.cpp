/*
 * Turns a column's class into the SQL pieces and the value that carry it between databases. The
 * functions fit together per column: selectItem reads it, copyValue takes the value, parameterItem
 * hands it on and columnType declares the column that receives it. They depend on the same class,
 * so a change to the form of one class has to be made in all of them together.
 */
#include "ColumnClass.h"

#include "Notices.h"

#include "db/FbError.h"
#include "db/FbStatement.h"

#include <ibase.h>

#include <QRegularExpression>

namespace ColumnClass {

QString sqlName(const QString &name)
{
    // Firebird folds unquoted names to upper case, so a name with lower-case letters or blanks is
    // found only when quoted. An inner quote is doubled: a"b becomes "a""b".
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString selectItem(const FbColumn &column)
{
    // An expression loses the column's name; the alias puts it back, so the result can still be
    // found by it.
    const QString c = sqlName(column.name);
    switch (column.columnClass()) {
    case FbColumnClass::Id:
        return QStringLiteral("UUID_TO_CHAR(") + c + QStringLiteral(") as ") + c;
    case FbColumnClass::None:
        return QStringLiteral("CAST(") + c + QStringLiteral(" AS VARCHAR(64)) as ") + c;
    default:
        return c;
    }
}

QString parameterName(const QString &columnName)
{
    // Hex digits after the prefix always form a valid parameter name: "A B", bytes 41 20 42,
    // becomes C_412042.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (plain.match(columnName).hasMatch())
        return columnName.toUpper();
    // A name that a parameter cannot carry: a stand-in made of its bytes.
    return QStringLiteral("C_") + QString::fromLatin1(columnName.toUtf8().toHex()).toUpper();
}

QString parameterItem(const FbColumn &column)
{
    const QString p = QLatin1Char(':') + parameterName(column.name);
    if (column.columnClass() == FbColumnClass::Id)
        return QStringLiteral("CHAR_TO_UUID(") + p + QLatin1Char(')');
    return p;
}

bool isIdText(const QString &text)
{
    static const QRegularExpression guid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return guid.match(text).hasMatch();
}

QString columnType(const FbColumn &column)
{
    switch (column.columnClass()) {
    case FbColumnClass::Id:
        return QStringLiteral(" CHAR(16) CHARACTER SET OCTETS");
    case FbColumnClass::Text: {
        // The size the data layer gives the column: bytes under the UTF8 connection, one
        // more for the single-byte sets without letters.
        const unsigned size = column.length + ((column.charSet == 0 || column.charSet == 1) ? 1 : 0);
        // A length of 20 gives VARCHAR(21) for character set 0 or 1 and VARCHAR(20) for the
        // others.
        return QStringLiteral(" VARCHAR(") + QString::number(size) + QLatin1Char(')');
    }
    case FbColumnClass::Integer:
        return QStringLiteral(" INTEGER");
    case FbColumnClass::Floating:
        return QStringLiteral(" FLOAT");
    case FbColumnClass::DateTime:
        return QStringLiteral(" TIMESTAMP");
    case FbColumnClass::Blob:
        return QStringLiteral(" BLOB");
    // The scale is negative for decimals: -2 becomes NUMERIC(18,2).
    case FbColumnClass::None:
        // Exact numbers and flags travel as their text; the file keeps their exact type.
        if (column.sqlType == SQL_INT64)
            return column.scale == 0 ? QStringLiteral(" BIGINT")
                                     : QStringLiteral(" NUMERIC(18,%1)").arg(-column.scale);
        if (column.sqlType == SQL_BOOLEAN)
            return QStringLiteral(" BOOLEAN");
        break;
    }
    // A None column that is neither SQL_INT64 nor SQL_BOOLEAN ends here.
    throw FbError(Notices::Text("ColumnNoResultsType").arg(column.name, QString::number(column.sqlType)));
}

QVariant copyValue(const FbField &field)
{
    if (field.isNull())
        return QVariant();
    switch (field.column().columnClass()) {
    case FbColumnClass::Id:
    case FbColumnClass::Text:
        return field.asString();
    case FbColumnClass::Integer:
        return field.asInteger();
    case FbColumnClass::Floating:
        return field.asDouble();
    case FbColumnClass::DateTime:
        return field.asDateTime();
    case FbColumnClass::Blob:
        return field.asBytes();
    case FbColumnClass::None:
        // A number the other classes would round: handed on as read, exactly.
        return field.value();
    }
    return field.value();
}

QVector<FbColumn> tableColumns(FbDatabase &db, FbTransaction &tr, const QString &table)
{
    FbStatement st(db);
    // Preparing is enough to have the columns described. The table name goes in as given, so one
    // that needs quotes must arrive quoted.
    st.prepare(tr, QStringLiteral("select * from ") + table);
    return st.columns();
}

} // namespace ColumnClass
