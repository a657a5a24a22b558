// Results files written from the program database and answers files read back into it, on
// real database files: the tables and rows of a results file, its replacement as a whole, the
// working database refused as its target, long id lists, long names and chains of links, what
// a killed export left behind; the flags of an answers file, files that must change nothing
// (also for a fault in a late row, and files that name other files), and a round trip through
// isql-fb.
#include "../import/OtherFilesFixture.h"
#include "core/unitSettings.h"
#include "../results/ResultsFixture.h"

#include "AnswersFile.h"
#include "FileConnection.h"
#include "foreigndb/ForeignDbReader.h"
#include "ResultsExport.h"
#include "UnfinishedFiles.h"
#include "support/Owners.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "db/FbStatement.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

#include <unistd.h>

using namespace ResultsFixture;

namespace {

// Ids of the rows that init() inserts: three examinees and four results. Their order matters: they
// sort by id in the order of their names, which the selects with "order by id" rely on, and the
// last digit of a result's id is its number, which flags() prints.
const QString A = QStringLiteral("66666666-0000-4000-8000-00000000000A");
const QString B = QStringLiteral("66666666-0000-4000-8000-00000000000B");
const QString C = QStringLiteral("66666666-0000-4000-8000-00000000000C");
const QString R1 = QStringLiteral("77777777-0000-4000-8000-000000000001");
const QString R2 = QStringLiteral("77777777-0000-4000-8000-000000000002");
const QString R3 = QStringLiteral("77777777-0000-4000-8000-000000000003");
const QString R4 = QStringLiteral("77777777-0000-4000-8000-000000000004");
// An id that init() does not insert, for a row of an answers file that matches no result.
const QString Unknown = QStringLiteral("77777777-0000-4000-8000-0000000000FF");

// The connection of the program itself. Files under test are attached through a separate
// FbDatabase, so a comparison really reads both sides.
FbDatabase &program()
{
    return dtmdFireBird->Connection;
}

// Every row of a select on any database, each as its list of values.
QList<QVariantList> rowsOf(FbDatabase &db, const QString &sql)
{
    QList<QVariantList> out;
    FbQuery q(db);
    for (q.execute(sql); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).value();
        out << row;
    }
    return out;
}

// Takes the first value of each row that rowsOf() returns, as text; any further columns of the
// select are ignored.
QStringList column(FbDatabase &db, const QString &sql)
{
    QStringList out;
    for (const QVariantList &r : rowsOf(db, sql))
        out << r.value(0).toString();
    return out;
}

// The acceptance flags of R1..R4 as "R1=0 R2=1 ...".
QString flags()
{
    QStringList out;
    for (const QVariantList &r : rows(QStringLiteral("select uuid_to_char(id), acptd from tsresult order by id")))
        out << QStringLiteral("R%1=%2").arg(r[0].toString().right(1), r[1].toString());
    return out.join(QLatin1Char(' '));
}

// The user tables of a database file, one line per column: "TABLE.COLUMN TYPE[ NOT NULL]".
QStringList layout(FbDatabase &db)
{
    // The description comes from Firebird's system tables: rdb$relation_fields gives names, order
    // and NOT NULL, and rdb$fields the type behind each column. The condition on the system flag
    // leaves out the tables of Firebird itself.
    QStringList out;
    const auto cols = rowsOf(db, QStringLiteral(
        "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$character_length, "
        "coalesce(f.rdb$character_set_id, -1), coalesce(rf.rdb$null_flag, 0), coalesce(f.rdb$field_sub_type, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where coalesce(r.rdb$system_flag, 0) = 0 order by 1, rf.rdb$field_position"));
    for (const QVariantList &c : cols) {
        QString type;
        // These are the type codes of rdb$field_type. A code without a case comes out as "type N"
        // and so fails the comparison instead of passing unseen.
        switch (c[2].toInt()) {
        // Character set 1 is OCTETS, plain bytes, so an id column reads "CHAR(16) OCTETS".
        case 14: type = QStringLiteral("CHAR(%1)%2").arg(c[3].toInt()).arg(c[4].toInt() == 1 ? " OCTETS" : ""); break;
        // Character set 4 is UTF8, the expected one, so it is another set that gets spelled out
        // and makes the line differ.
        case 37: type = QStringLiteral("VARCHAR(%1)%2").arg(c[3].toInt()).arg(c[4].toInt() == 4 ? "" : " not UTF8"); break;
        case 8: type = QStringLiteral("INTEGER"); break;
        case 10: type = QStringLiteral("FLOAT"); break;
        case 35: type = QStringLiteral("TIMESTAMP"); break;
        // The sub type is part of the line because it separates binary blobs, 0, from text blobs,
        // 1.
        case 261: type = QStringLiteral("BLOB SUB_TYPE %1").arg(c[6].toInt()); break;
        default: type = QStringLiteral("type %1").arg(c[2].toInt());
        }
        out << c[0].toString() + QLatin1Char('.') + c[1].toString() + QLatin1Char(' ') + type
                   + (c[5].toInt() ? QStringLiteral(" NOT NULL") : QString());
    }
    return out;
}

// What layout() must return for a results file, in the same order: tables by name, columns by
// their position. A column added to the export has to be added here at its own place, not at the
// end.
QStringList expectedLayout()
{
    QStringList l{"TSMEMBER.ID CHAR(16) OCTETS NOT NULL", "TSMEMBER.IIN VARCHAR(80)", "TSMEMBER.LASTNAME VARCHAR(264)",
                  "TSMEMBER.FIRSTNAME VARCHAR(264)", "TSMEMBER.MIDDLENAME VARCHAR(264)", "TSMEMBER.PASSWD VARCHAR(264)",
                  "TSMEMBER.CATEGORYID CHAR(16) OCTETS", "TSMEMBER.REGIONID CHAR(16) OCTETS",
                  "TSRESULT.ID CHAR(16) OCTETS NOT NULL", "TSRESULT.MEMBERID CHAR(16) OCTETS",
                  "TSRESULT.TESTID CHAR(16) OCTETS", "TSRESULT.MAKETID CHAR(16) OCTETS", "TSRESULT.MAKETNUM VARCHAR(520)",
                  "TSRESULT.LEVELID CHAR(16) OCTETS"};
    for (const char *c : {"BALL1", "BALL2", "BALL3"})
        l << QStringLiteral("TSRESULT.%1 INTEGER").arg(QLatin1String(c));
    l << QStringLiteral("TSRESULT.PROCESSDATE TIMESTAMP");
    for (const char *c : {"ASKCNT1", "ASKCNT2", "ASKCNT3"})
        l << QStringLiteral("TSRESULT.%1 INTEGER").arg(QLatin1String(c));
    for (const char *c : {"ANSWERS1", "ANSWERS2", "ANSWERS3", "KEYANS1", "KEYANS2", "KEYANS3"})
        l << QStringLiteral("TSRESULT.%1 BLOB SUB_TYPE 0").arg(QLatin1String(c));
    l << QStringLiteral("TSRESULT.ACPTD INTEGER") << QStringLiteral("TSRESULT.CERTIFIED VARCHAR(88)")
      << QStringLiteral("TSRESULT.CERTIFPRINTED VARCHAR(88)");
    return l;
}

