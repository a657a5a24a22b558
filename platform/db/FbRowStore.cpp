/*
 * Keeps a table by column, with one 64-bit cell and one null flag per value. The first value that
 * is not null gives a column its type, and the cell then holds either the value itself or an index
 * into the column's texts, GUIDs, byte arrays or variants. Rows arrive whole, or value by value:
 * beginRow() must come first, because the put functions write to the last row. A value of a
 * different type turns the whole column into variants, and reading decodes a cell by its column's
 * type.
 */
#include "FbRowStore.h"

#include <QDateTime>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// In a text cell this top bit says that the remaining bits index the GUID list rather than the
// text list.
constexpr std::uint64_t kGuidBit = std::uint64_t(1) << 63;
// A column stops sharing its texts once it holds more than this many and they are most of
// its values: ids and free texts would only fill the table.
constexpr std::size_t kSharedTextsFirst = 1024;
// Rows from which closing gives the freed memory back to the system at once.
constexpr int kTrimRows = 10000;

// Lower-case digits give -1 on purpose: guidText() writes upper case, so a lower-case GUID kept as
// bytes would read back as a different text.
int hexValue(char16_t u)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The 16 bytes of a text in the form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper-case
// hexadecimal digits), or false for any other text.
template <typename Text>
bool parseGuid(const Text &s, std::array<std::uint8_t, 16> &out)
{
    // The length is checked first because the loop reads characters in pairs; with 36 of them the
    // last pair starts at 34 and stays in range.
    if (s.size() != 36)
        return false;
    int k = 0;
    for (int i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s.at(i).unicode() != u'-')
                return false;
            ++i;
            continue;
        }
        const int hi = hexValue(char16_t(s.at(i).unicode())), lo = hexValue(char16_t(s.at(i + 1).unicode()));
        if (hi < 0 || lo < 0)
            return false;
        // The digits "A7" give 10 and 7, so the byte is 10 * 16 + 7 = 167.
        out[size_t(k++)] = std::uint8_t(hi << 4 | lo);
        i += 2;
    }
    return true;
}

QString guidText(const std::array<std::uint8_t, 16> &g)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s(36, Qt::Uninitialized);
    QChar *p = s.data();
    for (int k = 0, i = 0; k < 16; ++k) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // parseGuid() requires.
        if (k == 4 || k == 6 || k == 8 || k == 10)
            p[i++] = QLatin1Char('-');
        p[i++] = QLatin1Char(digits[g[size_t(k)] >> 4]);
        p[i++] = QLatin1Char(digits[g[size_t(k)] & 15]);
    }
    return s;
}

// A date-time as one cell: bits 0-47 the wall clock in milliseconds from the start of the
// Julian day count, bits 48-59 the offset from UTC in minutes (biased by 2048), bits 60-61
// its kind (0 UTC, 1 fixed offset, 2 local time).
constexpr qint64 kMsPerDay = 86400000;

// Fails for a date-time the cell could not give back exactly: an invalid one, an offset with odd
// seconds, a named time zone or a value out of range. modeOf() then has it kept as a variant.
bool packDateTime(const QDateTime &dt, std::uint64_t &cell)
{
    if (!dt.isValid())
        return false;
    std::uint64_t kind;
    int minutes = 0;
    switch (dt.timeSpec()) {
    case Qt::UTC:
        kind = 0;
        break;
    case Qt::OffsetFromUTC:
        if (dt.offsetFromUtc() % 60 != 0)
            return false;
        kind = 1;
        minutes = dt.offsetFromUtc() / 60;
        break;
    case Qt::LocalTime:
        kind = 2;
        break;
    default:
        return false;
    }
    // 1 January 1970 is Julian day 2440588, which gives 210866803200000 ms, below the limit of
    // 2^48. The limit itself is reached during Julian day 3257812.
    const qint64 wall = dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
    if (wall < 0 || wall >= (qint64(1) << 48) || minutes <= -2048 || minutes >= 2048)
        return false;
    // The bias keeps the offset field from going negative: +120 minutes is stored as 2168 and -300
    // as 1748. The range check above guarantees 1 to 4095, which fits the 12 bits.
    cell = std::uint64_t(wall) | (std::uint64_t(minutes + 2048) << 48) | (kind << 60);
    return true;
}

