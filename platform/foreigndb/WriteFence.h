#pragma once
#include <QString>
#include <QStringList>

// Takes from the calling process (and every process it starts) the right to write anywhere but
// beneath the given folders: no file outside them can be opened for writing, made, removed,
// renamed, linked or truncated. Reading is not limited. The limit cannot be lifted again.
namespace WriteFence {

enum class Result {
    Applied,     // in force
    Unavailable, // not offered to us (too old a kernel, switched off, or filtered): nothing changed
    Failed,      // offered, but the limit could not be set; `error` says why
};

// The fence that holds, if any.
enum class Kind {
    Landlock,
    Namespace, // NamespaceFence
    None,      // neither could be set: the process must not read anything from elsewhere
};

// Landlock where the kernel offers it to us, otherwise a user and mount namespace in which
// only `folder` is writable (NamespaceFence, which needs a process of one thread). With None,
// `error` says why each failed.
Kind fenceWrites(const QString &folder, QString *error = nullptr);

// The kernel's Landlock.
Result restrictWritesTo(const QStringList &folders, QString *error = nullptr);
// The version of the kernel's Landlock interface; 0 when it offers none. Truncating a file
// (without opening it) is fenced from version 3 on.
int landlockVersion();

} // namespace WriteFence
