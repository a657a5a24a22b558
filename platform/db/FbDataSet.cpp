/*
 * Runs the selects of a dataset, keeps their rows in memory and moves a current row over them.
 * Opening prepares the first select, makes the fields from its columns, fills the row store and
 * then runs the calc handler per row. An edit works on a copy of the current row; posting sends
 * that copy through the update statement and only then puts it into the store. Moving and locating
 * post a pending edit first. The state, the current row, the row being calculated and the disable
 * count are shared by nearly all methods and decide which values are read and which signals go
 * out.
 */
#include "FbDataSet.h"

#include "FbDatabase.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTransaction.h"

#include <atomic>

// Emits aboutToReset() now and reset() when it goes out of scope (also when opening fails),
// unless the controls are disabled.
class FbDataSet::ResetNotice
{
public:
    // Whether to emit is decided once, here, so the two signals stay paired even if a slot changes
    // the disable count in between.
    explicit ResetNotice(FbDataSet &ds) : m_ds(ds), m_emit(ds.m_disabled == 0)
    {
        if (m_emit)
            emit m_ds.aboutToReset();
    }
    ~ResetNotice()
    {
        if (m_emit)
            emit m_ds.reset();
    }

private:
    FbDataSet &m_ds;
    bool m_emit;
};

// m_read and m_update take their pointers from the two owned transactions, so those must stay
// declared before them in the class.
FbDataSet::FbDataSet(FbDatabase &db, QObject *parent)
    : QObject(parent), m_db(db), m_ownRead(std::make_unique<FbTransaction>(db)),
      m_ownUpdate(std::make_unique<FbTransaction>(db)), m_read(m_ownRead.get()), m_update(m_ownUpdate.get())
{
}

FbDataSet::~FbDataSet()
{
    m_disabled = 1; // no signals from a dataset being destroyed
    clearRows();
}

void FbDataSet::setTransactions(FbTransaction *read, FbTransaction *update)
{
    if (isOpen())
        throw FbError(QStringLiteral("The transactions of an open dataset cannot change"));
    // A null pointer returns to the dataset's own transaction.
    m_read = read ? read : m_ownRead.get();
    m_update = update ? update : m_ownUpdate.get();
    // The statement was prepared in the former transaction; the next post prepares it again in the
    // new one.
    m_updateStmt.reset();
}

void FbDataSet::setSelectSql(const QString &sql)
{
    close();
    m_selectSql = sql;
    m_moreSelects.clear();
    m_filterField.clear();
    m_filter = nullptr;
}

void FbDataSet::setMoreSelectSql(const QStringList &sqls)
{
    if (isOpen())
        throw FbError(QStringLiteral("The statements of an open dataset cannot change"));
    m_moreSelects = sqls;
}

void FbDataSet::setRowFilter(const QString &fieldName, std::function<bool(const QVariant &)> filter)
{
    if (isOpen())
        throw FbError(QStringLiteral("The row filter of an open dataset cannot change"));
    m_filterField = fieldName;
    m_filter = std::move(filter);
}

void FbDataSet::setUpdateSql(const QString &sql)
{
    m_updateSql = sql;
    // Allowed while open: the next post that changes a stored field prepares the new text.
    m_updateStmt.reset();
}

void FbDataSet::setParam(const QString &name, const QVariant &value)
{
    // Upper case makes the lookup independent of how the caller writes the name; fetchAll() and
    // runUpdate() look up the names exactly as the statement reports them.
    m_params.insert(name.toUpper(), value);
}

void FbDataSet::addExtra(const QString &name, FbFieldKind kind, int width, FbField::Origin origin)
{
    if (isOpen())
        throw FbError(QStringLiteral("Fields cannot be added to an open dataset"));
    for (const ExtraField &e : std::as_const(m_extra))
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            throw FbError(QStringLiteral("The dataset already has a field '%1'").arg(name));
    m_extra.append({name, kind, width, origin});
}

