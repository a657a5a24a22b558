/*
 * Runs one prepared SQL statement through the engine's message interface: values go in as a packed
 * buffer, rows come back in another and are decoded to QVariant or written straight into a row
 * store. The order of calls is prepare, then setParam, then either execute for statements without
 * a cursor or openCursor and repeated fetches for those with one. Output decoding depends on
 * shared state: the row buffer m_outBuf, the offsets into it and m_layoutInline, which must
 * describe the same metadata at the moment a row is read. Engine handles are reference counted and
 * owned here, and they are dropped when the database detaches.
 */
#include "FbStatement.h"
#include "FbRowStore.h"

#include "FbEngine.h"
#include "FbField.h"
#include "FbLocalTime.h"
#include "FbSqlText.h"
#include "FbTransaction.h"

#include <cmath>
#include <cstring>

using namespace Firebird;

namespace {

// Size of the pieces in which blob parameters are written, and of the stack buffer used for
// reading a blob whose length is unknown.
constexpr unsigned SegmentSize = 32768;

// How one parameter value travels in the input message.
struct Wire
{
    // When this is set, none of the value fields below are read; the type fields still have to
    // describe a valid item.
    bool null = false;
    unsigned type = SQL_VARYING;
    // Declared size of the item in bytes. For VARYING it leaves out the two length bytes that
    // precede the data.
    unsigned length = 0;
    int subType = 0;
    int scale = 0;
    unsigned charSet = 0;
    QByteArray bytes; // VARYING and BLOB data
    qint64 integer = 0;
    double real = 0;
    QDate date;
    QTime time;
    bool boolean = false;
};

bool isTextType(unsigned t)
{
    return t == SQL_TEXT || t == SQL_VARYING;
}

// The declared length is at least 1, so an empty value is still described as a one byte VARYING;
// its real length, 0, travels in the length prefix that buildInput writes.
Wire textWire(const QByteArray &bytes, unsigned charSet)
{
    Wire w;
    w.type = SQL_VARYING;
    w.bytes = bytes;
    w.length = unsigned(qMax<qsizetype>(1, bytes.size()));
    w.charSet = charSet;
    return w;
}

// Chooses how a value is sent. The type mostly follows the value and not the column, and the
// engine converts it: the integer 5 for a NUMERIC(9,2) column goes out as INT64 with scale 0.
// Text, BLOB and BOOLEAN columns are the cases where the column's own type matters.
Wire wireFor(const FbColumn &d, const QVariant &v)
{
    // A null has no type of its own, so the item repeats the column's description and buildInput
    // sets just the null flag.
    if (!v.isValid() || v.isNull()) {
        Wire w;
        w.null = true;
        w.type = d.sqlType;
        w.length = d.length;
        w.subType = d.subType;
        w.scale = d.scale;
        w.charSet = d.charSet;
        return w;
    }
    // The message carries only the eight byte blob id; buildInput creates the blob from these
    // bytes. A QByteArray is stored as it is, other values as UTF-8 text.
    if (d.sqlType == SQL_BLOB) {
        Wire w;
        w.type = SQL_BLOB;
        w.length = sizeof(ISC_QUAD);
        w.subType = d.subType;
        w.charSet = d.charSet;
        w.bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                       : FbField::convert(v, FbFieldKind::Text).toString().toUtf8();
        return w;
    }
    // The column's character set applies only when the target is text. For other columns the text
    // is sent with character set 0 and the engine parses it into the column's type.
    const bool toText = isTextType(d.sqlType);
    const unsigned textCharSet = toText ? d.charSet : 0;
    Wire w;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        // Raw bytes for a column that is not text are marked as character set 1, OCTETS, so they
        // are not taken for characters.
        return textWire(v.toByteArray(), toText ? d.charSet : 1);
    case QMetaType::QString:
        return textWire(v.toString().toUtf8(), textCharSet);
    case QMetaType::Bool:
        if (toText)
            return textWire(FbField::convert(v, FbFieldKind::Text).toString().toUtf8(), textCharSet);
        if (d.sqlType == SQL_BOOLEAN) {
            w.type = SQL_BOOLEAN;
            w.length = 1;
            w.boolean = v.toBool();
            return w;
        }
        // Here the column is neither text nor BOOLEAN, so the truth value is sent as the number 1
        // or 0.
        w.type = SQL_INT64;
        w.length = 8;
        w.integer = v.toBool() ? 1 : 0;
        return w;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        if (toText)
            return textWire(QByteArray::number(v.toLongLong()), textCharSet);
        // A BOOLEAN column gets true for any nonzero integer, so 2 and -1 both count as true.
        if (d.sqlType == SQL_BOOLEAN) {
            w.type = SQL_BOOLEAN;
            w.length = 1;
            w.boolean = v.toLongLong() != 0;
            return w;
        }
        w.type = SQL_INT64;
        w.length = 8;
        w.integer = v.toLongLong();
        return w;
    case QMetaType::Double:
    case QMetaType::Float:
        if (toText)
            return textWire(QByteArray::number(v.toDouble(), 'g', 15), textCharSet);
        // The type is DOUBLE even for integer or NUMERIC columns, which leaves the rounding to the
        // engine. The text case above writes at most 15 significant digits, so 0.1 becomes "0.1"
        // without a tail of binary noise.
        w.type = SQL_DOUBLE;
        w.length = 8;
        w.real = v.toDouble();
        return w;
    case QMetaType::QDate:
        if (toText)
            return textWire(v.toDate().toString(Qt::ISODate).toUtf8(), textCharSet);
        w.type = SQL_TYPE_DATE;
        w.length = sizeof(ISC_DATE);
        w.date = v.toDate();
        return w;
    case QMetaType::QTime:
        if (toText)
            return textWire(FbField::toText(v, FbFieldKind::Time).toUtf8(), textCharSet);
        w.type = SQL_TYPE_TIME;
        w.length = sizeof(ISC_TIME);
        w.time = v.toTime();
        return w;
    case QMetaType::QDateTime:
        if (toText)
            return textWire(FbField::toText(v, FbFieldKind::Timestamp).toUtf8(), textCharSet);
        w.type = SQL_TIMESTAMP;
        w.length = sizeof(ISC_TIMESTAMP);
        // Date and clock time are taken as the QDateTime shows them in its own time zone; nothing
        // is converted here.
        w.date = v.toDateTime().date();
        w.time = v.toDateTime().time();
        return w;
    default:
        // Types without a case of their own are sent as whatever QVariant's string conversion
        // gives.
        return textWire(v.toString().toUtf8(), textCharSet);
    }
}

