#pragma once
#include "db/FbColumn.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The pipe format between the program and its database reader (ostrel-dbread): a stream of
// frames, each a 4-byte big-endian length, then one byte naming the frame, then the payload
// (QDataStream, Qt 6.0 format). The length counts the kind byte and the payload.
//
//   program -> reader                    reader -> program
//   Attach  file, user, password         Ready, or Failure
//   Query   sql, parameters              Columns, or Failure
//   Next                                 Row, End (no more rows), or Failure
//   Quit    (the reader ends at once)
namespace RowStream {

enum class Kind : quint8 {
    Attach = 'A',
    Query = 'Q',
    Next = 'N',
    Quit = 'X',
    Ready = 'O',
    Columns = 'C',
    Row = 'R',
    End = 'E',
    Failure = 'F',
};

using Params = QList<QPair<QString, QVariant>>;

struct Frame
{
    Kind kind = Kind::End;
    QByteArray payload;
};

// The largest frame either side accepts (a row with its recordings must fit).
inline constexpr qint64 MaxFrame = qint64(1) << 30;

QByteArray pack(Kind kind, const QByteArray &payload = QByteArray());
// Takes the first complete frame off the front of `buffer`; false while it is incomplete.
// A length beyond MaxFrame or of 0 throws std::runtime_error (the stream is broken).
bool unpack(QByteArray &buffer, Frame &frame);

QByteArray encodeAttach(const QString &file, const QString &user, const QString &password);
void decodeAttach(const QByteArray &p, QString &file, QString &user, QString &password);
QByteArray encodeQuery(const QString &sql, const Params &params);
void decodeQuery(const QByteArray &p, QString &sql, Params &params);
QByteArray encodeColumns(const QVector<FbColumn> &columns);
QVector<FbColumn> decodeColumns(const QByteArray &p);
QByteArray encodeRow(const QVector<QVariant> &values);
QVector<QVariant> decodeRow(const QByteArray &p);
QByteArray encodeFailure(const QString &text, const QVector<long> &codes);
void decodeFailure(const QByteArray &p, QString &text, QVector<long> &codes);

} // namespace RowStream
