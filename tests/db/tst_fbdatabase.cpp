#include "DbTestSupport.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"

#include <QFile>
#include <QFileInfo>

#include <ibase.h>

class TestFbDatabase : public QObject
{
    Q_OBJECT

private slots:
    void createThenAttach();
    void lockFolderIsTheUsersOwn();
    void openErrors_data();
    void openErrors();
    void statementErrorCarriesEngineMessage();
    void noDbTriggersSkipsConnectTrigger();
    void detachEndsOpenWork();
};

// Creating gives a dialect 3 database of the asked page size and default character set,
// and the same file attaches again later.
void TestFbDatabase::createThenAttach()
{
    const QString path = newDbPath(QStringLiteral("create.fdb"));
    {
        FbDatabase db;
        db.create(path, 16384, QStringLiteral("UTF8"));
        QVERIFY(db.isConnected());
        FbQuery q(db);
        q.execute(QStringLiteral("create table t (s varchar(10))"));
        db.detach();
        QVERIFY(!db.isConnected());
    }
    QVERIFY(QFileInfo(path).isFile());

    FbDatabase db;
    db.attach(path);
    FbQuery q(db);
    q.execute(QStringLiteral("select mon$page_size as ps, mon$sql_dialect as dialect from mon$database"));
    QCOMPARE(q.fieldByName("ps").asInteger(), 16384);
    QCOMPARE(q.fieldByName("DIALECT").asInteger(), 3);
    q.execute(QStringLiteral("select rdb$character_set_name as cs from rdb$database"));
    QCOMPARE(q.fieldByName("CS").asString(), QStringLiteral("UTF8"));
    q.execute(QStringLiteral("select count(*) as n from rdb$relations where rdb$relation_name = 'T'"));
    QCOMPARE(q.fieldByName("N").asInteger(), 1);
}

void TestFbDatabase::lockFolderIsTheUsersOwn()
{
    FbDatabase db;
    db.create(newDbPath(QStringLiteral("lock.fdb")));
    const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
    QCOMPARE(lock, dbTestEnv().runtimeDir() + QStringLiteral("/firebird"));
    QFileInfo fi(lock);
    QVERIFY(fi.isDir());
    QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(!QDir(lock).entryList(QDir::Files).isEmpty()); // the engine keeps its lock files there
}

// Files that cannot be opened: each gives a message that says what is wrong, names the file and
// keeps the engine's own text.
void TestFbDatabase::openErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<long>("code");
    QTest::newRow("older on-disk structure") << "ods" << "on-disk structure (ODS 11.0) that is not supported by this engine"
                                             << long(isc_wrong_ods);
    QTest::newRow("not a database") << "junk" << "is not a Firebird database" << 0L;
    QTest::newRow("short file") << "short" << "is not a Firebird database" << 0L;
    QTest::newRow("missing file") << "missing" << "Cannot open the database" << long(isc_io_error);
}

void TestFbDatabase::openErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QFETCH(long, code);
    const QString path = newDbPath(kind + QStringLiteral(".fdb"));
    if (kind == QLatin1String("ods")) {
        {
            FbDatabase db;
            db.create(path, 8192);
        }
        // The header page keeps the major ODS version at byte 18 (with the Firebird flag 0x8000):
        // make it 11, the structure of Firebird 2.5 files.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(18);
        f.write(QByteArray::fromHex("0b80"));
    } else if (kind == QLatin1String("junk") || kind == QLatin1String("short")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray line("this is a text file, not a database\n");
        for (int i = 0, n = kind == QLatin1String("junk") ? 2000 : 1; i < n; ++i)
            f.write(line);
    }
    FbDatabase db;
    try {
        db.attach(path);
        QFAIL("attaching should fail");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        QVERIFY2(e.text().contains(path), qPrintable(e.text()));
        if (code)
            QVERIFY(e.hasCode(code));
        QVERIFY(!e.text().contains(QLatin1String("\n\n\n")));
    }
    QVERIFY(!db.isConnected());
}

void TestFbDatabase::statementErrorCarriesEngineMessage()
{
    FbDatabase db;
    db.create(newDbPath(QStringLiteral("err.fdb")));
    FbQuery q(db);
    try {
        q.execute(QStringLiteral("select nothing from no_such_table"));
        QFAIL("the statement should fail");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("Table unknown")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("NO_SUCH_TABLE")), qPrintable(e.text()));
        QVERIFY(e.gdsCode() != 0);
    }
    // The query is usable again after the failure.
    q.execute(QStringLiteral("select 1 as one from rdb$database"));
    QCOMPARE(q.fieldByName("ONE").asInteger(), 1);
}

// A file from elsewhere may carry a connect trigger; attaching with noDbTriggers does not run it.
void TestFbDatabase::noDbTriggersSkipsConnectTrigger()
{
    const QString path = newDbPath(QStringLiteral("trig.fdb"));
    {
        FbDatabase db;
        db.create(path);
        FbQuery q(db);
        q.execute(QStringLiteral("create table connects (n integer)"));
        q.execute(QStringLiteral("create trigger on_connect on connect as begin insert into connects values (1); end"));
    }
    auto count = [&](FbAttachOptions options) {
        FbDatabase db;
        db.attach(path, QStringLiteral("SYSDBA"), QString(), QStringLiteral("UTF8"), options);
        FbQuery q(db);
        q.execute(QStringLiteral("select count(*) as n from connects"));
        return q.fieldByName("N").asInteger();
    };
    QCOMPARE(count({}), 1);
    QCOMPARE(count({true}), 1);
    QCOMPARE(count({}), 2);
}

// Detaching with a transaction still open and a cursor in the middle of its rows ends them first.
void TestFbDatabase::detachEndsOpenWork()
{
    FbDatabase db;
    db.create(newDbPath(QStringLiteral("detach.fdb")));
    FbQuery q(db);
    q.setAutoCommit(false);
    q.execute(QStringLiteral("select rdb$relation_name from rdb$relations"));
    QVERIFY(!q.eof());
    db.detach();
    QVERIFY(!db.isConnected());
    QVERIFY(!q.isOpen());
    QVERIFY_THROWS_EXCEPTION(FbError, q.execute());
}

DB_TEST_MAIN(TestFbDatabase)
#include "tst_fbdatabase.moc"
