// The reader of foreign database files: the private copy, the reader process and what
// happens when it hangs, dies, crashes or talks nonsense - a clear error naming the file
// within the time limit, no process and no copy left behind; and what a killed program left
// behind removed by the next reader, while what a running one uses stays.
#include "VariantFixture.h"

#include "db/FbError.h"
#include "foreigndb/ForeignDbError.h"
#include "foreigndb/ForeignDbReader.h"
#include "foreigndb/PrivateCopy.h"
#include "ProcessMark.h"
#include "support/Owners.h"
#include "support/TestEnv.h"
#include "tests/db/DbTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 id = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(id));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        if (fields.value(1).toLongLong() == pid)
            out << id;
    }
    return out;
}

bool running(qint64 pid)
{
    // A child of ours that has ended but not been waited for counts as ended.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    return !stat.mid(stat.lastIndexOf(')') + 1).trimmed().startsWith('Z');
}

} // namespace

Q_DECLARE_METATYPE(ForeignDbError::Kind)

class TstForeignReader : public QObject
{
    Q_OBJECT
private slots:
    void readsRowsAndKeepsFileUntouched();
    void engineErrorNamesTheFile();
    void workWhileAttaching();
    void callersOwnTimeDoesNotCount();
    void badReader_data();
    void badReader();
    void ownerEnded_data();
    void ownerEnded();
    void leftoverFolders_data();
    void leftoverFolders();
    void killedProgramLeavesNothing_data();
    void killedProgramLeavesNothing();

private:
    QString sampleFile();
    QString m_tmp = QDir::tempPath();
};

QString TstForeignReader::sampleFile()
{
    static int n = 0;
    const QString path = newDbPath(QStringLiteral("sample%1.ptd").arg(++n));
    VariantFixture::makeFile(path, VariantFixture::sampleRows('1'));
    return path;
}