// Turns the engine's integer form of a NUMERIC or DECIMAL into its value: 12345 with scale -2 is
// divided by 10^2 and gives 123.45. A scale of 0 or more returns the integer itself, so the
// QVariant's type depends on the scale.
QVariant scaled(qint64 v, int scale)
{
    if (scale >= 0)
        return v;
    return double(v) / std::pow(10.0, -scale);
}

// Reads one item of input or output metadata. The alias is the preferred name, with the field name
// used when there is no alias; describe() comes last because the raw attributes have to be filled
// in first.
FbColumn describeItem(ThrowStatusWrapper *st, IMessageMetadata *meta, unsigned i)
{
    FbColumn c;
    c.name = QString::fromUtf8(meta->getAlias(st, i));
    c.fieldName = QString::fromUtf8(meta->getField(st, i));
    c.relation = QString::fromUtf8(meta->getRelation(st, i));
    if (c.name.isEmpty())
        c.name = c.fieldName;
    c.sqlType = meta->getType(st, i);
    c.subType = meta->getSubType(st, i);
    c.scale = meta->getScale(st, i);
    c.length = meta->getLength(st, i);
    c.charSet = meta->getCharSet(st, i);
    c.nullable = meta->isNullable(st, i);
    c.describe();
    return c;
}

} // namespace

// An input message built for one run: its own metadata (the types chosen by wireFor) and data.
struct FbStatement::Message
{
    IMessageMetadata *meta = nullptr;
    QByteArray data;
    // Releases the reference that getMetadata returned, also when building or running the message
    // throws.
    ~Message()
    {
        if (meta)
            meta->release();
    }
    // A statement without parameters leaves data empty, and the engine is then handed null for
    // both metadata and buffer.
    unsigned char *buffer() { return data.isEmpty() ? nullptr : reinterpret_cast<unsigned char *>(data.data()); }
};

// Registration lets the database reach this statement through databaseDetaching(), so that no
// handle is kept beyond its attachment.
FbStatement::FbStatement(FbDatabase &db) : m_db(db)
{
    m_db.addClient(this);
}

