// The copy of test-variant files into the program database: what goes in, what is refused
// or skipped, how each column class travels, and that a failed copy changes nothing.
#include "VariantFixture.h"

#include "FileConnection.h"
#include "foreigndb/ForeignDbReader.h"
#include "VariantImport.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"
#include "unitCrypt.h"
#include "tests/db/DbTestSupport.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QFile>
#include <QtTest>

using namespace VariantFixture;

// Checks the copy by running it between real databases: each test starts from a fresh copy of the
// program database, builds a source file from SQL statements or with the writer, runs the copy and
// asks both sides what they hold. The import() helper runs one copy over the shared reader and
// connection and leaves its statistics in m_stats. Tests of refusal or failure take the row counts
// before the run and demand the same counts after it. The outcome type is registered here so that
// it can be a column of the test data.
Q_DECLARE_METATYPE(VariantImport::Outcome)

namespace {

// Each entry ends in "=", while the statistics give the bare table name. The order matters to the
// tests: TBTESTTASK is the fourth entry, so its statistics are m_stats[3] and its progress calls
// begin with "4/6".
const QStringList kVariantTables = {QStringLiteral("TBTEST="),         QStringLiteral("TBMAKETINGROUP="),
                                    QStringLiteral("TBMAKET="),        QStringLiteral("TBTESTTASK="),
                                    QStringLiteral("TBTESTMATERIAL="), QStringLiteral("TBMAKETOFTASK=")};

// Turns the class into a word, so that the data rows can hold it as plain text and a mismatch is
// printed in readable form.
QString className(FbColumnClass c)
{
    switch (c) {
    case FbColumnClass::Id: return QStringLiteral("id");
    case FbColumnClass::Text: return QStringLiteral("text");
    case FbColumnClass::Integer: return QStringLiteral("integer");
    case FbColumnClass::Floating: return QStringLiteral("floating");
    case FbColumnClass::DateTime: return QStringLiteral("date-time");
    case FbColumnClass::Blob: return QStringLiteral("blob");
    case FbColumnClass::None: return QStringLiteral("none");
    }
    // Reached for a value that none of the cases names; the empty text equals no class word in the
    // data rows, so such a value fails the comparison.
    return QString();
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and, where there is a data table,
// around every row of it. The object itself lives through the whole run, so what its fields hold
// passes from one test to the next unless it is reset.
class TstVariantImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copiesEveryTable();
    void writtenVariantArrivesWhole();
    void progressRunsOverTablesAndRows();
    void reimportIsRefused();
    void onlyTheFirstTestDecidesRefusal();
    void variantWithoutContentIsRefused_data();
    void variantWithoutContentIsRefused();
    void presentRowsAreSkipped();
    void nullTakesTheDefault();
    void extraColumnsAreIgnored();
    void missingColumnChangesNothing();
    void failedRowStopsAndChangesNothing();
    void codeOfTheFileIsRefused_data();
    void codeOfTheFileIsRefused();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void columnClasses_data();
    void columnClasses();
    void createdFileOpensAgain();

private:
    QString newFile(const QStringList &sql);
    VariantImport::Outcome import(const QString &path, const QStringList &tables = kVariantTables);

    FbDatabase m_prog;
    // One reader serves all the tests, so a run that left it open would disturb the next one;
    // cleanup() checks this after each test.
    ForeignDbReader m_file;
    // Statistics of the latest import(), one entry per table in the order of the list. They are
    // empty after a run that threw, and the tests expect them empty after a refusal too.
    QVector<VariantImport::TableStats> m_stats;
    // Number in the name of the last file made. It is never reset, so two files made within one
    // test, or in different tests, do not share a name.
    int m_files = 0;
};

void TstVariantImport::init()
{
    const QString path = newDbPath(QStringLiteral("program.dat"));
    copyProgramDatabase(path);
    m_prog.attach(path);
}

// The detach comes first because a failed QVERIFY leaves the function at once, and init() must be
// able to attach m_prog again for the next test.
void TstVariantImport::cleanup()
{
    m_prog.detach();
    QVERIFY(!m_file.isOpen());
}

QString TstVariantImport::newFile(const QStringList &sql)
{
    const QString path = newDbPath(QStringLiteral("variant%1.ptd").arg(++m_files));
    makeFile(path, sql);
    return path;
}

// Runs one copy with a new VariantImport. The old statistics are cleared before the run and the
// new ones taken after it, so an exception from run() passes to the caller with m_stats empty and
// not with figures of an earlier file.
VariantImport::Outcome TstVariantImport::import(const QString &path, const QStringList &tables)
{
    VariantImport imp(m_file, m_prog);
    m_stats.clear();
    const VariantImport::Outcome o = imp.run(path, tables);
    m_stats = imp.stats();
    return o;
}

void TstVariantImport::copiesEveryTable()
{
    // 300000 is the length of the sound in the material; the content read back is compared further
    // down with soundData(300000).
    const QString path = newFile(sampleRows('1', 300000));
    QCOMPARE(import(path), VariantImport::Outcome::Copied);
    QCOMPARE(tableCounts(m_prog), QStringLiteral("TBTEST=1;TBMAKETINGROUP=1;TBMAKET=1;TBTESTTASK=3;TBTESTMATERIAL=1;TBMAKETOFTASK=3"));
    QCOMPARE(m_stats.size(), 6);
    QCOMPARE(m_stats[3].table, QStringLiteral("TBTESTTASK"));
    QCOMPARE(m_stats[3].inserted, 3);

    // Every value as it was in the file: ids as the same 16 bytes, texts, times, blobs.
    FbDatabase file;
    file.attach(path);
    // The same text is run on both databases, so a row order must be the same in both. The selects
    // from tasks and links sort for that reason; the others read tables that hold a single row
    // here.
    const QStringList probes = {
        QStringLiteral("select id, name, dateofcreate, opened, maketingroupids from tbtest"),
        QStringLiteral("select id, levelid from tbmaketingroup"),
        QStringLiteral("select id, code, maketgroupid from tbmaket"),
        QStringLiteral("select id, num, keyanswer, question, answera, groupid, testmaterialid from tbtesttask order by num"),
        QStringLiteral("select id, contenttype, content from tbtestmaterial"),
        QStringLiteral("select maketid, testtaskid from tbmaketoftask order by testtaskid"),
    };
    for (const QString &sql : probes) {
        FbQuery a(file), b(m_prog);
        a.execute(sql);
        b.execute(sql);
        int rows = 0;
        // Both queries step together, the file's rows leading. If the program database has fewer
        // rows, the check at the top of the body fails before a field of a missing row is
        // compared.
        for (; !a.eof(); a.next(), b.next(), ++rows) {
            QVERIFY2(!b.eof(), qPrintable(sql));
            for (int c = 0; c < a.fieldCount(); ++c)
                QVERIFY2(a.field(c).value() == b.field(c).value(), qPrintable(sql + QStringLiteral(" / ") + a.field(c).name()));
        }
        QVERIFY2(b.eof() || !b.next(), qPrintable(sql));
        // Without this, a select that finds nothing in the file would pass with no value compared.
        QVERIFY(rows > 0);
    }
    file.detach();
    // This compares with the generated bytes and not with the file, so an error made alike in
    // writing and reading the file would show here.
    QCOMPARE(scalar(m_prog, QStringLiteral("select content from tbtestmaterial")).toByteArray(), soundData(300000));
    QCOMPARE(scalar(m_prog, QStringLiteral("select uuid_to_char(id) from tbtest")).toString(), sampleTestId('1'));
}

void TstVariantImport::writtenVariantArrivesWhole()
{
    // A variant file as the writer makes them: two levels, three variants, a task shared by
    // two variants, key answers enciphered with their task's id.
    VariantSpec spec;
    spec.testName = QStringLiteral("Пробный 'тест'");
    PtdMaterial text;
    text.content = plainTextToRtf(QStringLiteral("Текст"));
    spec.materials = {text};
    const QStringList keys = {QStringLiteral("A"), QStringLiteral("В"), QStringLiteral("c"), QStringLiteral("D")};
    // Gives the four tasks numbers 1 to 4 and the sections 1, 2, 3 and again 1. The last task
    // alone points at the material, by its index 0 in spec.materials.
    for (int i = 0; i < keys.size(); ++i) {
        PtdTask t;
        t.num = i + 1;
        t.sectionId = PtdReference::sectionId(i % 3 + 1);
        t.material = i == 3 ? 0 : -1;
        t.keyAnswer = keys[i];
        t.question = plainTextToRtf(QStringLiteral("Вопрос %1").arg(i + 1));
        spec.tasks << t;
    }
    PtdVariantGroup a1, b1;
    a1.levelId = PtdReference::levelId(QStringLiteral("A1"));
    // The numbers in braces are indexes into spec.tasks, so task 1 belongs to both variants of
    // this group.
    a1.variants = {PtdVariant{QString(), QStringLiteral("1"), {0, 1}}, PtdVariant{QString(), QStringLiteral("2"), {2, 1}}};
    b1.levelId = PtdReference::levelId(QStringLiteral("B1"));
    b1.variants = {PtdVariant{QString(), QStringLiteral("1"), {3}}};
    spec.groups = {a1, b1};
    // The ids have to be in the spec before the file is written: the loop at the end looks up each
    // task by t.id and derives the key of its answer from it.
    assignPtdIds(spec);
    const QString path = newDbPath(QStringLiteral("written.ptd"));
    // The file also gets a column that the program database does not need, and the copy has to
    // succeed in spite of it.
    writePtd(spec, path, {{QStringLiteral("alter table tbtesttask add difficulty double precision")}});

    QCOMPARE(import(path), VariantImport::Outcome::Copied);
    // The links are counted per variant: {0, 1}, {2, 1} and {3} make 2 + 2 + 1 = 5, while the
    // shared task is stored once, which leaves 4 tasks.
    QCOMPARE(tableCounts(m_prog), QStringLiteral("TBTEST=1;TBMAKETINGROUP=2;TBMAKET=3;TBTESTTASK=4;TBTESTMATERIAL=1;TBMAKETOFTASK=5"));
    QCOMPARE(scalar(m_prog, QStringLiteral("select maketingroupids from tbtest")).toString(), ptdMaketInGroupIds(spec));
    for (const PtdTask &t : std::as_const(spec.tasks)) {
        FbQuery q(m_prog);
        q.setSql(QStringLiteral("select keyanswer from tbtesttask where id = char_to_uuid(:ID)"));
        q.setParam(QStringLiteral("ID"), t.id);
        q.execute();
        QVERIFY2(!q.eof(), qPrintable(t.id));
        // The key comes from the task's own id, so the answer becomes readable again when both the
        // id and the enciphered bytes have arrived unchanged and in the same row.
        QCOMPARE(DecipherBlob(KeyTextFromId(t.id), q.field(0).asBytes()), t.keyAnswer);
        q.close();
    }
}

void TstVariantImport::progressRunsOverTablesAndRows()
{
    // The importer is made here and not through import(), because the callback has to be set
    // before run() starts.
    const QString path = newFile(sampleRows('1'));
    VariantImport imp(m_file, m_prog);
    QStringList seen;
    imp.progress = [&](int table, int count, int row) { seen << QStringLiteral("%1/%2:%3").arg(table).arg(count).arg(row); };
    imp.run(path, kVariantTables);
    // Tables and rows are both counted from 1, and the row count starts again with each table.
    // There is a call for each row: the three tasks give 4/6:1, 4/6:2 and 4/6:3.
    QCOMPARE(seen, QStringList({QStringLiteral("1/6:1"), QStringLiteral("2/6:1"), QStringLiteral("3/6:1"),
                                QStringLiteral("4/6:1"), QStringLiteral("4/6:2"), QStringLiteral("4/6:3"),
                                QStringLiteral("5/6:1"), QStringLiteral("6/6:1"), QStringLiteral("6/6:2"),
                                QStringLiteral("6/6:3")}));
}

void TstVariantImport::reimportIsRefused()
{
    QCOMPARE(import(newFile(sampleRows('1'))), VariantImport::Outcome::Copied);
    // Taken after the first copy, so the refused second file is measured against a database that
    // already holds the test.
    const QString before = tableCounts(m_prog);
    // The same test again, now with a task more: nothing of it goes in.
    QStringList rows = sampleRows('1');
    rows << QStringLiteral("insert into tbtesttask (id, num) values (%1, 9)").arg(uuid(sampleTaskId('1', 9)));
    QCOMPARE(import(newFile(rows)), VariantImport::Outcome::AlreadyImported);
    QCOMPARE(tableCounts(m_prog), before);
    QVERIFY(m_stats.isEmpty());
}

void TstVariantImport::onlyTheFirstTestDecidesRefusal()
{
    QCOMPARE(import(newFile(sampleRows('2'))), VariantImport::Outcome::Copied);
    // A new test first, then the one already here: the file goes in, the known test row is
    // skipped like any present key.
    QStringList rows = sampleRows('1');
    // The first statement of the sample is the one that inserts the test row. Added at the end, it
    // puts the known test behind the new one and brings none of its groups or tasks along.
    rows << sampleRows('2').first();
    QCOMPARE(import(newFile(rows)), VariantImport::Outcome::Copied);
    QCOMPARE(scalar(m_prog, QStringLiteral("select count(*) from tbtest")).toInt(), 2);
    // Two test rows are read; one is new and one is skipped, so rows counts the skipped ones too.
    QCOMPARE(m_stats[0].rows, 2);
    QCOMPARE(m_stats[0].skipped, 1);
}

void TstVariantImport::variantWithoutContentIsRefused_data()
{
    // Statements run on a whole sample file to take something out of it.
    QTest::addColumn<QStringList>("cut");
    QTest::addColumn<VariantImport::Outcome>("outcome");
    QTest::newRow("no test") << QStringList{QStringLiteral("delete from tbtest")} << VariantImport::Outcome::NoTest;
    // The group row stays but has no level. The next data row removes the group altogether, and
    // both must end in the same outcome.
    QTest::newRow("no level") << QStringList{QStringLiteral("update tbmaketingroup set levelid = null")}
                              << VariantImport::Outcome::NoLevel;
    QTest::newRow("no variant group") << QStringList{QStringLiteral("delete from tbmaketingroup")}
                                      << VariantImport::Outcome::NoLevel;
    QTest::newRow("no variant") << QStringList{QStringLiteral("delete from tbmaket")} << VariantImport::Outcome::NoVariant;
    QTest::newRow("no tasks") << QStringList{QStringLiteral("delete from tbmaketoftask"), QStringLiteral("delete from tbtesttask")}
                              << VariantImport::Outcome::NoTasks;
    // Links without tasks here, tasks without links in the next row: neither table alone is
    // enough, a variant must reach a task that exists.
    QTest::newRow("links to no task") << QStringList{QStringLiteral("delete from tbtesttask")} << VariantImport::Outcome::NoTasks;
    QTest::newRow("tasks of no variant") << QStringList{QStringLiteral("delete from tbmaketoftask")}
                                         << VariantImport::Outcome::NoTasks;
}

void TstVariantImport::variantWithoutContentIsRefused()
{
    QFETCH(QStringList, cut);
    QFETCH(VariantImport::Outcome, outcome);
    const QString before = tableCounts(m_prog);
    // The cutting statements follow the sample rows, since before them there would be nothing to
    // delete or change.
    QCOMPARE(import(newFile(sampleRows('1') + cut)), outcome);
    QCOMPARE(tableCounts(m_prog), before);
    QVERIFY(m_stats.isEmpty());
}

void TstVariantImport::presentRowsAreSkipped()
{
    // Two of the file's tasks (shared with another test) are here already, with other content.
    run(m_prog, {QStringLiteral("insert into tbtesttask (id, num) values (%1, 71)").arg(uuid(sampleTaskId('1', 1))),
                 QStringLiteral("insert into tbtesttask (id, num) values (%1, 73)").arg(uuid(sampleTaskId('1', 3)))});
    QCOMPARE(import(newFile(sampleRows('1'))), VariantImport::Outcome::Copied);
    QCOMPARE(m_stats[3].rows, 3);
    // Of tasks 1, 2 and 3, the first and third are here already, so task 2 alone is inserted.
    QCOMPARE(m_stats[3].inserted, 1);
    QCOMPARE(m_stats[3].skipped, 2);
    // Numbers 71 and 73 are still there, so a skipped row is not updated from the file either. The
    // inner select sorts, which gives list() a fixed order to join.
    QCOMPARE(scalar(m_prog, QStringLiteral("select list(num) from (select num from tbtesttask order by num)")).toString(),
             QStringLiteral("2,71,73"));
    QCOMPARE(tableCounts(m_prog), QStringLiteral("TBTEST=1;TBMAKETINGROUP=1;TBMAKET=1;TBTESTTASK=3;TBTESTMATERIAL=1;TBMAKETOFTASK=3"));
}

void TstVariantImport::nullTakesTheDefault()
{
    const QString id = sampleTestId('5');
    // Takes the place of the sample's own test row, which mid(1) drops; the other rows of the
    // sample stay, so the file still has the content that the copy asks for.
    const QString path = newFile(QStringList{QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) "
                                                            "values (%1, null, null, null, null)").arg(uuid(id))}
                                 + sampleRows('5').mid(1));
    // The time is asked of the database server and not of the test program, so it comes from the
    // same clock as the default. The comparison below allows one second of difference.
    const QDateTime before = scalar(m_prog, QStringLiteral("select current_timestamp from rdb$database")).toDateTime();
    import(path);
    FbQuery q(m_prog);
    q.execute(QStringLiteral("select name, dateofcreate, opened, maketingroupids from tbtest"));
    QVERIFY(!q.eof());
    QVERIFY(q.fieldByName(QStringLiteral("NAME")).isNull());            // no default: NULL
    QVERIFY(q.fieldByName(QStringLiteral("DATEOFCREATE")).asDateTime() >= before.addSecs(-1)); // CURRENT_TIMESTAMP
    // The file held NULL here, so the "T" can come from nowhere but the default of the program
    // database's column.
    QCOMPARE(q.fieldByName(QStringLiteral("OPENED")).asString(), QStringLiteral("T"));
    QVERIFY(q.fieldByName(QStringLiteral("MAKETINGROUPIDS")).isNull());
    q.close();
}

