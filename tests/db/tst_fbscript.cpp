/*
 * Tests the SQL script layer at three levels: splitting text into statements, running a script on
 * a fresh database, and running the separate ostrel-dbbuild program on script files. The
 * in-process tests create a database at a path from newDbPath, run FbScript on it, then read the
 * outcome back with FbQuery on the same connection. The tool tests start a child process and judge
 * it by exit code, error text and the files on disk. Tests that need a build product skip
 * themselves when it is absent.
 */
#include "DbTestSupport.h"

#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbScript.h"
#include "db/FbSqlText.h"

#include <QProcess>

#include <unistd.h>

// Qt Test runs the private slots in declaration order and pairs split_data with split by name, so
// the two must be renamed together. Q_OBJECT in a .cpp file is why the generated .moc is included
// at the end.
class TestFbScript : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void runsEachStatementCommitted();
    void failureNamesTheStatement();
    void buildTool();
    void plantedLockFolderIsRefused();
    void shippedDatabaseOpens();
};

void TestFbScript::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two statements") << "create table a (n int);\ninsert into a values (1);"
                                    << QStringList{"create table a (n int)", "insert into a values (1)"};
    QTest::newRow("no final terminator") << "select 1 from rdb$database" << QStringList{"select 1 from rdb$database"};
    // Pieces are trimmed and those left empty are dropped, so five semicolons here still give one
    // statement.
    QTest::newRow("blank statements") << " ;\n;; select 1 from rdb$database;\n\n;" << QStringList{"select 1 from rdb$database"};
    QTest::newRow("semicolon in a string") << "insert into a values ('x;y'); select 2 from rdb$database"
                                           << QStringList{"insert into a values ('x;y')", "select 2 from rdb$database"};
    // Two apostrophes in a row stay inside the literal, so the semicolon after them does not
    // split, and the pair is kept as written.
    QTest::newRow("doubled apostrophe") << "insert into a values ('it''s; fine');"
                                        << QStringList{"insert into a values ('it''s; fine')"};
    QTest::newRow("quoted name") << "create table \"odd;name\" (n int);" << QStringList{"create table \"odd;name\" (n int)"};
    QTest::newRow("line comment") << "-- a note; with a semicolon\nselect 1 from rdb$database; -- end;"
                                  << QStringList{"select 1 from rdb$database"};
    // A block comment becomes one space. With the space on either side of it, that makes the three
    // between "select" and "1", while the space left by the leading comment is trimmed away.
    QTest::newRow("block comment") << "/* header; of the script */ select /* ; */ 1 from rdb$database;"
                                   << QStringList{"select   1 from rdb$database"};
    QTest::newRow("comment only") << "/* nothing; here */ -- at all;\n" << QStringList{};
    QTest::newRow("comment marks inside a string") << "insert into a values ('-- not a comment; /* nor this */');"
                                                   << QStringList{"insert into a values ('-- not a comment; /* nor this */')"};
}

void TestFbScript::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(FbSqlText::splitStatements(script), statements);
}

void TestFbScript::runsEachStatementCommitted()
{
    FbDatabase db;
    db.create(newDbPath(QStringLiteral("script.fdb")));
    FbScript script(db);
    // Later statements use what earlier ones made; a ":" in text is no parameter.
    script.setScript(QStringLiteral("create table notes (n integer, t varchar(40));\n"
                                    "insert into notes values (1, 'time: 10:30; room :A');\n"
                                    "commit;\n"
                                    "create view v_notes as select t from notes;\n"
                                    "insert into notes select n + 1, t from notes;"));
    script.execute();
    // The script's own commit counts as a statement, which makes five.
    QCOMPARE(script.executedCount(), 5);
    FbQuery q(db);
    q.execute(QStringLiteral("select count(*) as n, min(t) as t from v_notes"));
    // The last insert doubles the single row, giving n = 1 and n = 2 with the same text. The view
    // was created before that insert and still shows both rows.
    QCOMPARE(q.fieldByName("N").asInteger(), 2);
    QCOMPARE(q.fieldByName("T").asString(), QStringLiteral("time: 10:30; room :A"));
}

void TestFbScript::failureNamesTheStatement()
{
    FbDatabase db;
    db.create(newDbPath(QStringLiteral("scriptfail.fdb")));
    FbScript script(db);
    script.setScript(QStringLiteral("create table kept (n integer);\n"
                                    "insert into kept values (1);\n"
                                    "insert into missing_table values (2);\n"
                                    "insert into kept values (3);"));
    try {
        script.execute();
        // QFAIL records the failure and returns from the test, so the catch below does not see it.
        QFAIL("the third statement must fail");
    } catch (const FbError &e) {
        // Statements are numbered from 1 in the message.
        QVERIFY2(e.text().contains(QLatin1String("Statement 3")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("insert into missing_table")), qPrintable(e.text()));
        // Firebird folds unquoted names to upper case, so this spelling has to come from the
        // engine's message and not from the quoted statement checked above.
        QVERIFY2(e.text().contains(QLatin1String("MISSING_TABLE")), qPrintable(e.text()));
    }
    // The failed statement is not counted: only the create and the first insert are. The single
    // row in kept shows that earlier work survives the failure and that the fourth statement did
    // not run.
    QCOMPARE(script.executedCount(), 2);
    FbQuery q(db);
    q.execute(QStringLiteral("select count(*) as n from kept"));
    QCOMPARE(q.fieldByName("N").asInteger(), 1);
}