// Makes the text between the brackets of an IN list. Each id goes through uuid(), since the id
// columns hold 16 bytes and not the text of the id.
QString idList(const QStringList &ids)
{
    QStringList items;
    for (const QString &id : ids)
        items << uuid(id);
    return items.join(QStringLiteral(", "));
}

// A database file made by SQL, each statement committed on its own.
void makeDatabase(const QString &path, const QStringList &sql, int pageSize = 16384)
{
    FbDatabase db;
    db.create(path, pageSize);
    for (const QString &s : sql) {
        // Firebird lets a new table be used only after its creation is committed, so the inserts
        // that follow a "create table" depend on this one-by-one execution.
        FbQuery q(db);
        q.execute(s);
    }
}

// A file that cannot be opened gives an empty array, just like an empty file.
// errorLeavesNoPartialFile() makes use of this: a file missing before and after compares as equal.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One program database serves all the tests: initTestCase() sets it up once, and init() puts the
// same four results back before every test and every data row. Exports mostly go through
// exportTo(), answers files through applyAnswersFile(). init() resets the rows but not the rest,
// so a test that looks for Russian words sets CurrentLanguage itself, and one that adds a table or
// a trigger has to deal with it itself.
class TestResultsFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { tearDown(); }
    void init();

    void writesTheChosenRows();
    void secondExportReplacesTheFile();
    void errorLeavesNoPartialFile_data();
    void errorLeavesNoPartialFile();
    void fileUnderWayIsNoted();
    void leftoversOfEndedExports_data();
    void leftoversOfEndedExports();
    void longTargetNames_data();
    void longTargetNames();
    void engineErrorNamesTheUsersFile();
    void chainsOfLinks_data();
    void chainsOfLinks();
    void programDatabaseRefusedAsTarget_data();
    void programDatabaseRefusedAsTarget();
    void targetThatCannotBeWritten_data();
    void targetThatCannotBeWritten();
    void moreIdsThanOneInList();
    void otherColumnKinds();
    void answersFileSetsFlags();
    void hostileAnswersFileChangesNothing_data();
    void hostileAnswersFileChangesNothing();
    void lateFaultAppliesNothing_data();
    void lateFaultAppliesNothing();
    void roundTripThroughIsql();

private:
    // A fresh folder for one test's files.
    QString folder();
    void exportTo(const QString &path, const QStringList &members, const QStringList &results,
                  std::function<void(int, int, int)> progress = {});

    // Lent to each ResultsExport in turn, so an export has to leave it closed, also after an
    // error.
    FileConnection m_file;
    ForeignDbReader m_reader; // answers files are read through the reader process
    // Number of the last folder made by folder(); it runs on through all tests and data rows.
    int m_folders = 0;
};

void TestResultsFiles::initTestCase()
{
    setUp();
    // The program's data folder, where unfinished results files are noted.
    DataDir = env().root() + QStringLiteral("/data/");
    QDir().mkpath(DataDir);
}

// Puts back the state that the tests compare with: R1 and R2 belong to A, R3 to B and R4 to C. The
// names bring Kazakh letters and an apostrophe, so a wrong character set or a name pasted unquoted
// into SQL would show up.
void TestResultsFiles::init()
{
    clearResults();
    addMember(A, QStringLiteral("Әлиева"), QStringLiteral("Гүлнар"));
    addMember(B, QStringLiteral("O'Brien"), QStringLiteral("Ян"));
    addMember(C, QStringLiteral("Третьякова"));
    const auto result = [](const QString &id, const QString &member, const QString &answers) {
        Result r;
        r.id = id;
        r.memberId = member;
        r.ball[0] = 3;
        r.askcnt[0] = 5;
        r.answers[0] = answers;
        r.keys[0] = QStringLiteral("ABCDA");
        r.answers[2] = QStringLiteral("ВБ"); // Cyrillic letters as a sitting may leave them
        return r;
    };
    addResult(result(R1, A, QStringLiteral("ABC D")));
    addResult(result(R2, A, QStringLiteral("DDDDD")));
    Result r3 = result(R3, B, QString());
    r3.ball[1] = QVariant(); // NULL stays NULL
    addResult(r3);
    addResult(result(R4, C, QStringLiteral("A")));
    // The update gives R2 and R4 values in columns that the inserts above leave alone, so the
    // exported rows differ in their flag, maketnum and certified columns.
    exec(QStringLiteral("update tsresult set acptd = 1, maketnum = 'Тест - 1', certified = '2024-01-01' where id in (%1)")
             .arg(idList({R2, R4})));
    // Checked here once, because tests that expect no change compare with this same text at their
    // end.
    QCOMPARE(flags(), QStringLiteral("R1=0 R2=1 R3=0 R4=1"));
}

// Returns f1, f2 and so on below the root of the environment, so a test can list the folder and
// expect nothing but its own files.
QString TestResultsFiles::folder()
{
    const QString dir = env().root() + QStringLiteral("/f%1").arg(++m_folders);
    QDir().mkpath(dir);
    return dir;
}

// Exports two tables, TSMEMBER first and TSRESULT second, with the rows chosen by the ids. The
// callback gets the number of the table, the count of tables and the number of the row, and it may
// throw, which ends the export at that row. Each call makes a new ResultsExport but uses the same
// m_file.
void TestResultsFiles::exportTo(const QString &path, const QStringList &members, const QStringList &results,
                                std::function<void(int, int, int)> progress)
{
    ResultsExport exp(m_file, program());
    exp.progress = std::move(progress);
    exp.run(path, {{QStringLiteral("TSMEMBER"), members}, {QStringLiteral("TSRESULT"), results}});
}

