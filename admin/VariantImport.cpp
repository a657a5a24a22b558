#include "VariantImport.h"

#include "ColumnClass.h"
#include "FileConnection.h"
#include "FileTables.h"
#include "foreigndb/ForeignDbReader.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <ibase.h>

#include <QScopeGuard>

#include <map>
#include <memory>

namespace {

// The insert failed because the row's key is already there (primary key, unique constraint
// or unique index).
bool isDuplicateKey(const FbError &e)
{
    return e.hasCode(isc_unique_key_violation) || e.hasCode(isc_no_dup);
}

// The inserts of one table. A row names only its non-NULL columns, so the engine gives the
// others their default; one prepared statement serves every row with the same NULL columns.
class TableInserter
{
public:
    TableInserter(FbDatabase &db, FbTransaction &tr, const QString &table, const QVector<FbColumn> &columns)
        : m_db(db), m_tr(tr), m_table(table), m_columns(columns)
    {
        for (const FbColumn &c : columns)
            m_paramNames << ColumnClass::parameterName(c.name);
    }

    // Inserts a row (one value per column, invalid for NULL). False when its key is already
    // present; every other error propagates.
    bool insert(const QVector<QVariant> &values)
    {
        QByteArray mask(values.size(), '0');
        for (int i = 0; i < values.size(); ++i)
            if (values[i].isValid())
                mask[i] = '1';
        FbStatement &st = statementFor(mask);
        st.clearParams();
        for (int i = 0; i < values.size(); ++i)
            if (mask[i] == '1')
                st.setParam(m_paramNames[i], values[i]);
        try {
            st.execute(m_tr);
        } catch (const FbError &e) {
            if (isDuplicateKey(e))
                return false;
            throw;
        }
        return true;
    }

private:
    FbStatement &statementFor(const QByteArray &mask)
    {
        std::unique_ptr<FbStatement> &st = m_statements[mask];
        if (!st) {
            QStringList names, params;
            for (int i = 0; i < m_columns.size(); ++i) {
                if (mask[i] != '1')
                    continue;
                names << ColumnClass::sqlName(m_columns[i].name);
                params << ColumnClass::parameterItem(m_columns[i]);
            }
            const QString sql = names.isEmpty()
                ? QStringLiteral("insert into ") + m_table + QStringLiteral(" default values")
                : QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                      + QStringLiteral(") values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
            st = std::make_unique<FbStatement>(m_db);
            st->prepare(m_tr, sql);
        }
        return *st;
    }

    FbDatabase &m_db;
    FbTransaction &m_tr;
    QString m_table;
    QVector<FbColumn> m_columns;
    QStringList m_paramNames; // per column, worked out once for all rows
    std::map<QByteArray, std::unique_ptr<FbStatement>> m_statements;
};

// Whether the program database holds a row of the table whose id text is exactly `id`.
bool hasId(FbDatabase &db, FbTransaction &tr, const QString &table, const QString &id)
{
    FbStatement st(db);
    st.prepare(tr, QStringLiteral("select first 1 1 from ") + table + QStringLiteral(" where UUID_TO_CHAR(ID) = :ID"));
    st.setParam(QStringLiteral("ID"), id);
    st.openCursor(tr);
    QVector<QVariant> row;
    const bool found = st.fetch(row);
    if (found)
        st.closeCursor();
    return found;
}

// The number a "select count(*)" on the file gives.
int fileCount(ForeignDbReader &file, const QString &sql)
{
    file.execute(sql);
    return file.eof() ? 0 : file.field(0).asInteger();
}

} // namespace

VariantImport::VariantImport(ForeignDbReader &file, FbDatabase &target) : m_file(file), m_target(target) {}

QString VariantImport::tableName(const QString &entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return (eq < 0 ? entry : entry.left(eq)).trimmed();
}

int VariantImport::skippedRows() const
{
    int n = 0;
    for (const TableStats &s : m_stats)
        n += s.skipped;
    return n;
}

// A test variant must bring a whole test: a level for its variant group, a variant, and
// tasks that the variant names.
VariantImport::Outcome VariantImport::checkContent()
{
    if (fileCount(m_file, QStringLiteral("select count(*) from TBTEST")) == 0)
        return Outcome::NoTest;
    if (fileCount(m_file, QStringLiteral("select count(*) from TBMAKETINGROUP where LEVELID is not null")) == 0)
        return Outcome::NoLevel;
    if (fileCount(m_file, QStringLiteral("select count(*) from TBMAKET")) == 0)
        return Outcome::NoVariant;
    if (fileCount(m_file, QStringLiteral("select count(*) from TBMAKETOFTASK l "
                                         "join TBTESTTASK t on t.ID = l.TESTTASKID "
                                         "join TBMAKET m on m.ID = l.MAKETID")) == 0)
        return Outcome::NoTasks;
    return Outcome::Copied;
}

VariantImport::Outcome VariantImport::run(const QString &fileName, const QStringList &tables)
{
    m_stats.clear();
    // The target's side of every table is looked up while the reader attaches the file.
    FbTransaction tr(m_target);
    QVector<QVector<FbColumn>> columnsOf(tables.size());
    m_file.open(fileName, FileConnection::Password, [&] {
        for (int i = 0; i < tables.size(); ++i)
            columnsOf[i] = ColumnClass::tableColumns(m_target, tr, tableName(tables[i]));
    });
    const auto closer = qScopeGuard([this] { m_file.close(); });

    bool variant = false;
    for (const QString &entry : tables)
        variant = variant || tableName(entry).toUpper() == QLatin1String("TBTEST");
    if (variant) {
        const Outcome content = checkContent();
        if (content != Outcome::Copied)
            return content;
    }

    for (int i = 0; i < tables.size(); ++i) {
        const QString table = tableName(tables[i]);
        TableStats stats;
        stats.table = table;

        const QVector<FbColumn> &columns = columnsOf[i];
        QStringList selectItems, names;
        for (const FbColumn &c : columns) {
            selectItems << ColumnClass::selectItem(c);
            names << c.name;
        }
        FileTables::checkStoredTable(m_file, table, names);
        m_file.execute(QStringLiteral("select ") + selectItems.join(QStringLiteral(", ")) + QStringLiteral(" from ") + table);

        if (table.toUpper() == QLatin1String("TBTEST")) {
            // The first test of the file decides: a test already here means the file was
            // imported before.
            const QString id = m_file.eof() ? QString() : m_file.fieldByName(QStringLiteral("ID")).asString();
            if (!id.isEmpty() && hasId(m_target, tr, table, id)) {
                if (tr.isActive())
                    tr.rollback();
                return Outcome::AlreadyImported;
            }
        }

        TableInserter inserter(m_target, tr, table, columns);
        QVector<QVariant> values(columns.size());
        for (; !m_file.eof(); m_file.next()) {
            ++stats.rows;
            if (progress)
                progress(i + 1, int(tables.size()), stats.rows);
            for (int q = 0; q < columns.size(); ++q)
                values[q] = ColumnClass::copyValue(m_file.field(q));
            if (inserter.insert(values))
                ++stats.inserted;
            else
                ++stats.skipped;
        }
        m_stats.append(stats);
    }
    if (tr.isActive())
        tr.commit();
    return Outcome::Copied;
}