void TstVariantImport::extraColumnsAreIgnored()
{
    // The extra columns cover a text with a default, a number and a blob, in three different
    // tables, the link table among them.
    QStringList sql = {QStringLiteral("alter table tbtest add extra varchar(10) default 'x'"),
                       QStringLiteral("alter table tbtesttask add weight bigint"),
                       QStringLiteral("alter table tbmaketoftask add note blob")};
    sql << sampleRows('1');
    QCOMPARE(import(newFile(sql)), VariantImport::Outcome::Copied);
    QCOMPARE(tableCounts(m_prog), QStringLiteral("TBTEST=1;TBMAKETINGROUP=1;TBMAKET=1;TBTESTTASK=3;TBTESTMATERIAL=1;TBMAKETOFTASK=3"));
}

void TstVariantImport::missingColumnChangesNothing()
{
    // The variants' table lacks its code: the copy stops there, after two tables were done,
    // and the program database is left as it was.
    QStringList sql = sampleRows('1');
    sql << QStringLiteral("alter table tbmaket drop code");
    const QString path = newFile(sql);
    const QString before = tableCounts(m_prog);
    // Written out instead of using the throw macro, because the text of the error is examined: it
    // has to name the column that is missing.
    try {
        import(path);
        QFAIL("the import went through");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(QLatin1String("CODE"), Qt::CaseInsensitive), qPrintable(e.text()));
    }
    QCOMPARE(tableCounts(m_prog), before);
    QVERIFY(!m_file.isOpen());
    // The connection is free for the next file.
    QCOMPARE(import(newFile(sampleRows('1'))), VariantImport::Outcome::Copied);
}

