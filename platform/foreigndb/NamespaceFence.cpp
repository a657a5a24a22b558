#include "NamespaceFence.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace NamespaceFence {

namespace {

using WriteFence::Result;

struct Mount
{
    QByteArray point;
    QByteArray options; // the mount's own options ("rw,nosuid,relatime")
};

QString systemError(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

bool writeProcFile(const char *path, const QByteArray &text, QString *error)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(path), systemError(err));
    return ok;
}

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, new lines and backslashes
// as three octal digits after a backslash.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

// The mounts this process sees, in the order the kernel lists them.
bool readMounts(QList<Mount> &mounts, QString *error)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("/proc/self/mountinfo: %1").arg(f.errorString());
        return false;
    }
    mounts.clear();
    // "36 35 98:0 /root /mnt rw,noatime master:1 - ext3 /dev/root rw": the mount point is the
    // fifth field, the mount's own options the sixth.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 6)
            mounts.append({unescaped(fields[4]), fields[5]});
    }
    return true;
}

// The flags a mount keeps when it is changed: what a namespace of less privilege may not take
// away (no programs, the way access times are kept), from the mount's options.
unsigned long keptFlags(const QByteArray &options)
{
    unsigned long flags = 0;
    bool atime = false;
    for (const QByteArray &o : options.split(',')) {
        if (o == "noexec") {
            flags |= MS_NOEXEC;
        } else if (o == "noatime") {
            flags |= MS_NOATIME;
            atime = true;
        } else if (o == "relatime") {
            flags |= MS_RELATIME;
            atime = true;
        } else if (o == "nodiratime") {
            flags |= MS_NODIRATIME;
        }
    }
    return atime ? flags : flags | MS_STRICTATIME;
}

// Changes the flags of the mount at `point`: never set-user-id programs; no devices unless
// asked; read-only unless asked.
int remount(const QByteArray &point, const QByteArray &options, bool writable, bool devices)
{
    unsigned long flags = MS_BIND | MS_REMOUNT | MS_NOSUID | keptFlags(options);
    if (!writable)
        flags |= MS_RDONLY;
    if (!devices)
        flags |= MS_NODEV;
    return ::mount(nullptr, point.constData(), nullptr, flags, nullptr) == 0 ? 0 : errno;
}

// A new mount of `path` over itself, with the given rights.
bool mountOverItself(const QByteArray &path, bool writable, bool devices, QString *error)
{
    int err = 0;
    QList<Mount> mounts;
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        err = errno;
    else if (!readMounts(mounts, error))
        return false;
    if (err == 0) {
        // The new mount is the last one listed at that point.
        QByteArray options;
        for (const Mount &m : mounts)
            if (m.point == path)
                options = m.options;
        err = remount(path, options, writable, devices);
    }
    if (err != 0 && error)
        *error = QStringLiteral("mount %1: %2").arg(QFile::decodeName(path), systemError(err));
    return err == 0;
}

// Gives up every capability, also for what it would start: the bounding set is emptied
// before the capabilities themselves.
bool dropCapabilities(QString *error)
{
    int last = CAP_LAST_CAP;
    QFile f(QStringLiteral("/proc/sys/kernel/cap_last_cap"));
    if (f.open(QIODevice::ReadOnly))
        last = qMax(last, f.readAll().trimmed().toInt());
    for (int cap = 0; cap <= last; ++cap)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) {
            if (error)
                *error = QStringLiteral("capability bounding set: %1").arg(systemError(errno));
            return false;
        }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, data) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        if (error)
            *error = QStringLiteral("capabilities: %1").arg(systemError(errno));
        return false;
    }
    return true;
}

Result failed(QString *error, const QString &what, int err)
{
    if (error)
        *error = what + QStringLiteral(": ") + systemError(err);
    return Result::Failed;
}

} // namespace

Result restrictWritesTo(const QString &folder, QString *error)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot find \"%1\"").arg(folder);
        return Result::Failed;
    }
    const QByteArray own = QFile::encodeName(canonical);
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();

    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        if (error)
            *error = QStringLiteral("user namespace: %1").arg(systemError(errno));
        return Result::Unavailable;
    }
    // The same user and group inside as outside, so that files keep their owners.
    if (!writeProcFile("/proc/self/setgroups", "deny", error)
        || !writeProcFile("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1", error)
        || !writeProcFile("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1", error))
        return Result::Failed;
    // Nothing done here reaches another namespace, and nothing done elsewhere comes in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed(error, QStringLiteral("mount /"), errno);

    QList<Mount> mounts;
    if (!readMounts(mounts, error))
        return Result::Failed;
    for (const Mount &m : mounts) {
        const int err = remount(m.point, m.options, false, false);
        // A mount point that cannot be reached by its name (hidden beneath a later mount, or
        // in a folder this user may not enter) cannot be reached by anything this process
        // opens either.
        if (err != 0 && err != ENOENT && err != EACCES)
            return failed(error, QStringLiteral("mount %1").arg(QFile::decodeName(m.point)), err);
    }
    if (!mountOverItself(own, true, false, error))
        return Result::Failed;
    // The harmless devices a program may want.
    for (const char *name : {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom"}) {
        struct stat st {};
        if (::lstat(name, &st) == 0 && S_ISCHR(st.st_mode) && !mountOverItself(name, false, true, error))
            return Result::Failed;
    }
    return dropCapabilities(error) ? Result::Applied : Result::Failed;
}

} // namespace NamespaceFence
