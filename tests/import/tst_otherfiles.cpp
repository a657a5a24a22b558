// Database files from elsewhere that name other files inside themselves (continuation files,
// shadows, delta files, key plug-ins): each fence on its own - the check of the private copy
// before the engine sees it, the read-only mark, the reader process that cannot write outside
// its folder (Landlock, or a namespace where the kernel offers no Landlock; nothing read where
// neither can be set) - and the reader refusing such files with the file named and every other
// file left as it was.
#include "OtherFilesFixture.h"
#include "VariantFixture.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "foreigndb/DatabaseFileCheck.h"
#include "foreigndb/ForeignDbError.h"
#include "foreigndb/ForeignDbReader.h"
#include "foreigndb/NamespaceFence.h"
#include "foreigndb/RowStream.h"
#include "foreigndb/WriteFence.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using DatabaseFileCheck::Verdict;
using OtherFilesFixture::Snapshot;

Q_DECLARE_METATYPE(DatabaseFileCheck::Verdict)

namespace {

constexpr int kPageSize = 16384;
const QString kPassword = QStringLiteral("plovunder");

using OtherFilesFixture::readAll;
using OtherFilesFixture::writeAll;

DatabaseFileCheck::Finding inspectFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {Verdict::Damaged, QStringLiteral("cannot open")};
    const DatabaseFileCheck::Finding f = DatabaseFileCheck::inspect(fd);
    ::close(fd);
    return f;
}

// The user that the write fence's test runs its probe as when it runs as root, to see the
// fence hold for an ordinary user too.
constexpr uid_t kOrdinaryUser = 65534;

// The child side of the write fence's test (the test program started again with
// "--fence-probe FENCE FOLDER OPERATION TARGET"): the fence ("landlock", "namespace" or
// "none"; "/user" after it: as an ordinary user) is set to FOLDER, then OPERATION is tried on
// TARGET. Exit code 0: done; 1: refused (EACCES, EPERM, EXDEV, EROFS); 2: failed otherwise;
// 3: no such fence here; 4: the fence could not be set.
int fenceProbe(const QString &fence, const QString &folder, const QString &op, const QString &target)
{
    if (fence.endsWith(QLatin1String("/user")) && ::getuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setresgid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0
            || ::setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0))
        return 4;
    // As after starting a program as that user (a change of user alone leaves the process's
    // files in /proc to root).
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    WriteFence::Result r = WriteFence::Result::Applied;
    QString why;
    if (fence.startsWith(QLatin1String("landlock")))
        r = WriteFence::restrictWritesTo({folder}, &why);
    else if (fence.startsWith(QLatin1String("namespace")))
        r = NamespaceFence::restrictWritesTo(folder, &why);
    if (r != WriteFence::Result::Applied)
        std::fprintf(stderr, "%s\n", qPrintable(why));
    if (r == WriteFence::Result::Unavailable)
        return 3;
    if (r == WriteFence::Result::Failed)
        return 4;
    const QByteArray t = QFile::encodeName(target);
    int rc = -1;
    if (op == QLatin1String("read") || op == QLatin1String("write")) {
        const int fd = ::open(t.constData(), (op == QLatin1String("read") ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        rc = fd < 0 ? -1 : 0;
        if (fd >= 0)
            ::close(fd);
    } else if (op == QLatin1String("create")) {
        const int fd = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        rc = fd < 0 ? -1 : 0;
        if (fd >= 0)
            ::close(fd);
    } else if (op == QLatin1String("remove")) {
        rc = ::unlink(t.constData());
    } else if (op == QLatin1String("truncate")) {
        rc = ::truncate(t.constData(), 0);
    } else if (op == QLatin1String("rename")) {
        rc = ::rename(t.constData(), (t + ".moved").constData());
    } else if (op == QLatin1String("mkdir")) {
        rc = ::mkdir(t.constData(), 0700);
    } else if (op == QLatin1String("remount")) {
        // Making the folder of the target writable again.
        const QByteArray dir = QFile::encodeName(QFileInfo(target).path());
        rc = ::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr);
        if (rc == 0)
            rc = ::mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT, nullptr);
    }
    if (rc == 0)
        return 0;
    return errno == EACCES || errno == EPERM || errno == EXDEV || errno == EROFS ? 1 : 2;
}