void TstVariantImport::failedRowStopsAndChangesNothing()
{
    // A task whose number is no number for the program database: every row before it,
    // committed nowhere yet, goes back out.
    QStringList sql = {QStringLiteral("alter table tbtesttask alter num type varchar(20)")};
    sql << sampleRows('1');
    sql << QStringLiteral("update tbtesttask set num = 'seven' where id = %1").arg(uuid(sampleTaskId('1', 2)));
    const QString path = newFile(sql);
    const QString before = tableCounts(m_prog);
    QVERIFY_THROWS_EXCEPTION(FbError, import(path));
    QCOMPARE(tableCounts(m_prog), before);
}

void TstVariantImport::codeOfTheFileIsRefused_data()
{
    // Tables that would run the file's own code while their rows are read.
    QTest::addColumn<QStringList>("sql");
    // The rows move to an ordinary table and a view takes over the old name with the same columns.
    // A select by name would find the right data, so the refusal has to come from what the table
    // is.
    QTest::newRow("view") << QStringList{
        QStringLiteral("create table tbmaket_rows (id char(16) character set octets, code varchar(20), maketgroupid char(16) character set octets)"),
        QStringLiteral("insert into tbmaket_rows select id, code, maketgroupid from tbmaket"),
        QStringLiteral("drop table tbmaket"),
        QStringLiteral("create view tbmaket (id, code, MAKETGROUPID) as select id, code, maketgroupid from tbmaket_rows")};
    // The column keeps its name and gives a usable number, 36 for every task, the length of an id
    // written as text. Neither a missing column nor a failed conversion can therefore be the cause
    // of the error.
    QTest::newRow("computed column") << QStringList{
        QStringLiteral("alter table tbtesttask drop num"),
        QStringLiteral("alter table tbtesttask add num computed by (char_length(uuid_to_char(id)))")};
}

