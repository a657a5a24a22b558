#pragma once
#include "WriteFence.h"

#include <QString>

// The write fence for a kernel without Landlock (or one that refuses it to us): the calling
// process moves into a user and mount namespace of its own in which every mount is read-only,
// opens no device and runs no set-user-id program; the folder alone is mounted writable over
// itself, and of the devices only /dev/null, zero, full, random and urandom stay usable. The
// process then gives up every capability (in that namespace too), so that it cannot mount
// anything back; a namespace it made later would see these mounts locked. A file outside the
// folder can then be opened for reading only (EROFS on writing, EACCES for a device).
//
// It needs a kernel that lets the user make a user namespace (root and, where the system
// allows it, any user) and a process of one thread. Once in force it cannot be lifted.
namespace NamespaceFence {

// Unavailable: no namespace could be made, nothing changed. Failed: made, but the mounts could
// not all be set (the process is then in a namespace that is not fenced; it must not go on to
// read anything). `error` says why in both cases.
WriteFence::Result restrictWritesTo(const QString &folder, QString *error = nullptr);

} // namespace NamespaceFence
