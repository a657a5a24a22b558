#include "FileTables.h"

#include "db/FbError.h"
#include "foreigndb/ForeignDbReader.h"

#include <QDir>

namespace FileTables {

QStringList columnNames(ForeignDbReader &file, const QString &table)
{
    QStringList names;
    for (file.execute(QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = :T "
                                     "order by rdb$field_position"),
                      {{QStringLiteral("T"), table.toUpper()}});
         !file.eof(); file.next())
        names << file.field(0).asString().trimmed();
    return names;
}

void checkStoredTable(ForeignDbReader &file, const QString &table, const QStringList &columns)
{
    const QString name = table.toUpper();
    const QString shown = QDir::toNativeSeparators(file.fileName());
    file.execute(QStringLiteral("select coalesce(rdb$relation_type, 0), rdb$view_blr, rdb$external_file "
                                "from rdb$relations where rdb$relation_name = :T"),
                 {{QStringLiteral("T"), name}});
    if (file.eof())
        return;
    const bool stored = file.field(0).asInteger() == 0 && file.field(1).isNull() && file.field(2).isNull();
    if (!stored)
        throw FbError(QStringLiteral("%1 of the file %2 is not a table of stored rows").arg(name, shown));

    file.execute(QStringLiteral("select rf.rdb$field_name from rdb$relation_fields rf "
                                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                "where rf.rdb$relation_name = :T and f.rdb$computed_blr is not null"),
                 {{QStringLiteral("T"), name}});
    for (; !file.eof(); file.next()) {
        const QString computed = file.field(0).asString().trimmed();
        for (const QString &c : columns)
            if (c.compare(computed, Qt::CaseInsensitive) == 0)
                throw FbError(QStringLiteral("Column %1 of %2 in the file %3 is computed, not stored")
                                  .arg(computed, name, shown));
    }
}

} // namespace FileTables