void TestResultsFiles::writesTheChosenRows()
{
    const QString path = folder() + QStringLiteral("/results.vmr");
    QStringList steps;
    // A member once per ticked result, as the journal lists them.
    exportTo(path, {A, A, B}, {R1, R2, R3},
             [&](int t, int n, int r) { steps << QStringLiteral("%1/%2:%3").arg(t).arg(n).arg(r); });
    // A is named twice but written once, so the first table has two steps and the second three.
    // Row numbers start again at 1 for each table.
    QCOMPARE(steps, (QStringList{"1/2:1", "1/2:2", "2/2:1", "2/2:2", "2/2:3"}));
    QVERIFY(!m_file.isOpen());
    // The temporary file has a name that begins with a dot, so it would go unnoticed without
    // QDir::Hidden.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"results.vmr"});

    FbDatabase file;
    file.attach(path);
    QCOMPARE(rowsOf(file, QStringLiteral("select mon$page_size, mon$sql_dialect from mon$database")).value(0),
             (QVariantList{16384, 3}));
    QCOMPARE(column(file, QStringLiteral("select trim(rdb$character_set_name) from rdb$database")), QStringList{"UTF8"});
    QCOMPARE(column(file, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                         "where coalesce(rdb$system_flag, 0) = 0 order by 1")),
             (QStringList{"TSMEMBER", "TSRESULT"}));
    QCOMPARE(layout(file), expectedLayout());
    // The keys have fixed names, so the name is compared along with the column, which has to be
    // fetched from the segments of the key's index.
    QCOMPARE(column(file, QStringLiteral("select trim(rc.rdb$constraint_name) || '(' || trim(s.rdb$field_name) || ')' "
                                         "from rdb$relation_constraints rc join rdb$index_segments s "
                                         "on s.rdb$index_name = rc.rdb$index_name "
                                         "where rc.rdb$constraint_type = 'PRIMARY KEY' order by 1")),
             (QStringList{"PK_TSMEMBER(ID)", "PK_TSRESULT(ID)"}));

    // Every value as the program database holds it: ids, texts, NULLs, dates, enciphered blobs.
    const QString members = QStringLiteral("select * from tsmember where id in (%1) order by id").arg(idList({A, B}));
    const QString results = QStringLiteral("select * from tsresult where id in (%1) order by id").arg(idList({R1, R2, R3}));
    // The counts come first: if both selects found nothing, the comparisons below would hold and
    // prove nothing.
    QCOMPARE(rowsOf(file, members).size(), 2);
    QCOMPARE(rowsOf(file, results).size(), 3);
    // The same select runs on both databases. It is ordered by id so that the rows line up, and
    // "select *" also makes the columns agree in number and order.
    QCOMPARE(rowsOf(file, members), rows(members));
    QCOMPARE(rowsOf(file, results), rows(results));
    // R3 alone has a NULL score here; if NULL were written as 0, the count would be 0.
    QCOMPARE(column(file, QStringLiteral("select count(*) from tsresult where ball2 is null")), QStringList{"1"});
}

// The two exports share no row, so a file that was added to instead of replaced would still show A
// and R1.
void TestResultsFiles::secondExportReplacesTheFile()
{
    const QString dir = folder();
    const QString path = dir + QStringLiteral("/results.vmr");
    exportTo(path, {A}, {R1});
    exportTo(path, {B, C}, {R3, R4});
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"results.vmr"});
    FbDatabase file;
    file.attach(path);
    QCOMPARE(column(file, QStringLiteral("select uuid_to_char(id) from tsresult order by id")), (QStringList{R3, R4}));
    QCOMPARE(column(file, QStringLiteral("select uuid_to_char(id) from tsmember order by id")), (QStringList{B, C}));
}

// Both ways a failed export can do damage: leaving a broken file under a new name, or spoiling a
// good one that was there before.
void TestResultsFiles::errorLeavesNoPartialFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new name") << false;
    QTest::newRow("file of that name present") << true;
}

void TestResultsFiles::errorLeavesNoPartialFile()
{
    QFETCH(bool, existing);
    const QString dir = folder();
    const QString path = dir + QStringLiteral("/results.vmr");
    if (existing)
        exportTo(path, {A}, {R1});
    const QByteArray before = fileBytes(path);

    // Something fails at the second result, after the member rows and a result were written.
    auto failing = [](int table, int, int row) {
        if (table == 2 && row == 2)
            throw FbError(QStringLiteral("disk full"));
    };
    // The error thrown inside the progress callback has to come out of the export, and the
    // clean-up has to happen on its way.
    QVERIFY_THROWS_EXCEPTION(FbError, exportTo(path, {A, B}, {R1, R2, R3}, failing));
    QVERIFY(!m_file.isOpen());
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), existing ? QStringList{"results.vmr"} : QStringList());
    // The old file is the same byte for byte; for a new name both sides are empty because there is
    // no file.
    QCOMPARE(fileBytes(path), before);
}

// While the file is written it lies beside the target under a short name of its own, noted in
// the ledger of the data folder; once it is done, neither is left.
void TestResultsFiles::fileUnderWayIsNoted()
{
    const QString dir = folder();
    const QString path = dir + QStringLiteral("/results.vmr");
    // Filled anew at every progress step, so after the export they hold what the last step saw.
    QStringList seen, notes;
    exportTo(path, {A}, {R1}, [&](int, int, int) {
        seen = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        notes = QDir(UnfinishedFiles::ledger()).entryList(QDir::Files);
    });
    // The one file is the temporary one: results.vmr does not exist yet, so a half-written file
    // cannot be met under the target's name.
    QCOMPARE(seen.size(), 1);
    // The name carries the mark of the process that writes it. This is how a later clean-up can
    // tell a file in use from one whose owner has ended.
    QVERIFY2(seen[0].startsWith(QStringLiteral(".ostrel-") + ProcessMark::own() + QLatin1Char('-')), qPrintable(seen[0]));
    QVERIFY(UnfinishedFiles::isUnfinishedName(seen[0]));
    QCOMPARE(notes.size(), 1);
    // The name of the note is a part of the name of the file, which ties the two together.
    QVERIFY(seen[0].contains(notes[0]));
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"results.vmr"});
    QVERIFY(QDir(UnfinishedFiles::ledger()).entryList(QDir::Files).isEmpty());
}

void TestResultsFiles::leftoversOfEndedExports_data()
{
    // A file an export left (named after its owner, Owners::mark), found either in the folder
    // of the next export or through its note in the ledger at the next start.
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("kind"); // "file", or "link" to a file elsewhere
    QTest::addColumn<bool>("noted");   // found through the ledger (else: the next export's folder)
    QTest::addColumn<bool>("removed");
    // Both ways of finding a leftover must come to the same decision about it, so the four cases
    // run once for each.
    for (const bool noted : {false, true}) {
        const char *how = noted ? "noted, " : "same folder, ";
        QTest::newRow(qPrintable(how + QStringLiteral("owner ended"))) << "ended" << "file" << noted << true;
        // The process id is in use again, but not by the process that made the file, so a check of
        // the id alone would keep the file for no reason.
        QTest::newRow(qPrintable(how + QStringLiteral("owner's id taken by another process"))) << "reused" << "file" << noted << true;
        QTest::newRow(qPrintable(how + QStringLiteral("a running process"))) << "running" << "file" << noted << false;
        // A link is left where it is even when its owner has ended.
        QTest::newRow(qPrintable(how + QStringLiteral("owner ended, a link"))) << "ended" << "link" << noted << false;
    }
    // A file of this very process may belong to an export under way, so an export must not take it
    // for a leftover.
    QTest::newRow("this process's own") << "self" << "file" << false << false;
}

