/*
 * Finds the ids of sections and levels by searching the built-in reference script with a regular
 * expression, with no database involved. Lookups go through two tables filled on first use and
 * kept, while the ordered list of level codes is read from the script again on each call.
 */
#include "PtdReference.h"

#include "PtdSql.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// code (upper case) -> id text, read from the reference script's INSERT statements.
QHash<QString, QString> readTable(const QString &table, QStringList *order = nullptr)
{
    // Only an INSERT whose first two columns are id and code, with the id given through
    // char_to_uuid, is matched.
    const QRegularExpression row(
        QStringLiteral("INSERT\\s+INTO\\s+%1\\s*\\(\\s*id\\s*,\\s*code\\b[^)]*\\)\\s*VALUES\\s*\\(\\s*"
                       "char_to_uuid\\('([0-9A-Fa-f-]{36})'\\)\\s*,\\s*'([^']*)'")
            .arg(table),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> out;
    auto it = row.globalMatch(QString::fromUtf8(ptdReferenceSql()));
    while (it.hasNext()) {
        const auto m = it.next();
        const QString code = m.captured(2).toUpper();
        // The lookup key is in capitals, but the order list keeps the code as the script spells
        // it.
        out.insert(code, m.captured(1).toUpper());
        if (order)
            order->append(m.captured(2));
    }
    return out;
}

const QHash<QString, QString> &sections()
{
    static const QHash<QString, QString> table = readTable(QStringLiteral("tbgroup"));
    return table;
}

const QHash<QString, QString> &levels()
{
    static const QHash<QString, QString> table = readTable(QStringLiteral("tblevel"));
    return table;
}

} // namespace

QString PtdReference::sectionId(int code)
{
    return sections().value(QString::number(code));
}

QString PtdReference::levelId(const QString &code)
{
    return levels().value(code.trimmed().toUpper());
}

QStringList PtdReference::levelCodes()
{
    QStringList order;
    // A hash keeps no order, so the codes are collected anew in script order.
    readTable(QStringLiteral("tblevel"), &order);
    return order;
}