// Drops the references directly and does not go through free(), which calls the engine and can
// throw.
FbStatement::~FbStatement()
{
    releaseHandles();
    m_db.removeClient(this);
}

// Gives up every engine reference without asking the engine to close anything. Each pointer is set
// to null, so a repeated call does nothing; free() relies on this by clearing m_stmt before it
// calls here.
void FbStatement::releaseHandles()
{
    if (m_cursor)
        m_cursor->release();
    m_cursor = nullptr;
    m_cursorTra = nullptr;
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    if (m_inlineMeta)
        m_inlineMeta->release();
    m_inMeta = m_outMeta = m_inlineMeta = nullptr;
    if (m_stmt)
        m_stmt->release();
    m_stmt = nullptr;
}

// Afterwards the object is as if never prepared: execute and openCursor throw until prepare is
// called again.
void FbStatement::databaseDetaching()
{
    releaseHandles();
    clearDescription();
}

// Everything indexed by column or parameter goes together. A leftover m_lastTexts entry, for
// example, would belong to a column of the previous statement. Parameter values are lost too, so
// they must be set again after each prepare.
void FbStatement::clearDescription()
{
    m_columns.clear();
    m_params.clear();
    m_offsets.clear();
    m_nullOffsets.clear();
    m_layoutInline = false;
    m_positions.clear();
    m_values.clear();
    m_lastTexts.clear();
    m_hasCursor = false;
}

void FbStatement::free()
{
    closeCursor();
    if (m_stmt) {
        // m_stmt is cleared first because a successful free() has already released the statement,
        // and releaseHandles() would otherwise release it a second time.
        IStatement *s = m_stmt;
        m_stmt = nullptr;
        try {
            FbEngine::call([&](ThrowStatusWrapper *st) { s->free(st); }); // free releases on success
        } catch (const FbError &) {
            // A failed free() has not consumed the reference, so it is given back here before the
            // error goes on.
            s->release();
            releaseHandles();
            throw;
        }
    }
    releaseHandles();
    clearDescription();
}

// Makes the offsets and the row buffer match the given metadata. m_columns must be filled
// beforehand, since its size sets how many offsets are read. Resizing the buffer discards the
// current row, so pointers from cellOf() do not outlive this call.
void FbStatement::setLayout(ThrowStatusWrapper *st, IMessageMetadata *meta, bool inlineBlobs)
{
    const unsigned n = unsigned(m_columns.size());
    m_offsets.resize(int(n));
    m_nullOffsets.resize(int(n));
    for (unsigned i = 0; i < n; ++i) {
        m_offsets[int(i)] = meta->getOffset(st, i);
        m_nullOffsets[int(i)] = meta->getNullOffset(st, i);
    }
    m_outBuf.fill(0, n ? meta->getMessageLength(st) : 0);
    m_layoutInline = inlineBlobs;
}

// Replaces any earlier statement. Named parameters are rewritten to "?" before the engine sees the
// text, and the names are kept by position: ":A + :B + :a" yields the positions A, B, A.
void FbStatement::prepare(FbTransaction &tr, const QString &sql, bool namedParams)
{
    if (m_stmt)
        free();
    FbSqlText::Params parsed;
    if (namedParams)
        parsed = FbSqlText::parseParams(sql);
    else
        parsed.sql = sql;
    IAttachment *att = m_db.handle();
    ITransaction *tra = tr.handle();
    const QByteArray text = parsed.sql.toUtf8();
    try {
    FbEngine::call([&](ThrowStatusWrapper *st) {
        m_stmt = att->prepare(st, tra, unsigned(text.size()), text.constData(), FbDatabase::Dialect,
                              IStatement::PREPARE_PREFETCH_METADATA);
        const unsigned type = m_stmt->getType(st);
        // Ending a transaction by SQL would leave the FbTransaction object holding a handle whose
        // state it does not know about.
        if (type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit
            || type == isc_info_sql_stmt_rollback)
            throw FbError(QStringLiteral("Transactions are started and ended through FbTransaction, not by SQL: %1").arg(sql));
        // This flag decides which way the statement may run: openCursor demands it and execute
        // refuses it.
        m_hasCursor = (m_stmt->getFlags(st) & IStatement::FLAG_HAS_CURSOR) != 0;
        m_inMeta = m_stmt->getInputMetadata(st);
        m_outMeta = m_stmt->getOutputMetadata(st);
        const unsigned nIn = m_inMeta->getCount(st);
        for (unsigned i = 0; i < nIn; ++i)
            m_params.append(describeItem(st, m_inMeta, i));
        const unsigned nOut = m_outMeta->getCount(st);
        for (unsigned i = 0; i < nOut; ++i)
            m_columns.append(describeItem(st, m_outMeta, i));
        // Has to follow the loop above, because the layout is made for as many columns as
        // m_columns holds.
        setLayout(st, m_outMeta, false);
    });
    } catch (...) {
        free();
        throw;
    }
    // Without name parsing each position gets an empty name, and values are set by position.
    if (!namedParams)
        parsed.positions = QStringList(m_params.size(), QString());
    // buildInput reads m_values by the index of m_params, so the parsed positions and the engine's
    // parameters must agree in number. The count is saved first because free() empties m_params.
    if (unsigned(parsed.positions.size()) != unsigned(m_params.size())) {
        const int n = int(m_params.size());
        free();
        throw FbError(QStringLiteral("The statement has %1 parameters but the engine expects %2: %3")
                          .arg(parsed.positions.size())
                          .arg(n)
                          .arg(sql));
    }
    m_sql = sql;
    m_positions = parsed.positions;
    m_values = QVector<QVariant>(m_positions.size());
}