QDateTime unpackDateTime(std::uint64_t cell)
{
    const qint64 wall = qint64(cell & ((std::uint64_t(1) << 48) - 1));
    const int minutes = int((cell >> 48) & 0xFFF) - 2048;
    const QDate date = QDate::fromJulianDay(wall / kMsPerDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(wall % kMsPerDay));
    switch (cell >> 60) {
    case 0:
        return QDateTime(date, time, Qt::UTC);
    case 1:
        return QDateTime(date, time, Qt::OffsetFromUTC, minutes * 60);
    default:
        // Local time was packed without its offset, so the offset is taken from the zone again
        // here.
        return QDateTime(date, time);
    }
}

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

void FbRowStore::reset(int columns)
{
    clear();
    m_columns.resize(size_t(qMax(0, columns)));
}

void FbRowStore::clear()
{
    const bool large = m_rows >= kTrimRows;
    // Swapping with an empty vector releases the storage; clear() on the vector would keep its
    // capacity.
    std::vector<Column>().swap(m_columns);
    m_rows = 0;
#ifdef __GLIBC__
    // The rows were many small blocks; without this the freed memory stays with the process.
    if (large)
        malloc_trim(0);
#else
    Q_UNUSED(large);
#endif
}

// Expects a value that is not null, since store() handles those before. Dates, times and
// date-times that a cell cannot represent are sent to the boxed form, so encode() never has to
// fail.
FbRowStore::Mode FbRowStore::modeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return Mode::Int;
    case QMetaType::LongLong:
        return Mode::Int64;
    case QMetaType::Double:
        return Mode::Double;
    case QMetaType::Bool:
        return Mode::Bool;
    case QMetaType::QDate:
        return v.toDate().isValid() ? Mode::Date : Mode::Boxed;
    case QMetaType::QTime:
        return v.toTime().isValid() ? Mode::Time : Mode::Boxed;
    case QMetaType::QDateTime: {
        std::uint64_t cell;
        return packDateTime(v.toDateTime(), cell) ? Mode::DateTime : Mode::Boxed;
    }
    case QMetaType::QString:
        return Mode::Text;
    case QMetaType::QByteArray:
        return Mode::Bytes;
    default:
        return Mode::Boxed;
    }
}

// Whether a column still keeps one copy of each distinct text; it stops once most of its
// texts are distinct.
bool FbRowStore::stillShares(Column &c)
{
    // With 1024 texts the doubled count is 2048: a store of 3000 rows goes on sharing, one of 1500
    // rows stops. Only the look-up tables are dropped; the texts stay, because earlier cells index
    // them.
    if (c.sharing && c.texts.size() >= kSharedTextsFirst && c.texts.size() * 2 > size_t(m_rows)) {
        c.sharing = false;
        QHash<QString, std::uint32_t>().swap(c.shared);
        QHash<QByteArray, std::uint32_t>().swap(c.sharedUtf8);
    }
    return c.sharing;
}

std::uint64_t FbRowStore::encodeText(Column &c, const QString &s)
{
    // The look-up comes before the sharing test, so a repeated text never ends sharing; only a new
    // one can.
    if (c.sharing) {
        if (const auto it = c.shared.constFind(s); it != c.shared.cend())
            return *it;
    }
    if (!stillShares(c)) {
        // GUIDs are packed only after sharing has ended. Until then they are ordinary shared
        // texts, so one column can hold both kinds and the top bit tells them apart.
        Guid g;
        if (parseGuid(s, g)) {
            c.guids.push_back(g);
            return kGuidBit | (c.guids.size() - 1);
        }
        c.texts.push_back(s);
        return c.texts.size() - 1;
    }
    c.texts.push_back(s);
    const auto index = std::uint32_t(c.texts.size() - 1);
    c.shared.insert(s, index);
    return index;
}

