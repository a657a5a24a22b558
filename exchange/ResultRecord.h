#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// The receiving side: lines split at LF (a CR before it is dropped, so LF-only senders are
// read too), each line split at its first "=", keys matched ignoring case, the first
// occurrence of a key winning, values kept exactly with their blanks. A missing key reads
// as the empty text. Lines without "=" carry no key and are skipped.
class Reader
{
public:
    explicit Reader(const QByteArray &body);

    QString Value(const QString &key) const;
    bool Has(const QString &key) const;
    // Every line of the body as text, in order (for logging what arrived).
    const QStringList &Lines() const { return lines; }

private:
    QStringList lines;
    Fields fields;
};

} // namespace ResultRecord