// Lists each name once, in order of first appearance, and leaves out plain "?" parameters.
QStringList FbStatement::paramNames() const
{
    QStringList names;
    for (const QString &p : m_positions)
        if (!p.isEmpty() && !names.contains(p))
            names.append(p);
    return names;
}

bool FbStatement::hasParam(const QString &name) const
{
    return m_positions.contains(name.toUpper());
}

// Sets every position that carries the name. With the positions A, B, A, setting "a" to 5 fills
// positions 0 and 2 and leaves 1 alone.
void FbStatement::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    bool found = false;
    for (int i = 0; i < m_positions.size(); ++i) {
        if (m_positions[i] == key) {
            m_values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw FbError(QStringLiteral("The statement has no parameter :%1").arg(key));
}

void FbStatement::setParam(int position, const QVariant &value)
{
    if (position < 0 || position >= m_values.size())
        throw FbError(QStringLiteral("The statement has no parameter at position %1").arg(position));
    m_values[position] = value;
}

// All parameters become invalid QVariants, which wireFor sends as NULL.
void FbStatement::clearParams()
{
    m_values = QVector<QVariant>(m_positions.size());
}

// Works in two passes, since the offsets are known only once every item has its type and length:
// the first pass chooses the types and builds the metadata, the second writes the values into the
// buffer. It needs the transaction because blob parameters are created on the way.
void FbStatement::buildInput(Message &msg, ITransaction *tra)
{
    if (m_params.isEmpty())
        return;
    IAttachment *att = m_db.handle();
    FbEngine::call([&](ThrowStatusWrapper *st) {
        QVector<Wire> wires;
        wires.reserve(m_params.size());
        IMetadataBuilder *b = m_inMeta->getBuilder(st);
        struct Release {
            IMetadataBuilder *b;
            ~Release() { b->release(); }
        } guard{b};
        for (int i = 0; i < m_params.size(); ++i) {
            Wire w = wireFor(m_params[i], m_values[i]);
            const unsigned idx = unsigned(i);
            b->setType(st, idx, w.type | 1); // the low bit makes the item nullable
            // An item of type SQL_NULL has no data to describe; its null flag carries everything.
            if (w.type == SQL_NULL) {
                wires.append(w);
                continue;
            }
            b->setLength(st, idx, w.length);
            b->setScale(st, idx, w.scale);
            b->setSubType(st, idx, w.subType);
            b->setCharSet(st, idx, w.charSet);
            wires.append(std::move(w));
        }
        msg.meta = b->getMetadata(st);
        msg.data.fill(0, msg.meta->getMessageLength(st));
        unsigned char *buf = msg.buffer();
        for (int i = 0; i < wires.size(); ++i) {
            const Wire &w = wires[i];
            const unsigned idx = unsigned(i);
            // The flag is a two byte integer, -1 for NULL and 0 for a value. The data area of a
            // NULL stays zero from the fill above.
            auto *nullFlag = reinterpret_cast<short *>(buf + msg.meta->getNullOffset(st, idx));
            *nullFlag = w.null ? -1 : 0;
            if (w.null)
                continue;
            unsigned char *p = buf + msg.meta->getOffset(st, idx);
            switch (w.type) {
            case SQL_VARYING: {
                // The length prefix has 16 bits, and the check below stops longer values before
                // the prefix is used. 32765 is the limit because the data and its two length bytes
                // together must fit in 32767.
                const auto len = quint16(w.bytes.size());
                if (w.bytes.size() > 32765)
                    throw FbError(QStringLiteral("The value of parameter %1 is too long (%2 bytes) for a text parameter")
                                      .arg(m_positions[i].isEmpty() ? QString::number(i + 1) : m_positions[i])
                                      .arg(w.bytes.size()));
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, w.bytes.constData(), size_t(len));
                break;
            }
            case SQL_INT64:
                std::memcpy(p, &w.integer, 8);
                break;
            case SQL_DOUBLE:
                std::memcpy(p, &w.real, 8);
                break;
            case SQL_BOOLEAN:
                *p = w.boolean ? 1 : 0;
                break;
            case SQL_TYPE_DATE: {
                const ISC_DATE d = FbLocalTime::encodeDate(w.date);
                std::memcpy(p, &d, sizeof d);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME t = FbLocalTime::encodeTime(w.time);
                std::memcpy(p, &t, sizeof t);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                ts.timestamp_date = FbLocalTime::encodeDate(w.date);
                ts.timestamp_time = FbLocalTime::encodeTime(w.time);
                std::memcpy(p, &ts, sizeof ts);
                break;
            }
            case SQL_BLOB: {
                // The blob is created in the same transaction as the statement and filled before
                // the statement runs; the message then refers to it by id. A value of 70000 bytes
                // is written as segments of 32768, 32768 and 4464 bytes.
                ISC_QUAD id{};
                IBlob *blob = att->createBlob(st, tra, &id, 0, nullptr);
                try {
                    for (qsizetype off = 0; off < w.bytes.size(); off += SegmentSize) {
                        const auto n = unsigned(qMin<qsizetype>(SegmentSize, w.bytes.size() - off));
                        blob->putSegment(st, n, w.bytes.constData() + off);
                    }
                    blob->close(st); // releases on success
                } catch (...) {
                    blob->release();
                    throw;
                }
                std::memcpy(p, &id, sizeof id);
                break;
            }
            default:
                break;
            }
        }
    });
}