void FbDataSet::addClientField(const QString &name, FbFieldKind kind, int width)
{
    addExtra(name, kind, width, FbField::Origin::Client);
}

void FbDataSet::addCalcField(const QString &name, FbFieldKind kind, int width)
{
    addExtra(name, kind, width, FbField::Origin::Calculated);
}

void FbDataSet::clearExtraFields()
{
    if (isOpen())
        throw FbError(QStringLiteral("Fields cannot be removed from an open dataset"));
    m_extra.clear();
}

void FbDataSet::setDisplayFormat(const QString &fieldName, const QString &format)
{
    // Kept for later openings, and given at once to a field that already exists.
    m_displayFormats.insert(fieldName.toUpper(), format);
    if (FbField *f = findField(fieldName))
        f->setDisplayFormat(format);
}

// Makes the select's columns into fields in their order, then appends the extra fields that
// matched no column. sourceOf runs parallel to m_fields and holds the statement column, or -1.
// With columns ID, NAME and extras NAME (client) and TOTAL (calculated), the fields are ID, NAME,
// TOTAL and sourceOf is 0, 1, -1.
void FbDataSet::buildFields(const QVector<FbColumn> &columns, QVector<int> &sourceOf)
{
    m_fields.clear();
    m_fieldIndex.clear();
    sourceOf.clear();
    // One counter for all datasets, atomic because datasets may live in different threads. The
    // first number given is 1, so 0 means fields were not yet made.
    static std::atomic<quint64> generations{0};
    m_fieldsGeneration = ++generations;
    QVector<bool> placed(m_extra.size(), false);
    auto add = [&](const FbColumn &col, FbField::Origin origin, int source) {
        const int index = int(m_fields.size());
        auto f = std::make_unique<FbField>(this, index, col, origin);
        const QString key = col.name.toUpper();
        if (const auto fmt = m_displayFormats.constFind(key); fmt != m_displayFormats.cend())
            f->setDisplayFormat(*fmt);
        // When two columns share a name, the first one owns it; the later one is reached by index
        // only.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, index);
        m_fields.push_back(std::move(f));
        sourceOf.append(source);
    };
    for (int c = 0; c < columns.size(); ++c) {
        FbColumn col = columns[c];
        FbField::Origin origin = FbField::Origin::Database;
        for (int e = 0; e < m_extra.size(); ++e) {
            // An extra field replaces one column at most. A second column of the same name stays a
            // database field.
            if (!placed[e] && m_extra[e].name.compare(col.name, Qt::CaseInsensitive) == 0) {
                placed[e] = true;
                col.kind = m_extra[e].kind;
                col.width = m_extra[e].width;
                origin = m_extra[e].origin;
                break;
            }
        }
        add(col, origin, c);
    }
    for (int e = 0; e < m_extra.size(); ++e) {
        if (placed[e])
            continue;
        FbColumn col;
        col.name = m_extra[e].name;
        col.kind = m_extra[e].kind;
        col.width = m_extra[e].width;
        add(col, m_extra[e].origin, -1);
    }
}

// Thrown by fetchAll when a blob did not fit the inline limit.
struct FbDataSet::InlineBlobTooLong
{
};

