#include "WriteFence.h"

#include "NamespaceFence.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace WriteFence {

namespace {

// The access rights by the version of the kernel's interface that brought them (the system
// headers may be older than the kernel).
constexpr quint64 WriteFile = 1ULL << 1;
constexpr quint64 RemoveDir = 1ULL << 4;
constexpr quint64 RemoveFile = 1ULL << 5;
constexpr quint64 MakeChar = 1ULL << 6;
constexpr quint64 MakeDir = 1ULL << 7;
constexpr quint64 MakeReg = 1ULL << 8;
constexpr quint64 MakeSock = 1ULL << 9;
constexpr quint64 MakeFifo = 1ULL << 10;
constexpr quint64 MakeBlock = 1ULL << 11;
constexpr quint64 MakeSym = 1ULL << 12;
constexpr quint64 Refer = 1ULL << 13;    // version 2
constexpr quint64 Truncate = 1ULL << 14; // version 3

constexpr quint64 WritesV1 = WriteFile | RemoveDir | RemoveFile | MakeChar | MakeDir | MakeReg | MakeSock | MakeFifo
                             | MakeBlock | MakeSym;

struct RulesetAttr
{
    quint64 handledAccessFs;
};

struct PathBeneathAttr
{
    quint64 allowedAccess;
    qint32 parentFd;
} __attribute__((packed));

constexpr unsigned CreateRulesetVersion = 1U << 0;
constexpr int RulePathBeneath = 1;

Result failed(QString *error, const QString &what)
{
    if (error)
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
    return Result::Failed;
}

} // namespace

int landlockVersion()
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, CreateRulesetVersion);
    return version > 0 ? int(version) : 0;
}

Result restrictWritesTo(const QStringList &folders, QString *error)
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, CreateRulesetVersion);
    // No Landlock: a kernel without it (ENOSYS), one where it is switched off (EOPNOTSUPP), or a
    // container whose system-call filter refuses the call (EPERM). Once the kernel has said it
    // offers Landlock, any failure to set the fence refuses the attach.
    if (version < 0) {
        const int err = errno;
        const Result r = failed(error, QStringLiteral("Landlock"));
        return err == ENOSYS || err == EOPNOTSUPP || err == EPERM ? Result::Unavailable : r;
    }
    quint64 handled = WritesV1;
    if (version >= 2)
        handled |= Refer;
    if (version >= 3)
        handled |= Truncate;

    RulesetAttr attr{handled};
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0)
        return failed(error, QStringLiteral("Landlock rule set"));
    for (const QString &folder : folders) {
        PathBeneathAttr rule{handled, ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
        if (rule.parentFd < 0) {
            const Result r = failed(error, QStringLiteral("Cannot open \"%1\"").arg(folder));
            ::close(ruleset);
            return r;
        }
        const long added = syscall(SYS_landlock_add_rule, ruleset, RulePathBeneath, &rule, 0);
        ::close(rule.parentFd);
        if (added != 0) {
            const Result r = failed(error, QStringLiteral("Landlock rule for \"%1\"").arg(folder));
            ::close(ruleset);
            return r;
        }
    }
    // Needed to limit oneself without privileges; the process gains none by exec anyway.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
        const Result r = failed(error, QStringLiteral("Landlock"));
        ::close(ruleset);
        return r;
    }
    ::close(ruleset);
    return Result::Applied;
}

Kind fenceWrites(const QString &folder, QString *error)
{
    QString landlock, ns;
    if (restrictWritesTo({folder}, &landlock) == Result::Applied)
        return Kind::Landlock;
    if (NamespaceFence::restrictWritesTo(folder, &ns) == Result::Applied)
        return Kind::Namespace;
    if (error)
        *error = landlock + QStringLiteral("; ") + ns;
    return Kind::None;
}

} // namespace WriteFence