void TstVariantImport::codeOfTheFileIsRefused()
{
    QFETCH(QStringList, sql);
    const QString path = newFile(sampleRows('1') + sql);
    const QString before = tableCounts(m_prog);
    QVERIFY_THROWS_EXCEPTION(FbError, import(path));
    QCOMPARE(tableCounts(m_prog), before);
}

void TstVariantImport::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::newRow("missing") << QByteArray();
    // Empty but not null, so a file of zero bytes is made, unlike the row above, where the path
    // leads to no file.
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("text") << QByteArray("this is not a database\n");
    QByteArray junk(64 * 1024, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char(i * 7 + 3);
    QTest::newRow("junk") << junk;
    // A real database cut short.
    QTest::newRow("truncated") << QByteArray("truncated");
}

void TstVariantImport::unreadableFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QString path = newDbPath(QStringLiteral("bad.ptd"));
    // This row is known by its tag. Its content is never written; a sample file is made instead
    // and cut to a third of its length.
    if (QByteArray(QTest::currentDataTag()) == "truncated") {
        path = newFile(sampleRows('1'));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 3));
    } else if (!content.isNull()) {
        // The file object ends with this block, which flushes and closes the file before the
        // import opens it. With null content neither branch runs and nothing is created.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString before = tableCounts(m_prog);
    try {
        import(path);
        QFAIL("the import went through");
    } catch (const FbError &e) {
        // The kind of damage decides the wording, so the test asks just for an FbError with some
        // text to show.
        QVERIFY(!e.text().trimmed().isEmpty());
    }
    QCOMPARE(tableCounts(m_prog), before);
    QVERIFY(!m_file.isOpen());
}