// The open files of a process that are `path`, with their open flags.
QList<int> openFlagsOf(qint64 pid, const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QList<int> flags;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd) != canonical)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("flags:"))
                flags << line.mid(6).trimmed().toInt(nullptr, 8);
    }
    return flags;
}

// Empties the data pages of RDB$FILES: the rows that name the other files are gone, the
// header still names them.
void emptyTableOfFiles(const QString &path)
{
    OtherFilesFixture::changeTableOfFiles(path, [](char *page) { qToLittleEndian<quint16>(0, page + 22); });
}

// The frames a reader process sends until it has sent `count` or falls silent.
QList<RowStream::Kind> framesOf(QProcess &reader, int count, QList<QByteArray> *payloads = nullptr)
{
    QByteArray in;
    QList<RowStream::Kind> kinds;
    while (kinds.size() < count && reader.waitForReadyRead(60000)) {
        in += reader.readAll();
        RowStream::Frame f;
        while (RowStream::unpack(in, f)) {
            kinds << f.kind;
            if (payloads)
                *payloads << f.payload;
        }
    }
    return kinds;
}

// Starts the reader process on a copy in a private folder of its own, as the program does, and
// asks it to attach the copy; with `refused`, the reader's system calls that
// ostrel-test-filtered refuses.
void startReader(QProcess &reader, const QString &folder, const QString &copy, const QString &refused = QString())
{
    QDir().mkdir(folder + QStringLiteral("/lock"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), folder);
    reader.setProcessEnvironment(env);
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (refused.isEmpty())
        reader.start(ForeignDbReader::helperPath(), QStringList());
    else
        reader.start(OtherFilesFixture::filterProgram(), {refused, ForeignDbReader::helperPath()});
    QVERIFY(reader.waitForStarted());
    reader.write(RowStream::pack(RowStream::Kind::Attach, RowStream::encodeAttach(copy, QStringLiteral("SYSDBA"), kPassword)));
}

} // namespace

class TstOtherFiles : public QObject
{
    Q_OBJECT
public:
    explicit TstOtherFiles(TestEnv &env) : m_env(env) {}

private slots:
    void initTestCase();
    void headerCheck_data();
    void headerCheck();
    void sealedCopyIsReadOnlyForTheEngine();
    void writeFence_data();
    void writeFence();
    void readerCannotWriteOutsideItsFolder_data();
    void readerCannotWriteOutsideItsFolder();
    void readerRefusesRowsInTableOfFiles();
    void readerRefusesFilesNamingOthers_data();
    void readerRefusesFilesNamingOthers();

private:
    void changeFile(const QString &path, const QString &change);
    QString newPath(const QString &name) { return m_env.root() + QStringLiteral("/%1-%2").arg(++m_files).arg(name); }

    // A variant file whose data continues in a second file, copied into a private folder as
    // the program copies a foreign file, but not checked.
    struct MultiFileCopy
    {
        QString continuation;
        Snapshot before; // the continuation file before the reader sees the copy
        QString copy;
    };
    void makeMultiFileCopy(char rows, const QString &folder, MultiFileCopy &out);

    TestEnv &m_env;
    int m_files = 0;
    QString m_plain; // a variant file that names no other file
};

void TstOtherFiles::initTestCase()
{
    m_plain = newPath(QStringLiteral("plain.ptd"));
    VariantFixture::makeFile(m_plain, VariantFixture::sampleRows('1'));
}