std::uint64_t FbRowStore::encodeUtf8(Column &c, const char *data, qsizetype size)
{
    if (c.sharing) {
        // The key wraps the caller's bytes without copying them, which is enough for a look-up;
        // the insertion below makes a copy of its own that outlives the buffer.
        if (const auto it = c.sharedUtf8.constFind(QByteArray::fromRawData(data, size)); it != c.sharedUtf8.cend())
            return *it;
    }
    if (!stillShares(c)) {
        Guid g;
        if (parseGuid(QLatin1StringView(data, size), g)) {
            c.guids.push_back(g);
            return kGuidBit | (c.guids.size() - 1);
        }
        c.texts.push_back(QString::fromUtf8(data, size));
        return c.texts.size() - 1;
    }
    c.texts.push_back(QString::fromUtf8(data, size));
    const auto index = std::uint32_t(c.texts.size() - 1);
    // This table is separate from the one for QStrings, so a text that arrives both ways is stored
    // twice, and both cells decode to equal texts.
    c.sharedUtf8.insert(QByteArray(data, size), index);
    return index;
}

std::uint64_t FbRowStore::encode(Column &c, const QVariant &v)
{
    switch (c.mode) {
    case Mode::Int:
        // Going through qint64 extends the sign, so -1 fills all 64 bits and decode() gets -1
        // back.
        return std::uint64_t(qint64(v.toInt()));
    case Mode::Int64:
        return std::uint64_t(v.toLongLong());
    case Mode::Double: {
        const double d = v.toDouble();
        std::uint64_t cell;
        // The bit pattern is copied, not converted, so fractions and negative zero survive.
        std::memcpy(&cell, &d, sizeof cell);
        return cell;
    }
    case Mode::Bool:
        return v.toBool() ? 1 : 0;
    case Mode::Date:
        return std::uint64_t(v.toDate().toJulianDay());
    case Mode::Time:
        return std::uint64_t(v.toTime().msecsSinceStartOfDay());
    case Mode::DateTime: {
        std::uint64_t cell = 0;
        packDateTime(v.toDateTime(), cell);
        return cell;
    }
    case Mode::Text: {
        const QString s = v.toString();
        // Comparing addresses is enough because lastText keeps its buffer alive: no other text can
        // take that address meanwhile. It works after sharing has ended too.
        if (c.hasLast && s.constData() == c.lastText.constData() && s.size() == c.lastText.size())
            return c.lastCell;
        const std::uint64_t cell = encodeText(c, s);
        c.lastText = s;
        c.lastCell = cell;
        c.hasLast = true;
        return cell;
    }
    case Mode::Bytes:
        c.bytes.push_back(v.toByteArray());
        return c.bytes.size() - 1;
    case Mode::Empty:
    case Mode::Boxed:
        break;
    }
    c.boxed.push_back(v);
    return c.boxed.size() - 1;
}

QVariant FbRowStore::decode(const Column &c, std::uint64_t cell) const
{
    switch (c.mode) {
    case Mode::Int:
        return int(qint64(cell));
    case Mode::Int64:
        return qlonglong(cell);
    case Mode::Double: {
        double d;
        std::memcpy(&d, &cell, sizeof d);
        return d;
    }
    case Mode::Bool:
        return cell != 0;
    case Mode::Date:
        return QDate::fromJulianDay(qint64(cell));
    case Mode::Time:
        return QTime::fromMSecsSinceStartOfDay(int(cell));
    case Mode::DateTime:
        return unpackDateTime(cell);
    case Mode::Text:
        if (cell & kGuidBit)
            return guidText(c.guids[size_t(cell & ~kGuidBit)]);
        return c.texts[size_t(cell)];
    case Mode::Bytes:
        return c.bytes[size_t(cell)];
    case Mode::Boxed:
        return c.boxed[size_t(cell)];
    case Mode::Empty:
        break;
    }
    return QVariant();
}