void TstVariantImport::columnClasses_data()
{
    QTest::addColumn<QString>("type");     // column type, the same in both databases
    QTest::addColumn<QString>("literal");  // value in the file
    QTest::addColumn<QString>("klass");    // class of the program database's column
    QTest::addColumn<QString>("probe");    // how to read the column back (v is the column)
    QTest::addColumn<QString>("expected"); // what the program database then reads; empty: as the file

    const QString v = QStringLiteral("v");
    // Reading the value as text compares all its digits, or the fractions of a second, as the
    // server writes them, with no rounding on the way through a double or a Qt time.
    const QString exact = QStringLiteral("cast(v as varchar(60))");
    QTest::newRow("uuid") << "CHAR(16) CHARACTER SET OCTETS" << "char_to_uuid('0E984725-C51C-4BF4-9960-E1C80E27ABA0')"
                          << "id" << "uuid_to_char(v)" << "0E984725-C51C-4BF4-9960-E1C80E27ABA0";
    // Sixteen characters without a character set count as an id, like the octets above, while the
    // WIN1251 column of the same length further down is text.
    QTest::newRow("char16 none") << "CHAR(16) CHARACTER SET NONE" << "'ABCDEFGHIJKLMNOP'" << "id" << v << "";
    QTest::newRow("varchar utf8") << "VARCHAR(16) CHARACTER SET UTF8" << "'Қазақ ''тілі'''" << "text" << v << "";
    QTest::newRow("char win1251") << "CHAR(16) CHARACTER SET WIN1251" << "'Привет'" << "text" << v << "";
    QTest::newRow("smallint") << "SMALLINT" << "-32768" << "integer" << v << "";
    QTest::newRow("integer") << "INTEGER" << "2147483647" << "integer" << v << "";
    QTest::newRow("numeric 9,0") << "NUMERIC(9,0)" << "-123456789" << "integer" << v << "";
    // The two decimals make the difference: NUMERIC(9,0) in the row above has the class integer,
    // this one floating.
    QTest::newRow("numeric 9,2") << "NUMERIC(9,2)" << "1234567.89" << "floating" << exact << "";
    QTest::newRow("decimal 18,6") << "DECIMAL(18,6)" << "12345.123456" << "floating" << exact << "";
    QTest::newRow("double") << "DOUBLE PRECISION" << "1.5e300" << "floating" << v << "";
    QTest::newRow("float") << "FLOAT" << "0.25" << "floating" << v << "";
    QTest::newRow("date") << "DATE" << "'2026-02-28'" << "date-time" << exact << "";
    QTest::newRow("time") << "TIME" << "'23:59:58.123'" << "date-time" << exact << "";
    QTest::newRow("timestamp") << "TIMESTAMP" << "'2026-12-31 23:59:59.999'" << "date-time" << exact << "";
    QTest::newRow("blob") << "BLOB SUB_TYPE 0" << "x'00FF10807F'" << "blob" << v << "";
    QTest::newRow("text blob") << "BLOB SUB_TYPE 1" << "'текст'" << "blob" << "cast(v as varchar(40))" << "";
    // This is 2 to the power of 53 plus 1, the first whole number that a double cannot hold; sent
    // through one it would come back as 9007199254740992. A column of class none must still arrive
    // exactly.
    QTest::newRow("bigint") << "BIGINT" << "9007199254740993" << "none" << exact << "9007199254740993";
    QTest::newRow("numeric 18,4") << "NUMERIC(18,4)" << "12345678901234.5678" << "none" << exact << "12345678901234.5678";
    QTest::newRow("numeric 18,0") << "NUMERIC(18,0)" << "-999999999999999999" << "none" << exact << "-999999999999999999";
    QTest::newRow("decimal 10,2") << "DECIMAL(10,2)" << "12345678.91" << "none" << exact << "12345678.91";
    QTest::newRow("boolean") << "BOOLEAN" << "true" << "none" << exact << "TRUE";
    // The expected value is written out because the file keeps its explicit NULL; reading the file
    // would not give the 7 that the program database puts in.
    QTest::newRow("null, default") << "INTEGER DEFAULT 7" << "null" << "integer" << v << "7";
    // The probe turns NULL into a word, since an empty expected text would mean a comparison with
    // the file.
    QTest::newRow("null, no default") << "TIMESTAMP" << "null" << "date-time" << "coalesce(cast(v as varchar(30)), 'NULL')" << "NULL";
    QTest::newRow("null bigint, default") << "BIGINT DEFAULT 5000000000" << "null" << "none" << exact << "5000000000";
}

