/*
 * Converts between QVariants and the type that each field kind holds, and moves them to and from
 * the current row. A field keeps no value itself: each read asks the row source, and setValue
 * writes back to it. Reading as a number or Boolean gives a default for NULL and otherwise goes
 * through convert, while text for users comes from toText. setValue passes on values that already
 * fit and converts the others first. What cannot be converted raises an FbError that names the
 * field if a name is given.
 */
#include "FbField.h"

#include "FbError.h"

#include <cmath>
#include <limits>

namespace {

// In Qt 6 a QVariant holding an empty or null QString is not itself null, so an empty text stays a
// value and does not become NULL.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

FbError conversionError(const QVariant &v, const char *what, const QString &fieldName)
{
    const QString shown = v.toString();
    if (fieldName.isEmpty())
        return FbError(QStringLiteral("'%1' is not a valid %2").arg(shown, QLatin1String(what)));
    return FbError(QStringLiteral("Field %1: '%2' is not a valid %3").arg(fieldName, shown, QLatin1String(what)));
}

// Picks the types that convert's Boolean case compares with zero. A numeric type not listed, such
// as char, ends there in a conversion error.
bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

qint64 toInt64(const QVariant &v, const QString &fieldName)
{
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // 9.2e18 lies just below the 64-bit limit of about 9.223e18, so llround cannot overflow.
        // NaN needs the isfinite test, because every comparison with it is false.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw conversionError(v, "integer", fieldName);
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(d));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // " 42 " is read as 42, but "4.5" and an empty text are refused: text is not rounded as a
        // double is.
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        throw conversionError(v, "integer", fieldName);
    }
    default: {
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            throw conversionError(v, "integer", fieldName);
        return n;
    }
    }
}

