/*
 * Turns requests and results into length-prefixed frames and back. A sender encodes a payload and
 * wraps it with pack(), while appendRow() writes a whole Row frame straight into the output. A
 * receiver finds a frame with peek() or unpack() and must pick the decoder by the frame's kind, as
 * the payload does not name its own layout. Rows go through put() and RowReader, Next through a
 * bare integer, and the rest through Writer and Reader. No state is kept between calls, so the
 * caller holds the bytes of an incomplete frame until more arrive.
 */
#include "RowStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace RowStream {

namespace {

// Both sides fix the stream format, so a Qt upgrade on one side cannot change it.
struct Writer : QDataStream
{
    explicit Writer(QByteArray &out) : QDataStream(&out, QIODevice::WriteOnly) { setVersion(QDataStream::Qt_6_0); }
};

struct Reader : QDataStream
{
    explicit Reader(const QByteArray &in) : QDataStream(in) { setVersion(QDataStream::Qt_6_0); }
};

// QDataStream does not throw: after a failed read it keeps its error status and later reads fail
// too, so one check after a chain of reads covers the whole chain.
void checkRead(const QDataStream &s)
{
    if (s.status() != QDataStream::Ok)
        throw std::runtime_error("malformed frame from the database reader");
}

[[noreturn]] void malformed()
{
    throw std::runtime_error("malformed frame from the database reader");
}

// Callers name T explicitly, because it fixes the width in the frame: put<quint32>(out, 258)
// appends 00 00 01 02.
template <typename T> void put(QByteArray &out, T v)
{
    char b[sizeof(T)];
    qToBigEndian<T>(v, b);
    out.append(b, qsizetype(sizeof(T)));
}

// Three bytes of data take eight here: the tag, the 32-bit count and the data.
void putTagged(QByteArray &out, char tag, const char *data, qsizetype size)
{
    out.append(tag);
    put<quint32>(out, quint32(size));
    out.append(data, size);
}

// The values of a Row payload, read with every length checked against what is left.
struct RowReader
{
    // The next unread byte. It never passes `end`, because take() and skip() compare with what is
    // left before they move it.
    const char *p;
    const char *end;

    template <typename T> T take()
    {
        if (end - p < qsizetype(sizeof(T)))
            malformed();
        const T v = qFromBigEndian<T>(p);
        p += sizeof(T);
        return v;
    }
    // The start of the next `n` bytes, which are skipped.
    const char *skip(qint64 n)
    {
        if (n < 0 || end - p < n)
            malformed();
        const char *at = p;
        p += n;
        return at;
    }
};

} // namespace

QByteArray pack(Kind kind, const QByteArray &payload)
{
    QByteArray out(4, '\0');
    // The length leaves out its own four bytes but counts the kind: a payload of 4 bytes gives
    // length 5 and a frame of 9.
    qToBigEndian<quint32>(quint32(payload.size() + 1), out.data());
    out.append(char(kind));
    out.append(payload);
    return out;
}

bool peek(const char *data, qsizetype size, FrameView &frame)
{
    if (size < 4)
        return false;
    const qint64 length = qFromBigEndian<quint32>(data);
    // Checked before waiting for the rest, so a broken length throws as soon as four bytes are in,
    // instead of waiting for data that may never come.
    if (length == 0 || length > MaxFrame)
        throw std::runtime_error("broken frame length from the database reader");
    if (size < 4 + length)
        return false;
    // The byte is not compared with the known kinds, so a caller can receive a value that has no
    // enumerator.
    frame.kind = Kind(quint8(data[4]));
    frame.payload = data + 5;
    frame.payloadSize = qsizetype(length - 1);
    frame.size = qsizetype(4 + length);
    return true;
}

bool unpack(QByteArray &buffer, Frame &frame)
{
    FrameView view;
    if (!peek(buffer.constData(), buffer.size(), view))
        return false;
    frame.kind = view.kind;
    // Copied before the removal below, since the view points into `buffer`.
    frame.payload = QByteArray(view.payload, view.payloadSize);
    buffer.remove(0, view.size);
    return true;
}

QByteArray encodeAttach(const QString &file, const QString &user, const QString &password)
{
    QByteArray out;
    Writer s(out);
    s << file << user << password;
    return out;
}