void TstVariantImport::columnClasses()
{
    QFETCH(QString, type);
    QFETCH(QString, literal);
    QFETCH(QString, klass);
    QFETCH(QString, probe);
    QFETCH(QString, expected);

    // Static, so the count goes on from one data row to the next and each column type gets a table
    // name of its own.
    static int n = 0;
    const QString table = QStringLiteral("TK%1").arg(++n);
    const QStringList ddl = {QStringLiteral("create table %1 (id integer not null primary key, v %2)").arg(table, type)};
    // Both databases get the same table, so any difference in what is read back comes from the
    // copy and not from the column types.
    run(m_prog, ddl);
    const QString path = newFile(ddl + QStringList{QStringLiteral("insert into %1 (id, v) values (1, %2)").arg(table, literal)});

    FbTransaction tr(m_prog);
    FbStatement st(m_prog);
    // The statement is prepared but not executed, as the description of its columns is all that is
    // needed. It is freed and its transaction ended before the import uses the same connection.
    st.prepare(tr, QStringLiteral("select v from ") + table);
    QCOMPARE(className(st.columns().at(0).columnClass()), klass);
    st.free();
    tr.rollback();

    // No test, level or task is put into this file and still the outcome is Copied, so a list
    // without the variant tables is not held to the demands on a variant's content.
    QCOMPARE(import(path, {table + QLatin1Char('=')}), VariantImport::Outcome::Copied);
    QCOMPARE(m_stats.at(0).inserted, 1);
    const QString read = QStringLiteral("select %1 from %2").arg(probe, table);
    const QVariant got = scalar(m_prog, read);
    if (expected.isEmpty()) {
        // The file is attached directly after the import is done with it, and the same probe is
        // run on both sides, so the two results have the same form.
        FbDatabase file;
        file.attach(path);
        const QVariant want = scalar(file, read);
        file.detach();
        QCOMPARE(got, want);
    } else {
        QCOMPARE(got.toString(), expected);
    }
}

