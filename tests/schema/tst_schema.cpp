// Builds a fresh program database from resources/sql with isql-fb on the embedded engine
// and checks the tables, views and reference rows that the program relies on.
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kTestA = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kTestLocal = QStringLiteral("22222222-2222-4222-8222-222222222222");
// Level and section ids here must equal those of the reference rows, because the fixture hangs its
// groups and tasks on them. They are in upper case, the form uuid_to_char returns, so they compare
// with query output as plain text.
const QString kLevelA1 = QStringLiteral("E2726EDE-C17C-4121-B0CA-9B319E63C7F4");
const QString kLevelB1 = QStringLiteral("BBAA0511-D03E-49BA-AF3C-2934A5B432C7");
const QString kSectionListening = QStringLiteral("60BE480E-79EF-4B96-9CDC-3EAFFB4D4150");
const QString kSectionReading = QStringLiteral("75142E35-DD32-4809-942F-19C80E4378B6");

// Turns a text into an SQL literal: each apostrophe is doubled, so O'N becomes 'O''N'. The
// fixture's group lists hold apostrophes of their own and would otherwise end the literal early.
QString quoted(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString uuid(const QString &id)
{
    return QStringLiteral("char_to_uuid('%1')").arg(id);
}

// Two tests: one with variant groups at two levels (two variants at A1, one at B1), and a
// closed local test. A third test names no variant group. One variant has tasks in two
// sections, one of them without a material.
QString fixtureSql()
{
    QStringList s;
    // The group list is stored as text in two shapes: here each braced id stands between
    // apostrophes, while the local test below has the braces outside them. testList expects rows
    // for both.
    s << QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, 'Қазтест', '2024-01-01', 'T', %2)")
             .arg(uuid(kTestA), quoted(QStringLiteral("'{AAAAAAAA-0000-4000-8000-000000000001}', '{AAAAAAAA-0000-4000-8000-000000000002}'")));
    s << QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, 'Trial (local)', '2024-02-01', 'F', %2)")
             .arg(uuid(kTestLocal), quoted(QStringLiteral("{'AAAAAAAA-0000-4000-8000-000000000003'}")));
    // Neither opened nor a group list is given here. testList relies on this row to see which
    // state the table fills in, and expects no line for it in the tests list.
    s << QStringLiteral("insert into tbtest (id, name) values (%1, 'No groups')").arg(uuid(QStringLiteral("33333333-3333-4333-8333-333333333333")));
    const QString g = QStringLiteral("AAAAAAAA-0000-4000-8000-00000000000%1");
    s << QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(g.arg(1)), uuid(kLevelA1));
    s << QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(g.arg(2)), uuid(kLevelB1));
    s << QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(g.arg(3)), uuid(kLevelA1));
    const QString m = QStringLiteral("BBBBBBBB-0000-4000-8000-00000000000%1");
    // Code 2 goes in before code 1, so a list returned in order of insertion would not match what
    // testList expects.
    s << QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '2', %2)").arg(uuid(m.arg(1)), uuid(g.arg(1)));
    s << QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '1', %2)").arg(uuid(m.arg(2)), uuid(g.arg(1)));
    s << QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '1', %2)").arg(uuid(m.arg(3)), uuid(g.arg(2)));
    s << QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '7', %2)").arg(uuid(m.arg(4)), uuid(g.arg(3)));
    const QString mat = QStringLiteral("CCCCCCCC-0000-4000-8000-000000000001");
    s << QStringLiteral("insert into tbtestmaterial (id, contenttype, content) values (%1, 'sound', x'494433')").arg(uuid(mat));
    const QString t = QStringLiteral("DDDDDDDD-0000-4000-8000-00000000000%1");
    s << QStringLiteral("insert into tbtesttask (id, num, keyanswer, groupid, testmaterialid) values (%1, 2, x'F069', %2, %3)")
             .arg(uuid(t.arg(1)), uuid(kSectionListening), uuid(mat));
    // The statement that reads a variant's tasks must still return this row, which an inner join
    // to tbtestmaterial would drop.
    s << QStringLiteral("insert into tbtesttask (id, num, keyanswer, groupid, testmaterialid) values (%1, 1, x'F069', %2, null)")
             .arg(uuid(t.arg(2)), uuid(kSectionListening));
    s << QStringLiteral("insert into tbtesttask (id, num, keyanswer, groupid) values (%1, 1, x'F069', %2)")
             .arg(uuid(t.arg(3)), uuid(kSectionReading));
    for (int i = 1; i <= 3; ++i)
        s << QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (%1, %2)").arg(uuid(m.arg(1)), uuid(t.arg(i)));
    s << QStringLiteral("insert into tsmember (id, lastname, firstname, passwd) values (%1, 'О''Нил', 'Әсел', '')")
             .arg(uuid(QStringLiteral("EEEEEEEE-0000-4000-8000-000000000001")));
    // join puts the separator only between statements, so the last one gets its own. The commit
    // matters because later queries run in new isql processes, whose connections see committed
    // rows only.
    return s.join(QStringLiteral(";\n")) + QStringLiteral(";\ncommit;\n");
}

} // namespace

