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
//
// Only what is positively recognised passes: a single-file database of on-disk structure 12.0
// with a page size the engine writes (4096, 8192, 16384 or 32768 bytes), a length of whole
// pages, a header page whose list holds only entries that name no file and that goes on in no
// other page, no backup lock, no encryption, no key plug-in, a table of pages (RDB$PAGES)
// that can be followed from the header, and an empty RDB$FILES, found both through the table
// of pages (as the engine finds it) and by its table number. Everything else is refused, also
// what the engine itself might have accepted. A file that passes gets the read-only mark in its
// header, so that the engine opens the copy as a read-only database: no sweep, no garbage
// collection, no page written anywhere.
namespace DatabaseFileCheck {

enum class Verdict {
    Plain,      // recognised, and names no other file
    OtherFiles, // names another file or depends on one; `detail` says which
    Damaged,    // not recognised as a database of this kind; `detail` says why
};

struct Finding
{
    Verdict verdict = Verdict::Plain;
    QString detail; // in English, for the details under the user's message
};

// Reads the open database file `fd` (its header page, its table of pages and the pages of the
// table of files).
Finding inspect(int fd);
// Sets the read-only mark in the header page of `fd`. False with errno set when it cannot.
bool markReadOnly(int fd);

// Both on the private copy `copyPath` of the user's `fileName`: throws ForeignDbError
// (OtherFiles, Engine for a damaged file, CannotRead) naming the user's file.
void checkAndSeal(const QString &copyPath, const QString &fileName);

} // namespace DatabaseFileCheck