void FbDataSet::fetchAll(unsigned inlineBlobLimit)
{
    // Also drops the rows of a first attempt that stopped at a too long blob.
    clearRows();
    QVector<int> sourceOf;
    // Rows go straight from the fetch buffer into the store (direct: the statement's column of
    // each field, or -1); fields converted on the client take their value afterwards,
    // calculated ones stay NULL.
    QVector<int> direct, converted;
    int filterIndex = -1;
    qsizetype columnCount = 0;
    const QStringList selects = QStringList{m_selectSql} + m_moreSelects;
    for (int part = 0; part < selects.size(); ++part) {
        FbStatement st(m_db);
        st.prepare(*m_read, selects[part]);
        for (const QString &name : st.paramNames())
            st.setParam(name, m_params.value(name));
        // The first select alone defines the fields; the others are checked just for their number
        // of columns, and their values go in by position.
        if (part == 0) {
            buildFields(st.columns(), sourceOf);
            m_rows.reset(int(m_fields.size()));
            columnCount = st.columns().size();
            // Needs the fields just built, and throws when the filter names an unknown one.
            if (m_filter)
                filterIndex = fieldByName(m_filterField).index();
            // For columns ID, NAME with NAME taken by a client field and a calculated TOTAL,
            // direct becomes 0, -1, -1 and converted holds 1.
            direct.fill(-1, sourceOf.size());
            for (int i = 0; i < sourceOf.size(); ++i) {
                const FbField &f = *m_fields[size_t(i)];
                if (sourceOf[i] < 0 || f.isCalculated())
                    continue;
                if (f.isClientOnly())
                    converted.append(i);
                else
                    direct[i] = sourceOf[i];
            }
        } else if (st.columns().size() != columnCount) {
            throw FbError(QStringLiteral("The selects of a dataset give different columns"));
        }
        st.setInlineBlobLimit(inlineBlobLimit);
        st.openCursor(*m_read);
        // The value field i takes from the row just fetched.
        auto fetchedValue = [&](int i) {
            const FbField &f = *m_fields[size_t(i)];
            if (sourceOf[i] < 0 || f.isCalculated())
                return QVariant();
            const QVariant v = st.value(sourceOf[i]);
            return f.isClientOnly() ? FbField::convert(v, f.kind(), f.width(), f.name()) : v;
        };
        for (;;) {
            try {
                if (!st.fetchNext())
                    break;
            } catch (const FbError &) {
                // The statement tells whether a too long blob caused the failure. That case gets
                // its own type so that open() can retry; other errors go on unchanged.
                if (st.inlineBlobTooLong())
                    throw InlineBlobTooLong();
                throw;
            }
            // Tested before storing, so a rejected row takes no place in the store and the handler
            // of calculated fields does not see it.
            if (filterIndex >= 0 && !m_filter(fetchedValue(filterIndex)))
                continue;
            // The row is appended here, which is why the converted values below go to row
            // rowCount() - 1.
            st.storeRow(m_rows, direct);
            for (int i : converted)
                m_rows.setValue(m_rows.rowCount() - 1, i, fetchedValue(i));
        }
        st.free();
    }
}

void FbDataSet::open()
{
    if (isOpen())
        return;
    if (m_selectSql.trimmed().isEmpty())
        throw FbError(QStringLiteral("The dataset has no select statement"));
    {
        // The inner block ends before afterOpen(), so reset() goes out first, when the rows and
        // the current row are already in place.
        ResetNotice notice(*this);
        // A transaction that was already active belongs to the caller: it is neither committed nor
        // rolled back here.
        const bool started = !m_read->isActive();
        try {
            // With inline blobs a too long one fails the fetch: every row is read again
            // through blob handles.
            try {
                fetchAll(m_inlineBlobLimit);
            } catch (const InlineBlobTooLong &) {
                fetchAll(0);
            }
            if (started)
                m_read->commit();
            // Set before the calc handler runs, so that the handler sees an open dataset. The
            // current row is still -1 then; fields read the row through m_calcRow.
            m_state = State::Browse;
            for (int r = 0; r < m_rows.rowCount(); ++r)
                calculate(r, true);
        } catch (...) {
            // Leaves the dataset closed and empty before the error goes on to the caller.
            clearRows();
            if (started && m_read->isActive()) {
                try {
                    m_read->rollback();
                } catch (const FbError &) {
                    // the error that stopped the opening is the one reported
                }
            }
            throw;
        }
        m_row = isEmpty() ? -1 : 0;
        m_bof = true;
        m_eof = isEmpty();
        // The opening counts as a scroll, left to enableControls() to report.
        if (m_disabled > 0)
            m_scrollPending = true;
    }
    // Emitted even while controls are disabled, unlike afterScroll() below.
    emit afterOpen();
    if (!isEmpty() && m_disabled == 0)
        emit afterScroll();
}