// Plants a leftover under a name such as an export gives, next to files that must survive, then
// lets one of the two clean-ups run: removeNoted() for a noted file, otherwise a further export
// into the same folder.
void TestResultsFiles::leftoversOfEndedExports()
{
    QFETCH(QString, owner);
    QFETCH(QString, kind);
    QFETCH(bool, noted);
    QFETCH(bool, removed);
    Owners owners;
    const QString mark = owners.mark(owner);
    const QString dir = folder();
    const QString left = dir + QStringLiteral("/.ostrel-") + mark + QStringLiteral("-k3j2h1.part");
    const QString elsewhere = folder() + QStringLiteral("/kept.vmr");
    // The last of these names is hidden and ends in ".part" but lacks the ".ostrel-" beginning, so
    // the ending alone must not turn a file into a leftover.
    for (const QString &f : {elsewhere, dir + QStringLiteral("/keep.vmr"), dir + QStringLiteral("/.keep.vmr.x1.part")}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, left));
    } else {
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70000, 'p'));
    }
    // The same middle part as in the leftover's name, without the beginning and ".part". Together
    // with the folder that the note holds, it gives the full path of the file.
    const QString note = UnfinishedFiles::ledger() + QLatin1Char('/') + mark + QStringLiteral("-k3j2h1");

    if (noted) {
        // The note holds the folder; the next start removes what it stands for.
        QDir().mkpath(UnfinishedFiles::ledger());
        QFile n(note);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write(QFile::encodeName(dir));
        // Closed before removeNoted() runs, because until then the text may still sit in the
        // buffer of the QFile.
        n.close();
        UnfinishedFiles::removeNoted();
        // The note is dropped together with a removed file, and also when it leads to a link,
        // which itself stays. It is kept where the file is left to an owner that still runs.
        QCOMPARE(QFileInfo::exists(note), !removed && kind == QLatin1String("file"));
    } else {
        exportTo(dir + QStringLiteral("/results.vmr"), {A}, {R1});
    }
    // exists() follows a link and is false when the target is gone, so the link itself is asked
    // for as well.
    QCOMPARE(QFileInfo(left).isSymLink() || QFileInfo::exists(left), !removed);
    for (const QString &f : {elsewhere, dir + QStringLiteral("/keep.vmr"), dir + QStringLiteral("/.keep.vmr.x1.part")})
        QCOMPARE(fileBytes(f), QByteArray("the user's"));
    // Takes away the note that was kept for the running owner, so that a later test that looks
    // into the ledger finds none of this one's.
    QFile::remove(note);
}

void TestResultsFiles::longTargetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    // Common Linux file systems limit a name to 255 bytes: 251 letters and the 4 bytes of ".vmr"
    // just fit.
    QTest::newRow("255 bytes") << QString(251, QLatin1Char('a')) + QStringLiteral(".vmr") << true;
    // The limit is in bytes, and this letter takes two in UTF-8: 125 * 2 + 4 = 254.
    QTest::newRow("254 bytes in Cyrillic") << QString(125, QChar(0x0436)) + QStringLiteral(".vmr") << true;
    // The name itself fits with ten bytes to spare, which is too few for a temporary name made by
    // putting ".ostrel-" before it and ".part" behind it.
    QTest::newRow("245 characters") << QString(241, QLatin1Char('r')) + QStringLiteral(".vmr") << true;
    QTest::newRow("256 bytes") << QString(252, QLatin1Char('a')) + QStringLiteral(".vmr") << false;
    // Just 130 characters, but 126 * 2 + 4 = 256 bytes, one too many: a check that counted
    // characters would let it pass.
    QTest::newRow("256 bytes in Kazakh") << QString(126, QChar(0x04D9)) + QStringLiteral(".vmr") << false;
}

