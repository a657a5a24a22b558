#pragma once
#include <QString>

// Messages about a file the main window's actions need, naming the file so that the user
// can find it (the message texts of the language files have no such messages). Shown in
// the interface language under the caption "Attention".
namespace FileMessages {

// The file is not there.
void Missing(const QString &path);
// The file was written, but no program of the desktop opened it.
void NoViewer(const QString &path);
// The file could not be read or written; `reason` says why.
void Failed(const QString &path, const QString &reason);

} // namespace FileMessages
