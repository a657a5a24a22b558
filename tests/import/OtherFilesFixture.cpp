/*
 * Makes database files that name other files, and helpers to run the reader under restrictions.
 * Some functions let the engine do the work through SQL; others patch the bytes of a detached
 * file, taking the page size from offset 16 of its header and finding pages by multiples of it.
 * makeHostile combines both: it has a name put into the header or the table of files and then
 * alters the pages around it. The byte patches need the database detached, because they rewrite
 * the file behind the engine's back. Failures of files or of the engine's result are mostly thrown
 * as FbError, while changeTableOfFiles reports through QVERIFY.
 */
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

// Makes an SQL literal by doubling the quotes inside: /tmp/a'b becomes '/tmp/a''b'. The file names
// are part of DDL statements, which take no parameters.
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
        // The query lives in its own block, so it is gone before the database is altered.
        FbQuery q(db);
        q.execute(QStringLiteral("select mon$pages from mon$database"));
        pages = q.field(0).asInteger();
    }
    // With 200 pages in use the second file begins at page 201, so new pages soon fall into it.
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
    // 8 blobs of 512 KiB make 4 MiB. A second file of 32768 bytes or less means that the rows did
    // not reach it, and a test using it would prove nothing.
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
    // The page size is not known yet, so a first piece is read for the field at offset 16 and the
    // whole page is read again after it.
    QByteArray page = f.read(1024);
    const int pageSize = qFromLittleEndian<quint16>(page.constData() + 16);
    f.seek(0);
    page = f.read(pageSize);
    // The header's list of entries from byte 132 to the entry of kind 0.
    int end = 132;
    // An entry is a kind byte, a length byte and its data, so one with 4 bytes of data at 132
    // leads on to 138.
    while (end + 1 < pageSize && page.at(end) != 0)
        end += 2 + quint8(page.at(end + 1));
    const QByteArray name = QFile::encodeName(other);
    QByteArray entries;
    // The length has a single byte, so the encoded name may have at most 255 bytes.
    entries.append(char(2)).append(char(name.size())).append(name); // continuation file
    char last[4];
    // Pages count from 0: a file of 200 pages gives 199.
    qToLittleEndian<quint32>(quint32(f.size() / pageSize - 1), last);
    entries.append(char(3)).append(char(4)).append(last, 4); // last page of this file
    entries.append(char(0));
    page.replace(end, entries.size(), entries);
    char hdrEnd[2];
    // Offset 66 holds the position of the closing 0 entry. With end at 132 and a name of 20 bytes
    // the entries take 22 + 6 + 1 = 29 bytes, which gives 160.
    qToLittleEndian<quint16>(quint16(end + entries.size() - 1), hdrEnd);
    page.replace(66, 2, QByteArray(hdrEnd, 2));
    f.seek(0);
    f.write(page);
}

// Unlike nameInHeader, this keeps the old entries, moved back behind the new one. The value may
// have at most 255 bytes.
void addHeaderEntry(const QString &path, quint8 kind, const QByteArray &value)
{
    QByteArray data = readAll(path);
    const int pageSize = qFromLittleEndian<quint16>(data.constData() + 16);
    // The list of the header page begins at 132; the new entry goes in front.
    const QByteArray entry = QByteArray(1, char(kind)) + char(value.size()) + value;
    QByteArray header = data.left(pageSize);
    header.insert(132, entry);
    // The insertion made the page longer; cutting it back keeps the following pages in place. The
    // page needs that much unused room at its end.
    header.truncate(pageSize);
    qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(header.constData() + 66) + entry.size()), header.data() + 66);
    data.replace(0, pageSize, header);
    writeAll(path, data);
}

void addShadowNaming(const QString &path, const QString &other)
{
    // The same name with its last letter changed: as long, and nowhere else in the file.
    QString standIn = other;
    // "work.fdb" becomes "work.fdq", and a name ending in q gets a w. Equal length lets the bytes
    // be exchanged later without moving anything in the page.
    standIn[standIn.size() - 1] = standIn.endsWith(QLatin1Char('q')) ? QLatin1Char('w') : QLatin1Char('q');
    {
        FbDatabase db;
        db.attach(path);
        execute(db, QStringLiteral("create shadow 4 auto conditional %1").arg(quoted(standIn)));
        db.detach();
    }
    QFile::remove(standIn);
    QByteArray data = readAll(path);
    const QByteArray from = QFile::encodeName(standIn), to = QFile::encodeName(other);
    // Row data may be stored compressed, and then the name is not found as one run of bytes.
    if (!data.contains(from))
        throw FbError(QStringLiteral("The name of the shadow is not stored as it is"));
    data.replace(from, to);
    writeAll(path, data);
}