// Runs a statement that has no cursor. If it has output columns, as with a RETURNING clause, the
// single row lands in m_outBuf and is decoded when the caller passes a row.
void FbStatement::execute(FbTransaction &tr, QVector<QVariant> *row)
{
    if (!m_stmt)
        throw FbError(QStringLiteral("The statement is not prepared"));
    if (m_hasCursor)
        throw FbError(QStringLiteral("A select is run through its cursor: %1").arg(m_sql));
    ITransaction *tra = tr.handle();
    Message in;
    buildInput(in, tra);
    const bool hasOutput = !m_columns.isEmpty();
    FbEngine::call([&](ThrowStatusWrapper *st) {
        if (m_layoutInline)
            setLayout(st, m_outMeta, false);
        m_stmt->execute(st, tra, in.meta, in.buffer(), hasOutput ? m_outMeta : nullptr,
                        hasOutput ? reinterpret_cast<unsigned char *>(m_outBuf.data()) : nullptr);
    });
    if (row && hasOutput)
        decodeRow(*row, tra);
}

// Starts a select, closing any cursor still open. With an inline limit set and at least one blob
// column, the engine is asked for a row layout in which blobs arrive as VARYING data; otherwise
// rows hold blob ids that readBlob resolves.
void FbStatement::openCursor(FbTransaction &tr)
{
    if (!m_stmt)
        throw FbError(QStringLiteral("The statement is not prepared"));
    if (!m_hasCursor)
        throw FbError(QStringLiteral("The statement returns no rows: %1").arg(m_sql));
    closeCursor();
    ITransaction *tra = tr.handle();
    Message in;
    buildInput(in, tra);
    m_inlineTooLong = false;
    bool inlineBlobs = false;
    if (m_inlineLimit > 0)
        for (const FbColumn &c : std::as_const(m_columns))
            inlineBlobs = inlineBlobs || c.sqlType == SQL_BLOB;
    m_cursor = FbEngine::call([&](ThrowStatusWrapper *st) {
        IMessageMetadata *meta = m_outMeta;
        if (inlineBlobs) {
            // The engine reads each blob into the row while fetching it: no handle, no calls.
            if (m_inlineMeta && m_inlineMetaLimit != m_inlineLimit) {
                // The cached metadata has the old limit built in as its column length, so a
                // changed limit needs a new one. With an unchanged limit it is reused for each run
                // of the statement.
                m_inlineMeta->release();
                m_inlineMeta = nullptr;
            }
            if (!m_inlineMeta) {
                IMetadataBuilder *b = m_outMeta->getBuilder(st);
                struct Release {
                    IMetadataBuilder *b;
                    ~Release() { b->release(); }
                } guard{b};
                for (int i = 0; i < m_columns.size(); ++i) {
                    if (m_columns[i].sqlType != SQL_BLOB)
                        continue;
                    b->setType(st, unsigned(i), SQL_VARYING | 1);
                    // 32765 bytes is the most a VARYING can hold, so a larger inline limit is cut
                    // down to it.
                    b->setLength(st, unsigned(i), qMin(m_inlineLimit, 32765u));
                    b->setCharSet(st, unsigned(i), 1); // OCTETS: the bytes as stored
                    b->setSubType(st, unsigned(i), 0);
                    b->setScale(st, unsigned(i), 0);
                }
                m_inlineMeta = b->getMetadata(st);
                m_inlineMetaLimit = m_inlineLimit;
            }
            meta = m_inlineMeta;
        }
        // The buffer must match the metadata passed to openCursor. If neither this run nor the
        // last one is inline, the layout from prepare still fits and is kept.
        if (inlineBlobs || m_layoutInline)
            setLayout(st, meta, inlineBlobs);
        return m_stmt->openCursor(st, tra, in.meta, in.buffer(), meta, 0);
    });
    // Kept for the rows to come: reading a blob by its id needs the transaction the cursor runs
    // in.
    m_cursorTra = tra;
}