// Any name the file system takes will do: the temporary name does not grow with it. A name it
// does not take is refused before anything is written, naming the user's file.
void TestResultsFiles::longTargetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    const QString dir = folder();
    const QString path = dir + QLatin1Char('/') + name;
    if (taken) {
        exportTo(path, {A}, {R1});
        FbDatabase file;
        file.attach(path);
        QCOMPARE(column(file, QStringLiteral("select uuid_to_char(id) from tsresult")), QStringList{R1});
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        return;
    }
    try {
        exportTo(path, {A}, {R1});
        QFAIL("the name was taken");
    } catch (const FbError &e) {
        // The message must give the name as the user typed it and the limit that it breaks. The
        // name of the temporary file would tell the user nothing, so the next check keeps it out.
        QVERIFY2(e.text().contains(name) && e.text().contains(QLatin1String("255")), qPrintable(e.text()));
        QVERIFY2(!e.text().contains(QLatin1String(".part")), qPrintable(e.text()));
    }
    QVERIFY(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The engine names the file it works on, the temporary one; the message names the user's.
// Here the engine cannot create it: the folder's path leaves room for the target's name but
// not for the temporary one's.
void TestResultsFiles::engineErrorNamesTheUsersFile()
{
    QString dir = folder();
    // Adds folders until the path has at least 4070 bytes, each name no longer than 200 so that it
    // stays within the limit for a single name. The loop ends at 4070 or 4071 bytes. Linux takes
    // paths of up to 4095 bytes: with "/r.vmr" the target comes to at most 4077 and fits, while
    // the temporary name with its mark goes past the limit.
    while (QFile::encodeName(dir).size() < 4070)
        dir += QLatin1Char('/') + QString(qMin<qsizetype>(200, 4070 - QFile::encodeName(dir).size()), QLatin1Char('d'));
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/r.vmr");
    try {
        exportTo(path, {A}, {R1});
        QFAIL("the export went through");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(path), qPrintable(e.text()));
        QVERIFY2(!e.text().contains(QLatin1String(".ostrel-")) && !e.text().contains(QLatin1String(".part")),
                 qPrintable(e.text()));
    }
    // Folders are listed as well as files, so nothing at all may be left from the attempt.
    QVERIFY(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestResultsFiles::chainsOfLinks_data()
{
    // Links made in the test's folder, "name>target" each (targets as stored in the link); the
    // export goes to "a.vmr"; `written` is the file that must then be the results file, empty
    // when the export is refused.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("written");
    QTest::newRow("a link to a file") << QStringList{"a.vmr>data/real.vmr"} << "data/real.vmr";
    QTest::newRow("a link to a link to a file") << QStringList{"a.vmr>b.vmr", "b.vmr>data/real.vmr"} << "data/real.vmr";
    // Each relative target counts from the folder that holds the link, so "../data/real.vmr" is
    // read from sub. Resolving it from the test's folder would lead outside.
    QTest::newRow("three links, relative across folders")
        << QStringList{"a.vmr>sub/b.vmr", "sub/b.vmr>../sub/c.vmr", "sub/c.vmr>../data/real.vmr"} << "data/real.vmr";
    // The end of the chain does not exist yet, so the export has to create it there and must not
    // put the file in place of the last link.
    QTest::newRow("a chain to a missing file") << QStringList{"a.vmr>b.vmr", "b.vmr>data/new.vmr"} << "data/new.vmr";
    QTest::newRow("a loop") << QStringList{"a.vmr>b.vmr", "b.vmr>a.vmr"} << "";
    QTest::newRow("a link to itself") << QStringList{"a.vmr>a.vmr"} << "";
}

// Every link of a chain is followed: the file at its end is replaced and the links stay as
// they were. A chain that never ends is refused, naming the user's file.
void TestResultsFiles::chainsOfLinks()
{
    QFETCH(QStringList, links);
    QFETCH(QString, written);
    const QString dir = folder();
    QDir().mkpath(dir + QStringLiteral("/data"));
    QDir().mkpath(dir + QStringLiteral("/sub"));
    {
        // The block around this closes the file at its end, so the old text is on disk before the
        // export starts.
        QFile old(dir + QStringLiteral("/data/real.vmr"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    for (const QString &l : links) {
        const QStringList parts = l.split(QLatin1Char('>'));
        // symlink() stores the target text as it is given. Relative targets therefore stay
        // relative, and the comparison after the export can ask for the same text again.
        QCOMPARE(::symlink(QFile::encodeName(parts[1]).constData(), QFile::encodeName(dir + QLatin1Char('/') + parts[0]).constData()), 0);
    }
    const QString path = dir + QStringLiteral("/a.vmr");
    if (written.isEmpty()) {
        try {
            exportTo(path, {A}, {R1});
            QFAIL("the export went through");
        } catch (const FbError &e) {
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(path)), qPrintable(e.text()));
        }
        // The real file is in no loop, so a refused export has no reason to touch it.
        QCOMPARE(fileBytes(dir + QStringLiteral("/data/real.vmr")), QByteArray("an older file"));
    } else {
        exportTo(path, {A}, {R1});
        // A plain file must stand at the end of the chain, not a link put in its place.
        QVERIFY(QFileInfo(dir + QLatin1Char('/') + written).isFile() && !QFileInfo(dir + QLatin1Char('/') + written).isSymLink());
        FbDatabase file;
        file.attach(dir + QLatin1Char('/') + written);
        QCOMPARE(column(file, QStringLiteral("select uuid_to_char(id) from tsresult")), QStringList{R1});
    }
    for (const QString &l : links) {
        const QStringList parts = l.split(QLatin1Char('>'));
        char target[4096] = {};
        // readlink() adds no terminating zero. The array starts out zeroed and one byte less than
        // its size is offered, so the text is ended in any case.
        QVERIFY(::readlink(QFile::encodeName(dir + QLatin1Char('/') + parts[0]).constData(), target, sizeof target - 1) > 0);
        QCOMPARE(QFile::decodeName(target), parts[1]);
    }
    // The temporary file could lie beside the first link, a middle one or the real file, so all
    // three folders are searched. QDir::System also brings in links that lead nowhere, such as
    // those of a loop.
    for (const QString &sub : {QString(), QStringLiteral("/data"), QStringLiteral("/sub")})
        for (const QString &name : QDir(dir + sub).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QVERIFY2(!UnfinishedFiles::isUnfinishedName(name), qPrintable(name));
}

// Four ways to reach one and the same file. A comparison of the path texts would catch only the
// first.
void TestResultsFiles::programDatabaseRefusedAsTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("its own name") << "same";
    QTest::newRow("another spelling") << "dots";
    QTest::newRow("symbolic link") << "symlink";
    // A hard link has a path of its own and nothing in it to resolve; it is the identity of the
    // file on its device that gives it away.
    QTest::newRow("hard link") << "hardlink";
}

void TestResultsFiles::programDatabaseRefusedAsTarget()
{
    QFETCH(QString, kind);
    const QString working = program().path();
    const QFileInfo wi(working);
    QString target = working;
    if (kind == QLatin1String("dots")) {
        target = wi.path() + QStringLiteral("/./") + wi.fileName();
    } else if (kind == QLatin1String("symlink")) {
        target = folder() + QStringLiteral("/link.vmr");
        QVERIFY(QFile::link(working, target));
    } else if (kind == QLatin1String("hardlink")) {
        target = folder() + QStringLiteral("/hard.vmr");
        QCOMPARE(::link(QFile::encodeName(working).constData(), QFile::encodeName(target).constData()), 0);
    }
    // The first 65536 bytes are enough here: they include the header page of the database, which
    // would change if a new file took its place.
    const QByteArray before = fileBytes(working).left(65536);
    CurrentLanguage = QStringLiteral("Russian");
    try {
        exportTo(target, {A}, {R1});
        QFAIL("the working database was accepted as the target");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("база данных, с которой работает программа")), qPrintable(e.text()));
    }
    QCOMPARE(fileBytes(working).left(65536), before);
    QCOMPARE(flags(), QStringLiteral("R1=0 R2=1 R3=0 R4=1"));
    // The name given as the target is still there, so the refusal did not take away the link
    // either.
    QVERIFY(QFileInfo(target).exists());
}

void TestResultsFiles::targetThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("name"); // below a fresh folder
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing/results.vmr" << "не существует";
    // The folder "sub" is made by the test itself just before the export.
    QTest::newRow("a folder of that name") << "sub" << "так называется папка";
}

void TestResultsFiles::targetThatCannotBeWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString dir = folder();
    QDir(dir).mkdir(QStringLiteral("sub"));
    CurrentLanguage = QStringLiteral("Russian");
    try {
        exportTo(dir + QLatin1Char('/') + name, {A}, {R1});
        QFAIL("the export went through");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(message) && e.text().contains(name), qPrintable(e.text()));
    }
    // The listing takes in folders, so it shows two things: the missing folder was not created on
    // the way, and "sub" was not replaced by a file.
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"sub"});
}

