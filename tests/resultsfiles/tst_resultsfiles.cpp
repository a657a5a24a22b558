// Results files written from the program database and answers files read back into it, on
// real database files: the tables and rows of a results file, its replacement as a whole, the
// working database refused as its target, long id lists; the flags of an answers file, files
// that must change nothing, and a round trip through isql-fb.
#include "core/unitSettings.h"
#include "../results/ResultsFixture.h"

#include "AnswersFile.h"
#include "FileConnection.h"
#include "foreigndb/ForeignDbReader.h"
#include "ResultsExport.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "db/FbStatement.h"
#include "unitFireBird.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

#include <unistd.h>

using namespace ResultsFixture;

namespace {

const QString A = QStringLiteral("66666666-0000-4000-8000-00000000000A");
const QString B = QStringLiteral("66666666-0000-4000-8000-00000000000B");
const QString C = QStringLiteral("66666666-0000-4000-8000-00000000000C");
const QString R1 = QStringLiteral("77777777-0000-4000-8000-000000000001");
const QString R2 = QStringLiteral("77777777-0000-4000-8000-000000000002");
const QString R3 = QStringLiteral("77777777-0000-4000-8000-000000000003");
const QString R4 = QStringLiteral("77777777-0000-4000-8000-000000000004");
const QString Unknown = QStringLiteral("77777777-0000-4000-8000-0000000000FF");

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
    QStringList out;
    const auto cols = rowsOf(db, QStringLiteral(
        "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$character_length, "
        "coalesce(f.rdb$character_set_id, -1), coalesce(rf.rdb$null_flag, 0), coalesce(f.rdb$field_sub_type, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where coalesce(r.rdb$system_flag, 0) = 0 order by 1, rf.rdb$field_position"));
    for (const QVariantList &c : cols) {
        QString type;
        switch (c[2].toInt()) {
        case 14: type = QStringLiteral("CHAR(%1)%2").arg(c[3].toInt()).arg(c[4].toInt() == 1 ? " OCTETS" : ""); break;
        case 37: type = QStringLiteral("VARCHAR(%1)%2").arg(c[3].toInt()).arg(c[4].toInt() == 4 ? "" : " not UTF8"); break;
        case 8: type = QStringLiteral("INTEGER"); break;
        case 10: type = QStringLiteral("FLOAT"); break;
        case 35: type = QStringLiteral("TIMESTAMP"); break;
        case 261: type = QStringLiteral("BLOB SUB_TYPE %1").arg(c[6].toInt()); break;
        default: type = QStringLiteral("type %1").arg(c[2].toInt());
        }
        out << c[0].toString() + QLatin1Char('.') + c[1].toString() + QLatin1Char(' ') + type
                   + (c[5].toInt() ? QStringLiteral(" NOT NULL") : QString());
    }
    return out;
}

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

QString idList(const QStringList &ids)
{
    QStringList items;
    for (const QString &id : ids)
        items << uuid(id);
    return items.join(QStringLiteral(", "));
}

// A database file made by SQL, each statement committed on its own.
void makeDatabase(const QString &path, const QStringList &sql)
{
    FbDatabase db;
    db.create(path, 16384);
    for (const QString &s : sql) {
        FbQuery q(db);
        q.execute(s);
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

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
    void programDatabaseRefusedAsTarget_data();
    void programDatabaseRefusedAsTarget();
    void targetThatCannotBeWritten_data();
    void targetThatCannotBeWritten();
    void moreIdsThanOneInList();
    void otherColumnKinds();
    void answersFileSetsFlags();
    void hostileAnswersFileChangesNothing_data();
    void hostileAnswersFileChangesNothing();
    void roundTripThroughIsql();

private:
    // A fresh folder for one test's files.
    QString folder();
    void exportTo(const QString &path, const QStringList &members, const QStringList &results,
                  std::function<void(int, int, int)> progress = {});

    FileConnection m_file;
    ForeignDbReader m_reader; // answers files are read through the reader process
    int m_folders = 0;
};

void TestResultsFiles::initTestCase()
{
    setUp();
}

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
    exec(QStringLiteral("update tsresult set acptd = 1, maketnum = 'Тест - 1', certified = '2024-01-01' where id in (%1)")
             .arg(idList({R2, R4})));
    QCOMPARE(flags(), QStringLiteral("R1=0 R2=1 R3=0 R4=1"));
}