// Brings the next row into m_outBuf without decoding it; value() or storeRow() can then read it.
// Both the end of the rows and an error close the cursor, so a further call returns false until
// openCursor is called again.
bool FbStatement::fetchNext()
{
    if (!m_cursor)
        return false;
    int r = 0;
    try {
        r = FbEngine::call([&](ThrowStatusWrapper *st) {
            return m_cursor->fetchNext(st, reinterpret_cast<unsigned char *>(m_outBuf.data()));
        });
    } catch (const FbError &e) {
        // A blob longer than the inline limit fails the row with a string truncation.
        m_inlineTooLong = m_layoutInline && e.hasCode(isc_string_truncation);
        try {
            closeCursor();
        } catch (const FbError &) {
            // the failed fetch is the error reported
        }
        throw;
    }
    if (r != IStatus::RESULT_OK) {
        closeCursor();
        return false;
    }
    return true;
}

bool FbStatement::fetch(QVector<QVariant> &row)
{
    if (!fetchNext())
        return false;
    decodeRow(row, m_cursorTra);
    return true;
}

void FbStatement::closeCursor()
{
    if (!m_cursor)
        return;
    // The members are cleared before the engine is called, so a failing close still leaves this
    // object without a cursor and a second call does nothing.
    IResultSet *c = m_cursor;
    m_cursor = nullptr;
    m_cursorTra = nullptr;
    try {
        FbEngine::call([&](ThrowStatusWrapper *st) { c->close(st); }); // releases on success
    } catch (const FbError &) {
        // A failed close leaves the reference with the caller, so it has to be released here.
        c->release();
        throw;
    }
}

// Returns null when the column is NULL in the current row. Otherwise the pointer leads into
// m_outBuf and is good only until the next fetch or layout change.
const unsigned char *FbStatement::cellOf(int i) const
{
    const auto *buf = reinterpret_cast<const unsigned char *>(m_outBuf.constData());
    short isNull = 0;
    std::memcpy(&isNull, buf + m_nullOffsets[i], sizeof isNull);
    return isNull ? nullptr : buf + m_offsets[i];
}

// A VARYING cell is a 16 bit length followed by the data. The view points into the row buffer and
// copies nothing.
QByteArrayView FbStatement::varyingBytes(const unsigned char *p)
{
    quint16 len = 0;
    std::memcpy(&len, p, 2);
    return QByteArrayView(reinterpret_cast<const char *>(p) + 2, len);
}