// Qt Test runs the private slots in order of declaration, initTestCase first, and feeds a slot
// from the _data slot of the same name where there is one. They share one database, so a slot that
// changes it must not disturb later ones: testList sets the test's state back, and journalRow adds
// results under ids of their own.
class TstSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void viewColumns_data();
    void viewColumns();
    void contentTableColumns();
    void referenceRows();
    void testList();
    void journalRow_data();
    void journalRow();
    void programStatements_data();
    void programStatements();

private:
    // Runs an isql script against the test database; fails the test on any error.
    QString runIsql(const QString &script, bool connect = true);
    // The rows of a one-column select, trimmed.
    QStringList rows(const QString &select);

    QTemporaryDir m_dir;
    QString m_isql;
    QString m_db;
    // Goes up with each journalRow run so that the ids of stored results do not repeat.
    int m_nextResult = 1;
};

// Feeds the script to a new isql process, so nothing carries over between calls but what was
// committed. Pass connect as false for the script that creates the database, as there is nothing
// to attach to yet.
QString TstSchema::runIsql(const QString &script, bool connect)
{
    // The character set has to be named before the attach, since the connection takes it from
    // there; scripts and expected values hold Kazakh and Russian text. With bail on, isql stops at
    // the first failing statement instead of running the rest.
    QString text = QStringLiteral("set names utf8;\nset bail on;\n");
    if (connect)
        text += QStringLiteral("connect '%1';\nset heading off;\n").arg(m_db);
    text += script;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the engine's lock files inside the temporary folder, away from a lock directory shared
    // with other Firebird processes.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    p.setProcessEnvironment(env);
    p.start(m_isql, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q")});
    if (!p.waitForStarted()) {
        qWarning("cannot start %s", qPrintable(m_isql));
        return QString();
    }
    p.write(text.toUtf8());
    // isql reads its script from standard input and ends when that input does. Without this call
    // it would wait for more until the 60-second limit ran out.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0 || !err.trimmed().isEmpty())
        qWarning("isql failed (%d): %s\n%s", p.exitCode(), qPrintable(err), qPrintable(script));
    return p.exitCode() == 0 && err.trimmed().isEmpty() ? out : QStringLiteral("\x01ERROR");
}

// isql pads columns and prints blank lines around results, so lines are trimmed and empty ones
// dropped. A select must therefore give one column without line breaks, and a row whose value is
// empty leaves no trace in the list.
QStringList TstSchema::rows(const QString &select)
{
    QStringList out;
    const QString text = runIsql(select + QStringLiteral(";\n"));
    if (text.startsWith(QLatin1Char('\x01')))
        return {QStringLiteral("<isql error>")};
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

void TstSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkpath(QStringLiteral("lock"));
    m_isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    QVERIFY2(!m_isql.isEmpty(), "isql-fb not found (package firebird3.0-utils)");
    m_db = m_dir.filePath(QStringLiteral("ostrel.fdb"));
    const QString sql = QStringLiteral(OSTREL_SQL_DIR);
    // The schema comes before the reference rows that fill its tables, and the fixture follows in
    // a second run because it uses ids of those rows.
    const QString script =
        QStringLiteral("create database '%1' page_size 16384 default character set UTF8;\n"
                       "input '%2/01_schema.sql';\ninput '%2/02_reference.sql';\ncommit;\n")
            .arg(m_db, sql);
    QVERIFY(!runIsql(script, false).startsWith(QLatin1Char('\x01')));
    QVERIFY(!runIsql(fixtureSql()).startsWith(QLatin1Char('\x01')));
}

// Columns of the views, in order, as "NAME kind width"; kinds as the engine reports them.
void TstSchema::viewColumns_data()
{
    // The lists are compared whole, so a column moved, renamed or widened in a view fails here.
    // Ids are char 36 because the views hand them out as text, unlike the 16-byte ids in the
    // tables.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("tests list") << "VWTESTLIST" << QStringList{
        "TESTID char 36", "MAKETID char 36", "TESTNAME varchar 130", "OPENID varchar 1",
        "MAKETNUM varchar 20", "LEVELID char 36", "LEVELCODE varchar 10",
        "LEVELNAMEKAZ varchar 66", "LEVELNAMERUS varchar 66", "TESTTYPEKAZ varchar 14",
        "TESTTYPERUS varchar 16", "OPENEDKAZ varchar 14", "OPENEDRUS varchar 16"};
    QTest::newRow("journal") << "VWTESTRESULT" << QStringList{
        "MEMBERID char 36", "RESULTID char 36", "LASTNAME varchar 66", "FIRSTNAME varchar 66",
        "LEVELNAMEKAZ varchar 66", "LEVELNAMERUS varchar 66", "PROCESSDATE timestamp",
        "TESTTYPEKAZ varchar 14", "TESTTYPERUS varchar 16", "LEVELCODE varchar 10",
        "TESTNAME varchar 130", "MAKETNUM varchar 130",
        "BALL1 integer", "BALLPRO1 varchar 7", "BALL2 integer", "BALLPRO2 varchar 7",
        "BALL3 integer", "BALLPRO3 varchar 7", "BALLALL numeric(18,0)",
        "RECOMENDKAZ varchar 17", "RECOMENDRUS varchar 16", "ACPTD integer", "ISLOCAL integer"};
}

