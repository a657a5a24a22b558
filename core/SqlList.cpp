/*
 * Cuts the text of an SQL list into items, joins items into lists short enough for one statement,
 * and reduces a quoted item to its bare text. The functions share no state; the items from the
 * split feed the other two.
 */
#include "SqlList.h"

QStringList SplitSqlList(const QString &List)
{
    QStringList items;
    QString current;
    bool quoted = false;
    int depth = 0;
    auto flush = [&] {
        const QString item = current.trimmed();
        if (!item.isEmpty())
            items << item;
        current.clear();
    };
    for (const QChar c : List) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted; // a doubled apostrophe toggles twice and stays inside
        } else if (!quoted) {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && depth > 0)
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                flush();
                continue;
            }
        }
        current += c;
    }
    flush();
    return items;
}

QStringList ChunkSqlList(const QStringList &Items, int MaxItems)
{
    QStringList chunks;
    // A group takes at least one item, so the loop also ends when MaxItems is 0 or less.
    for (qsizetype i = 0; i < Items.size(); i += qMax(MaxItems, 1))
        chunks << Items.mid(i, qMax(MaxItems, 1)).join(QStringLiteral(", "));
    return chunks;
}

QString UnquoteSqlItem(const QString &Item)
{
    // The length test keeps a lone apostrophe from counting as both ends.
    if (Item.size() >= 2 && Item.startsWith(QLatin1Char('\'')) && Item.endsWith(QLatin1Char('\'')))
        return Item.mid(1, Item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return Item;
}
