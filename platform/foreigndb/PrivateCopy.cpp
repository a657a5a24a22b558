#include "PrivateCopy.h"

#include "ForeignDbError.h"
#include "ProcessMark.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using K = ForeignDbError::Kind;

struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies what is left of `in` to `out` in the kernel, without passing the bytes through this
// process. 0 when done, otherwise the errno of the failure; ENOSYS, EXDEV, EINVAL and
// EOPNOTSUPP (no such copy between these files) before anything was copied let the caller
// copy by reading and writing instead.
int copyInKernel(int in, int out, bool &started)
{
    for (;;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        started = true;
    }
}

bool cannotCopyInKernel(int err)
{
    return err == ENOSYS || err == EXDEV || err == EINVAL || err == EOPNOTSUPP;
}

const QString kFolderStart = QStringLiteral("ostrel-file-");

// Before the new folder is made: what killed readers left behind goes first.
QString newFolderTemplate()
{
    PrivateCopy::removeLeftovers();
    return PrivateCopy::folderPrefix(QDir::tempPath(), ProcessMark::own()) + QStringLiteral("XXXXXX");
}

} // namespace

QString PrivateCopy::folderPrefix(const QString &parent, const QString &mark)
{
    return parent + QLatin1Char('/') + kFolderStart + mark + QLatin1Char('-');
}

void PrivateCopy::removeLeftovers()
{
    removeLeftovers(QDir::tempPath());
}

void PrivateCopy::removeLeftovers(const QString &parent)
{
    // "ostrel-file-<pid>-<start>-<random>"; folders of other forms are not ours to judge.
    static const QRegularExpression name(QStringLiteral("^ostrel-file-([0-9]+-[0-9]+)-[A-Za-z0-9]+$"));
    QDirIterator it(parent, {kFolderStart + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        const QRegularExpressionMatch m = name.match(it.fileName());
        if (!m.hasMatch() || !ProcessMark::ended(m.captured(1)))
            continue;
        // A folder of this user's, itself (a link of that name, or another user's folder, is
        // left alone); what is in it is ours, made with no access for others.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        QDir(path).removeRecursively();
    }
}

PrivateCopy::PrivateCopy(const QString &fileName)
    : m_fileName(fileName), m_dir(newFolderTemplate())
{
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!m_dir.isValid())
        throw ForeignDbError(K::CannotRead, fileName,
                             QStringLiteral("Cannot make a private folder for a copy of \"%1\": %2").arg(shown, m_dir.errorString()));

    // O_NONBLOCK: opening a pipe with no writer must not wait; the file kind is checked on
    // what was opened, not on the name, so a swap in between changes nothing.
    Fd in;
    in.fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in.fd < 0)
        fail(int(K::CannotRead), QStringLiteral("Cannot read \"%1\": %2"), errno);
    struct stat st {};
    if (fstat(in.fd, &st) != 0)
        fail(int(K::CannotRead), QStringLiteral("Cannot read \"%1\": %2"), errno);
    if (!S_ISREG(st.st_mode))
        throw ForeignDbError(K::NotRegularFile, fileName, QStringLiteral("\"%1\" is not a regular file").arg(shown));
    fcntl(in.fd, F_SETFL, fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
    m_path = m_dir.path() + QStringLiteral("/copy.fdb");
    m_in = in.fd;
    in.fd = -1;
}

PrivateCopy::~PrivateCopy()
{
    if (m_in >= 0)
        ::close(m_in);
}

void PrivateCopy::fail(int kind, const QString &text, int err) const
{
    throw ForeignDbError(K(kind), m_fileName,
                         text.arg(QDir::toNativeSeparators(m_fileName), QString::fromLocal8Bit(strerror(err))));
}

void PrivateCopy::copy()
{
    Fd in;
    in.fd = m_in;
    m_in = -1;
    if (in.fd < 0)
        return; // copied before
    Fd out;
    out.fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out.fd < 0)
        fail(int(K::CannotRead), QStringLiteral("Cannot copy \"%1\": %2"), errno);

    bool started = false;
    const int err = copyInKernel(in.fd, out.fd, started);
    if (err == 0)
        return;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        fail(int(K::CannotRead), QStringLiteral("Cannot copy \"%1\": %2"), err);
    if (started || !cannotCopyInKernel(err))
        fail(int(K::CannotRead), QStringLiteral("Cannot read \"%1\": %2"), err);

    static constexpr size_t kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), kChunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(int(K::CannotRead), QStringLiteral("Cannot read \"%1\": %2"), errno);
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.constData() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                fail(int(K::CannotRead), QStringLiteral("Cannot copy \"%1\": %2"), errno);
            }
            done += w;
        }
    }
}