void TstOtherFiles::headerCheck_data()
{
    // How the plain file is changed, and what the check finds.
    QTest::addColumn<QString>("change");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("detail");
    QTest::newRow("plain") << "" << Verdict::Plain << "";
    QTest::newRow("continuation file") << "continuation" << Verdict::OtherFiles << "continues in the file \"";
    QTest::newRow("header names the original of a shadow") << "entry 1" << Verdict::OtherFiles << "a shadow of the database \"";
    QTest::newRow("delta file of a backup") << "entry 6" << Verdict::OtherFiles << "delta file \"";
    QTest::newRow("header goes on in another page") << "next page" << Verdict::OtherFiles << "header goes on in page 3";
    QTest::newRow("locked for a backup") << "flags 0400" << Verdict::OtherFiles << "locked for a backup";
    QTest::newRow("encrypted") << "flags 0040" << Verdict::OtherFiles << "key plug-in";
    QTest::newRow("being encrypted") << "flags 0004" << Verdict::OtherFiles << "key plug-in";
    QTest::newRow("key plug-in named") << "plugin" << Verdict::OtherFiles << "key plug-in";
    QTest::newRow("shadow defined") << "shadow" << Verdict::OtherFiles << "RDB$FILES";
    QTest::newRow("shadow on a data page of another table number") << "shadow disguised" << Verdict::OtherFiles << "RDB$FILES";
    QTest::newRow("list without end") << "endless" << Verdict::Damaged << "no end";
    QTest::newRow("entry longer than the page") << "overlong" << Verdict::Damaged << "runs off the page";
    QTest::newRow("not a database") << "junk" << Verdict::Damaged << "not a Firebird database";
    QTest::newRow("empty") << "empty" << Verdict::Damaged << "not a Firebird database";
    QTest::newRow("no Firebird file") << "ods 000c" << Verdict::Damaged << "not a Firebird database";
    QTest::newRow("older on-disk structure") << "ods 800b" << Verdict::Damaged << "(ODS 11.0) is not";
    QTest::newRow("newer on-disk structure") << "ods 800d" << Verdict::Damaged << "(ODS 13.0) is not";
    QTest::newRow("other minor version") << "minor 1" << Verdict::Damaged << "(ODS 12.1) is not";
    // The engine reads files of these page sizes, but never writes them.
    QTest::newRow("page size not a power of two") << "repage 16000" << Verdict::Damaged << "page size of 16000 bytes";
    QTest::newRow("page size of three 4096-byte blocks") << "repage 24576" << Verdict::Damaged << "page size of 24576 bytes";
    QTest::newRow("page size below the engine's") << "page size 2048" << Verdict::Damaged << "page size of 2048 bytes";
    QTest::newRow("length not whole pages") << "append" << Verdict::Damaged << "no whole number of its pages";
    QTest::newRow("unknown header entry") << "entry 12" << Verdict::Damaged << "entry of kind 12";
    QTest::newRow("last page of a file of several") << "entry 3" << Verdict::OtherFiles << "several files";
    QTest::newRow("key of an encryption") << "entry 8" << Verdict::OtherFiles << "key plug-in";
    QTest::newRow("encryption under way") << "crypt page" << Verdict::OtherFiles << "key plug-in";
    QTest::newRow("active shadow") << "flags 0001" << Verdict::OtherFiles << "shadow of another database";
    QTest::newRow("unknown flag") << "flags 0100" << Verdict::Damaged << "flags (0x0100)";
    QTest::newRow("no table of pages") << "pages 0" << Verdict::Damaged << "table of pages (RDB$PAGES) is damaged (page 0)";
    QTest::newRow("table of pages beyond the file") << "pages 99999" << Verdict::Damaged << "(RDB$PAGES) is damaged (page 99999)";
    QTest::newRow("table of pages on the wrong page") << "pages 1" << Verdict::Damaged << "(RDB$PAGES) is damaged (page 1)";
    QTest::newRow("row of the table of pages in pieces") << "pages row fragment" << Verdict::Damaged << "(RDB$PAGES) is damaged";
    QTest::newRow("table of files lists a page that holds no rows")
        << "files pointer to page 1" << Verdict::Damaged << "RDB$FILES is damaged (page 1)";
    // Only the table of pages still leads to the pages of RDB$FILES.
    QTest::newRow("shadow on pages of another table number") << "files relabelled" << Verdict::OtherFiles << "RDB$FILES";
    QTest::newRow("shadow in a slot with no length") << "files no length" << Verdict::OtherFiles << "RDB$FILES";
    // Files as the engine makes them pass at every page size it writes, a dropped table too.
    QTest::newRow("plain, page size 4096") << "page size 4096" << Verdict::Plain << "";
    QTest::newRow("plain, page size 8192") << "page size 8192" << Verdict::Plain << "";
    QTest::newRow("plain, page size 32768") << "page size 32768" << Verdict::Plain << "";
    QTest::newRow("plain, a table dropped") << "dropped" << Verdict::Plain << "";
}

