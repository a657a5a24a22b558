#pragma once
#include "FbColumn.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Where a field reads and writes its value: the current row of a dataset or query.
class FbRowSource
{
public:
    virtual ~FbRowSource() = default;
    virtual QVariant fieldValue(int index) const = 0;
    virtual void setFieldValue(int index, const QVariant &value) = 0;
};

// One field of a dataset or query, giving the value of the current row in the usual forms.
// A NULL reads as the empty text, 0, false, an invalid date or empty bytes. Values are kept as
// QString (text), QByteArray (octets, blob), int, qint64, double (float, numeric), QDate,
// QTime, QDateTime and bool.
class FbField
{
public:
    enum class Origin { Database, Client, Calculated };

    FbField(FbRowSource *source, int index, const FbColumn &column, Origin origin = Origin::Database);

    const QString &name() const { return m_col.name; }
    FbFieldKind kind() const { return m_col.kind; }
    int width() const { return m_col.width; }
    int scale() const { return m_col.scale; }
    int index() const { return m_index; }
    const FbColumn &column() const { return m_col; }
    Origin origin() const { return m_origin; }
    bool isCalculated() const { return m_origin == Origin::Calculated; }
    bool isClientOnly() const { return m_origin == Origin::Client; }
    // A text blob (sub-type 1) reads as text in asString and for display.
    bool isTextBlob() const { return m_col.kind == FbFieldKind::Blob && m_col.subType == 1; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asInt64() const;
    double asDouble() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    bool asBoolean() const;
    QByteArray asBytes() const;

    // Text for a grid cell: asString, or the value through the display format when one is set
    // (a QDateTime/QDate/QTime format such as "dd.MM.yyyy hh:mm AP").
    QString displayText() const { return displayTextFor(value()); }
    // The same for a value of this field in any row.
    QString displayTextFor(const QVariant &v) const;
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString displayFormat() const { return m_displayFormat; }

    // Stores a value converted to the field's kind; for a client or calculated field a text
    // longer than the width is cut to it.
    // Throws FbError when the value cannot be converted, or when the owner refuses the write.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    // The value v as held by a field of the given kind (see above); throws FbError naming the
    // field when it cannot be converted. width > 0 cuts texts and octets.
    static QVariant convert(const QVariant &v, FbFieldKind kind, int width = 0, const QString &fieldName = QString());
    // The text form of a value held by a field of the given kind.
    static QString toText(const QVariant &v, FbFieldKind kind, int scale = 0, bool textBlob = true);

private:
    FbRowSource *m_source;
    int m_index;
    FbColumn m_col;
    Origin m_origin;
    QString m_displayFormat;
};
