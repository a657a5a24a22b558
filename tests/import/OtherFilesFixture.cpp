#include "OtherFilesFixture.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"

#include "foreigndb/ForeignDbReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OtherFilesFixture {

namespace {

void execute(FbDatabase &db, const QString &sql)
{
    FbQuery q(db);
    q.execute(sql);
}

QString quoted(const QString &path)
{
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

void continueIn(const QString &path, const QString &continuation)
{
    FbDatabase db;
    db.attach(path);
    int pages = 0;
    {
        FbQuery q(db);
        q.execute(QStringLiteral("select mon$pages from mon$database"));
        pages = q.field(0).asInteger();
    }
    execute(db, QStringLiteral("alter database add file %1 starting at page %2").arg(quoted(continuation)).arg(pages + 1));
    execute(db, QStringLiteral("create table FILLER (N integer, B blob)"));
    FbQuery q(db);
    q.setSql(QStringLiteral("insert into FILLER values (:N, :B)"));
    // Well past the first file's last page, whatever its page size.
    for (int i = 0; i < 8; ++i) {
        q.setParam(QStringLiteral("N"), i);
        q.setParam(QStringLiteral("B"), QByteArray(512 * 1024, char('a' + i)));
        q.execute();
    }
    db.detach();
    if (QFileInfo(continuation).size() <= 2 * 16384)
        throw FbError(QStringLiteral("The continuation file was not filled"));
}

void addShadow(const QString &path, const QString &shadow)
{
    FbDatabase db;
    db.attach(path);
    execute(db, QStringLiteral("create shadow 1 auto %1").arg(quoted(shadow)));
    db.detach();
}

void nameInHeader(const QString &path, const QString &other)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw FbError(QStringLiteral("Cannot open %1").arg(path));
    QByteArray page = f.read(1024);
    const int pageSize = qFromLittleEndian<quint16>(page.constData() + 16);
    f.seek(0);
    page = f.read(pageSize);
    // The header's list of entries from byte 132 to the entry of kind 0.
    int end = 132;
    while (end + 1 < pageSize && page.at(end) != 0)
        end += 2 + quint8(page.at(end + 1));
    const QByteArray name = QFile::encodeName(other);
    QByteArray entries;
    entries.append(char(2)).append(char(name.size())).append(name); // continuation file
    char last[4];
    qToLittleEndian<quint32>(quint32(f.size() / pageSize - 1), last);
    entries.append(char(3)).append(char(4)).append(last, 4); // last page of this file
    entries.append(char(0));
    page.replace(end, entries.size(), entries);
    char hdrEnd[2];
    qToLittleEndian<quint16>(quint16(end + entries.size() - 1), hdrEnd);
    page.replace(66, 2, QByteArray(hdrEnd, 2));
    f.seek(0);
    f.write(page);
}

QString filterProgram()
{
    return QFileInfo(ForeignDbReader::helperPath()).path() + QStringLiteral("/ostrel-test-filtered");
}

QString filteredReader(const QString &folder, const QString &rules)
{
    const QString script = folder + QStringLiteral("/reader-") + QString(rules).replace(QLatin1Char(','), QLatin1Char('-'))
        + QStringLiteral(".sh");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        throw FbError(QStringLiteral("Cannot write %1").arg(script));
    f.write("#!/bin/sh\nexec '" + QFile::encodeName(filterProgram()) + "' '" + rules.toLatin1() + "' '"
            + QFile::encodeName(ForeignDbReader::helperPath()) + "'\n");
    f.close();
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

bool userNamespacesOffered()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Snapshot Snapshot::of(const QString &path)
{
    QFile f(path);
    Snapshot s;
    // Only a regular file is read (a pipe would wait for a writer).
    if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
        s.bytes = f.readAll();
    s.modified = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    return s;
}

} // namespace OtherFilesFixture
