#pragma once
// A result record as a workstation posts it, and the check of what the server stored.
#include <QByteArray>
#include <QMap>
#include <QString>

namespace received {

using Record = QMap<QString, QString>;

// The 23 fields of a valid record with fresh ids: three sections with answers (blanks among
// them) and keys, scores that fit, Kazakh names.
QMap<QString, QString> ValidRecord();
// The body as the upload client writes it (CR LF after every line), or LF-only.
QByteArray Body(const QMap<QString, QString> &record, bool lfOnly = false);

// Every stored result of the database file (which must not be in use), by result id, as the
// 23 fields the sender had: ids in upper case, answers and keys deciphered, the time as
// "yyyy-mm-dd hh:nn:ss", NULL as empty. Throws on an engine error.
QMap<QString, QMap<QString, QString>> StoredResults(const QString &databasePath);

} // namespace received