QString TestResultsFiles::folder()
{
    const QString dir = env().root() + QStringLiteral("/f%1").arg(++m_folders);
    QDir().mkpath(dir);
    return dir;
}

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
    QCOMPARE(steps, (QStringList{"1/2:1", "1/2:2", "2/2:1", "2/2:2", "2/2:3"}));
    QVERIFY(!m_file.isOpen());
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
    QCOMPARE(column(file, QStringLiteral("select trim(rc.rdb$constraint_name) || '(' || trim(s.rdb$field_name) || ')' "
                                         "from rdb$relation_constraints rc join rdb$index_segments s "
                                         "on s.rdb$index_name = rc.rdb$index_name "
                                         "where rc.rdb$constraint_type = 'PRIMARY KEY' order by 1")),
             (QStringList{"PK_TSMEMBER(ID)", "PK_TSRESULT(ID)"}));

    // Every value as the program database holds it: ids, texts, NULLs, dates, enciphered blobs.
    const QString members = QStringLiteral("select * from tsmember where id in (%1) order by id").arg(idList({A, B}));
    const QString results = QStringLiteral("select * from tsresult where id in (%1) order by id").arg(idList({R1, R2, R3}));
    QCOMPARE(rowsOf(file, members).size(), 2);
    QCOMPARE(rowsOf(file, results).size(), 3);
    QCOMPARE(rowsOf(file, members), rows(members));
    QCOMPARE(rowsOf(file, results), rows(results));
    QCOMPARE(column(file, QStringLiteral("select count(*) from tsresult where ball2 is null")), QStringList{"1"});
}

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
    QVERIFY_THROWS_EXCEPTION(FbError, exportTo(path, {A, B}, {R1, R2, R3}, failing));
    QVERIFY(!m_file.isOpen());
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), existing ? QStringList{"results.vmr"} : QStringList());
    QCOMPARE(fileBytes(path), before);
}

void TestResultsFiles::programDatabaseRefusedAsTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("its own name") << "same";
    QTest::newRow("another spelling") << "dots";
    QTest::newRow("symbolic link") << "symlink";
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
    QVERIFY(QFileInfo(target).exists());
}

void TestResultsFiles::targetThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("name"); // below a fresh folder
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "missing/results.vmr" << "не существует";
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
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"sub"});
}

