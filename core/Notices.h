#pragma once
#include <QList>
#include <QString>

// Texts of the program's own notices that the language files do not carry (the message
// texts of GlobalTexts are a fixed set): file and database failures, refused imports, names
// that cannot be stored. Each exists in Kazakh and in Russian; the Kazakh one is shown when
// the current language is "Kazakh", the Russian one otherwise, as for the other texts that
// follow the language. "%1", "%2" are filled by the caller (QString::arg).
namespace Notices {

QString Text(const char *key);
// The text of a key in the given language (Kazakh, or Russian for any other), and every key.
QString TextIn(const char *key, const QString &language);
QList<const char *> Keys();

} // namespace Notices
