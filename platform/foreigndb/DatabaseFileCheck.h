#pragma once
#include <QString>

// Checks on the private copy of a database file from elsewhere, made before the engine is let
// near it. A database file can name other files inside itself, and the engine opens those for
// writing, in place, wherever they are:
// - its header page can name a continuation file of a multi-file database, the original file
//   of a shadow, or the delta file of a backup in progress, and can go on in a second header
//   page;
// - its table RDB$FILES can define shadows (which the engine opens, and writes every changed
//   page to) and continuation files;
// - an encrypted file makes the engine load the key plug-in that the header names.
// Such a file is refused. A file that passes gets the read-only mark in its header, so that the
// engine opens the copy as a read-only database: no sweep, no garbage collection, no page
// written anywhere.
//
// Files whose first page is no header page of the engine's on-disk structure are left to the
// engine, which refuses them before it opens any other file.
namespace DatabaseFileCheck {

enum class Verdict {
    Plain,        // names no other file
    OtherFiles,   // names another file or depends on one; `detail` says which
    Damaged,      // the header page cannot be read as the engine would read it
    NotRecognised // no header page of this on-disk structure: the engine says what is wrong
};

struct Finding
{
    Verdict verdict = Verdict::Plain;
    QString detail; // in English, for the details under the user's message
};

// Reads the open database file `fd` (its header page, and the pages of the table of files).
Finding inspect(int fd);
// Sets the read-only mark in the header page of `fd`. False with errno set when it cannot.
bool markReadOnly(int fd);

// Both on the private copy `copyPath` of the user's `fileName`: throws ForeignDbError
// (OtherFiles, Engine for a damaged header, CannotRead) naming the user's file.
void checkAndSeal(const QString &copyPath, const QString &fileName);

} // namespace DatabaseFileCheck