// Going from 8192 to 12288 adds 4096 zeros after each page. Page numbers stay valid, as a page is
// found by its number times the new size. The new size must not be below the old one and has to
// fit 16 bits.
void repage(const QString &path, int pageSize)
{
    const QByteArray data = readAll(path);
    const int from = qFromLittleEndian<quint16>(data.constData() + 16);
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += from)
        out += data.mid(at, from) + QByteArray(pageSize - from, '\0');
    qToLittleEndian<quint16>(quint16(pageSize), out.data() + 16);
    writeAll(path, out);
}

void changeTableOfFiles(const QString &path, const std::function<void(char *page)> &changeData,
                        const std::function<void(char *page)> &changePointer)
{
    QByteArray data = readAll(path);
    const int pageSize = qFromLittleEndian<quint16>(data.constData() + 16);
    QList<char *> dataPages, pointerPages;
    // Page 0 is the header. The pointers collected here lead into data, so it must not be resized
    // before the changes are made.
    for (qsizetype p = 1; p < data.size() / pageSize; ++p) {
        char *page = data.data() + p * pageSize;
        if (page[0] == 5 && qFromLittleEndian<quint16>(page + 20) == 10)
            dataPages << page;
        if (page[0] == 4 && qFromLittleEndian<quint16>(page + 26) == 10)
            pointerPages << page;
    }
    // A failed QVERIFY by default only returns from this function: the test is marked failed, the
    // file stays as it was and the caller goes on.
    QVERIFY(!dataPages.isEmpty() || (changePointer && !pointerPages.isEmpty()));
    for (char *page : dataPages)
        changeData(page);
    if (changePointer)
        for (char *page : pointerPages)
            changePointer(page);
    writeAll(path, data);
}

void makeHostile(const QString &path, const QString &how, const QString &sentinel)
{
    const QStringList words = how.split(QLatin1Char(' '));
    if (words.value(0) == QLatin1String("page")) {
        if (words.value(2) == QLatin1String("continuation")) {
            nameInHeader(path, sentinel);
        } else if (words.value(2) == QLatin1String("delta")) {
            addHeaderEntry(path, 6, QFile::encodeName(sentinel));
            // Locked for a backup: the engine writes every change to the delta file.
            QByteArray data = readAll(path);
            // The flag is added with "or", so the other bits of the field are kept.
            qToLittleEndian<quint16>(qFromLittleEndian<quint16>(data.constData() + 42) | 0x400, data.data() + 42);
            writeAll(path, data);
        } else {
            addShadowNaming(path, sentinel);
        }
        // Padding comes last, because addShadowNaming has the engine write to the file, which
        // needs its original page size.
        repage(path, words.value(1).toInt());
        return;
    }
    addShadowNaming(path, sentinel);
    if (how == QLatin1String("files no length")) {
        // The slot count is at 22 and the slots start at 24, each with a 2-byte offset and a
        // 2-byte length; the length of slot 3 is at 24 + 12 + 2 = 38.
        changeTableOfFiles(path, [](char *page) {
            for (int i = 0; i < qFromLittleEndian<quint16>(page + 22); ++i)
                qToLittleEndian<quint16>(0, page + 24 + 4 * i + 2);
        });
    } else {
        // Writes 128 over the table number 10 at the offsets by which changeTableOfFiles found the
        // pages, so a second call would no longer find them.
        const auto relabel = [](int at) { return [at](char *page) { qToLittleEndian<quint16>(128, page + at); }; };
        changeTableOfFiles(path, relabel(20), relabel(26));
    }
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
    // exec replaces the shell, so the process the caller started becomes the filter program
    // itself. The reader's path is fixed when the script is written. The paths stand in single
    // quotes and must not contain one.
    f.write("#!/bin/sh\nexec '" + QFile::encodeName(filterProgram()) + "' '" + rules.toLatin1() + "' '"
            + QFile::encodeName(ForeignDbReader::helperPath()) + "'\n");
    f.close();
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

// Tries it in a child, so that the test process keeps its own namespaces. The child leaves by
// _exit, which skips exit handlers and buffered output inherited from the parent. A failed fork
// counts as not offered.
bool userNamespacesOffered()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A missing file gives no bytes and an invalid time, so two snapshots of a missing file are equal.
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