void TstVariantImport::createdFileOpensAgain()
{
    // The connection also makes files (results files): page size 16384, character set UTF8,
    // and a made file opens again through the same connection.
    const QString path = newDbPath(QStringLiteral("created.vmr"));
    FileConnection conn;
    conn.create(path);
    {
        // The session lasts until the end of this block; the check after it expects the connection
        // to be closed by then.
        FileConnection::Session session(conn);
        conn.pFIBScripter1.setScript(QStringLiteral("create table t (id integer, name varchar(10));\n"
                                                      "insert into t values (1, 'Әлия');"));
        conn.pFIBScripter1.execute();
    }
    QVERIFY(!conn.isOpen());
    conn.open(path);
    FileConnection::Session session(conn);
    FbQuery &q = conn.pFIBDataSet1;
    // One row answers all three questions. The inner select of the name works as a single value
    // because the script put exactly one row into the table, and trim() takes off the padding of
    // the system column.
    q.execute(QStringLiteral("select mon$page_size, (select trim(rdb$character_set_name) from rdb$database), "
                             "(select name from t) from mon$database"));
    QCOMPARE(q.field(0).asInteger(), 16384);
    QCOMPARE(q.field(1).asString(), QStringLiteral("UTF8"));
    QCOMPARE(q.field(2).asString(), QStringLiteral("Әлия"));
    // Closed by hand while the session is still alive; the session ends later, when the function
    // returns.
    q.close();
}

DB_TEST_MAIN(TstVariantImport)
#include "tst_variantimport.moc"