void TstOtherFiles::headerCheck()
{
    QFETCH(QString, change);
    QFETCH(Verdict, verdict);
    QFETCH(QString, detail);

    const QString path = newPath(QStringLiteral("checked.ptd"));
    if (change.startsWith(QLatin1String("page size ")) || change.startsWith(QLatin1String("repage "))) {
        // Made at the smallest size the engine writes when padded to another.
        const int size = change.section(QLatin1Char(' '), -1).toInt();
        const bool made = change.startsWith(QLatin1String("page size ")) && size >= 4096;
        VariantFixture::makeFile(path, VariantFixture::sampleRows('1'), made ? size : 4096);
        if (!made) {
            if (size < 4096) { // the engine makes no smaller pages: the header says so only
                QByteArray data = readAll(path);
                qToLittleEndian<quint16>(quint16(size), data.data() + 16);
                writeAll(path, data);
            } else {
                OtherFilesFixture::repage(path, size);
            }
        }
    } else if (change == QLatin1String("dropped")) {
        QStringList sql = VariantFixture::sampleRows('1');
        sql << QStringLiteral("create table GONE (N integer primary key)") << QStringLiteral("insert into GONE values (1)")
            << QStringLiteral("drop table GONE");
        VariantFixture::makeFile(path, sql);
    } else {
        QVERIFY(QFile::copy(m_plain, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        changeFile(path, change);
        if (QTest::currentTestFailed())
            return;
    }

    const DatabaseFileCheck::Finding f = inspectFile(path);
    QCOMPARE(f.verdict, verdict);
    QVERIFY2(f.detail.contains(detail), qPrintable(f.detail));
}

// Changes a copy of the plain file as a row of headerCheck says.
void TstOtherFiles::changeFile(const QString &path, const QString &change)
{
    if (change == QLatin1String("continuation")) {
        OtherFilesFixture::nameInHeader(path, newPath(QStringLiteral("elsewhere.dat")));
    } else if (change.startsWith(QLatin1String("shadow"))) {
        OtherFilesFixture::addShadow(path, newPath(QStringLiteral("shadow.dat")));
        if (change == QLatin1String("shadow disguised")) {
            // Every data page of RDB$FILES claims another table.
            OtherFilesFixture::changeTableOfFiles(path, [](char *page) { qToLittleEndian<quint16>(300, page + 20); });
        }
    } else if (change == QLatin1String("files pointer to page 1")) {
        // The empty table's pointer page lists one page: the page inventory.
        OtherFilesFixture::changeTableOfFiles(path, [](char *) {}, [](char *page) {
            qToLittleEndian<quint16>(1, page + 24);
            qToLittleEndian<quint32>(1, page + 32);
        });
    } else if (change.startsWith(QLatin1String("files "))) {
        const QString sentinel = newPath(QStringLiteral("sentinel.dat"));
        VariantFixture::copyProgramDatabase(sentinel);
        OtherFilesFixture::makeHostile(path, change, sentinel);
    } else if (change.startsWith(QLatin1String("entry "))) {
        OtherFilesFixture::addHeaderEntry(path, quint8(change.mid(6).toInt()), QByteArray("/var/tmp/original.fdb"));
    } else if (!change.isEmpty()) {
        QByteArray data = readAll(path);
        char *h = data.data();
        auto flags = [&](quint16 add) { qToLittleEndian<quint16>(qFromLittleEndian<quint16>(h + 42) | add, h + 42); };
        if (change == QLatin1String("append")) {
            data.append(QByteArray(100, 'x'));
        } else if (change == QLatin1String("next page")) {
            qToLittleEndian<quint32>(3, h + 24);
        } else if (change.startsWith(QLatin1String("flags "))) {
            flags(quint16(change.mid(6).toUInt(nullptr, 16)));
        } else if (change == QLatin1String("plugin")) {
            memcpy(h + 88, "Evil", 4);
        } else if (change == QLatin1String("endless")) {
            for (int i = 132; i + 1 < kPageSize; i += 2) {
                h[i] = 11; // a kind that the engine skips
                h[i + 1] = 0;
            }
        } else if (change == QLatin1String("overlong")) {
            // Entries the engine skips, up to the end of the page; the last is one byte too long.
            int at = 132;
            for (; kPageSize - at >= 204; at += 202) {
                h[at] = 11;
                h[at + 1] = char(200);
                memset(h + at + 2, 'z', 200);
            }
            h[at] = 11;
            h[at + 1] = char(kPageSize - at - 1);
        } else if (change == QLatin1String("junk")) {
            data = QByteArray(40000, 'x');
        } else if (change.startsWith(QLatin1String("ods "))) {
            qToLittleEndian<quint16>(quint16(change.mid(4).toUInt(nullptr, 16)), h + 18);
        } else if (change.startsWith(QLatin1String("minor "))) {
            qToLittleEndian<quint16>(quint16(change.mid(6).toUInt()), h + 64);
        } else if (change == QLatin1String("crypt page")) {
            qToLittleEndian<quint32>(5, h + 80);
        } else if (change.startsWith(QLatin1String("pages "))) {
            if (change == QLatin1String("pages row fragment")) {
                // The first row of the table of pages marked as a piece of a longer record.
                char *pointer = h + qsizetype(qFromLittleEndian<quint32>(h + 20)) * kPageSize;
                char *rows = h + qsizetype(qFromLittleEndian<quint32>(pointer + 32)) * kPageSize;
                char *row = rows + qFromLittleEndian<quint16>(rows + 24);
                qToLittleEndian<quint16>(qFromLittleEndian<quint16>(row + 10) | 4, row + 10);
            } else {
                qToLittleEndian<quint32>(change.mid(6).toUInt(), h + 20);
            }
        } else if (change == QLatin1String("empty")) {
            data.clear();
        }
        writeAll(path, data);
    }
}

// The mark that the check sets on a copy that passes: the engine attaches it as a read-only
// database, so nothing it does at attach or while reading writes a page.
void TstOtherFiles::sealedCopyIsReadOnlyForTheEngine()
{
    const QString path = newPath(QStringLiteral("sealed.ptd"));
    QVERIFY(QFile::copy(m_plain, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DatabaseFileCheck::checkAndSeal(path, QStringLiteral("/home/user/variant.ptd"));
    QVERIFY(qFromLittleEndian<quint16>(readAll(path).constData() + 42) & 0x20);

    FbDatabase db;
    db.attach(path);
    QCOMPARE(VariantFixture::scalar(db, QStringLiteral("select mon$read_only from mon$database")).toInt(), 1);
    QCOMPARE(VariantFixture::scalar(db, QStringLiteral("select count(*) from tbtesttask")).toInt(), 3);
    try {
        FbQuery q(db);
        q.execute(QStringLiteral("delete from tbtesttask"));
        QFAIL("the read-only copy was written");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("read-only")), qPrintable(e.text()));
    }
}

void TstOtherFiles::writeFence_data()
{
    // A fence, an operation on a file or name inside the fenced folder or outside it, and
    // whether the fenced process may do it. The namespace is the fence where the kernel offers
    // no Landlock; an ordinary user must be able to set it too.
    QTest::addColumn<QString>("fence");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("where"); // "in", "out", "link" (a link in the folder to a file outside),
                                        // "device" (outside), "urandom"
    QTest::addColumn<bool>("allowed");
    for (const char *fence : {"landlock", "namespace", "namespace/user"}) {
        auto row = [fence](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(fence), QLatin1String(name))))
                << QString::fromLatin1(fence);
        };
        row("write inside") << "write" << "in" << true;
        row("create inside") << "create" << "in" << true;
        row("remove inside") << "remove" << "in" << true;
        row("truncate inside") << "truncate" << "in" << true;
        row("read outside") << "read" << "out" << true;
        row("read a harmless device") << "read" << "urandom" << true;
        row("write outside") << "write" << "out" << false;
        row("create outside") << "create" << "out" << false;
        row("remove outside") << "remove" << "out" << false;
        row("truncate outside") << "truncate" << "out" << false;
        row("rename outside") << "rename" << "out" << false;
        row("folder outside") << "mkdir" << "out" << false;
        row("write through a link inside to a file outside") << "write" << "link" << false;
        row("write a device outside") << "write" << "device" << false;
        row("mount the folder outside writable") << "remount" << "out" << false;
    }
    // Without a fence the ordinary user could write there: the rows above show the fence.
    QTest::newRow("none/user: write outside") << "none/user" << "write" << "out" << true;
}

