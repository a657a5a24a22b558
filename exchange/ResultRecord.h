#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// The result record that travels between workstations as the body of a POST: one
// "KEY=value" line per field, each ending with CR LF (the last too), UTF-8 without a BOM,
// values as they are (no escaping). The sender and the receiving server both use this unit.
namespace ResultRecord {

// The 23 keys in wire order: the ten values of the sitting, then the result query's columns.
const QStringList &Keys();

using Fields = QList<QPair<QString, QString>>;

// Writes the fields in the order given, keys upper-cased. A value holding CR or LF would
// forge further keys on the receiving side, so such a record is refused: the result is
// empty and `error` (when given) names the key.
QByteArray Write(const Fields &fields, QString *error = nullptr);

// The receiving side. A leading UTF-8 byte-order mark is skipped; a line ends at CR LF, CR
// or LF (the end of the body ends the last line too), so no value holds a line break. Each
// line is split at its first "=", keys matched ignoring case, the first occurrence of a key
// winning, values kept exactly with their blanks. A missing key reads as the empty text.
// Lines without "=" carry no key and are skipped. The reader keeps the body as given (shared,
// not copied) and decodes only what is asked for.
class Reader
{
public:
    explicit Reader(const QByteArray &body = QByteArray());

    QString Value(const QString &key) const;
    bool Has(const QString &key) const;
    // Every line of the body as text, in order (for logging and answering what arrived).
    void ForEachLine(const std::function<void(const QString &line)> &visit) const;
    QStringList Lines() const;
    // Bytes of the body.
    qsizetype Size() const { return m_body.size() - m_from; }

private:
    // The line that starts at `pos` (without its line end); `pos` moves to the next line.
    // False at the end of the body.
    bool NextLine(qsizetype &pos, QByteArrayView &line) const;
    // The value of the first line whose key is `key`; false when there is none.
    bool Find(const QString &key, QByteArrayView &value) const;

    QByteArray m_body;
    qsizetype m_from = 0;
};

} // namespace ResultRecord
