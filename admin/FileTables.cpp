/*
 * Looks into the system tables of a foreign file to learn what a table is before its rows are
 * selected. Both functions run their query on the caller's reader, so they replace whatever result
 * it had open.
 */
#include "FileTables.h"

#include "Notices.h"

#include "db/FbError.h"
#include "foreigndb/ForeignDbReader.h"

#include <QDir>

namespace FileTables {

QStringList columnNames(ForeignDbReader &file, const QString &table)
{
    QStringList names;
    // System names can come padded with blanks, hence the trimming; without it a comparison with
    // "ID" would fail.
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
    // One select tells both: the relation's kind (first row), and its computed columns, one
    // per row (none: a single row without a name).
    file.execute(QStringLiteral("select coalesce(r.rdb$relation_type, 0), r.rdb$view_blr, r.rdb$external_file, "
                                "rf.rdb$field_name from rdb$relations r "
                                "left join rdb$relation_fields rf on rf.rdb$relation_name = r.rdb$relation_name "
                                "and exists (select 1 from rdb$fields f where f.rdb$field_name = rf.rdb$field_source "
                                "and f.rdb$computed_blr is not null) "
                                "where r.rdb$relation_name = :T"),
                 {{QStringLiteral("T"), name}});
    if (file.eof())
        return;
    // Relation type 0 is an ordinary table, and a missing type counts as 0. A view has view_blr
    // set and an external table has external_file set. These values repeat on each row, so the
    // first row is enough.
    const bool stored = file.field(0).asInteger() == 0 && file.field(1).isNull() && file.field(2).isNull();
    if (!stored)
        throw FbError(Notices::Text("FileNotStoredTable").arg(name, shown));

    for (; !file.eof(); file.next()) {
        // A table without computed columns still gives one row, with no name in it.
        if (file.field(3).isNull())
            continue;
        const QString computed = file.field(3).asString().trimmed();
        // Only the columns the caller will read matter; a computed column outside the list is let
        // through.
        for (const QString &c : columns)
            if (c.compare(computed, Qt::CaseInsensitive) == 0)
                throw FbError(Notices::Text("FileComputedColumn").arg(computed, name, shown));
    }
}

} // namespace FileTables