void TstOtherFiles::writeFence()
{
    QFETCH(QString, fence);
    QFETCH(QString, op);
    QFETCH(QString, where);
    QFETCH(bool, allowed);

    if (fence == QLatin1String("landlock") && WriteFence::landlockVersion() == 0)
        QSKIP("The kernel offers no Landlock here");
    if (fence == QLatin1String("landlock") && op == QLatin1String("truncate") && WriteFence::landlockVersion() < 3)
        QSKIP("Truncating is fenced from Landlock version 3 on");
    const bool asOther = fence.endsWith(QLatin1String("/user")) && ::getuid() == 0;
    if (where == QLatin1String("device") && ::getuid() != 0)
        QSKIP("Only root can make a device node");
    // For another user, folders that user may enter (this test's own folder is closed).
    QTemporaryDir base(asOther ? QDir::tempPath() + QStringLiteral("/fence-XXXXXX") : m_env.root() + QStringLiteral("/fence-XXXXXX"));
    QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFileDevice::ExeOther);
    const QString inside = base.path() + QStringLiteral("/fenced");
    const QString outside = base.path() + QStringLiteral("/open");
    QVERIFY(QDir().mkdir(inside) && QDir().mkdir(outside));
    const QString sentinel = outside + QStringLiteral("/sentinel.dat");
    writeAll(sentinel, QByteArray("sentinel"));
    writeAll(inside + QStringLiteral("/own.dat"), QByteArray("own"));
    QVERIFY(QFile::link(sentinel, inside + QStringLiteral("/link.dat")));
    // The zero device: writing to it would change nothing, but it must not be opened at all.
    const QString device = outside + QStringLiteral("/zero");
    if (where == QLatin1String("device"))
        QCOMPARE(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 5)), 0);
    if (asOther)
        for (const QString &p : {inside, outside, sentinel, inside + QStringLiteral("/own.dat")})
            QCOMPARE(::lchown(QFile::encodeName(p).constData(), kOrdinaryUser, kOrdinaryUser), 0);
    const Snapshot before = Snapshot::of(sentinel);

    QString target;
    if (where == QLatin1String("in"))
        target = inside + (op == QLatin1String("create") ? QStringLiteral("/new.dat") : QStringLiteral("/own.dat"));
    else if (where == QLatin1String("link"))
        target = inside + QStringLiteral("/link.dat");
    else if (where == QLatin1String("device"))
        target = device;
    else if (where == QLatin1String("urandom"))
        target = QStringLiteral("/dev/urandom");
    else if (op == QLatin1String("create") || op == QLatin1String("mkdir"))
        target = outside + QStringLiteral("/new");
    else
        target = sentinel;

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fence-probe"), fence, inside, op, target});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    if (fence.startsWith(QLatin1String("namespace")) && child.exitCode() == 3)
        QSKIP("No user namespace for this user here");
    QCOMPARE(child.exitCode(), allowed ? 0 : 1);
    if (where != QLatin1String("in") && !fence.startsWith(QLatin1String("none"))) {
        QVERIFY(Snapshot::of(sentinel) == before);
        QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/new")));
    }
}

