#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The rows of a dataset in memory, held by column in 8-byte cells instead of one QVariant
// (32 bytes and often a heap block) per value:
// - numbers, Booleans, dates and times sit in the cell itself; a date-time as its wall clock
//   and its offset from UTC;
// - texts are shared: a column keeps each distinct text once while it has few of them (names,
//   levels, captions repeat over thousands of rows); once most of its texts are distinct, an
//   id text in the canonical upper-case GUID form is kept as its 16 bytes and any other text
//   as it is;
// - byte arrays and values of any other type are kept as they are.
// A NULL (or invalid) value is a bit of its own. Reading gives back a QVariant equal to the
// one stored, of the same type.
class FbRowStore
{
public:
    void reset(int columns);   // drops every row and sets the number of columns
    void clear();              // drops every row and gives the memory back to the system
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }

    void appendRow(const QVector<QVariant> &values);

    // Appending a row value by value, as a statement decodes its fetch buffer, without a
    // QVariant per value: beginRow() adds a row of NULLs and the put functions fill its cells
    // with the same values appendRow would store for the QVariant of that type.
    void beginRow();
    void putInt(int column, int v);
    void putInt64(int column, qint64 v);
    void putDouble(int column, double v);
    void putBool(int column, bool v);
    void putDate(int column, qint64 julianDay);
    // A wall clock with its fixed offset from UTC, as a QDateTime of Qt::OffsetFromUTC.
    void putDateTime(int column, qint64 julianDay, int msecsOfDay, int offsetSeconds);
    void putUtf8(int column, const char *data, qsizetype size);   // a QString
    void putBytes(int column, const char *data, qsizetype size);  // a QByteArray
    void put(int column, const QVariant &v);                       // any other value
    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &value);
    QVector<QVariant> row(int row) const;
    void setRow(int row, const QVector<QVariant> &values);

private:
    enum class Mode : std::uint8_t { Empty, Int, Int64, Double, Bool, Date, Time, DateTime, Text, Bytes, Boxed };
    using Guid = std::array<std::uint8_t, 16>;
    struct Column
    {
        Mode mode = Mode::Empty;
        std::vector<std::uint64_t> cells;
        std::vector<bool> nulls;
        // Texts and byte arrays, by index from a cell.
        std::vector<QString> texts;
        QHash<QString, std::uint32_t> shared; // while the column shares its texts
        bool sharing = true;
        // The text stored last and its cell: the same string again (shared, as statements give
        // repeated texts) takes the same cell without a look-up.
        QString lastText;
        std::uint64_t lastCell = 0;
        bool hasLast = false;
        // The same for texts put as UTF-8: the bytes of the last one (short ones only) and a
        // table of shared texts by their bytes.
        std::string lastUtf8;
        std::uint64_t lastUtf8Cell = 0;
        bool hasLastUtf8 = false;
        QHash<QByteArray, std::uint32_t> sharedUtf8;
        std::vector<Guid> guids;
        std::vector<QByteArray> bytes;
        std::vector<QVariant> boxed;
    };

    static Mode modeOf(const QVariant &v);
    std::uint64_t encode(Column &c, const QVariant &v);
    std::uint64_t encodeText(Column &c, const QString &s);
    std::uint64_t encodeUtf8(Column &c, const char *data, qsizetype size);
    bool stillShares(Column &c);
    // The column of the current row for a value of mode m, or null when the column holds
    // values of another type (the value then goes through put()).
    Column *cellFor(int column, Mode m);
    QVariant decode(const Column &c, std::uint64_t cell) const;
    void store(Column &c, std::size_t index, const QVariant &v);
    void box(Column &c);

    std::vector<Column> m_columns;
    int m_rows = 0;
};
