#include "PrivateCopy.h"

#include "ForeignDbError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

PrivateCopy::PrivateCopy(const QString &fileName) : m_dir(QDir::tempPath() + QStringLiteral("/ostrel-file-XXXXXX"))
{
    using K = ForeignDbError::Kind;
    const QString shown = QDir::toNativeSeparators(fileName);
    if (!m_dir.isValid())
        throw ForeignDbError(K::CannotRead, fileName,
                             QStringLiteral("Cannot make a private folder for a copy of \"%1\": %2").arg(shown, m_dir.errorString()));

    // O_NONBLOCK: opening a pipe with no writer must not wait; the file kind is checked on
    // what was opened, not on the name, so a swap in between changes nothing.
    Fd in;
    in.fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in.fd < 0)
        throw ForeignDbError(K::CannotRead, fileName, QStringLiteral("Cannot read \"%1\": %2").arg(shown, systemError(errno)));
    struct stat st {};
    if (fstat(in.fd, &st) != 0)
        throw ForeignDbError(K::CannotRead, fileName, QStringLiteral("Cannot read \"%1\": %2").arg(shown, systemError(errno)));
    if (!S_ISREG(st.st_mode))
        throw ForeignDbError(K::NotRegularFile, fileName, QStringLiteral("\"%1\" is not a regular file").arg(shown));
    fcntl(in.fd, F_SETFL, fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

    m_path = m_dir.path() + QStringLiteral("/copy.fdb");
    Fd out;
    out.fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out.fd < 0)
        throw ForeignDbError(K::CannotRead, fileName,
                             QStringLiteral("Cannot copy \"%1\": %2").arg(shown, systemError(errno)));
    static constexpr size_t kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), kChunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ForeignDbError(K::CannotRead, fileName, QStringLiteral("Cannot read \"%1\": %2").arg(shown, systemError(errno)));
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.constData() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                throw ForeignDbError(K::CannotRead, fileName,
                                     QStringLiteral("Cannot copy \"%1\": %2").arg(shown, systemError(errno)));
            }
            done += w;
        }
    }
}