void TstOtherFiles::makeMultiFileCopy(char rows, const QString &folder, MultiFileCopy &out)
{
    const QString original = newPath(QStringLiteral("multi.ptd"));
    out.continuation = newPath(QStringLiteral("continuation.dat"));
    VariantFixture::makeFile(original, VariantFixture::sampleRows(rows));
    OtherFilesFixture::continueIn(original, out.continuation);
    out.before = Snapshot::of(out.continuation);
    out.copy = folder + QStringLiteral("/copy.fdb");
    QVERIFY(QFile::copy(original, out.copy));
    QFile::setPermissions(out.copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TstOtherFiles::readerCannotWriteOutsideItsFolder_data()
{
    // The system calls refused to the reader (by ostrel-test-filtered, as a kernel without
    // Landlock or a container refuses them), the file (an unchecked copy, in the reader's
    // folder, naming a file outside it) and the fence the reader must have: "landlock",
    // "namespace", or "none" (it then reads nothing).
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("file"); // "continuation": its data continues in a file outside;
                                       // "shadow": its shadow is a copy of a working database;
                                       // "page ...": a file the check refuses, as
                                       // OtherFilesFixture::makeHostile makes it, naming a
                                       // copy of a working database
    QTest::addColumn<QString>("fence");
    for (const char *file : {"continuation", "shadow", "page 12288 shadow", "page 16000 continuation", "page 12288 delta"}) {
        auto row = [file](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(file), QLatin1String(name))));
        };
        row("Landlock") << "" << file << "landlock";
        row("no Landlock in the kernel") << "landlock-enosys" << file << "namespace";
        row("Landlock refused") << "landlock-eperm" << file << "namespace";
        row("no Landlock, no user namespace") << "landlock-enosys,unshare-eperm" << file << "none";
        row("Landlock refused, mounts refused") << "landlock-eperm,mount-eperm" << file << "none";
    }
}