void TestResultsFiles::moreIdsThanOneInList()
{
    // 2000 results of 40 examinees, ticked all: both lists are longer than the engine takes
    // in one IN list (the member list names each examinee 50 times).
    QStringList members, results;
    {
        // One transaction and two prepared statements serve all 2040 inserts, which spares a
        // commit and a new parse for each row.
        FbTransaction tr(program());
        FbStatement m(program()), r(program());
        m.prepare(tr, QStringLiteral("insert into tsmember (id, lastname) values (char_to_uuid(:ID), :N)"));
        r.prepare(tr, QStringLiteral("insert into tsresult (id, memberid, answers1) values (char_to_uuid(:ID), char_to_uuid(:M), :A)"));
        for (int i = 0; i < 40; ++i) {
            // Pads the number with zeros to twelve digits, the length of the last group of such an
            // id: 7 becomes 000000000007.
            m.setParam(QStringLiteral("ID"), QStringLiteral("88888888-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
            m.setParam(QStringLiteral("N"), QStringLiteral("Member %1").arg(i));
            m.execute(tr);
        }
        for (int i = 0; i < 2000; ++i) {
            const QString id = QStringLiteral("99999999-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            // Deals the results out in turn: results 3, 43, 83 and so on go to member 3, and 2000
            // / 40 makes 50 for each.
            const QString member = QStringLiteral("88888888-0000-4000-8000-%1").arg(i % 40, 12, 10, QLatin1Char('0'));
            r.setParam(QStringLiteral("ID"), id);
            r.setParam(QStringLiteral("M"), member);
            // Every result gets an answer text of its own, so rows that were mixed up or written
            // twice would show in the comparison.
            r.setParam(QStringLiteral("A"), QByteArray::number(i));
            r.execute(tr);
            results << id;
            // Added once per result, so the list has 2000 entries with 40 different ids.
            members << member;
        }
        // The rows must be committed here, or they would be rolled back and missing from the
        // export.
        tr.commit();
    }
    const QString path = folder() + QStringLiteral("/many.vmr");
    exportTo(path, members, results);
    FbDatabase file;
    file.attach(path);
    // 40 and not 2000: the repeats of a member are spread over several IN lists, so dropping
    // doubles within one list would not be enough.
    QCOMPARE(column(file, QStringLiteral("select count(*) from tsmember")), QStringList{"40"});
    // R1 to R4 from init() are in the program database too but were not chosen for the export, so
    // they are left out of the expected rows.
    const QString chosen = QStringLiteral("select id, memberid, answers1 from tsresult where id not in (%1) order by id")
                               .arg(idList({R1, R2, R3, R4}));
    const QList<QVariantList> written = rowsOf(file, QStringLiteral("select id, memberid, answers1 from tsresult order by id"));
    QCOMPARE(written.size(), 2000);
    QCOMPARE(written, rows(chosen));
}

// Column kinds the program's own tables do not have: each gets a type of its class, exact
// numbers and flags keep their own type and value, a DATE becomes a timestamp at midnight and a
// TIME one on 30 December 1899; bytes of a text column in OCTETS travel as their hex text.
void TestResultsFiles::otherColumnKinds()
{
    // init() does not remove this table, so it is created once per process and just emptied on a
    // further run.
    static bool made = false;
    if (!made) {
        exec(QStringLiteral("create table XKINDS (ID char(16) character set octets not null primary key, "
                            "S smallint, BIG bigint, MONEY numeric(18,2), FINE numeric(18,6), D double precision, "
                            "DATED date, CLOCK time, FLAG boolean, RAW varchar(10) character set octets, "
                            "PLAIN char(8) character set none, NOTE blob sub_type 1)"));
        made = true;
    }
    exec(QStringLiteral("delete from XKINDS"));
    // 9007199254740993 is 2^53 + 1, the first whole number that a double cannot hold; passing it
    // through floating point would turn it into ...992.
    exec(QStringLiteral("insert into XKINDS values (%1, -7, 9007199254740993, 12345678901234.56, 1.000001, 0.1, "
                        "'2024-02-29', '13:45:30', true, x'00FF10', 'abc', 'Жазба')").arg(uuid(R1)));
    const QString path = folder() + QStringLiteral("/kinds.vmr");
    // Called without exportTo(), which names the two usual tables. A list with a single other
    // table works just as well.
    ResultsExport exp(m_file, program());
    exp.run(path, {{QStringLiteral("XKINDS"), {R1}}});

    FbDatabase file;
    file.attach(path);
    // Each line holds the name, the type code, the length in bytes, the scale and the NOT NULL
    // flag. "MONEY 16 8 -2 0", for example, is an 8-byte whole number with two decimal places that
    // may be NULL.
    QCOMPARE(column(file, QStringLiteral(
                 "select trim(rf.rdb$field_name) || ' ' || f.rdb$field_type || ' ' || f.rdb$field_length || ' ' || "
                 "coalesce(f.rdb$field_scale, 0) || ' ' || coalesce(rf.rdb$null_flag, 0) from rdb$relation_fields rf "
                 "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = 'XKINDS' "
                 "order by rf.rdb$field_position")),
             (QStringList{"ID 14 16 0 1", "S 8 4 0 0", "BIG 16 8 0 0", "MONEY 16 8 -2 0", "FINE 10 4 0 0",
                          "D 10 4 0 0", "DATED 35 8 0 0", "CLOCK 35 8 0 0", "FLAG 23 1 0 0", "RAW 37 44 0 0",
                          "PLAIN 37 36 0 0", "NOTE 261 8 0 0"}));
    // The engine itself builds this text inside the file, so the values appear as they are stored
    // and not as a client library converts them.
    QCOMPARE(column(file, QStringLiteral(
                 "select s || '|' || big || '|' || money || '|' || cast(dated as varchar(30)) || '|' || "
                 "cast(clock as varchar(30)) || '|' || flag || '|' || raw || '|' || plain from XKINDS")),
             QStringList{"-7|9007199254740993|12345678901234.56|2024-02-29 00:00:00.0000|1899-12-30 13:45:30.0000|TRUE|00FF10|abc"});
    // A text blob becomes a plain one: its bytes as they were.
    QCOMPARE(rowsOf(file, QStringLiteral("select note from XKINDS")).value(0).value(0).toByteArray(),
             QStringLiteral("Жазба").toUtf8());
}

// The file also has a column NOTE between ID and ACPTD, so a reader that went by position instead
// of name would take the wrong one for the flag.
void TestResultsFiles::answersFileSetsFlags()
{
    const QString path = folder() + QStringLiteral("/answers.vma");
    // R1 accepted, R2 refused (it was accepted), an id the program lacks, R3 twice: the later
    // row wins. R4 is not in the file and keeps its flag.
    makeDatabase(path, {QStringLiteral("create table TSRESULT (ID char(16) character set octets not null, "
                                       "NOTE varchar(10), ACPTD integer)"),
                        QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, 1)").arg(uuid(R1)),
                        QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, 0)").arg(uuid(R2)),
                        QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, 1)").arg(uuid(Unknown)),
                        QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, 1)").arg(uuid(R3)),
                        QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, 0)").arg(uuid(R3))});
    // The result counts the rows read from the file, not the results changed: the unknown id and
    // both rows of R3 are among the five.
    QCOMPARE(applyAnswersFile(m_reader, path, program()), 5);
    QVERIFY(!m_reader.isOpen());
    QCOMPARE(flags(), QStringLiteral("R1=1 R2=0 R3=0 R4=1"));
    // Still four: a row with an unknown id is passed over and does not add a result.
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")).toInt(), 4);
}