void TestResultsFiles::moreIdsThanOneInList()
{
    // 2000 results of 40 examinees, ticked all: both lists are longer than the engine takes
    // in one IN list (the member list names each examinee 50 times).
    QStringList members, results;
    {
        FbTransaction tr(program());
        FbStatement m(program()), r(program());
        m.prepare(tr, QStringLiteral("insert into tsmember (id, lastname) values (char_to_uuid(:ID), :N)"));
        r.prepare(tr, QStringLiteral("insert into tsresult (id, memberid, answers1) values (char_to_uuid(:ID), char_to_uuid(:M), :A)"));
        for (int i = 0; i < 40; ++i) {
            m.setParam(QStringLiteral("ID"), QStringLiteral("88888888-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
            m.setParam(QStringLiteral("N"), QStringLiteral("Member %1").arg(i));
            m.execute(tr);
        }
        for (int i = 0; i < 2000; ++i) {
            const QString id = QStringLiteral("99999999-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            const QString member = QStringLiteral("88888888-0000-4000-8000-%1").arg(i % 40, 12, 10, QLatin1Char('0'));
            r.setParam(QStringLiteral("ID"), id);
            r.setParam(QStringLiteral("M"), member);
            r.setParam(QStringLiteral("A"), QByteArray::number(i));
            r.execute(tr);
            results << id;
            members << member;
        }
        tr.commit();
    }
    const QString path = folder() + QStringLiteral("/many.vmr");
    exportTo(path, members, results);
    FbDatabase file;
    file.attach(path);
    QCOMPARE(column(file, QStringLiteral("select count(*) from tsmember")), QStringList{"40"});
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
    static bool made = false;
    if (!made) {
        exec(QStringLiteral("create table XKINDS (ID char(16) character set octets not null primary key, "
                            "S smallint, BIG bigint, MONEY numeric(18,2), FINE numeric(18,6), D double precision, "
                            "DATED date, CLOCK time, FLAG boolean, RAW varchar(10) character set octets, "
                            "PLAIN char(8) character set none, NOTE blob sub_type 1)"));
        made = true;
    }
    exec(QStringLiteral("delete from XKINDS"));
    exec(QStringLiteral("insert into XKINDS values (%1, -7, 9007199254740993, 12345678901234.56, 1.000001, 0.1, "
                        "'2024-02-29', '13:45:30', true, x'00FF10', 'abc', 'Жазба')").arg(uuid(R1)));
    const QString path = folder() + QStringLiteral("/kinds.vmr");
    ResultsExport exp(m_file, program());
    exp.run(path, {{QStringLiteral("XKINDS"), {R1}}});

    FbDatabase file;
    file.attach(path);
    QCOMPARE(column(file, QStringLiteral(
                 "select trim(rf.rdb$field_name) || ' ' || f.rdb$field_type || ' ' || f.rdb$field_length || ' ' || "
                 "coalesce(f.rdb$field_scale, 0) || ' ' || coalesce(rf.rdb$null_flag, 0) from rdb$relation_fields rf "
                 "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = 'XKINDS' "
                 "order by rf.rdb$field_position")),
             (QStringList{"ID 14 16 0 1", "S 8 4 0 0", "BIG 16 8 0 0", "MONEY 16 8 -2 0", "FINE 10 4 0 0",
                          "D 10 4 0 0", "DATED 35 8 0 0", "CLOCK 35 8 0 0", "FLAG 23 1 0 0", "RAW 37 44 0 0",
                          "PLAIN 37 36 0 0", "NOTE 261 8 0 0"}));
    QCOMPARE(column(file, QStringLiteral(
                 "select s || '|' || big || '|' || money || '|' || cast(dated as varchar(30)) || '|' || "
                 "cast(clock as varchar(30)) || '|' || flag || '|' || raw || '|' || plain from XKINDS")),
             QStringList{"-7|9007199254740993|12345678901234.56|2024-02-29 00:00:00.0000|1899-12-30 13:45:30.0000|TRUE|00FF10|abc"});
    // A text blob becomes a plain one: its bytes as they were.
    QCOMPARE(rowsOf(file, QStringLiteral("select note from XKINDS")).value(0).value(0).toByteArray(),
             QStringLiteral("Жазба").toUtf8());
}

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
    const QVector<AnswerFlag> read = readAnswersFile(m_reader, path);
    QVERIFY(!m_reader.isOpen());
    QCOMPARE(read.size(), 5);
    QCOMPARE(read[0].resultId, R1);
    QCOMPARE(read[0].accepted, 1);
    applyAnswerFlags(program(), read);
    QCOMPARE(flags(), QStringLiteral("R1=1 R2=0 R3=0 R4=1"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")).toInt(), 4);
}

void TestResultsFiles::hostileAnswersFileChangesNothing_data()
{
    QTest::addColumn<QStringList>("sql"); // the file's statements; "junk" or "ods" for those files
    QTest::addColumn<QString>("message");
    const QString table = QStringLiteral("create table TSRESULT (ID char(16) character set octets, ACPTD %1)");
    const auto row = [](const QString &id, const QString &flag) {
        return QStringLiteral("insert into TSRESULT (ID, ACPTD) values (%1, %2)").arg(id.isEmpty() ? "null" : uuid(id), flag);
    };
    QTest::newRow("SQL in a text flag")
        << QStringList{table.arg("varchar(100)"), row(R1, "'1'"), row(R3, "'1 or 1=1'")}
        << "признак ACPTD в строке 2 таблицы TSRESULT (результат " + R3 + ") не целое число: «1 or 1=1»";
    QTest::newRow("a statement in a text flag")
        << QStringList{table.arg("varchar(100)"), row(R1, "'0; update tsresult set acptd = 1'")}
        << "не целое число: «0; update tsresult set acptd = 1»";
    QTest::newRow("NULL flag in the middle")
        << QStringList{table.arg("integer"), row(R1, "1"), row(R3, "null"), row(R4, "0")}
        << "в строке 2 таблицы TSRESULT (результат " + R3 + ") нет признака ACPTD";
    QTest::newRow("a fraction") << QStringList{table.arg("double precision"), row(R1, "1"), row(R3, "0.5")}
                                << "не целое число: «0.5»";
    QTest::newRow("a flag beyond an integer") << QStringList{table.arg("bigint"), row(R1, "4294967297")}
                                              << "не целое число: «4294967297»";
    QTest::newRow("no id") << QStringList{table.arg("integer"), row(R1, "1"), row(QString(), "1")}
                           << "в строке 2 таблицы TSRESULT нет идентификатора результата";
    QTest::newRow("ids as text")
        << QStringList{"create table TSRESULT (ID varchar(40), ACPTD integer)", "insert into TSRESULT values ('" + R1 + "', 1)"}
        << "не содержит 16-байтовых идентификаторов результатов";
    QTest::newRow("no table TSRESULT") << QStringList{"create table TSRESULTS (ID char(16) character set octets, ACPTD integer)"}
                                       << "нет таблицы TSRESULT";
    QTest::newRow("no column ACPTD") << QStringList{"create table TSRESULT (ID char(16) character set octets, ACCEPTED integer)"}
                                     << "нет столбца ACPTD";
    QTest::newRow("a view in place of the table")
        << QStringList{"create table T (ID char(16) character set octets, ACPTD integer)", row(R1, "1").replace("TSRESULT", "T"),
                       "create view TSRESULT as select ID, ACPTD from T"}
        << "TSRESULT в файле";
    QTest::newRow("a computed flag")
        << QStringList{"create table TSRESULT (ID char(16) character set octets, ACPTD computed by (1))",
                       "insert into TSRESULT (ID) values (" + uuid(R1) + ")"}
        << "Столбец ACPTD таблицы TSRESULT";
    // Our sentence, then the reader's details.
    QTest::newRow("not a database") << QStringList{"junk"}
                                    << "повреждён или не является файлом ответов|is not a Firebird database";
    QTest::newRow("older on-disk structure") << QStringList{"ods"}
                                             << "повреждён или не является файлом ответов|on-disk structure (ODS 11.0)";
}

void TestResultsFiles::hostileAnswersFileChangesNothing()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, message);
    const QString path = folder() + QStringLiteral("/answers.vma");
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
        f.write(QByteArray::fromHex("0b80"));
    } else {
        makeDatabase(path, sql);
    }
    try {
        applyAnswerFlags(program(), readAnswersFile(m_reader, path));
        QFAIL("the file was accepted");
    } catch (const FbError &e) {
        for (const QString &part : message.split(QLatin1Char('|')))
            QVERIFY2(e.text().contains(part), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QStringLiteral("answers.vma")), qPrintable(e.text()));
    }
    QVERIFY(!m_reader.isOpen());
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
    p.write(QStringLiteral("set names utf8;\nset bail on;\nconnect '%1';\nshow tables;\n"
                           "update tsresult set acptd = 1 where id in (%2);\n"
                           "update tsresult set acptd = 0 where id = %3;\ncommit;\n"
                           "select 'rows=' || count(*) from tsresult;\n")
                .arg(path, idList({R1, R3}), uuid(R2))
                .toUtf8());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() == 0 && err.trimmed().isEmpty(), qPrintable(err));
    QVERIFY2(out.contains(QLatin1String("TSMEMBER")) && out.contains(QLatin1String("TSRESULT")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("rows=3")), qPrintable(out));

    // The results file comes back as the answers file.
    applyAnswerFlags(program(), readAnswersFile(m_reader, path));
    QCOMPARE(flags(), QStringLiteral("R1=1 R2=0 R3=1 R4=1"));
}

int main(int argc, char **argv)
{
    env();
    QCoreApplication app(argc, argv);
    TestResultsFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resultsfiles.moc"
