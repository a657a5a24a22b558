#include "FileTables.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"

namespace FileTables {

QStringList columnNames(FbDatabase &file, FbTransaction &tr, const QString &table)
{
    FbQuery q(file, &tr);
    q.setSql(QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = :T "
                            "order by rdb$field_position"));
    q.setParam(QStringLiteral("T"), table.toUpper());
    QStringList names;
    for (q.execute(); !q.eof(); q.next())
        names << q.field(0).asString().trimmed();
    return names;
}

void checkStoredTable(FbDatabase &file, FbTransaction &tr, const QString &table, const QStringList &columns)
{
    const QString name = table.toUpper();
    FbQuery q(file, &tr);
    q.setSql(QStringLiteral("select coalesce(rdb$relation_type, 0), rdb$view_blr, rdb$external_file "
                            "from rdb$relations where rdb$relation_name = :T"));
    q.setParam(QStringLiteral("T"), name);
    q.execute();
    if (q.eof())
        return;
    const bool stored = q.field(0).asInteger() == 0 && q.field(1).isNull() && q.field(2).isNull();
    q.close();
    if (!stored)
        throw FbError(QStringLiteral("%1 of the file %2 is not a table of stored rows").arg(name, file.path()));

    q.setSql(QStringLiteral("select rf.rdb$field_name from rdb$relation_fields rf "
                            "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                            "where rf.rdb$relation_name = :T and f.rdb$computed_blr is not null"));
    q.setParam(QStringLiteral("T"), name);
    for (q.execute(); !q.eof(); q.next()) {
        const QString computed = q.field(0).asString().trimmed();
        for (const QString &c : columns)
            if (c.compare(computed, Qt::CaseInsensitive) == 0)
                throw FbError(QStringLiteral("Column %1 of %2 in the file %3 is computed, not stored")
                                  .arg(computed, name, file.path()));
    }
}

} // namespace FileTables