// The build tool makes a database of page size 16384 and charset UTF8 from scripts given in order,
// replaces an earlier file, and leaves nothing behind when a script fails.
void TestFbScript::buildTool()
{
    const QString tool = TestEnv::buildDir() + QStringLiteral("/ostrel-dbbuild");
    if (!QFileInfo::exists(tool))
        QSKIP("ostrel-dbbuild is not built");
    const QString dir = dbTestEnv().root();
    // Ends the run through qFatal because QVERIFY returns without a value, which a lambda
    // returning the file name cannot do. The file is closed when f goes out of scope, so its text
    // is on disk before the tool starts.
    auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        return f.fileName();
    };
    const QString s1 = write(QStringLiteral("01.sql"), "create table ref (name varchar(20));");
    // Covers non-ASCII text and a quoted semicolon on the way through the tool. The Cyrillic name
    // sorts after 'b;c', so max(name) below returns it.
    const QString s2 = write(QStringLiteral("02.sql"), "insert into ref values ('Қазақстан'); insert into ref values ('b;c');");
    const QString bad = write(QStringLiteral("03.sql"), "insert into nowhere values (1);");
    const QString out = newDbPath(QStringLiteral("built.dat"));
    QFile::copy(s1, out); // an earlier file of that name is replaced

    QProcess p;
    // The output path comes first, then the scripts in the order they are to run.
    p.start(tool, {out, s1, s2});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    {
        FbDatabase db;
        db.attach(out);
        FbQuery q(db);
        q.execute(QStringLiteral("select count(*) as n, max(name) as m from ref"));
        QCOMPARE(q.fieldByName("N").asInteger(), 2);
        QCOMPARE(q.fieldByName("M").asString(), QStringLiteral("Қазақстан"));
        q.execute(QStringLiteral("select mon$page_size as ps from mon$database"));
        QCOMPARE(q.fieldByName("PS").asInteger(), 16384);
        q.execute(QStringLiteral("select rdb$character_set_name as cs from rdb$database"));
        QCOMPARE(q.fieldByName("CS").asString(), QStringLiteral("UTF8"));
    }

    const QString failed = newDbPath(QStringLiteral("failed.dat"));
    // The first script succeeds and the second fails, so the error comes after work on the
    // database has begun.
    p.start(tool, {failed, s1, bad});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("03.sql")) && err.contains(QLatin1String("NOWHERE")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(failed));
    // The wildcard also catches side files whose names begin with the output name.
    QVERIFY(QDir(dir).entryList({QStringLiteral("failed.dat*")}).isEmpty());

    // An output path without scripts is a usage error, told apart from a failed script by exit
    // code 2 instead of 1.
    p.start(tool, {out});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 2); // usage
}

// Without a runtime folder the engine's lock folder goes under the temp folder, which others
// can write to: a link planted there in advance must not be followed.
void TestFbScript::plantedLockFolderIsRefused()
{
    const QString tool = TestEnv::buildDir() + QStringLiteral("/ostrel-dbbuild");
    if (!QFileInfo::exists(tool))
        QSKIP("ostrel-dbbuild is not built");
    const QString tmp = dbTestEnv().root() + QStringLiteral("/tmp");
    const QString elsewhere = dbTestEnv().root() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(tmp) && QDir().mkpath(elsewhere));
    // The link bears the name the tool would use for its lock folder, with the user id at the end:
    // for uid 1000, tmp/firebird-1000 points to elsewhere.
    QVERIFY(QFile::link(elsewhere, tmp + QStringLiteral("/firebird-") + QString::number(getuid())));
    QFile script(tmp + QStringLiteral("/s.sql"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("create table t (n integer);");
    script.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables could steer the lock folder away from TMPDIR, so they are removed, in the
    // child's environment only.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    p.setProcessEnvironment(env);
    p.start(tool, {tmp + QStringLiteral("/out.dat"), script.fileName()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("lock folder")));
    // An empty target shows that nothing was written through the link before the tool gave up.
    QVERIFY(QDir(elsewhere).isEmpty());
}

// The database built from resources/sql opens through the layer, and the journal reads with
// the kinds and widths its grid expects.
void TestFbScript::shippedDatabaseOpens()
{
    const QString shipped = TestEnv::buildDir() + QStringLiteral("/ostrel.dat");
    if (!QFileInfo::exists(shipped))
        QSKIP("no ostrel.dat in the build folder");
    const QString path = newDbPath(QStringLiteral("shipped.dat"));
    QVERIFY(QFile::copy(shipped, path));
    // QFile::copy carries the permissions over, so a read-only original would give a copy that
    // cannot be written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    FbDatabase db;
    db.attach(path);
    FbDataSet journal(db);
    // The select yields a plain integer 0 for this column. Declaring it as a client field before
    // open is what makes field 0 report Boolean below.
    journal.addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);
    journal.setSelectSql(QStringLiteral("select 0 as BOOLEAN_IS_VICTIM, VWTESTRESULT.* from VWTESTRESULT order by processdate desc"));
    journal.open();
    QCOMPARE(journal.fieldCount(), 24);
    QCOMPARE(journal.field(0).kind(), FbFieldKind::Boolean);
    QCOMPARE(journal.fieldByName("LASTNAME").width(), 66);
    QCOMPARE(journal.fieldByName("PROCESSDATE").kind(), FbFieldKind::Timestamp);
    QCOMPARE(journal.fieldByName("BALL1").kind(), FbFieldKind::Integer);
    FbDataSet tests(db);
    tests.setSelectSql(QStringLiteral("select * from VWTESTLIST "));
    tests.open();
    QVERIFY(tests.findField(QStringLiteral("TESTNAME")));
}

DB_TEST_MAIN(TestFbScript)
#include "tst_fbscript.moc"
