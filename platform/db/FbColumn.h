#pragma once
#include <QString>

// What a field holds, as the layer reports it.
enum class FbFieldKind {
    Text,      // CHAR, VARCHAR (any character set but OCTETS): QString
    Octets,    // CHAR, VARCHAR in character set OCTETS (the 16-byte ids): QByteArray
    Integer,   // SMALLINT, INTEGER: int
    Int64,     // BIGINT: qint64
    Float,     // FLOAT, DOUBLE PRECISION: double
    Numeric,   // NUMERIC, DECIMAL with decimals (scaled integers): double, scale kept
    Date,      // QDate
    Time,      // QTime
    Timestamp, // QDateTime (local time)
    Blob,      // BLOB of any sub-type: QByteArray
    Boolean,   // BOOLEAN: bool
};

// How a column travels when rows are copied between two databases (see docs/architecture.md).
enum class FbColumnClass { Id, Text, Integer, Floating, DateTime, Blob, None };

// The description of one result column (or parameter) as the engine gives it.
struct FbColumn
{
    QString name;        // alias, as the statement names the column (upper case unless quoted)
    QString fieldName;   // underlying table column, empty for expressions
    QString relation;    // table or view of the column, empty for expressions
    unsigned sqlType = 0; // SQL_TEXT, SQL_VARYING, SQL_LONG, ... (without the null bit)
    int subType = 0;     // blob sub-type (1 = text)
    int scale = 0;       // negative: decimals of a scaled integer
    unsigned length = 0; // data length in bytes
    unsigned charSet = 0; // character set id (0 NONE, 1 OCTETS, 4 UTF8, ...)
    bool nullable = true;

    FbFieldKind kind = FbFieldKind::Text;
    int width = 0;       // characters of a text column, bytes of an octets column, else 0

    // Fills kind and width from the SQL description.
    void describe();
    FbColumnClass columnClass() const;

    static int bytesPerChar(unsigned charSet);
};

QString fbFieldKindName(FbFieldKind kind);
