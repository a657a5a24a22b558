/*
 * Runs one SQL statement at a time and serves its current row to the field objects. Setting the
 * text only stores it; preparing builds the fields, and executing passes on the kept parameter
 * values, then either opens a cursor and reads the first row or runs the statement outright. The
 * end-of-rows flag and the note that the transaction began here are shared by executing, reading
 * and closing: together with auto-commit they decide who commits and when.
 */
#include "FbQuery.h"

#include "FbError.h"
#include "FbTransaction.h"

#include <QtDebug>

FbQuery::FbQuery(FbDatabase &db, FbTransaction *tr)
    : m_db(db), m_ownTr(tr ? nullptr : std::make_unique<FbTransaction>(db)), m_tr(tr ? tr : m_ownTr.get()), m_stmt(db)
{
}

FbQuery::~FbQuery()
{
    // close() may commit, and an exception leaving a destructor would end the program, so the
    // failure is only logged.
    try {
        close();
    } catch (const FbError &e) {
        qWarning("Closing a query failed: %s", e.what());
    }
}

void FbQuery::setSql(const QString &sql)
{
    close();
    // prepare() returns early while a statement counts as prepared, so the old one is released
    // before the new text is stored.
    if (m_stmt.isPrepared())
        m_stmt.free();
    m_sql = sql;
    m_fields.clear();
    m_fieldIndex.clear();
    m_row.clear();
    clearParams();
}

void FbQuery::setParam(const QString &name, const QVariant &value)
{
    m_namedValues.insert(name.toUpper(), value);
}

void FbQuery::setParam(int position, const QVariant &value)
{
    m_positionValues.insert(position, value);
}

void FbQuery::clearParams()
{
    m_namedValues.clear();
    m_positionValues.clear();
}

QStringList FbQuery::paramNames()
{
    prepare();
    return m_stmt.paramNames();
}

void FbQuery::prepare()
{
    if (m_stmt.isPrepared())
        return;
    if (m_sql.trimmed().isEmpty())
        throw FbError(QStringLiteral("The query has no SQL text"));
    // When preparing starts the transaction, it is also ended here. Otherwise execute() would find
    // it active, take it for the caller's and use commit-retaining instead of a full commit.
    const bool started = !m_tr->isActive();
    try {
        m_stmt.prepare(*m_tr, m_sql);
    } catch (...) {
        if (started && m_tr->isActive())
            m_tr->rollback();
        throw;
    }
    if (started && m_tr->isActive() && m_autoCommit)
        m_tr->commit();
    buildFields();
}

void FbQuery::buildFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
    const QVector<FbColumn> &cols = m_stmt.columns();
    for (int i = 0; i < cols.size(); ++i) {
        m_fields.push_back(std::make_unique<FbField>(this, i, cols[i]));
        const QString key = cols[i].name.toUpper();
        // Of two columns with the same name the first wins; the second can be reached by index
        // only.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
    m_row = QVector<QVariant>(cols.size());
}

void FbQuery::execute()
{
    close();
    prepare();
    m_stmt.clearParams();
    for (auto it = m_namedValues.cbegin(); it != m_namedValues.cend(); ++it)
        m_stmt.setParam(it.key(), it.value());
    for (auto it = m_positionValues.cbegin(); it != m_positionValues.cend(); ++it)
        m_stmt.setParam(it.key(), it.value());

    m_startedHere = !m_tr->isActive();
    m_row = QVector<QVariant>(m_fields.size());
    try {
        if (m_stmt.hasCursor()) {
            m_stmt.openCursor(*m_tr);
            // next() returns at once while the flag is set, so it is cleared first. An empty
            // select comes back with it set again, through endOfRows().
            m_eof = false;
            next();
            return;
        }
        m_stmt.execute(*m_tr, &m_row);
        // A statement without a cursor but with columns already has its one row in m_row, so it is
        // not yet at the end; one without columns is.
        m_eof = m_fields.empty();
    } catch (...) {
        // The original error is the one to report; the cleanup's own failure would hide it.
        if (m_stmt.isCursorOpen()) {
            try {
                m_stmt.closeCursor();
            } catch (const FbError &) {
            }
        }
        // Only a transaction begun by this run is rolled back; one that was already active stays
        // for its owner to settle.
        if (m_startedHere && m_autoCommit && m_tr->isActive())
            m_tr->rollback();
        m_startedHere = false;
        m_eof = true;
        throw;
    }
    if (m_autoCommit) {
        if (m_startedHere)
            m_tr->commit();
        else
            m_tr->commitRetaining();
    }
    m_startedHere = false;
}

void FbQuery::execute(const QString &sql)
{
    setSql(sql);
    execute();
}

bool FbQuery::next()
{
    if (m_eof)
        return false;
    if (!m_stmt.isCursorOpen()) {
        endOfRows(); // a statement without cursor has its one row only
        return false;
    }
    if (m_stmt.fetch(m_row))
        return true;
    endOfRows();
    return false;
}

void FbQuery::endOfRows()
{
    m_eof = true;
    // Fields read from m_row, so emptying it makes them null after the end instead of repeating
    // the last row.
    m_row = QVector<QVariant>(m_fields.size());
    if (m_startedHere && m_autoCommit && m_tr->isActive())
        m_tr->commit();
    m_startedHere = false;
}

void FbQuery::close()
{
    const bool wasOpen = m_stmt.isCursorOpen();
    if (wasOpen)
        m_stmt.closeCursor();
    m_eof = true;
    // The commit follows the closing of the cursor and is skipped when none was open, so closing
    // twice commits once.
    if (wasOpen && m_startedHere && m_autoCommit && m_tr->isActive())
        m_tr->commit();
    m_startedHere = false;
}

FbField &FbQuery::field(int index)
{
    if (index < 0 || index >= int(m_fields.size()))
        throw FbError(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[size_t(index)];
}

FbField *FbQuery::findField(const QString &name)
{
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.cend() ? nullptr : m_fields[size_t(*it)].get();
}

FbField &FbQuery::fieldByName(const QString &name)
{
    if (FbField *f = findField(name))
        return *f;
    throw FbError(QStringLiteral("Field '%1' not found").arg(name));
}

QVariant FbQuery::fieldValue(int index) const
{
    return index >= 0 && index < m_row.size() ? m_row[index] : QVariant();
}

void FbQuery::setFieldValue(int index, const QVariant &)
{
    throw FbError(QStringLiteral("Field '%1' of a query is read-only").arg(m_fields[size_t(index)]->name()));
}
