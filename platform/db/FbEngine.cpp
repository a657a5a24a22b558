/*
 * Hands out the engine's interfaces, prepares its lock folder and turns a failed status into an
 * FbError. provider() sets up the environment before it asks for the dispatcher, so the folder is
 * known before a file is attached. FbEngine::call borrows its status object through StatusLease,
 * which reuses one per thread and makes a fresh one for nested calls.
 */
#include "FbEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

IMaster *FbEngine::master()
{
    static IMaster *m = fb_get_master_interface();
    return m;
}

IUtil *FbEngine::util()
{
    return master()->getUtilInterface();
}

IProvider *FbEngine::provider()
{
    prepareEnvironment();
    static IProvider *p = master()->getDispatcher();
    return p;
}

QString FbEngine::lockFolder()
{
    return qEnvironmentVariable("FIREBIRD_LOCK");
}

static void makeLockFolder()
{
    // A variable that is set but empty counts as set too and is left alone.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString dir;
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        dir = runtime + QStringLiteral("/firebird");
    else
        dir = QDir::tempPath() + QStringLiteral("/firebird-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(dir);
    // An existing folder is no error here; the checks below decide whether it can be used.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw FbError(QStringLiteral("Cannot create the database lock folder %1: %2")
                          .arg(dir, QString::fromLocal8Bit(strerror(errno))));
    // The folder may have been made by someone else beforehand (the temp folder is shared):
    // only a real folder of our own, closed to others, is used.
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even when it leads to a
    // folder.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        throw FbError(QStringLiteral("The database lock folder %1 is not a folder of the current user").arg(dir));
    // 077 covers the bits of group and others: a mode of 0755 leaves 055, so 0700 is set.
    if ((st.st_mode & 077) != 0)
        chmod(path.constData(), 0700);
    qputenv("FIREBIRD_LOCK", path);
}

void FbEngine::prepareEnvironment()
{
    static std::once_flag once;
    // If makeLockFolder throws, the flag stays unset and the next call tries again.
    std::call_once(once, makeLockFolder);
}

FbError FbEngine::errorFromStatus(const IStatus *status)
{
    char buffer[4096];
    const unsigned len = util()->formatStatus(buffer, sizeof buffer - 1, const_cast<IStatus *>(status));
    // One byte is kept back for the closing zero, and qMin keeps the index inside the buffer.
    buffer[qMin<unsigned>(len, sizeof buffer - 1)] = 0;
    QVector<long> codes;
    // The status vector is a list of (kind, value) pairs ending with isc_arg_end; the error
    // codes are the values of the isc_arg_gds pairs, string arguments of kind cstring take two.
    const ISC_STATUS *v = const_cast<IStatus *>(status)->getErrors();
    for (int i = 0; v && v[i] != isc_arg_end && i < ISC_STATUS_LENGTH;) {
        if (v[i] == isc_arg_gds)
            codes.append(long(v[i + 1]));
        i += (v[i] == isc_arg_cstring) ? 3 : 2;
    }
    return FbError(QString::fromUtf8(buffer).trimmed(), codes);
}

namespace {

// Frees the thread's status object when the thread ends.
struct ThreadStatus
{
    Firebird::IStatus *status = nullptr;
    bool inUse = false;
    ~ThreadStatus()
    {
        if (status)
            status->dispose();
    }
};
thread_local ThreadStatus threadStatus;

} // namespace

FbEngine::StatusLease::StatusLease()
{
    // A call inside a call gets its own status, since init() on the shared one would wipe what the
    // outer call still uses.
    own = threadStatus.inUse;
    if (own) {
        status = master()->getStatus();
        return;
    }
    if (!threadStatus.status)
        threadStatus.status = master()->getStatus();
    status = threadStatus.status;
    // Clears what the thread's previous call left behind.
    status->init();
    threadStatus.inUse = true;
}

FbEngine::StatusLease::~StatusLease()
{
    if (own)
        status->dispose();
    else
        threadStatus.inUse = false;
}
