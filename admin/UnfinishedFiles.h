#pragma once
#include <QString>

// Files the program builds under a temporary name beside their target and renames over it when
// they are complete (results files). A process killed in between leaves such a file behind;
// these routines find it again and remove it once its owner has certainly ended.
//
// The temporary name is short and the same length whatever the target is called:
// ".ostrel-<mark>-<token>.part", the mark naming the process that builds it
// (platform/ProcessMark). Each file being built is also noted in a ledger folder of the
// program's data folder, so that the next start finds it wherever it lies.
namespace UnfinishedFiles {

// A name for a new file in `folder` that is not taken yet.
QString newName(const QString &folder);
// Whether a file name (without folder) has the form of a temporary name of this kind.
bool isUnfinishedName(const QString &name);

// Notes the file in the ledger before it is made, and forgets it when it is gone or complete.
// Both do their best and never throw: the ledger only helps to clean up.
void note(const QString &path);
void forget(const QString &path);

// Removes the temporary files in `folder` whose owner has ended (regular files of this user
// only; a symbolic link of such a name is left alone).
void removeLeftovers(const QString &folder);
// Removes the files noted in the ledger whose owner has ended, and their notes.
void removeNoted();

// The ledger: "unfinished" in the program's data folder; empty while that is not known (then
// nothing is noted).
QString ledger();

} // namespace UnfinishedFiles