void decodeAttach(const QByteArray &p, QString &file, QString &user, QString &password)
{
    Reader s(p);
    s >> file >> user >> password;
    checkRead(s);
}

QByteArray encodeQuery(const QString &sql, const Params &params)
{
    QByteArray out;
    Writer s(out);
    s << sql << qint32(params.size());
    for (const auto &p : params)
        s << p.first << p.second;
    return out;
}

void decodeQuery(const QByteArray &p, QString &sql, Params &params)
{
    Reader s(p);
    qint32 n = 0;
    s >> sql >> n;
    checkRead(s);
    params.clear();
    // Stops at the first failed read, so a count larger than the data does not keep the loop
    // running; a negative count reads no parameters.
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QString name;
        QVariant value;
        s >> name >> value;
        params.append({name, value});
    }
    checkRead(s);
}

QByteArray encodeColumns(const QVector<FbColumn> &columns)
{
    QByteArray out;
    Writer s(out);
    s << qint32(columns.size());
    // The order and the integer widths here must match the reads in decodeColumns(); a change to
    // one needs the same change in the other.
    for (const FbColumn &c : columns)
        s << c.name << c.fieldName << c.relation << quint32(c.sqlType) << qint32(c.subType) << qint32(c.scale)
          << quint32(c.length) << quint32(c.charSet) << c.nullable;
    return out;
}

QVector<FbColumn> decodeColumns(const QByteArray &p)
{
    Reader s(p);
    qint32 n = 0;
    s >> n;
    checkRead(s);
    QVector<FbColumn> columns;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        FbColumn c;
        quint32 sqlType = 0, length = 0, charSet = 0;
        qint32 subType = 0, scale = 0;
        // Read into fixed-width locals, so the number of bytes taken does not depend on the types
        // of FbColumn's own fields.
        s >> c.name >> c.fieldName >> c.relation >> sqlType >> subType >> scale >> length >> charSet >> c.nullable;
        c.sqlType = sqlType;
        c.subType = subType;
        c.scale = scale;
        c.length = length;
        c.charSet = charSet;
        c.describe();
        columns.append(c);
    }
    checkRead(s);
    return columns;
}

QByteArray encodeNext(quint32 rows)
{
    QByteArray out;
    put<quint32>(out, rows);
    return out;
}

quint32 decodeNext(const QByteArray &p)
{
    if (p.isEmpty())
        return 1;
    if (p.size() != 4)
        malformed();
    return qFromBigEndian<quint32>(p.constData());
}

namespace {

// A row's bytes and texts are copied once, straight into the frame (no stream in between).
void writeValues(QByteArray &out, const QVector<QVariant> &values)
{
    put<quint32>(out, quint32(values.size()));
    for (const QVariant &v : values) {
        // A null loses its type here: decodeRow() gives back an invalid QVariant for 'N', whatever
        // type the null had.
        if (!v.isValid() || v.isNull()) {
            out.append('N');
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            putTagged(out, 'Y', b.constData(), b.size());
            break;
        }
        case QMetaType::QString: {
            const QString t = v.toString();
            out.append('S');
            put<quint32>(out, quint32(t.size()));
            const qsizetype at = out.size();
            // Grown first and then filled in place; data() is taken after the resize, which may
            // move the storage. "ab" has count 2 and data 00 61 00 62.
            out.resize(at + t.size() * 2);
            qToBigEndian<quint16>(t.utf16(), t.size(), out.data() + at);
            break;
        }
        case QMetaType::Int:
            out.append('I');
            put<qint32>(out, v.toInt());
            break;
        case QMetaType::LongLong:
            out.append('L');
            put<qint64>(out, v.toLongLong());
            break;
        case QMetaType::Double: {
            const double d = v.toDouble();
            quint64 bits;
            // The bits travel as an integer, so the byte order can be fixed while every double,
            // NaN and -0.0 included, keeps its exact bits.
            std::memcpy(&bits, &d, 8);
            out.append('F');
            put<quint64>(out, bits);
            break;
        }
        // Types without a tag of their own, such as dates and booleans, are streamed as a
        // QVariant, which carries its type along.
        default: {
            QByteArray streamed;
            Writer s(streamed);
            s << v;
            putTagged(out, 'V', streamed.constData(), streamed.size());
            break;
        }
        }
    }
}

} // namespace