// Turns a column into one that keeps its values as they are, when a value of another type
// than the column's first arrives.
void FbRowStore::box(Column &c)
{
    // The values are decoded before the column is replaced, since decoding needs its old type and
    // lists.
    std::vector<QVariant> values;
    values.reserve(c.cells.size());
    for (size_t r = 0; r < c.cells.size(); ++r)
        values.push_back(c.nulls[r] ? QVariant() : decode(c, c.cells[r]));
    Column boxed;
    boxed.mode = Mode::Boxed;
    boxed.nulls = c.nulls;
    boxed.cells.resize(c.cells.size());
    for (size_t r = 0; r < values.size(); ++r) {
        // Each row gets its own variant, NULL rows included, so cell r is simply r; values stored
        // later are appended behind them.
        boxed.cells[r] = r;
        boxed.boxed.push_back(values[r]);
    }
    c = std::move(boxed);
}

void FbRowStore::store(Column &c, std::size_t index, const QVariant &v)
{
    if (isNullValue(v)) {
        // A NULL leaves the column's type alone, so leading NULLs do not fix it. The zero cell is
        // never decoded, as value() tests the flag first.
        c.nulls[index] = true;
        c.cells[index] = 0;
        return;
    }
    const Mode m = modeOf(v);
    if (c.mode == Mode::Empty)
        c.mode = m;
    else if (c.mode != m && c.mode != Mode::Boxed)
        box(c);
    c.nulls[index] = false;
    c.cells[index] = encode(c, v);
}

void FbRowStore::appendRow(const QVector<QVariant> &values)
{
    const size_t index = size_t(m_rows);
    ++m_rows;
    for (size_t k = 0; k < m_columns.size(); ++k) {
        Column &c = m_columns[k];
        // The row's cell must exist before store() writes to it by index. A column beyond the end
        // of the values stays NULL, and surplus values are ignored.
        c.cells.push_back(0);
        c.nulls.push_back(true);
        if (qsizetype(k) < values.size())
            store(c, index, values[qsizetype(k)]);
    }
}

void FbRowStore::beginRow()
{
    ++m_rows;
    for (Column &c : m_columns) {
        c.cells.push_back(0);
        c.nulls.push_back(true);
    }
}

// On success the cell is already marked as not null, so the caller must fill it. On a type
// mismatch nothing changes, and put() then boxes the column; a boxed column takes that path for
// every value. The column index is not checked, and a row must have been begun.
FbRowStore::Column *FbRowStore::cellFor(int column, Mode m)
{
    Column &c = m_columns[size_t(column)];
    if (c.mode == Mode::Empty)
        c.mode = m;
    else if (c.mode != m)
        return nullptr;
    c.nulls.back() = false;
    return &c;
}

void FbRowStore::putInt(int column, int v)
{
    if (Column *c = cellFor(column, Mode::Int))
        c->cells.back() = std::uint64_t(qint64(v));
    else
        put(column, v);
}

void FbRowStore::putInt64(int column, qint64 v)
{
    // The fallback passes a qlonglong so that the variant has the same type as one decoded from an
    // Int64 cell.
    if (Column *c = cellFor(column, Mode::Int64))
        c->cells.back() = std::uint64_t(v);
    else
        put(column, qlonglong(v));
}

void FbRowStore::putDouble(int column, double v)
{
    if (Column *c = cellFor(column, Mode::Double))
        std::memcpy(&c->cells.back(), &v, sizeof v);
    else
        put(column, v);
}

void FbRowStore::putBool(int column, bool v)
{
    if (Column *c = cellFor(column, Mode::Bool))
        c->cells.back() = v ? 1 : 0;
    else
        put(column, v);
}