void TestResultsFiles::hostileAnswersFileChangesNothing_data()
{
    QTest::addColumn<QStringList>("sql"); // the file's statements; "junk" or "ods" for those files
    // Parts divided by "|" must each occur somewhere in the text of the error.
    QTest::addColumn<QString>("message");
    // The type of the flag column is filled in per case, because each bad value needs a column
    // that can hold it.
    const QString table = QStringLiteral("create table TSRESULT (ID char(16) character set octets, ACPTD %1)");
    // An empty id becomes NULL in the insert. The flag is put in as SQL text, so a text flag has
    // to bring its own quotes.
    const auto row = [](const QString &id, const QString &flag) {
        return QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, %2)").arg(id.isEmpty() ? "null" : uuid(id), flag);
    };
    // The message counts the rows from 1 and names the result. The good first row must not be
    // applied either.
    QTest::newRow("SQL in a text flag")
        << QStringList{table.arg("varchar(100)"), row(R1, "'1'"), row(R3, "'1 or 1=1'")}
        << "признак ACPTD в строке 2 таблицы TSRESULT (результат " + R3 + ") не целое число: «1 or 1=1»";
    QTest::newRow("a statement in a text flag")
        << QStringList{table.arg("varchar(100)"), row(R1, "'0; update tsresult set acptd = 1'")}
        << "не целое число: «0; update tsresult set acptd = 1»";
    QTest::newRow("NULL flag in the middle")
        << QStringList{table.arg("integer"), row(R1, "1"), row(R3, "null"), row(R4, "0")}
        << "в строке 2 таблицы TSRESULT (результат " + R3 + ") нет признака ACPTD";
    // Turned into a whole number without a check, 0.5 would quietly become a valid flag.
    QTest::newRow("a fraction") << QStringList{table.arg("double precision"), row(R1, "1"), row(R3, "0.5")}
                                << "не целое число: «0.5»";
    // 4294967297 is 2^32 + 1. Cut down to 32 bits it would be 1 and look like an acceptance, so
    // the range has to be checked on the full value.
    QTest::newRow("a flag beyond an integer") << QStringList{table.arg("bigint"), row(R1, "4294967297")}
                                              << "не целое число: «4294967297»";
    QTest::newRow("no id") << QStringList{table.arg("integer"), row(R1, "1"), row(QString(), "1")}
                           << "в строке 2 таблицы TSRESULT нет идентификатора результата";
    // The text is the proper id of R1, but only ids stored as 16 bytes are accepted.
    QTest::newRow("ids as text")
        << QStringList{"create table TSRESULT (ID varchar(40), ACPTD integer)", "insert into TSRESULT values ('" + R1 + "', 1)"}
        << "не содержит 16-байтовых идентификаторов результатов";
    // The name differs by one letter at its end, so a search by the beginning of the name would
    // find the wrong table.
    QTest::newRow("no table TSRESULT") << QStringList{"create table TSRESULTS (ID char(16) character set octets, ACPTD integer)"}
                                       << "нет таблицы TSRESULT";
    QTest::newRow("no column ACPTD") << QStringList{"create table TSRESULT (ID char(16) character set octets, ACCEPTED integer)"}
                                     << "нет столбца ACPTD";
    // row() writes into TSRESULT, so replace() turns its insert towards T. The view then offers
    // the right columns and a good value under the expected name, and its kind alone is the reason
    // to refuse it.
    QTest::newRow("a view in place of the table")
        << QStringList{"create table T (ID char(16) character set octets, ACPTD integer)", row(R1, "1").replace("TSRESULT", "T"),
                       "create view TSRESULT as select ID, ACPTD from T"}
        << "TSRESULT в файле";
    // The computed column yields a good flag, 1, for every row, so looking at the values is not
    // enough: the kind of the column has to be checked.
    QTest::newRow("a computed flag")
        << QStringList{"create table TSRESULT (ID char(16) character set octets, ACPTD computed by (1))",
                       "insert into TSRESULT (ID) values (" + uuid(R1) + ")"}
        << "Столбец ACPTD таблицы TSRESULT";
    // Our sentence, then the reader's details.
    QTest::newRow("not a database") << QStringList{"junk"}
                                    << "повреждён или не является файлом ответов|is not a Firebird database";
    QTest::newRow("older on-disk structure") << QStringList{"ods"}
                                             << "повреждён или не является файлом ответов|on-disk structure (ODS 11.0)";
    // Good flags in a file that names another file, which must be neither opened for writing
    // nor changed.
    QTest::newRow("continuation file outside") << QStringList{"continuation"} << "ссылается на другие файлы|refers to other files";
    QTest::newRow("header names a copy of a working database") << QStringList{"names working"} << "ссылается на другие файлы|refers to other files";
    QTest::newRow("shadow") << QStringList{"shadow"} << "ссылается на другие файлы|refers to other files";
    // The same, where a check of the database as the engine writes it would not look.
    for (const char *size : {"12288", "16000"}) {
        // Firebird's page sizes are powers of two such as 4096, 8192 and 16384, and these two are
        // not. The file has to be refused for that alone, whatever else it names.
        const QString damaged = QStringLiteral("повреждён или не является файлом ответов|page size of %1 bytes").arg(QLatin1String(size));
        for (const char *how : {"continuation", "delta", "shadow"})
            QTest::addRow("page size %s, %s", size, how) << QStringList{QStringLiteral("page %1 %2").arg(QLatin1String(size), QLatin1String(how))}
                                                         << damaged;
    }
    QTest::newRow("shadow in a slot with no length") << QStringList{"files no length"} << "ссылается на другие файлы|refers to other files";
    QTest::newRow("shadow on pages of another table number") << QStringList{"files relabelled"}
                                                              << "ссылается на другие файлы|refers to other files";
}

// The first entry of sql picks the kind of file: junk bytes, an altered header, a file that names
// another one, or else plain statements. The checks at the end are the same for all: the error
// names the answers file, the flags stay as they were, and neither file has changed.
void TestResultsFiles::hostileAnswersFileChangesNothing()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, message);
    const QString path = folder() + QStringLiteral("/answers.vma");
    const QString other = folder() + QStringLiteral("/other.dat"); // a file the answers file names
    CurrentLanguage = QStringLiteral("Russian");
    if (sql == QStringList{"junk"}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(40000, 'x'));
    } else if (sql == QStringList{"ods"}) {
        makeDatabase(path, {});
        // The major structure version sits at byte 18 of the header page: 11 is Firebird 2.5's.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(18);
        // The version takes two bytes with the low one first, so 0b is the 11.
        f.write(QByteArray::fromHex("0b80"));
    } else if (const bool hostile = sql.value(0).startsWith(QLatin1String("page ")) || sql.value(0).startsWith(QLatin1String("files "));
               hostile || QStringList{"continuation", "names working", "shadow"}.contains(sql.value(0))) {
        // One accepted result, in a file that names `other`; a copy of a working database where
        // the row names one.
        makeDatabase(path, {QStringLiteral("create table TSRESULT (ID char(16) character set octets, ACPTD integer)"),
                            QStringLiteral("insert into TSRESULT values (%1, 1)").arg(uuid(R1))},
                     hostile ? 8192 : 16384);
        // A copy of the database from the build folder plays the working database, so the original
        // is not the one that is named.
        if (hostile || sql[0] == QLatin1String("names working"))
            QVERIFY(QFile::copy(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"), other));
        if (hostile)
            OtherFilesFixture::makeHostile(path, sql[0], other);
        else if (sql[0] == QLatin1String("continuation"))
            OtherFilesFixture::continueIn(path, other);
        else if (sql[0] == QLatin1String("names working"))
            OtherFilesFixture::nameInHeader(path, other);
        else
            OtherFilesFixture::addShadow(path, other);
    } else {
        makeDatabase(path, sql);
    }
    // Taken when both files are finished and before the read. For kinds that name no other file,
    // `other` is not created, and it must still be so afterwards.
    const OtherFilesFixture::Snapshot file = OtherFilesFixture::Snapshot::of(path);
    const OtherFilesFixture::Snapshot named = OtherFilesFixture::Snapshot::of(other);
    try {
        applyAnswersFile(m_reader, path, program());
        QFAIL("the file was accepted");
    } catch (const FbError &e) {
        for (const QString &part : message.split(QLatin1Char('|')))
            QVERIFY2(e.text().contains(part), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("answers.vma")), qPrintable(e.text()));
    }
    // The next data row uses the same reader, so it must be closed after an error too.
    QVERIFY(!m_reader.isOpen());
    QCOMPARE(flags(), QStringLiteral("R1=0 R2=1 R3=0 R4=1"));
    // This is a strict demand, as the engine writes to the header of a database that it attaches
    // in the usual way.
    QVERIFY(OtherFilesFixture::Snapshot::of(path) == file);
    QVERIFY(OtherFilesFixture::Snapshot::of(other) == named);
}