// Destroys the FbField objects too, so pointers and references to fields end with each close or
// new opening. The statements, parameters, extra fields and formats stay.
void FbDataSet::clearRows()
{
    m_state = State::Inactive;
    m_rows.clear();
    m_editBuf.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_row = -1;
    m_calcRow = -1;
    m_eof = m_bof = true;
}

void FbDataSet::close()
{
    if (!isOpen())
        return;
    {
        ResetNotice notice(*this);
        clearRows();
        if (m_disabled > 0)
            m_scrollPending = true;
    }
    emit afterClose();
}

FbField &FbDataSet::field(int index)
{
    if (index < 0 || index >= int(m_fields.size()))
        throw FbError(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[size_t(index)];
}

int FbDataSet::fieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

FbField *FbDataSet::findField(const QString &name)
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

FbField &FbDataSet::fieldByName(const QString &name)
{
    if (FbField *f = findField(name))
        return *f;
    throw FbError(QStringLiteral("Field '%1' not found").arg(name));
}

// While m_calcRow is set, the fields read and write that row instead of the current one. This lets
// the handler visit every row without moving or emitting afterScroll().
void FbDataSet::calculate(int row, bool fresh)
{
    if (!m_calc)
        return;
    // Resets m_calcRow even when the handler throws; otherwise later reads would stay on that row.
    struct Restore {
        int &r;
        ~Restore() { r = -1; }
    } restore{m_calcRow};
    m_calcRow = row;
    if (!fresh) {
        for (const auto &f : m_fields)
            if (f->isCalculated())
                m_rows.setValue(row, f->index(), QVariant());
    }
    m_calc(*this);
}

// ---- current row

void FbDataSet::checkBrowse()
{
    if (m_state == State::Edit)
        post(); // leaving an edited row keeps its changes
}

void FbDataSet::scrolled()
{
    if (m_disabled > 0)
        m_scrollPending = true;
    else
        emit afterScroll();
}

// Staying on the same row emits nothing, though the callers may have changed eof and bof.
void FbDataSet::moveTo(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    scrolled();
}

void FbDataSet::setRow(int row)
{
    if (row < 0 || row >= recordCount())
        throw FbError(QStringLiteral("Row %1 is out of range (the dataset has %2 rows)").arg(row).arg(recordCount()));
    // Posting comes before any change here: if it throws, the row and both flags are as they were
    // and the edit goes on.
    checkBrowse();
    m_eof = m_bof = false;
    moveTo(row);
}

void FbDataSet::first()
{
    checkBrowse();
    m_bof = true;
    m_eof = isEmpty();
    moveTo(isEmpty() ? -1 : 0);
}

void FbDataSet::last()
{
    checkBrowse();
    m_eof = true;
    m_bof = isEmpty();
    // For an empty dataset this is -1, the value for no row.
    moveTo(recordCount() - 1);
}

void FbDataSet::next()
{
    moveBy(1);
}

void FbDataSet::prior()
{
    moveBy(-1);
}

// The flags tell that the move was cut short, not that an end was reached. With 10 rows, moveBy(5)
// from row 7 stops at 9, moves 2 and sets eof; next() from row 8 reaches row 9 with eof false, and
// one more next() sets it.
int FbDataSet::moveBy(int distance)
{
    checkBrowse();
    if (isEmpty()) {
        m_eof = m_bof = true;
        return 0;
    }
    // Added in 64 bits, so a very large distance cannot overflow before it is clamped.
    const qint64 target = qBound<qint64>(0, qint64(m_row) + distance, qint64(recordCount()) - 1);
    const int moved = int(target - m_row);
    m_eof = distance > 0 && moved < distance;
    m_bof = distance < 0 && moved > distance;
    moveTo(int(target));
    return moved;
}

// ---- locate

namespace {

// NULL equals NULL and nothing else, whatever the options. With PartialKey the wanted text needs
// to be just the beginning: "Smi" finds "Smith".
bool sameValue(const FbField &f, const QVariant &have, const QVariant &want, FbDataSet::LocateOptions options)
{
    const bool wantNull = !want.isValid() || want.isNull();
    const bool haveNull = !have.isValid() || have.isNull();
    if (wantNull || haveNull)
        return wantNull && haveNull;
    if (f.kind() == FbFieldKind::Text || f.isTextBlob()) {
        const QString a = FbField::toText(have, f.kind());
        const QString b = want.toString();
        const Qt::CaseSensitivity cs = options.testFlag(FbDataSet::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                    : Qt::CaseSensitive;
        return options.testFlag(FbDataSet::PartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
    }
    try {
        return FbField::convert(want, f.kind()) == have;
    } catch (const FbError &) {
        return false; // a value of another kind matches no row
    }
}

} // namespace

bool FbDataSet::locate(const QStringList &fieldNames, const QVariantList &values, LocateOptions options)
{
    if (fieldNames.size() != values.size())
        throw FbError(QStringLiteral("Locate needs one value per field (%1 fields, %2 values)")
                          .arg(fieldNames.size())
                          .arg(values.size()));
    // Names are resolved before the pending edit is posted, so an unknown field throws and leaves
    // the edit alone.
    QVector<int> idx;
    for (const QString &n : fieldNames)
        idx.append(fieldByName(n.trimmed()).index());
    // The edit is posted even when no row matches afterwards; the search then reads the stored
    // rows.
    checkBrowse();
    for (int r = 0; r < recordCount(); ++r) {
        bool all = true;
        for (int k = 0; k < idx.size() && all; ++k)
            all = sameValue(*m_fields[size_t(idx[k])], m_rows.value(r, idx[k]), values[k], options);
        if (all) {
            m_eof = m_bof = false;
            moveTo(r);
            return true;
        }
    }
    return false;
}

bool FbDataSet::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    return locate(QStringList{fieldName}, QVariantList{value}, options);
}

// ---- editing

void FbDataSet::edit()
{
    if (!isOpen())
        throw FbError(QStringLiteral("The dataset is not open"));
    if (m_state == State::Edit)
        return;
    if (m_row < 0)
        throw FbError(QStringLiteral("The dataset has no row to edit"));
    // The stored row stays untouched during the edit. It supplies the old values for the update,
    // and cancelling just drops the copy.
    m_editBuf = m_rows.row(m_row);
    m_state = State::Edit;
}

void FbDataSet::post()
{
    if (m_state != State::Edit)
        return;
    bool stored = false;
    // Looks for a changed database field. If only client-only fields differ, no statement runs and
    // the change stays in memory.
    for (const auto &f : m_fields)
        if (f->origin() == FbField::Origin::Database && !(m_editBuf[f->index()] == m_rows.value(m_row, f->index())))
            stored = true;
    if (stored)
        runUpdate(m_editBuf, m_rows.row(m_row)); // on failure the row stays in edit
    m_rows.setRow(m_row, m_editBuf);
    m_editBuf.clear();
    m_state = State::Browse;
    // Runs after the new values are in the store, because the handler reads from there.
    calculate(m_row);
    if (m_disabled == 0)
        emit rowChanged(m_row);
}

void FbDataSet::cancel()
{
    if (m_state != State::Edit)
        return;
    m_editBuf.clear();
    m_state = State::Browse;
    // The stored values show again, so views must redraw the row.
    if (m_disabled == 0)
        emit rowChanged(m_row);
}

// Each parameter is sought first as a field, then as OLD_ plus a field, then among the set
// parameters. OLD_NAME thus gives the former value of NAME, unless a field is itself called
// OLD_NAME. Client-only and calculated fields can supply values too.
void FbDataSet::runUpdate(const QVector<QVariant> &values, const QVector<QVariant> &old)
{
    // Prepared at the first use and kept for later posts.
    if (!m_updateStmt || !m_updateStmt->isPrepared()) {
        m_updateStmt = std::make_unique<FbStatement>(m_db);
        m_updateStmt->prepare(*m_update, m_updateSql);
    }
    FbStatement &st = *m_updateStmt;
    for (const QString &name : st.paramNames()) {
        if (const int i = fieldIndex(name); i >= 0)
            st.setParam(name, values[i]);
        else if (const int j = name.startsWith(QLatin1String("OLD_")) ? fieldIndex(name.mid(4)) : -1; j >= 0)
            st.setParam(name, old[j]);
        else if (m_params.contains(name))
            st.setParam(name, m_params.value(name));
        else
            throw FbError(QStringLiteral("No value for parameter :%1 of the update statement").arg(name));
    }
    // Both ways commit at once. In a transaction the caller had started, commitRetaining() keeps
    // it active; after a failure such a transaction is left for the caller to end.
    const bool started = !m_update->isActive();
    try {
        st.execute(*m_update);
        if (started)
            m_update->commit();
        else
            m_update->commitRetaining();
    } catch (...) {
        if (started && m_update->isActive()) {
            try {
                m_update->rollback();
            } catch (const FbError &) {
                // the failed update is the error reported
            }
        }
        throw;
    }
}

// ---- controls

void FbDataSet::disableControls()
{
    // Calls nest; the outermost one alone remembers the row.
    if (m_disabled++ == 0) {
        m_rowAtDisable = m_row;
        m_scrollPending = false;
    }
}

void FbDataSet::enableControls()
{
    // An inner call just lowers the count, and a call without a matching disable does nothing.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    emit aboutToReset();
    emit reset();
    // A loop that starts at row 3, runs over all rows and returns to row 3 emits no afterScroll().
    if (m_scrollPending && m_row != m_rowAtDisable && m_row >= 0)
        emit afterScroll();
    m_scrollPending = false;
}

// ---- values

QVariant FbDataSet::valueAt(int row, int fieldIndex) const
{
    // Out of range gives an invalid value rather than an error.
    if (row < 0 || row >= recordCount() || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return QVariant();
    // During a calculation the store is read, not the edit buffer.
    if (m_state == State::Edit && row == m_row && m_calcRow < 0)
        return m_editBuf[fieldIndex];
    return m_rows.value(row, fieldIndex);
}

QVariant FbDataSet::fieldValue(int index) const
{
    return valueAt(activeRow(), index);
}

void FbDataSet::setFieldValue(int index, const QVariant &value)
{
    const FbField &f = *m_fields[size_t(index)];
    // The handler writes straight into the store, without edit mode and for calculated fields
    // alone.
    if (m_calcRow >= 0) {
        if (!f.isCalculated())
            throw FbError(QStringLiteral("Only calculated fields can be set while calculating (field '%1')").arg(f.name()));
        m_rows.setValue(m_calcRow, index, value);
        return;
    }
    if (f.isCalculated())
        throw FbError(QStringLiteral("Field '%1' is calculated").arg(f.name()));
    if (m_state != State::Edit)
        throw FbError(QStringLiteral("The dataset is not in edit mode (field '%1')").arg(f.name()));
    // Refused when the value is set, before an edit gathers changes that could not be stored.
    if (f.origin() == FbField::Origin::Database && m_updateSql.trimmed().isEmpty())
        throw FbError(QStringLiteral("Field '%1' cannot be changed: the dataset has no update statement").arg(f.name()));
    // Reaches the store with post(), not before.
    m_editBuf[index] = value;
}
