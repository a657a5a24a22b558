#include "UnfinishedFiles.h"

#include "ProcessMark.h"
#include "unitSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStart = QStringLiteral(".ostrel-");
const QString kEnd = QStringLiteral(".part");

// ".ostrel-<pid>-<start>-<token>.part": the owner's mark and the token.
const QRegularExpression &namePattern()
{
    static const QRegularExpression re(QStringLiteral("^\\.ostrel-([0-9]+-[0-9]+)-([0-9a-z]{1,13})\\.part$"));
    return re;
}

// A note of the ledger: "<pid>-<start>-<token>", holding the folder of the file.
const QRegularExpression &notePattern()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]+-[0-9]+)-([0-9a-z]{1,13})$"));
    return re;
}

QString fileName(const QString &mark, const QString &token)
{
    return kStart + mark + QLatin1Char('-') + token + kEnd;
}

// The note that stands for a temporary file (empty for a name of another form).
QString noteOf(const QString &path)
{
    const QRegularExpressionMatch m = namePattern().match(QFileInfo(path).fileName());
    if (!m.hasMatch() || UnfinishedFiles::ledger().isEmpty())
        return QString();
    return UnfinishedFiles::ledger() + QLatin1Char('/') + m.captured(1) + QLatin1Char('-') + m.captured(2);
}

// Removes a left file: a regular file of this user, never what a link of that name points to.
void removeFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(name.constData());
}

} // namespace

namespace UnfinishedFiles {

QString ledger()
{
    return DataDir.isEmpty() ? QString() : DataDir + QStringLiteral("unfinished");
}

bool isUnfinishedName(const QString &name)
{
    return namePattern().match(name).hasMatch();
}

QString newName(const QString &folder)
{
    for (;;) {
        const QString token = QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
        const QString path = folder + QLatin1Char('/') + fileName(ProcessMark::own(), token);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return path;
    }
}

void note(const QString &path)
{
    const QString note = noteOf(path);
    if (note.isEmpty())
        return;
    QDir().mkpath(ledger());
    QSaveFile f(note);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QFile::encodeName(QFileInfo(path).absolutePath()));
        f.commit();
    }
}

void forget(const QString &path)
{
    const QString note = noteOf(path);
    if (!note.isEmpty())
        QFile::remove(note);
}

void removeLeftovers(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({kStart + QLatin1Char('*') + kEnd},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = namePattern().match(name);
        if (!m.hasMatch() || !ProcessMark::ended(m.captured(1)))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        removeFile(path);
        forget(path);
    }
}

void removeNoted()
{
    const QString dir = ledger();
    if (dir.isEmpty())
        return;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = notePattern().match(name);
        if (!m.hasMatch() || !ProcessMark::ended(m.captured(1)))
            continue;
        // The note names only the folder; the file's name is made again from the note's own,
        // so whatever the note holds, nothing but a temporary file of the dead owner can go.
        QFile f(dir + QLatin1Char('/') + name);
        if (f.open(QIODevice::ReadOnly)) {
            const QString folder = QFile::decodeName(f.read(8192));
            if (QFileInfo(folder).isAbsolute())
                removeFile(folder + QLatin1Char('/') + fileName(m.captured(1), m.captured(2)));
            f.close();
        }
        f.remove();
    }
}

} // namespace UnfinishedFiles
