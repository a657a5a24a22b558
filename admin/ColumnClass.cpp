#include "ColumnClass.h"

#include <QRegularExpression>

namespace ColumnClass {

QString sqlName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString selectItem(const FbColumn &column)
{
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

} // namespace ColumnClass