double toDouble(const QVariant &v, const QString &fieldName)
{
    bool ok = false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    const double d = (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
                         ? v.toString().trimmed().toDouble(&ok)
                         : v.toDouble(&ok);
    if (!ok)
        throw conversionError(v, "number", fieldName);
    return d;
}

QDateTime parseDateTime(const QString &text)
{
    QString s = text.trimmed();
    // Index 10 follows yyyy-MM-dd, so "2024-05-01 10:30:00", the form that toText writes, becomes
    // the ISO form with a T.
    if (s.size() > 10 && s[10] == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    // Text refused as a date with time is tried as a date alone, which then gets midnight. If that
    // fails too, the result is invalid and the caller has to test it.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Whether convert() would give back a value equal to v, of the same type: v already has the
// kind's type and fits the width (a value being set then needs no conversion).
bool heldAsIs(const QVariant &v, FbFieldKind kind, int width)
{
    // These tests have to agree with convert: a rule added there but not here would be bypassed by
    // setValue. An Int for an Int64 field is not held as is, because the stored type would differ.
    switch (kind) {
    case FbFieldKind::Text:
        // The type test comes first, as it makes the cast valid; the string's size is then read in
        // place without a copy.
        return v.typeId() == QMetaType::QString && (width <= 0 || static_cast<const QString *>(v.constData())->size() <= width);
    case FbFieldKind::Octets:
        return v.typeId() == QMetaType::QByteArray && (width <= 0 || static_cast<const QByteArray *>(v.constData())->size() <= width);
    case FbFieldKind::Blob:
        return v.typeId() == QMetaType::QByteArray;
    case FbFieldKind::Integer:
        return v.typeId() == QMetaType::Int;
    case FbFieldKind::Int64:
        return v.typeId() == QMetaType::LongLong;
    case FbFieldKind::Float:
    case FbFieldKind::Numeric:
        return v.typeId() == QMetaType::Double;
    case FbFieldKind::Date:
        return v.typeId() == QMetaType::QDate;
    case FbFieldKind::Time:
        return v.typeId() == QMetaType::QTime;
    case FbFieldKind::Timestamp:
        return v.typeId() == QMetaType::QDateTime;
    case FbFieldKind::Boolean:
        return v.typeId() == QMetaType::Bool;
    }
    return false;
}

} // namespace

// The source is not owned and has to outlive the field, while the column description is copied.
FbField::FbField(FbRowSource *source, int index, const FbColumn &column, Origin origin)
    : m_source(source), m_index(index), m_col(column), m_origin(origin)
{
}

QVariant FbField::convert(const QVariant &v, FbFieldKind kind, int width, const QString &fieldName)
{
    // NULL passes for every kind. An empty text is not NULL: it becomes false for a Boolean and is
    // refused for numbers, dates and times.
    if (isNullValue(v))
        return QVariant();
    switch (kind) {
    case FbFieldKind::Text: {
        QString s;
        // Types with a branch of their own do not rely on QVariant's text form, which would write
        // "true" for a Boolean where toText writes "True". Fifteen digits hide binary noise: 0.1 +
        // 0.2 becomes "0.3".
        if (v.typeId() == QMetaType::QByteArray)
            s = QString::fromUtf8(v.toByteArray());
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            s = QString::number(v.toDouble(), 'g', 15);
        else if (v.typeId() == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (v.typeId() == QMetaType::QDateTime)
            s = toText(v, FbFieldKind::Timestamp);
        else if (v.typeId() == QMetaType::QDate)
            s = toText(v, FbFieldKind::Date);
        else
            s = v.toString();
        // The width counts QString's UTF-16 units: at width 5 "Firebird" is cut to "Fireb".
        if (width > 0 && s.size() > width)
            s.truncate(width);
        return s;
    }
    case FbFieldKind::Octets:
    case FbFieldKind::Blob: {
        QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        // Here the width counts bytes, after any text has become UTF-8. A blob is not cut,
        // whatever width is passed.
        if (kind == FbFieldKind::Octets && width > 0 && b.size() > width)
            b.truncate(width);
        return b;
    }
    case FbFieldKind::Integer: {
        const qint64 n = toInt64(v, fieldName);
        // The range is tested after rounding: 2147483647.4 fits, while 2147483647.6 becomes
        // 2147483648 and is refused.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw conversionError(v, "32-bit integer", fieldName);
        return int(n);
    }
    case FbFieldKind::Int64:
        return toInt64(v, fieldName);
    case FbFieldKind::Float:
    case FbFieldKind::Numeric:
        return toDouble(v, fieldName);
    case FbFieldKind::Date:
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // Text with a time is accepted and loses it: "2024-05-01 10:30:00" gives 2024-05-01.
        if (v.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(v.toString());
            if (dt.isValid())
                return dt.date();
        }
        throw conversionError(v, "date", fieldName);
    case FbFieldKind::Time:
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        if (v.typeId() == QMetaType::QString) {
            const QTime t = QTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
            if (t.isValid())
                return t;
        }
        throw conversionError(v, "time", fieldName);
    case FbFieldKind::Timestamp:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        // A date alone means midnight. A QTime has no branch here and is refused, which is why
        // asDateTime handles time fields itself.
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (v.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(v.toString());
            if (dt.isValid())
                return dt;
        }
        throw conversionError(v, "date and time", fieldName);
    case FbFieldKind::Boolean:
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (isNumberType(v))
            return v.toDouble() != 0;
        // Only these words count, in any case and with blanks around them. The text "2" is
        // therefore refused, although the number 2 is true.
        if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
            const QString s = v.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("t") || s == QLatin1String("yes"))
                return true;
            if (s.isEmpty() || s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("f") || s == QLatin1String("no"))
                return false;
        }
        throw conversionError(v, "Boolean", fieldName);
    }
    return v;
}

QString FbField::toText(const QVariant &v, FbFieldKind kind, int scale, bool textBlob)
{
    if (isNullValue(v))
        return QString();
    switch (kind) {
    case FbFieldKind::Text:
        return v.toString();
    case FbFieldKind::Octets:
        // Two digits per byte: the bytes 01 and AB give "01AB".
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    case FbFieldKind::Blob:
        // Latin-1 maps each byte to one character, so binary content keeps its length; a text blob
        // is read as UTF-8.
        return textBlob ? QString::fromUtf8(v.toByteArray()) : QString::fromLatin1(v.toByteArray());
    case FbFieldKind::Integer:
    case FbFieldKind::Int64:
        return QString::number(v.toLongLong());
    case FbFieldKind::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case FbFieldKind::Numeric:
        // The scale is a negative power of ten: with -2, 12.5 is written as "12.50". qMax gives no
        // decimals for a scale above zero.
        return QString::number(v.toDouble(), 'f', qMax(0, -scale));
    case FbFieldKind::Date:
        return v.toDate().toString(Qt::ISODate);
    case FbFieldKind::Time: {
        const QTime t = v.toTime();
        // Milliseconds are written only when there are some, so 10:30:15.000 reads "10:30:15".
        return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    }
    case FbFieldKind::Timestamp: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case FbFieldKind::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return v.toString();
}

QVariant FbField::value() const
{
    return m_source->fieldValue(m_index);
}

bool FbField::isNull() const
{
    return isNullValue(value());
}

QString FbField::asString() const
{
    return toText(value(), m_col.kind, m_col.scale, m_col.subType == 1);
}

int FbField::asInteger() const
{
    const QVariant v = value();
    // NULL and a stored 0 look alike here; isNull tells them apart. Width 0 means no cutting, and
    // the name is passed for the error text.
    return isNullValue(v) ? 0 : convert(v, FbFieldKind::Integer, 0, name()).toInt();
}

qint64 FbField::asInt64() const
{
    const QVariant v = value();
    return isNullValue(v) ? 0 : convert(v, FbFieldKind::Int64, 0, name()).toLongLong();
}

double FbField::asDouble() const
{
    const QVariant v = value();
    return isNullValue(v) ? 0.0 : convert(v, FbFieldKind::Float, 0, name()).toDouble();
}

QDateTime FbField::asDateTime() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return QDateTime();
    // Has to come before convert, which refuses a QTime as a timestamp.
    if (m_col.kind == FbFieldKind::Time)
        return QDateTime(QDate(1899, 12, 30), v.toTime()); // a time alone sits on day zero
    return convert(v, FbFieldKind::Timestamp, 0, name()).toDateTime();
}

QDate FbField::asDate() const
{
    // A NULL gives an invalid date, and a time field gives 1899-12-30.
    return asDateTime().date();
}

bool FbField::asBoolean() const
{
    const QVariant v = value();
    return isNullValue(v) ? false : convert(v, FbFieldKind::Boolean, 0, name()).toBool();
}

QByteArray FbField::asBytes() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return QByteArray();
    // Bytes are returned raw before asString is tried, as that would turn octets into hex digits.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

QString FbField::displayTextFor(const QVariant &v) const
{
    // The format applies to date and time kinds; for the others it is ignored and the plain text
    // is used.
    if (!m_displayFormat.isEmpty() && !isNullValue(v)) {
        switch (m_col.kind) {
        case FbFieldKind::Timestamp:
            return v.toDateTime().toString(m_displayFormat);
        case FbFieldKind::Date:
            return v.toDate().toString(m_displayFormat);
        case FbFieldKind::Time:
            return v.toTime().toString(m_displayFormat);
        default:
            break;
        }
    }
    return toText(v, m_col.kind, m_col.scale, m_col.subType == 1);
}

void FbField::setValue(const QVariant &value)
{
    // Client and calculated values are cut to their width; a stored column keeps the whole
    // value, so that a text too long for it fails in the engine instead of losing its end.
    const int cut = m_origin == Origin::Database ? 0 : m_col.width;
    // NULL in whatever form is stored as an invalid QVariant. heldAsIs gets the same cut as
    // convert, so a client text over its width cannot take the short way: at width 3 "abcd" is
    // converted to "abc".
    if (isNullValue(value))
        m_source->setFieldValue(m_index, QVariant());
    else if (heldAsIs(value, m_col.kind, cut))
        m_source->setFieldValue(m_index, value);
    else
        m_source->setFieldValue(m_index, convert(value, m_col.kind, cut, name()));
}