void TstForeignReader::readsRowsAndKeepsFileUntouched()
{
    const QString path = sampleFile();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        ForeignDbReader r;
        r.open(path, QStringLiteral("plovunder"));
        r.execute(QStringLiteral("select num, uuid_to_char(id) as id from tbtesttask where num >= :N order by num"),
                  {{QStringLiteral("N"), 2}});
        QCOMPARE(r.fieldCount(), 2);
        QStringList seen;
        for (; !r.eof(); r.next())
            seen << r.field(0).asString() + QLatin1Char(':') + r.fieldByName(QStringLiteral("ID")).asString();
        QCOMPARE(seen, QStringList({QStringLiteral("2:") + VariantFixture::sampleTaskId('1', 2),
                                    QStringLiteral("3:") + VariantFixture::sampleTaskId('1', 3)}));
        // A select left half read is no obstacle to the next one.
        r.execute(QStringLiteral("select id from tbtesttask"));
        QVERIFY(!r.eof());
        r.execute(QStringLiteral("select count(*) from tbtest"));
        QCOMPARE(r.field(0).asInteger(), 1);
        QVERIFY(r.isOpen());
    }
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QVERIFY(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

void TstForeignReader::engineErrorNamesTheFile()
{
    const QString path = sampleFile();
    ForeignDbReader r;
    r.open(path, QStringLiteral("plovunder"));
    try {
        r.execute(QStringLiteral("select nothing from nowhere"));
        QFAIL("the select went through");
    } catch (const ForeignDbError &e) {
        QCOMPARE(e.kind(), ForeignDbError::Kind::Engine);
        QCOMPARE(e.fileName(), path);
        QVERIFY2(e.text().contains(QLatin1String("NOWHERE")), qPrintable(e.text()));
        QVERIFY(!e.codes().isEmpty());
    }
    QVERIFY(!r.isOpen());
}

// The caller's own work runs while the reader attaches; when it fails, the reader goes and
// its copy with it, and the failure is the one the caller sees.
void TstForeignReader::workWhileAttaching()
{
    const QString path = sampleFile();
    ForeignDbReader r;
    bool ran = false;
    r.open(path, QStringLiteral("plovunder"), [&] { ran = true; });
    QVERIFY(ran);
    r.execute(QStringLiteral("select count(*) from tbtest"));
    QCOMPARE(r.field(0).asInteger(), 1);

    QVERIFY_THROWS_EXCEPTION(FbError, r.open(path, QStringLiteral("plovunder"), [] { throw FbError(QStringLiteral("target")); }));
    QVERIFY(!r.isOpen());
    QVERIFY(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// The total limit is for the reader: a caller that takes its time over the rows (storing
// each of a large file, say) is not cut off by it.
void TstForeignReader::callersOwnTimeDoesNotCount()
{
    const QString path = sampleFile();
    ForeignDbReader r;
    r.totalLimitMs = 10000;
    r.open(path, QStringLiteral("plovunder"));
    for (int i = 0; i < 3; ++i) {
        QTest::qSleep(4000);
        try {
            r.execute(QStringLiteral("select count(*) from tbtesttask"));
        } catch (const ForeignDbError &e) {
            QFAIL(qPrintable(e.text()));
        }
        QCOMPARE(r.field(0).asInteger(), 3);
    }
    QVERIFY(r.isOpen());
}

void TstForeignReader::badReader_data()
{
    // A stand-in for the reader program (empty: none at all) and what the reader reports.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<ForeignDbError::Kind>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("silent") << QByteArray("exec sleep 30\n") << ForeignDbError::Kind::TimedOut << "no answer in time";
    QTest::newRow("trickles forever") << QByteArray("printf '\\0\\0\\1\\0'; while :; do printf x; sleep 0.2; done\n")
                                      << ForeignDbError::Kind::TimedOut << "no answer in time";
    QTest::newRow("ends") << QByteArray("exit 3\n") << ForeignDbError::Kind::ReaderFailed << "ended with code 3";
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$\n") << ForeignDbError::Kind::ReaderFailed << "crashed";
    QTest::newRow("broken length") << QByteArray("printf '\\377\\377\\377\\377x'; exec sleep 30\n")
                                   << ForeignDbError::Kind::ReaderFailed << "broken frame";
    QTest::newRow("wrong answer") << QByteArray("printf '\\0\\0\\0\\1E'; exec sleep 30\n")
                                  << ForeignDbError::Kind::ReaderFailed << "Unexpected answer";
    QTest::newRow("missing") << QByteArray() << ForeignDbError::Kind::ReaderFailed << "could not be started";
}

void TstForeignReader::badReader()
{
    QFETCH(QByteArray, script);
    QFETCH(ForeignDbError::Kind, kind);
    QFETCH(QString, says);

    const QString helper = m_tmp + QStringLiteral("/fake-reader.sh");
    QFile::remove(helper);
    if (!script.isNull())
        QVERIFY(VariantFixture::writeScript(helper, script));
    ForeignDbReader::setHelperPath(helper);
    const QString path = sampleFile();
    ForeignDbReader r;
    r.answerLimitMs = 1500;
    r.totalLimitMs = 3000;
    QElapsedTimer clock;
    clock.start();
    try {
        r.open(path, QStringLiteral("plovunder"));
        QFAIL("the reader was taken for a good one");
    } catch (const ForeignDbError &e) {
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.fileName(), path);
        QVERIFY2(e.text().contains(says), qPrintable(e.text()));
    }
    ForeignDbReader::setHelperPath(QString());
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!r.isOpen());
    QVERIFY(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

void TstForeignReader::ownerEnded_data()
{
    QTest::addColumn<QString>("owner"); // how the mark is made
    QTest::addColumn<bool>("ended");
    QTest::newRow("this process") << "self" << false;
    QTest::newRow("a running process") << "running" << false;
    QTest::newRow("a process that has ended") << "ended" << true;
    QTest::newRow("a process that has ended, not collected (zombie)") << "zombie" << true;
    QTest::newRow("the id of a running process, another start") << "reused" << true;
    QTest::newRow("no start time known, process runs") << "self, no start" << false;
    QTest::newRow("not a mark") << "junk" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("id 0") << "0-5" << false;
    QTest::newRow("id beyond any process") << "99999999999-5" << false;
}

// Only what certainly belongs to nobody counts as ended.
void TstForeignReader::ownerEnded()
{
    QFETCH(QString, owner);
    QFETCH(bool, ended);
    Owners owners;
    QString mark = owners.mark(owner);
    if (owner == QLatin1String("self, no start"))
        mark = QString::number(::getpid()) + QStringLiteral("-0");
    QVERIFY((owner != QLatin1String("running") && owner != QLatin1String("zombie")) || ProcessMark::isMark(mark));
    QCOMPARE(ProcessMark::ended(mark), ended);
}

void TstForeignReader::leftoverFolders_data()
{
    // A folder (or link) in the temporary folder, named after an owner; whether the next
    // reader removes it.
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("kind"); // "folder", "link" (to a folder elsewhere), "file"
    QTest::addColumn<bool>("removed");
    QTest::newRow("owner ended") << "ended" << "folder" << true;
    QTest::newRow("owner ended, not collected (zombie)") << "zombie" << "folder" << true;
    QTest::newRow("owner's id taken by another process") << "reused" << "folder" << true;
    QTest::newRow("this process") << "self" << "folder" << false;
    QTest::newRow("a running process") << "running" << "folder" << false;
    QTest::newRow("owner ended, a link") << "ended" << "link" << false;
    QTest::newRow("owner ended, a plain file") << "ended" << "file" << false;
    QTest::newRow("a name without owner") << "none" << "folder" << false;
}

void TstForeignReader::leftoverFolders()
{
    QFETCH(QString, owner);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    Owners owners;
    const QString mark = owners.mark(owner);
    const QString path = owner == QLatin1String("none") ? m_tmp + QStringLiteral("/ostrel-file-Ab12Cd")
                                                        : PrivateCopy::folderPrefix(m_tmp, mark) + QStringLiteral("Ab12Cd");
    // What a killed reader leaves: the copy and the engine's lock folder.
    const QString elsewhere = m_tmp + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere + QStringLiteral("/lock"));
    QFile(elsewhere + QStringLiteral("/copy.fdb")).open(QIODevice::WriteOnly);
    if (kind == QLatin1String("folder")) {
        QDir().mkpath(path + QStringLiteral("/lock"));
        QFile(path + QStringLiteral("/copy.fdb")).open(QIODevice::WriteOnly);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QFile(path).open(QIODevice::WriteOnly);
    }

    // The next reader clears up before it makes its own folder.
    {
        ForeignDbReader r;
        r.open(sampleFile(), QStringLiteral("plovunder"));
    }
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    // Nothing a link points to is touched.
    QVERIFY(QFileInfo::exists(elsewhere + QStringLiteral("/copy.fdb")));
    QFile::remove(path);
    QDir(path).removeRecursively();
    QDir(elsewhere).removeRecursively();
}

void TstForeignReader::killedProgramLeavesNothing_data()
{
    // The reader program: empty for ours, waiting for the next select when the program is
    // killed; otherwise a stand-in busy for ever (as the engine in a damaged file can be),
    // which would never see its input end.
    QTest::addColumn<QByteArray>("reader");
    QTest::newRow("reader waiting") << QByteArray();
    QTest::newRow("reader busy") << QByteArray("exec sleep 60\n");
}

// The program killed while a file is read: its reader goes with it (it would go on using the
// copy), and the copy left behind is removed by the next reader, which keeps its own.
void TstForeignReader::killedProgramLeavesNothing()
{
    QFETCH(QByteArray, reader);
    QStringList args{QStringLiteral("--hold"), sampleFile()};
    if (!reader.isEmpty()) {
        const QString helper = m_tmp + QStringLiteral("/busy-reader.sh");
        QFile::remove(helper);
        QVERIFY(VariantFixture::writeScript(helper, reader));
        args << helper;
    }
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), args);
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));
    const qint64 pid = holder.processId();
    QTRY_COMPARE_WITH_TIMEOUT(childrenOf(pid).size(), 1, 10000);
    const qint64 child = childrenOf(pid).value(0);
    const QString prefix = QStringLiteral("ostrel-file-") + ProcessMark::of(pid) + QLatin1Char('-');
    const QStringList copies = QDir(m_tmp).entryList({prefix + QLatin1Char('*')}, QDir::Dirs);
    QCOMPARE(copies.size(), 1);

    ::kill(pid_t(pid), SIGKILL);
    QVERIFY(holder.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!running(child), 10000);
    QVERIFY(QFileInfo::exists(m_tmp + QLatin1Char('/') + copies[0]));

    ForeignDbReader r;
    r.open(sampleFile(), QStringLiteral("plovunder"));
    QVERIFY(!QFileInfo::exists(m_tmp + QLatin1Char('/') + copies[0]));
    QCOMPARE(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-") + ProcessMark::own() + QStringLiteral("-*")}, QDir::Dirs).size(), 1);
    r.close();
}

int main(int argc, char **argv)
{
    // A program reading a file until it is killed (killedProgramLeavesNothing).
    if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        ForeignDbReader r;
        if (argc == 4) {
            // A reader that never answers: the open never ends.
            ForeignDbReader::setHelperPath(QFile::decodeName(argv[3]));
            r.answerLimitMs = r.totalLimitMs = 600000;
            std::puts("open");
            std::fflush(stdout);
        }
        r.open(QFile::decodeName(argv[2]), QStringLiteral("plovunder"));
        std::puts("open");
        std::fflush(stdout);
        ::sleep(120);
        return 0;
    }
    TestEnv env;
    // The private copies go to a temporary folder of this test alone, to see that none stays.
    const QString tmp = env.root() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    setenv("TMPDIR", QFile::encodeName(tmp).constData(), 1);
    QCoreApplication app(argc, argv);
    TstForeignReader t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_foreignreader.moc"
