#include "RowStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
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

void checkRead(const QDataStream &s)
{
    if (s.status() != QDataStream::Ok)
        throw std::runtime_error("malformed frame from the database reader");
}

} // namespace

QByteArray pack(Kind kind, const QByteArray &payload)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size() + 1), out.data());
    out.append(char(kind));
    out.append(payload);
    return out;
}

bool unpack(QByteArray &buffer, Frame &frame)
{
    if (buffer.size() < 4)
        return false;
    const qint64 length = qFromBigEndian<quint32>(buffer.constData());
    if (length == 0 || length > MaxFrame)
        throw std::runtime_error("broken frame length from the database reader");
    if (buffer.size() < 4 + length)
        return false;
    frame.kind = Kind(quint8(buffer.at(4)));
    frame.payload = buffer.mid(5, length - 1);
    buffer.remove(0, 4 + length);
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

QByteArray encodeRow(const QVector<QVariant> &values)
{
    QByteArray out;
    Writer s(out);
    s << qint32(values.size());
    for (const QVariant &v : values)
        s << v;
    return out;
}

QVector<QVariant> decodeRow(const QByteArray &p)
{
    Reader s(p);
    qint32 n = 0;
    s >> n;
    checkRead(s);
    QVector<QVariant> values;
    for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        QVariant v;
        s >> v;
        values.append(v);
    }
    checkRead(s);
    return values;
}

QByteArray encodeFailure(const QString &text, const QVector<long> &codes)
{
    QByteArray out;
    Writer s(out);
    s << text << qint32(codes.size());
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