QByteArray encodeRow(const QVector<QVariant> &values)
{
    QByteArray out;
    writeValues(out, values);
    return out;
}

void appendRow(QByteArray &out, const QVector<QVariant> &values)
{
    // The payload's size first, so that the frame is written in place.
    qsizetype size = 4;
    // Only a reservation, so it need not be exact: integers of 32 bits and nulls take less than 9
    // bytes, and a 'V' value may take more, in which case `out` grows. "ab" and a 64-bit integer
    // give 4 + 9 + 9 = 22.
    for (const QVariant &v : values) {
        if (v.typeId() == QMetaType::QByteArray && !v.isNull())
            size += 5 + v.toByteArray().size();
        else if (v.typeId() == QMetaType::QString && !v.isNull())
            size += 5 + 2 * v.toString().size();
        else
            size += 9;
    }
    // Kept as an offset, not a pointer: `out` may already hold earlier frames, and its storage can
    // move while it grows.
    const qsizetype start = out.size();
    out.reserve(start + 5 + size);
    put<quint32>(out, 0); // the length, set below
    out.append(char(Kind::Row));
    writeValues(out, values);
    // What was appended less the length field itself, so the kind is counted as in pack(): a
    // payload of 22 bytes gives 23.
    qToBigEndian<quint32>(quint32(out.size() - start - 4), out.data() + start);
}

QVector<QVariant> decodeRow(const char *payload, qsizetype size)
{
    RowReader r{payload, payload + size};
    const quint32 n = r.take<quint32>();
    // Tested before the vector is allocated, so a false count of 4294967295 in a short payload
    // throws instead of asking for that many values.
    if (n > quint32(size)) // every value takes at least its tag byte
        malformed();
    QVector<QVariant> values(static_cast<qsizetype>(n));
    for (QVariant &v : values) {
        const char tag = *r.skip(1);
        switch (tag) {
        case 'N':
            break;
        case 'Y': {
            const quint32 len = r.take<quint32>();
            // Copies the bytes, so the value does not depend on the payload's buffer afterwards.
            v = QByteArray(r.skip(len), qsizetype(len));
            break;
        }
        case 'S': {
            const quint32 len = r.take<quint32>();
            // Doubled in 64 bits: a count of 2147483648 becomes 4294967296 bytes and fails the
            // check, where 32 bits would wrap to 0 and pass it.
            const char *at = r.skip(qint64(len) * 2);
            QString t(qsizetype(len), Qt::Uninitialized);
            qFromBigEndian<quint16>(at, qsizetype(len), t.data());
            v = t;
            break;
        }
        case 'I':
            v = r.take<qint32>();
            break;
        case 'L':
            v = r.take<qint64>();
            break;
        case 'F': {
            const quint64 bits = r.take<quint64>();
            double d;
            std::memcpy(&d, &bits, 8);
            v = d;
            break;
        }
        case 'V': {
            const quint32 len = r.take<quint32>();
            // Borrowed without a copy, as the payload stays in place while this block reads from
            // it.
            const QByteArray streamed = QByteArray::fromRawData(r.skip(len), qsizetype(len));
            Reader s(streamed);
            s >> v;
            checkRead(s);
            break;
        }
        default:
            malformed();
        }
    }
    // Bytes left after the last value mean that the count and the data disagree, so the row is
    // refused.
    if (r.p != r.end)
        malformed();
    return values;
}

QVector<QVariant> decodeRow(const QByteArray &p)
{
    return decodeRow(p.constData(), p.size());
}

QByteArray encodeFailure(const QString &text, const QVector<long> &codes)
{
    QByteArray out;
    Writer s(out);
    s << text << qint32(codes.size());
    // Sent as 64 bits because the size of long differs between platforms; the negative codes keep
    // their sign.
    for (long c : codes)
        s << qint64(c);
    return out;
}

void decodeFailure(const QByteArray &p, QString &text, QVector<long> &codes)
{
    Reader s(p);
    qint32 n = 0;
    s >> text >> n;
    checkRead(s);
    codes.clear();
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        qint64 c = 0;
        s >> c;
        codes.append(long(c));
    }
    checkRead(s);
}

} // namespace RowStream