// The reader process on its own, given a copy that names a file outside its folder and that
// the program's check has not seen: the engine opens that file, but cannot open it for writing;
// where no fence can be set, the reader reads nothing.
void TstOtherFiles::readerCannotWriteOutsideItsFolder()
{
    QFETCH(QString, refused);
    QFETCH(QString, file);
    QFETCH(QString, fence);
    if (fence == QLatin1String("landlock") && WriteFence::landlockVersion() == 0)
        QSKIP("The kernel offers no Landlock here");
    if (fence == QLatin1String("namespace") && !OtherFilesFixture::userNamespacesOffered())
        QSKIP("No user namespace for this user here");
    QTemporaryDir folder(m_env.root() + QStringLiteral("/private-XXXXXX"));
    QString outside, copy;
    if (file == QLatin1String("continuation")) {
        MultiFileCopy m;
        makeMultiFileCopy('2', folder.path(), m);
        if (QTest::currentTestFailed())
            return;
        outside = m.continuation;
        copy = m.copy;
        emptyTableOfFiles(copy); // or the reader refuses it at once, as the next test shows
    } else {
        const bool hostile = file.startsWith(QLatin1String("page "));
        const QString original = newPath(hostile ? QStringLiteral("hostile.ptd") : QStringLiteral("shadowed.ptd"));
        outside = newPath(QStringLiteral("working.fdb"));
        if (hostile) {
            // The conditional shadow of such a file once overwrote the working database it
            // named where the reader ran without a fence.
            VariantFixture::makeFile(original, VariantFixture::sampleRows('2'), 8192);
            VariantFixture::copyProgramDatabase(outside);
            OtherFilesFixture::makeHostile(original, file, outside);
        } else {
            VariantFixture::makeFile(original, VariantFixture::sampleRows('2'));
            OtherFilesFixture::addShadow(original, outside);
            QVERIFY(QFile::remove(outside));
            VariantFixture::copyProgramDatabase(outside);
        }
        copy = folder.path() + QStringLiteral("/copy.fdb");
        QVERIFY(QFile::copy(original, copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (QTest::currentTestFailed())
        return;
    const Snapshot before = Snapshot::of(outside);
    QProcess reader;
    startReader(reader, folder.path(), copy, refused);
    QList<QByteArray> payloads;
    const QList<RowStream::Kind> answer = framesOf(reader, 1, &payloads);
    QCOMPARE(answer.size(), 1);
    QString text;
    QVector<long> codes;
    if (answer[0] == RowStream::Kind::Failure)
        RowStream::decodeFailure(payloads.at(0), text, codes);
    if (fence == QLatin1String("none")) {
        QCOMPARE(answer[0], RowStream::Kind::Failure);
        QVERIFY2(codes.contains(RowStream::NoWriteFence), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("cannot limit its writes")), qPrintable(text));
        QVERIFY(reader.waitForFinished(10000));
    } else {
        QVERIFY2(!codes.contains(RowStream::NoWriteFence), qPrintable(text));
        // The fence in force: a user namespace of its own or none.
        auto userNamespace = [](qint64 pid) {
            return QFile::symLinkTarget(QStringLiteral("/proc/%1/ns/user").arg(pid)).section(QLatin1Char('/'), -1);
        };
        QCOMPARE(userNamespace(reader.processId()) != userNamespace(::getpid()), fence == QLatin1String("namespace"));
        if (file == QLatin1String("continuation")) {
            // The rows of the filler table lie in the continuation: the engine has to read it.
            QCOMPARE(answer[0], RowStream::Kind::Ready);
            reader.write(RowStream::pack(RowStream::Kind::Query,
                                         RowStream::encodeQuery(QStringLiteral("select sum(octet_length(b)) from filler"), {})));
            reader.write(RowStream::pack(RowStream::Kind::Next, RowStream::encodeNext(2)));
            QCOMPARE(framesOf(reader, 3),
                     (QList<RowStream::Kind>{RowStream::Kind::Columns, RowStream::Kind::Row, RowStream::Kind::End}));
            QVERIFY2(!openFlagsOf(reader.processId(), outside).isEmpty(), "the engine did not open the continuation file at all");
        }
        // The engine keeps what it opened open while attached: never for writing.
        for (int f : openFlagsOf(reader.processId(), outside))
            QCOMPARE(f & O_ACCMODE, O_RDONLY);
        reader.write(RowStream::pack(RowStream::Kind::Quit));
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(10000));
    }
    QVERIFY(Snapshot::of(outside) == before);
}

// The reader process on its own, given a copy of a database of two files that the program's
// check has not seen: once attached it finds the second file in the table of files, and
// refuses. (A shadow's row does not get this far: the engine drops the definition of a shadow
// that is not the copy's own at attach.)
void TstOtherFiles::readerRefusesRowsInTableOfFiles()
{
    QTemporaryDir folder(m_env.root() + QStringLiteral("/private-XXXXXX"));
    MultiFileCopy m;
    makeMultiFileCopy('4', folder.path(), m);
    if (QTest::currentTestFailed())
        return;
    const QString &continuation = m.continuation, &copy = m.copy;
    const Snapshot &before = m.before;
    QProcess reader;
    startReader(reader, folder.path(), copy);
    QList<QByteArray> payloads;
    QCOMPARE(framesOf(reader, 1, &payloads), QList<RowStream::Kind>{RowStream::Kind::Failure});
    QString text;
    QVector<long> codes;
    RowStream::decodeFailure(payloads.at(0), text, codes);
    QVERIFY(codes.contains(RowStream::NamesOtherFiles));
    QVERIFY2(text.contains(continuation), qPrintable(text));
    QVERIFY(reader.waitForFinished(10000));
    QVERIFY(Snapshot::of(continuation) == before);
}

void TstOtherFiles::readerRefusesFilesNamingOthers_data()
{
    QTest::addColumn<QString>("kind"); // how the file names the other one
    QTest::newRow("continuation file") << "continuation";
    QTest::newRow("header names a working database") << "header";
    QTest::newRow("shadow") << "shadow";
}

void TstOtherFiles::readerRefusesFilesNamingOthers()
{
    QFETCH(QString, kind);
    const QString path = newPath(QStringLiteral("hostile.ptd"));
    const QString other = newPath(QStringLiteral("other.dat"));
    VariantFixture::makeFile(path, VariantFixture::sampleRows('3'));
    if (kind == QLatin1String("continuation")) {
        OtherFilesFixture::continueIn(path, other);
    } else if (kind == QLatin1String("header")) {
        VariantFixture::copyProgramDatabase(other);
        OtherFilesFixture::nameInHeader(path, other);
    } else {
        OtherFilesFixture::addShadow(path, other);
    }
    const Snapshot file = Snapshot::of(path);
    const Snapshot named = Snapshot::of(other);

    ForeignDbReader r;
    try {
        r.open(path, kPassword);
        QFAIL("the file was read");
    } catch (const ForeignDbError &e) {
        QCOMPARE(e.kind(), ForeignDbError::Kind::OtherFiles);
        QCOMPARE(e.fileName(), path);
        QVERIFY2(e.text().contains(path), qPrintable(e.text()));
    }
    QVERIFY(!r.isOpen());
    QVERIFY(Snapshot::of(path) == file);
    QVERIFY(Snapshot::of(other) == named);
}

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--fence-probe") == 0)
        return fenceProbe(QString::fromLatin1(argv[2]), QFile::decodeName(argv[3]), QString::fromLatin1(argv[4]),
                          QFile::decodeName(argv[5]));
    TestEnv env;
    QCoreApplication app(argc, argv);
    TstOtherFiles t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_otherfiles.moc"