void TstSchema::viewColumns()
{
    QFETCH(QString, view);
    QFETCH(QStringList, columns);
    // Names in the system tables are padded, hence the trim, and kept in upper case, hence the
    // spelling of the view names. Scale is stored as a negative number: type 16 with precision 18
    // and scale -2 would read numeric(18,2), and with no recorded precision and scale 0 it reads
    // numeric(18,0).
    const QString select = QStringLiteral(
        "select trim(rf.rdb$field_name) || ' ' || "
        "case f.rdb$field_type when 14 then 'char ' || f.rdb$character_length "
        "  when 37 then 'varchar ' || f.rdb$character_length when 8 then 'integer' "
        "  when 35 then 'timestamp' "
        "  when 16 then 'numeric(' || coalesce(f.rdb$field_precision, 18) || ',' || (-f.rdb$field_scale) || ')' "
        "  else 'type ' || f.rdb$field_type end "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = '%1' order by rf.rdb$field_position").arg(view);
    QCOMPARE(rows(select), columns);
}

// Every id is a 16-byte UUID and every enciphered or RTF blob is binary, so that the
// stored bytes come back exactly as written.
void TstSchema::contentTableColumns()
{
    // Selects the offenders rather than a count, so that a failure names table and column.
    // Character set 1 is OCTETS. The name test looks at the ending: LEVELID is checked,
    // MAKETINGROUPIDS is not. The view_blr condition leaves out the views, whose ids are text.
    const QStringList wrongIds = rows(QStringLiteral(
        "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where r.rdb$view_blr is null and coalesce(r.rdb$system_flag, 0) = 0 "
        "and upper(rf.rdb$field_name) like '%ID' "
        "and not (f.rdb$field_type = 14 and f.rdb$field_length = 16 and f.rdb$character_set_id = 1)"));
    QCOMPARE(wrongIds, QStringList());
    const QStringList textBlobs = rows(QStringLiteral(
        "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where coalesce(r.rdb$system_flag, 0) = 0 and f.rdb$field_type = 261 and f.rdb$field_sub_type <> 0"));
    QCOMPARE(textBlobs, QStringList());
    // Results files copy tsmember and tsresult column by column: no BIGINT or wide NUMERIC.
    const QStringList wide = rows(QStringLiteral(
        "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
        "where r.rdb$view_blr is null and coalesce(r.rdb$system_flag, 0) = 0 and f.rdb$field_type = 16"));
    QCOMPARE(wide, QStringList());
}

void TstSchema::referenceRows()
{
    QCOMPARE(rows(QStringLiteral("select code || ' ' || namerus from tbgroup order by code")),
             (QStringList{"1 Аудирование", "2 Лексика-грамматика", "3 Чтение"}));
    QCOMPARE(rows(QStringLiteral("select code || ' ' || namekaz || ' ' || namerus from tblevel order by code")),
             (QStringList{"A1 Қарапайым Элементарный", "A2 Базалық Базовый", "B1 Орта Средний",
                          "B2 Ортадан жоғары Выше среднего", "C1 Жоғары Продвинутый"}));
    QCOMPARE(rows(QStringLiteral("select count(*) from tsregion")), QStringList{"20"});
    QCOMPARE(rows(QStringLiteral("select count(*) from tscategory")), QStringList{"7"});
    // Every row has a code and both names; ids and codes are unique within their table.
    for (const char *table : {"tbgroup", "tblevel", "tscategory", "tsregion"}) {
        const QString t = QString::fromLatin1(table);
        QCOMPARE(rows(QStringLiteral("select count(*) from %1 where coalesce(trim(code), '') = '' "
                                     "or coalesce(trim(namekaz), '') = '' or coalesce(trim(namerus), '') = ''").arg(t)),
                 QStringList{"0"});
        // Zero when no code is repeated. If two of the 20 regions shared a code, there would be 19
        // distinct codes and the result would be -1.
        QCOMPARE(rows(QStringLiteral("select count(distinct code) - count(*) from %1").arg(t)), QStringList{"0"});
    }
    // The fixed section and level ids that test-variant files refer to.
    QCOMPARE(rows(QStringLiteral("select uuid_to_char(id) from tbgroup where code = '1'")), QStringList{kSectionListening});
    QCOMPARE(rows(QStringLiteral("select uuid_to_char(id) from tblevel where code = 'A1'")), QStringList{kLevelA1});
}

void TstSchema::testList()
{
    // There is no order by, so the order expected below is the view's own: the test of the later
    // date first, then level, then variant code.
    const QStringList list = rows(QStringLiteral(
        "select TESTID || '|' || TESTNAME || '|' || OPENID || '|' || MAKETNUM || '|' || LEVELID || '|' || LEVELCODE "
        "|| '|' || LEVELNAMERUS || '|' || TESTTYPERUS || '|' || OPENEDKAZ || '|' || OPENEDRUS from VWTESTLIST"));
    const QString a = kTestA + QStringLiteral("|Қазтест - ");
    QCOMPARE(list, (QStringList{
        kTestLocal + "|Trial (local) - 7|F|7|" + kLevelA1 + "|A1|Элементарный|Пробное|Жабық|Закрыто",
        a + "1|T|1|" + kLevelA1 + "|A1|Элементарный|Сертификационное|Ашық|Открыто",
        a + "2|T|2|" + kLevelA1 + "|A1|Элементарный|Сертификационное|Ашық|Открыто",
        a + "1|T|1|" + kLevelB1 + "|B1|Средний|Сертификационное|Ашық|Открыто"}));
    // A test imported without a state is open; toggling it closes it in the list.
    QCOMPARE(rows(QStringLiteral("select opened from tbtest where name = 'No groups'")), QStringList{"T"});
    runIsql(QStringLiteral("update tbtest set opened = 'F' where id = char_to_uuid('%1');\ncommit;\n").arg(kTestA));
    // distinct folds the test's three variants into one line; a second line would mean that some
    // variant kept the old state.
    QCOMPARE(rows(QStringLiteral("select distinct OPENID || OPENEDRUS from VWTESTLIST where TESTID = '%1'").arg(kTestA)),
             QStringList{"FЗакрыто"});
    runIsql(QStringLiteral("update tbtest set opened = 'T' where id = char_to_uuid('%1');\ncommit;\n").arg(kTestA));
}

// One stored result per row: scores, task counts (-1 for NULL) and the name it was stored
// under, and what the journal shows for it.
void TstSchema::journalRow_data()
{
    QTest::addColumn<QList<int>>("balls");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("maketnum");
    QTest::addColumn<QString>("expected");   // BALLPRO1-3|BALLALL|RECOMENDKAZ|RECOMENDRUS|ISLOCAL|ACPTD

    // Scores that fill the sections in turn up to a total.
    auto spread = [](int total, const QList<int> &counts) {
        // A total of 104 over sections of 30, 70 and 50 gives 30, 70 and 4. Counts must not be
        // negative, so the list with -1 is not passed here, and a total above the sum of the
        // counts would lose the surplus.
        QList<int> balls;
        for (int c : counts) {
            balls << qMin(total, c);
            total -= balls.last();
        }
        return balls;
    };
    const QList<int> full{30, 70, 50};
    const QList<int> nulls{-1, -1, -1};
    const QList<int> short_{15, 20, 15};
    // 25/30 is 83.33%, 50/70 is 71.43% and 45/50 is 90.00%. The total of 120 is the lowest that
    // gives B2 on the 150 scale.
    QTest::newRow("25 of 30") << QList<int>{25, 50, 45} << full << "Қазтест - 2"
                              << "83.33%|71.43%|90.00%|120|B2 ортадан жоғары|B2 выше среднего|0|0";
    // With null counts the view has to assume section sizes: 15 shown as 50.00% implies 30 tasks,
    // and 50 shown as 100.00% implies 50. The total of 65 falls in A2, as on the 150 scale.
    QTest::newRow("counts missing") << QList<int>{15, 0, 50} << nulls << "Trial (local) - 7"
                                    << "50.00%|0.00%|100.00%|65|A2 базалық|A2 базовый|1|0";
    QTest::newRow("thirds round") << QList<int>{2, 1, 0} << QList<int>{3, 3, 3} << "x"
                                  << "66.67%|33.33%|0.00%|3|||0|0";
    // A count of 0 and a score above its count, 5 of 4, both give an empty percentage, while 1 of
    // 50 gives 2.00%. The scores still add up to the total of 6.
    QTest::newRow("no tasks, score above count") << QList<int>{0, 5, 1} << QList<int>{0, 4, 50} << ""
                                                 << "||2.00%|6|||0|0";
    // Band limits on the 150-task scale and on the short scale.
    const QList<QPair<int, QString>> full150{{30, "|"}, {31, "A1 қарапайым|A1 элементарный"},
        {64, "A1 қарапайым|A1 элементарный"}, {65, "A2 базалық|A2 базовый"}, {104, "A2 базалық|A2 базовый"},
        {105, "B1 орта|B1 средний"}, {119, "B1 орта|B1 средний"}, {120, "B2 ортадан жоғары|B2 выше среднего"},
        {134, "B2 ортадан жоғары|B2 выше среднего"}, {135, "C1 жоғары|C1 продвинутый"}};
    // The totals lie on both sides of each limit, for example 64 for A1 and 65 for A2. These rows
    // expect just the total and two recommendations, and journalRow picks its columns by that
    // shape.
    for (const auto &[total, band] : full150)
        QTest::addRow("150 scale %d", total) << spread(total, full) << full << "v"
                                             << QStringLiteral("%1|%2").arg(total).arg(band);
    // The short scale has limits of its own and is not the long one scaled down: A1 starts at 31
    // of 150, about 20.7%, but at 8 of 50, which is 16%.
    const QList<QPair<int, QString>> scale50{{7, "|"}, {8, "A1 қарапайым|A1 элементарный"},
        {19, "A1 қарапайым|A1 элементарный"}, {20, "A2 базалық|A2 базовый"}, {27, "A2 базалық|A2 базовый"},
        {28, "B1 орта|B1 средний"}, {35, "B1 орта|B1 средний"}, {36, "B2 ортадан жоғары|B2 выше среднего"},
        {43, "B2 ортадан жоғары|B2 выше среднего"}, {44, "C1 жоғары|C1 продвинутый"}};
    for (const auto &[total, band] : scale50)
        QTest::addRow("short scale %d", total) << spread(total, short_) << short_ << "v"
                                               << QStringLiteral("%1|%2").arg(total).arg(band);
}

void TstSchema::journalRow()
{
    QFETCH(QList<int>, balls);
    QFETCH(QList<int>, counts);
    QFETCH(QString, maketnum);
    QFETCH(QString, expected);

    // The number is padded to the 12 digits of the last id group, so the first result ends in
    // 000000000001. Earlier results stay in the table, which is why the selects below go by this
    // id.
    const QString id = QStringLiteral("FFFFFFFF-0000-4000-8000-%1").arg(m_nextResult++, 12, 10, QLatin1Char('0'));
    auto cnt = [](int c) { return c < 0 ? QStringLiteral("null") : QString::number(c); };
    // The level taken is A1 in each run, so the expected bands depend on the scores and not on it.
    // Later arg calls also scan text already put in, so a stored name must not contain a percent
    // sign followed by a digit.
    const QString insert = QStringLiteral(
        "insert into tsresult (id, memberid, levelid, maketnum, ball1, ball2, ball3, processdate, askcnt1, askcnt2, askcnt3) "
        "values (%1, char_to_uuid('EEEEEEEE-0000-4000-8000-000000000001'), %2, %3, %4, %5, %6, CURRENT_TIMESTAMP, %7, %8, %9);\ncommit;\n")
        .arg(uuid(id), uuid(kLevelA1), quoted(maketnum)).arg(balls[0]).arg(balls[1]).arg(balls[2])
        .arg(cnt(counts[0]), cnt(counts[1]), cnt(counts[2]));
    QVERIFY(!runIsql(insert).startsWith(QLatin1Char('\x01')));

    // A full row has eight fields, so seven bars, and at least one percentage; a band row has
    // three fields and two bars. A new data row must keep to one of these shapes.
    const bool bandOnly = !expected.contains(QLatin1Char('%')) && expected.count(QLatin1Char('|')) == 2;
    // In SQL, joining null to a text gives null, so the percentages are wrapped in coalesce. The
    // recommendations are not: where no band applies the view has to give an empty string, or the
    // whole line would be null.
    const QString columns = bandOnly
        ? QStringLiteral("BALLALL || '|' || RECOMENDKAZ || '|' || RECOMENDRUS")
        : QStringLiteral("coalesce(BALLPRO1, '') || '|' || coalesce(BALLPRO2, '') || '|' || coalesce(BALLPRO3, '') "
                         "|| '|' || BALLALL || '|' || RECOMENDKAZ || '|' || RECOMENDRUS || '|' || ISLOCAL || '|' || ACPTD");
    QCOMPARE(rows(QStringLiteral("select %1 from VWTESTRESULT where resultid = '%2'").arg(columns, id)), QStringList{expected});
    // The insert gives no test or variant id, so TESTNAME has to come from the name stored with
    // the result.
    QCOMPARE(rows(QStringLiteral("select MEMBERID || '|' || LASTNAME || '|' || LEVELCODE || '|' || coalesce(TESTNAME, '') "
                                 "from VWTESTRESULT where resultid = '%1'").arg(id)),
             QStringList{QStringLiteral("EEEEEEEE-0000-4000-8000-000000000001|О'Нил|A1|") + maketnum});
}

// Statements the program sends, with the number of rows they give on the fixture.
void TstSchema::programStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("count");
    const QString groups = QStringLiteral("'AAAAAAAA-0000-4000-8000-000000000001', 'AAAAAAAA-0000-4000-8000-000000000002'");
    QTest::newRow("levels of a test") << QStringLiteral(
        "select uuid_to_char(tblevel.id) as id, tblevel.code, (tblevel.code || ' - ' || tblevel.namekaz) as namekaz, \n"
        "(tblevel.code || ' - ' || tblevel.namerus) as namerus from tblevel where tblevel.id in ( \n"
        "select tbmaketingroup.levelid from tbmaketingroup where uuid_to_char(tbmaketingroup.id) in \n"
        "(%1)) order by tblevel.code").arg(groups) << 2;
    // Both groups are passed, but only the first is at A1, and it has two variants.
    QTest::newRow("variants of a level") << QStringLiteral(
        "select uuid_to_char(id) as id, code from TBMAKET where MAKETGROUPID in (select tbmaketingroup.id from tbmaketingroup "
        "where (uuid_to_char(tbmaketingroup.id) in (%1)) and (uuid_to_char(tbmaketingroup.levelid) = '%2')) order by code")
        .arg(groups, kLevelA1) << 2;
    QTest::newRow("tasks of a variant") << QStringLiteral(
        "select \nuuid_to_char(tbtesttask.id) as id, cast(tbtesttask.num as int) as tasknum, tbtesttask.keyanswer, tbtesttask.question, tbtesttask.answera,\n"
        "tbtesttask.answerb, tbtesttask.answerc, tbtesttask.answerd, tbtesttask.answere, tbtesttask.questionending, uuid_to_char(tbtesttask.groupid) as groupid, \n"
        "tbtestmaterial.contenttype, tbtestmaterial.content, uuid_to_char(tbtestmaterial.id) as testmaterialid\n"
        "from tbmaketoftask inner join tbtesttask on (tbmaketoftask.testtaskid = tbtesttask.id)\n"
        "left outer join tbtestmaterial on (tbtesttask.testmaterialid = tbtestmaterial.id)\n"
        "where tbmaketoftask.maketid = char_to_uuid('BBBBBBBB-0000-4000-8000-000000000001')\n"
        "order by uuid_to_char(tbtesttask.groupid), tasknum") << 3;
    // The variant's three tasks fall into two sections; without the group by, the listening
    // section would come twice and the count would be 3.
    QTest::newRow("sections of a variant") << QStringLiteral(
        "select uuid_to_char(ID) as ID from TBGROUP inner join\n  (select tbtesttask.groupid from tbtesttask\n"
        "  inner join tbmaketoftask on (tbtesttask.id = tbmaketoftask.testtaskid)\n"
        "  inner join tbmaket on (tbmaketoftask.maketid = tbmaket.id)\n"
        "where tbmaket.id = char_to_uuid('BBBBBBBB-0000-4000-8000-000000000001')\n"
        "  group by tbtesttask.groupid) temptable on (TBGROUP.id = temptable.groupid)\norder by TBGROUP.code") << 2;
    QTest::newRow("tests") << QStringLiteral("select uuid_to_char(id) as id, name from tbtest order by dateofcreate desc") << 3;
    QTest::newRow("members") << QStringLiteral(
        "select uuid_to_char(id) as id, lastname || ' ' || firstname as FIO,  lastname, firstname, passwd from tsmember order by 2") << 1;
    QTest::newRow("regions") << QStringLiteral(
        "select \n    uuid_to_char(id) as id,\n    code || ' - ' || namekaz as codekaz,\n    code || ' - ' || namerus as coderus\nfrom tsregion\norder by code") << 20;
    // No id matches, so the count is 0 whatever results journalRow has stored. What this row
    // checks is that the statement's columns and joins are valid in this schema.
    QTest::newRow("analysis") << QStringLiteral(
        "select 0 as BOOLEAN_IS_VICTIM, uuid_to_char(tsresult.ID) as ID, uuid_to_char(tsresult.MEMBERID) as MEMBERID, "
        "tsmember.lastname AS FAM, tsmember.firstname AS NAME, tsmember.middlename AS OTCH, tblevel.namekaz as LEVELNAME, "
        "tscategory.namerus as CATEGORY, tsresult.MAKETNUM, tsresult.ANSWERS1 AS ANSWERS1, tsresult.KEYANS1 AS KEYANS1, "
        "tsresult.PROCESSDATE, tsresult.CERTIFIED, tsresult.CERTIFPRINTED, tsresult.ASKCNT1 AS ASKCNT1 from tsresult "
        "inner join tsmember on tsresult.memberid = tsmember.id "
        "left outer join tscategory on tsmember.categoryid = tscategory.id "
        "left outer join tblevel on tsresult.levelid = tblevel.id where uuid_to_char(tsresult.ID) in ('none')") << 0;
    QTest::newRow("certificate") << QStringLiteral(
        "select tsmember.lastname || ' ' || tsmember.firstname as username, tbtest.name, tblevel.code, tblevel.namekaz, "
        "tblevel.namerus, tbmaket.code as maketnum, tsresult.ball1 + tsresult.ball2 + tsresult.ball3 as sumballnum, "
        "tsresult.processdate, coalesce(tsresult.askcnt1, 30) as askcnt1 from tsresult "
        "left outer join tsmember on (tsresult.memberid = tsmember.id) "
        "left outer join tbmaket on (tsresult.maketid = tbmaket.id) "
        "left outer join tblevel on (tsresult.levelid = tblevel.id) "
        "left outer join tbtest on (tsresult.testid = tbtest.id) "
        "where tsresult.id in (char_to_uuid('00000000-0000-4000-8000-000000000000')) ") << 0;
}

void TstSchema::programStatements()
{
    QFETCH(QString, sql);
    QFETCH(int, count);
    // The statement becomes a derived table, so that its many columns reduce to one number that
    // rows() can read. For this it must not end in a semicolon, and its columns need distinct
    // names.
    QCOMPARE(rows(QStringLiteral("select count(*) from (%1)").arg(sql)), QStringList{QString::number(count)});
}

int main(int argc, char **argv)
{
    TestEnv env;
    QCoreApplication app(argc, argv);
    TstSchema t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_schema.moc"