// A CHAR cell has no length of its own and fills c.length bytes, so "AB" in a five byte column
// arrives as "AB" and three blanks and is cut back to 2. Octets keep their full length, because a
// trailing byte 0x20 may be data.
QByteArrayView FbStatement::textBytes(const FbColumn &c, const unsigned char *p)
{
    if (c.sqlType == SQL_VARYING)
        return varyingBytes(p);
    const char *data = reinterpret_cast<const char *>(p);
    qsizetype len = c.length;
    if (c.kind != FbFieldKind::Octets) // CHAR pads with blanks; they are not part of the value
        while (len > 0 && data[len - 1] == ' ')
            --len;
    return QByteArrayView(data, len);
}

// Converts one cell to a QVariant. NULL gives an invalid QVariant, and so does a type without a
// case. Numbers are copied out with memcpy, which does not depend on the alignment of the cell.
QVariant FbStatement::decodeColumn(int i, ITransaction *tra)
{
    const FbColumn &c = m_columns[i];
    const unsigned char *p = cellOf(i);
    if (!p)
        return QVariant();
    switch (c.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: {
        const QByteArrayView bytes = textBytes(c, p);
        if (c.kind == FbFieldKind::Octets)
            return bytes.toByteArray();
        return text(i, bytes.data(), bytes.size());
    }
    case SQL_SHORT: {
        qint16 v;
        std::memcpy(&v, p, 2);
        return c.scale < 0 ? scaled(v, c.scale) : QVariant(int(v));
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, p, 4);
        return c.scale < 0 ? scaled(v, c.scale) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, p, 8);
        return scaled(v, c.scale);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        return double(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, 8);
        return v;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return FbLocalTime::date(d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        return FbLocalTime::time(t);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return m_localTime.dateTime(ts);
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_BLOB:
        // The same cell holds either the blob's bytes or its eight byte id, and only
        // m_layoutInline tells which.
        return m_layoutInline ? varyingBytes(p).toByteArray() : readBlob(tra, p);
    default:
        return QVariant();
    }
}

// Writes the current row to the store without building a QVariant for the common types. sourceOf
// maps store columns to statement columns: with 2, -1, 0 the store's first column takes statement
// column 2, the second has no source and the third takes column 0. Columns that are NULL or have
// no source get no put call after beginRow().
void FbStatement::storeRow(FbRowStore &store, const QVector<int> &sourceOf)
{
    store.beginRow();
    for (int k = 0; k < sourceOf.size(); ++k) {
        const int i = sourceOf[k];
        const unsigned char *p = i < 0 ? nullptr : cellOf(i);
        if (!p)
            continue;
        const FbColumn &c = m_columns[i];
        switch (c.sqlType) {
        case SQL_TEXT:
        case SQL_VARYING: {
            const QByteArrayView bytes = textBytes(c, p);
            if (c.kind == FbFieldKind::Octets)
                store.putBytes(k, bytes.data(), bytes.size());
            else
                store.putUtf8(k, bytes.data(), bytes.size());
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
            if (c.scale < 0) {
                // Scaled numbers go through decodeColumn so that the division by the power of ten
                // is done in one place.
                store.put(k, decodeColumn(i, m_cursorTra));
            } else if (c.sqlType == SQL_SHORT) {
                qint16 v;
                std::memcpy(&v, p, 2);
                store.putInt(k, v);
            } else {
                qint32 v;
                std::memcpy(&v, p, 4);
                store.putInt(k, v);
            }
            break;
        case SQL_INT64:
            if (c.scale < 0) {
                store.put(k, decodeColumn(i, m_cursorTra));
            } else {
                qint64 v;
                std::memcpy(&v, p, 8);
                store.putInt64(k, v);
            }
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, p, 8);
            store.putDouble(k, v);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            store.putDate(k, FbLocalTime::julianDay(d));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            const qint64 day = FbLocalTime::julianDay(ts.timestamp_date);
            int offset = 0;
            // When steadyOffset supplies an offset for the day, day, milliseconds since midnight
            // and offset are stored directly; 01:00 becomes 3600000. Otherwise the full conversion
            // to a QDateTime is made.
            if (m_localTime.steadyOffset(day, offset))
                store.putDateTime(k, day, FbLocalTime::time(ts.timestamp_time).msecsSinceStartOfDay(), offset);
            else
                store.put(k, m_localTime.dateTime(ts));
            break;
        }
        case SQL_BOOLEAN:
            store.putBool(k, *p != 0);
            break;
        case SQL_BLOB:
            if (m_layoutInline) {
                const QByteArrayView bytes = varyingBytes(p);
                store.putBytes(k, bytes.data(), bytes.size());
            } else {
                store.put(k, readBlob(m_cursorTra, p));
            }
            break;
        default:
            store.put(k, decodeColumn(i, m_cursorTra));
            break;
        }
    }
}

