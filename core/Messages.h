#pragma once
#include "MsgBox.h"

#include <QString>
#include <QVariantList>

// Message boxes whose text and caption are message keys of GlobalTexts.
namespace Messages {

// The text of a key as shown: "\r\n" turned into line breaks for the keys that ask for it.
QString Text(const QString &key);

QMessageBox::StandardButton Show(const QString &textKey, const QString &captionKey, MsgBox::Icon icon,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Shows a text that is already formatted (still with its "\r\n" pairs) under a caption key.
QMessageBox::StandardButton ShowText(const QString &text, const QString &captionKey, MsgBox::Icon icon,
                                     bool breakLines,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Formats the text of a key that is used as a format (%s, %d, %0:s ...). Arguments are
// integers (qint64/int) or texts. A language file's text whose specifiers do not fit the
// arguments, or that leaves an argument out, falls back to the built-in text of the key.
QString Format(const QString &key, const QVariantList &args);

// Pascal-style Format: %[index:][-][width][.precision](d|s|u|x), %% for a percent sign.
// Returns false (and leaves out untouched) when a specifier does not fit the arguments,
// or, with requireAll, when an argument is never used.
bool PascalFormat(const QString &fmt, const QVariantList &args, QString &out, bool requireAll = false);

// The built-in (Russian) text of a key; empty for an unknown key.
QString BuiltinText(const QString &key);

// Replaces every backslash-r-backslash-n pair with a line break.
QString BreakLines(const QString &text);

} // namespace Messages
