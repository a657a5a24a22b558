#pragma once
#include "db/FbColumn.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// The pipe format between the program and its database reader (ostrel-dbread): a stream of
// frames, each a 4-byte big-endian length, then one byte naming the frame, then the payload.
// The length counts the kind byte and the payload. Payloads are in QDataStream's Qt 6.0
// format, except a Row's (see appendRow) and Next's (a 32-bit big-endian row count).
//
//   program -> reader                    reader -> program
//   Attach  file, user, password         Ready, or Failure
//   Query   sql, parameters              Columns, or Failure
//   Next    n                            up to n Rows; at the end of the select (or on an
//                                        error reading it) once End (or Failure), after
//                                        which the select's Nexts are not answered
//   Quit    (the reader ends at once)
//
// The program asks for rows ahead of the one it works on, so the reader reads the next rows
// while the program stores the current one; a select is always told to its end (or its
// requested rows are all taken) before the answer to the next Query is read.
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

// In the codes of the Failure that answers Attach (beside the engine's own, which are
// positive): the file names other files inside itself and was not read; the reader could not
// fence its writes to its folder and read nothing.
constexpr long NamesOtherFiles = -1;
constexpr long NoWriteFence = -2;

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

// A complete frame at the front of `size` bytes of data, without copying: its payload points
// into the data. `size` is the whole frame's, header included.
struct FrameView
{
    Kind kind = Kind::End;
    const char *payload = nullptr;
    qsizetype payloadSize = 0;
    qsizetype size = 0;
};
// False while the frame is incomplete; a broken length throws as unpack does.
bool peek(const char *data, qsizetype size, FrameView &frame);

QByteArray encodeAttach(const QString &file, const QString &user, const QString &password);
void decodeAttach(const QByteArray &p, QString &file, QString &user, QString &password);
QByteArray encodeQuery(const QString &sql, const Params &params);
void decodeQuery(const QByteArray &p, QString &sql, Params &params);
QByteArray encodeColumns(const QVector<FbColumn> &columns);
QVector<FbColumn> decodeColumns(const QByteArray &p);
QByteArray encodeNext(quint32 rows);
quint32 decodeNext(const QByteArray &p); // an empty payload asks for one row
// Appends a whole Row frame to `out`. The payload: a 32-bit value count, then per value a
// tag byte and its data, big-endian: 'N' NULL; 'Y' bytes and 'S' text (UTF-16 code units),
// each a 32-bit count and the data; 'I' 32-bit and 'L' 64-bit integer; 'F' double; 'V' any
// other value, a 32-bit size and the value in QDataStream's Qt 6.0 format.
void appendRow(QByteArray &out, const QVector<QVariant> &values);
QByteArray encodeRow(const QVector<QVariant> &values); // the payload alone
// Throws std::runtime_error for a malformed payload (never reads past its end).
QVector<QVariant> decodeRow(const char *payload, qsizetype size);
QVector<QVariant> decodeRow(const QByteArray &p);
QByteArray encodeFailure(const QString &text, const QVector<long> &codes);
void decodeFailure(const QByteArray &p, QString &text, QVector<long> &codes);

} // namespace RowStream