void FbRowStore::putDate(int column, qint64 julianDay)
{
    const QDate d = QDate::fromJulianDay(julianDay);
    // An invalid day skips cellFor(), which would otherwise have set the column's type and cleared
    // the null flag.
    Column *c = d.isValid() ? cellFor(column, Mode::Date) : nullptr;
    if (c)
        c->cells.back() = std::uint64_t(julianDay);
    else
        put(column, d);
}

void FbRowStore::putDateTime(int column, qint64 julianDay, int msecsOfDay, int offsetSeconds)
{
    const qint64 wall = julianDay * kMsPerDay + msecsOfDay;
    const int minutes = offsetSeconds / 60;
    // These are the limits of packDateTime(). An offset of 19800 s is 330 minutes and is stored as
    // 2378; 1172 s leaves 32 s over, so that value goes through put().
    const bool fits = offsetSeconds % 60 == 0 && minutes > -2048 && minutes < 2048 && wall >= 0
                      && wall < (qint64(1) << 48) && msecsOfDay >= 0 && msecsOfDay < kMsPerDay;
    Column *c = fits ? cellFor(column, Mode::DateTime) : nullptr;
    if (c)
        c->cells.back() = std::uint64_t(wall) | (std::uint64_t(minutes + 2048) << 48) | (std::uint64_t(1) << 60);
    else
        put(column, QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecsOfDay),
                              Qt::OffsetFromUTC, offsetSeconds));
}

void FbRowStore::putUtf8(int column, const char *data, qsizetype size)
{
    Column *c = cellFor(column, Mode::Text);
    if (!c) {
        put(column, QString::fromUtf8(data, size));
        return;
    }
    // The sizes are compared first, so memcmp() never reads past the shorter text.
    if (c->hasLastUtf8 && qsizetype(c->lastUtf8.size()) == size && std::memcmp(c->lastUtf8.data(), data, size_t(size)) == 0) {
        c->cells.back() = c->lastUtf8Cell;
        return;
    }
    const std::uint64_t cell = encodeUtf8(*c, data, size);
    c->cells.back() = cell;
    // Longer texts rarely repeat from row to row; keeping them would cost a copy each.
    c->hasLastUtf8 = size <= 64;
    if (c->hasLastUtf8) {
        c->lastUtf8.assign(data, size_t(size));
        c->lastUtf8Cell = cell;
    }
}

void FbRowStore::putBytes(int column, const char *data, qsizetype size)
{
    if (Column *c = cellFor(column, Mode::Bytes)) {
        c->bytes.emplace_back(data, size);
        c->cells.back() = c->bytes.size() - 1;
    } else {
        put(column, QByteArray(data, size));
    }
}

void FbRowStore::put(int column, const QVariant &v)
{
    // Writes to the last row, so beginRow() or appendRow() must have added one.
    store(m_columns[size_t(column)], size_t(m_rows - 1), v);
}

QVariant FbRowStore::value(int row, int column) const
{
    // A position out of range gives an invalid QVariant, which a caller cannot tell from a NULL.
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QVariant();
    const Column &c = m_columns[size_t(column)];
    return c.nulls[size_t(row)] ? QVariant() : decode(c, c.cells[size_t(row)]);
}

void FbRowStore::setValue(int row, int column, const QVariant &value)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return;
    // Replacing one value with another type may box the whole column; the other rows still read
    // back the same.
    store(m_columns[size_t(column)], size_t(row), value);
}

QVector<QVariant> FbRowStore::row(int row) const
{
    QVector<QVariant> out(columnCount());
    for (int k = 0; k < out.size(); ++k)
        out[k] = value(row, k);
    return out;
}

void FbRowStore::setRow(int row, const QVector<QVariant> &values)
{
    // Columns without a value are overwritten with NULL, not left as they were.
    for (int k = 0; k < columnCount(); ++k)
        setValue(row, k, k < values.size() ? values[k] : QVariant());
}