void TestResultsFiles::lateFaultAppliesNothing_data()
{
    // The file: R1 and R3 accepted, then 1000 rows of results this workstation does not hold,
    // then the row below, then R2 refused. The flag column is text, so that a flag can be no
    // number. `fault` is what the error says; empty when the file is a good one.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("fault");
    // The number follows from the order of the rows: R1 and R3 are 1 and 2, the unknown results
    // are 3 to 1002, so this row is 1003.
    QTest::newRow("a flag that is no number, late") << "(" + uuid(R4) + ", 'x')" << "в строке 1003 таблицы TSRESULT";
    QTest::newRow("no id, late") << "(null, '1')" << "в строке 1003 таблицы TSRESULT нет идентификатора результата";
    // Here the row itself is good and the refusal comes from the program database, so the fault
    // arises while writing and not while reading.
    QTest::newRow("the program database refuses a late row") << "(" + uuid(R4) + ", '0')" << "LATE_REFUSAL";
    // The same file with a good row, which shows that the late row and the one after it are really
    // reached and applied.
    QTest::newRow("no fault") << "(" + uuid(R4) + ", '1')" << "";
}

// The rows are applied while the file is read, many batches of the reader before the fault;
// every one of them is undone when a later row fails, wherever the fault lies.
void TestResultsFiles::lateFaultAppliesNothing()
{
    QFETCH(QString, row);
    QFETCH(QString, fault);
    CurrentLanguage = QStringLiteral("Russian");
    const QString path = folder() + QStringLiteral("/answers.vma");
    QStringList sql{QStringLiteral("create table TSRESULT (ID char(16) character set octets, ACPTD varchar(10))"),
                    QStringLiteral("insert into TSRESULT values (%1, '1')").arg(uuid(R1)),
                    QStringLiteral("insert into TSRESULT values (%1, '1')").arg(uuid(R3)),
                    QStringLiteral("create table DIGITS (N integer)")};
    // DIGITS gets the numbers 0 to 9. Joined with itself three times it yields 10 * 10 * 10 = 1000
    // rows, which saves sending that many inserts.
    for (int d = 0; d < 10; ++d)
        sql << QStringLiteral("insert into DIGITS values (%1)").arg(d);
    // Each combination of three digits makes one number: 4, 0 and 7 give 407, which lpad fills up
    // to 000000000407 for the last group of the id.
    sql << QStringLiteral("insert into TSRESULT select char_to_uuid('CCCCCCCC-0000-4000-8000-' || "
                          "lpad(a.n * 100 + b.n * 10 + c.n, 12, '0')), '1' from DIGITS a, DIGITS b, DIGITS c")
        << QStringLiteral("insert into TSRESULT values ") + row
        << QStringLiteral("insert into TSRESULT values (%1, '0')").arg(uuid(R2));
    makeDatabase(path, sql);
    if (fault == QLatin1String("LATE_REFUSAL")) {
        // The exception has to exist before the trigger that names it can be created.
        exec(QStringLiteral("create exception LATE_REFUSAL 'refused'"));
        // The trigger refuses R4 alone, so the updates of R1 and R3 have gone through by the time
        // it fires and have to be undone.
        exec(QStringLiteral("create trigger TSRESULT_LATE for TSRESULT before update as begin "
                            "if (new.id = %1) then exception LATE_REFUSAL; end").arg(uuid(R4)));
    }
    // The program database is shared with later rows and tests, so both are dropped on every way
    // out. The trigger goes first, because Firebird does not drop an exception that a trigger
    // still uses.
    const auto dropTrigger = qScopeGuard([&] {
        if (fault == QLatin1String("LATE_REFUSAL")) {
            exec(QStringLiteral("drop trigger TSRESULT_LATE"));
            exec(QStringLiteral("drop exception LATE_REFUSAL"));
        }
    });
    if (fault.isEmpty()) {
        // 2 + 1000 + 1 + 1 rows were read. R2 stands behind the late row and goes from 1 to 0.
        QCOMPARE(applyAnswersFile(m_reader, path, program()), 1004);
        QCOMPARE(flags(), QStringLiteral("R1=1 R2=0 R3=1 R4=1"));
        return;
    }
    try {
        applyAnswersFile(m_reader, path, program());
        QFAIL("the file was accepted");
    } catch (const FbError &e) {
        QVERIFY2(e.text().contains(fault), qPrintable(e.text()));
    }
    QVERIFY(!m_reader.isOpen());
    // R1 and R3 came before the fault and are 0 again; R2 came after it and was not reached.
    QCOMPARE(flags(), QStringLiteral("R1=0 R2=1 R3=0 R4=1"));
}

void TestResultsFiles::roundTripThroughIsql()
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    QVERIFY2(!isql.isEmpty(), "isql-fb not found (package firebird3.0-utils)");
    const QString path = folder() + QStringLiteral("/round.vmr");
    exportTo(path, {A, A, B}, {R1, R2, R3});

    // Elsewhere: the file opened with the engine's own tool, R1 and R3 accepted, R2 refused.
    QProcess p;
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                   FileConnection::Password});
    QVERIFY(p.waitForStarted());
    // "set names" stands before "connect" because it counts for connections made after it. "set
    // bail on" makes isql stop at the first error instead of going on to the next statement.
    p.write(QStringLiteral("set names utf8;\nset bail on;\nconnect '%1';\nshow tables;\n"
                           "update tsresult set acptd = 1 where id in (%2);\n"
                           "update tsresult set acptd = 0 where id = %3;\ncommit;\n"
                           "select 'rows=' || count(*) from tsresult;\n")
                .arg(path, idList({R1, R3}), uuid(R2))
                .toUtf8());
    // Tells isql that its input is over; otherwise it would wait for more and the 60 seconds would
    // run out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Both signs are checked, the exit code and the error output, so that an error reported in
    // only one of them is still seen.
    QVERIFY2(p.exitCode() == 0 && err.trimmed().isEmpty(), qPrintable(err));
    QVERIFY2(out.contains(QLatin1String("TSMEMBER")) && out.contains(QLatin1String("TSRESULT")), qPrintable(out));
    // The label "rows=" makes the number easy to tell from any other 3 in the output.
    QVERIFY2(out.contains(QLatin1String("rows=3")), qPrintable(out));

    // The results file comes back as the answers file.
    applyAnswersFile(m_reader, path, program());
    // R4 was not exported and keeps its 1. The other three carry the flags set in isql, R2 from 1
    // down to 0.
    QCOMPARE(flags(), QStringLiteral("R1=1 R2=0 R3=1 R4=1"));
}

// env() is called first, so the environment is ready before the application object is made. A
// QCoreApplication will do, since no window is shown here.
int main(int argc, char **argv)
{
    env();
    QCoreApplication app(argc, argv);
    TestResultsFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resultsfiles.moc"