// An index out of range gives an invalid QVariant, which the caller cannot tell from NULL.
QVariant FbStatement::value(int column)
{
    if (column < 0 || column >= m_columns.size())
        return QVariant();
    return decodeColumn(column, m_cursorTra);
}

void FbStatement::decodeRow(QVector<QVariant> &row, ITransaction *tra)
{
    row.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        row[i] = decodeColumn(i, tra);
}

// Fetches a whole blob by the id found in the row. The id is looked up through the given
// transaction, which therefore has to be active still.
QByteArray FbStatement::readBlob(ITransaction *tra, const unsigned char *idBytes)
{
    ISC_QUAD id;
    std::memcpy(&id, idBytes, sizeof id);
    IAttachment *att = m_db.handle();
    return FbEngine::call([&](ThrowStatusWrapper *st) {
        IBlob *blob = att->openBlob(st, tra, &id, 0, nullptr);
        QByteArray out;
        try {
            // The whole length first: audio blobs run to megabytes, and once it is known the
            // reading stops at the last byte without asking for the end.
            const unsigned char items[] = {isc_info_blob_total_length};
            unsigned char info[32] = {};
            blob->getInfo(st, sizeof items, items, sizeof info, info);
            qint64 total = -1;
            if (info[0] == isc_info_blob_total_length) {
                // The answer is the item code, a two byte length and the value, lowest byte first.
                // Length bytes 04 00 and value bytes 10 27 00 00 (hex) give n = 4 and, read from
                // the top byte down, a total of 10000.
                const int n = info[1] | (info[2] << 8);
                total = 0;
                for (int k = n - 1; k >= 0 && k < 8; --k)
                    total = (total << 8) | info[3 + k];
                if (total < 0 || total >= (qint64(1) << 31))
                    total = -1;
            }
            // A total of 0 enters neither branch and returns an empty array. A total of -1 means
            // the length is unknown or does not fit in 31 bits, and the blob is then read in
            // chunks until the engine reports no more.
            if (total > 0) {
                out.resize(qsizetype(total));
                qsizetype have = 0;
                while (have < total) {
                    unsigned got = 0;
                    // One call can ask for at most 65535 bytes, so a blob of 200000 bytes needs at
                    // least four calls.
                    const unsigned want = unsigned(qMin<qint64>(total - have, 0xFFFF));
                    // RESULT_SEGMENT means that the segment is longer than the space offered; the
                    // bytes delivered are valid and the next call continues in the same segment.
                    const int r = blob->getSegment(st, want, out.data() + have, &got);
                    if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                        break;
                    have += got;
                }
                out.truncate(have);
            } else if (total < 0) {
                char chunk[SegmentSize];
                for (;;) {
                    unsigned got = 0;
                    const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
                    if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                        break;
                    out.append(chunk, got);
                }
            }
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        return out;
    });
}

// The same text as this column's previous value gives the same QString again, shared instead
// of decoded and allocated anew (levels, captions and names repeat from row to row).
QString FbStatement::text(int column, const char *data, qsizetype len)
{
    // The cache is empty after clearDescription() and gets its size on the first text of a new
    // statement.
    if (m_lastTexts.size() != m_columns.size())
        m_lastTexts = QVector<LastText>(m_columns.size());
    LastText &last = m_lastTexts[column];
    if (last.valid && qsizetype(last.raw.size()) == len && std::memcmp(last.raw.data(), data, size_t(len)) == 0)
        return last.text;
    last.text = QString::fromUtf8(data, len);
    if (len <= 64) { // longer texts rarely repeat; keeping them would cost a copy each row
        last.raw.assign(data, data + len);
        last.valid = true;
    } else {
        // last.text now holds the long text while last.raw still has the bytes of an earlier one,
        // so the entry must not match until a short text fills both again.
        last.valid = false;
    }
    return last.text;
}
