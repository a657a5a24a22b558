#pragma once
#include <QString>
#include <QStringList>

// Takes from the calling process (and every process it starts) the right to write anywhere but
// beneath the given folders: no file outside them can be opened for writing, made, removed,
// renamed, linked or truncated. Reading is not limited. Built on the kernel's Landlock; the
// limit cannot be lifted again.
namespace WriteFence {

enum class Result {
    Applied,     // in force
    Unavailable, // no Landlock for us (too old a kernel, switched off, or filtered): nothing changed
    Failed,      // the kernel offers it, but the limit could not be set; `error` says why
};

Result restrictWritesTo(const QStringList &folders, QString *error = nullptr);
// The version of the kernel's Landlock interface; 0 when it offers none. Truncating a file
// (without opening it) is fenced from version 3 on.
int landlockVersion();

} // namespace WriteFence
