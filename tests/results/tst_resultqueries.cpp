// The journal query, the analysis dataset with its calculated fields, and the certificate
// query, against fixture rows.
#include "ResultsFixture.h"

#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QApplication>
#include <QLocale>
#include <QSet>
#include <QtTest>

using namespace ResultsFixture;

namespace {

// Ids are written in upper case because uuid_to_char returns that form, and the tests compare
// RESULTID and the generated SQL with these texts character by character. The first digits differ
// between examinees and results, so a mixed-up id shows at once in a failure message.
const QString kM1 = QStringLiteral("A1A1A1A1-0000-4000-8000-000000000001");
const QString kM2 = QStringLiteral("B2B2B2B2-0000-4000-8000-000000000002");
// Builds the id of fixture result n by filling the last place of the text, so R(3) ends in
// 000000000003. It holds for n from 0 to 9 only: a two-digit n would give 37 characters, which is
// no valid id.
QString R(int n) { return QStringLiteral("C3C3C3C3-0000-4000-8000-00000000000%1").arg(n); }

// Results around the day 2024-03-10: R1 just before it, R2 at its first second, R3 at its
// last, R4 at the first second of the next day, R5 two days later.
void AddJournalFixture()
{
    addMember(kM1, QStringLiteral("Әлиев"));
    addMember(kM2, QStringLiteral("Smith"));
    // Listed from oldest to newest, so a journal ordered by descending date gives the numbers back
    // as 5, 4, 3, 2, 1. The two examinees are mixed in such a way that a filter by member and a
    // filter by day pick different rows.
    const struct { int n; QString member; const char *time; } rows[] = {
        {1, kM1, "2024-03-09 23:59:59"}, {2, kM1, "2024-03-10 00:00:00"}, {3, kM2, "2024-03-10 23:59:59"},
        {4, kM1, "2024-03-11 00:00:00"}, {5, kM2, "2024-03-12 10:00:00"}};
    for (const auto &row : rows) {
        // A fresh Result for each row brings the default scores and empty texts; its generated id
        // is replaced so that the test can name the row by number.
        Result r;
        r.id = R(row.n);
        r.memberId = row.member;
        r.processDate = QString::fromLatin1(row.time);
        addResult(r);
    }
}

// The analysis prints percentages in the system's format, so expected texts are written with a
// point and converted here: with a decimal comma "93.33 %" becomes "93,33 %". The certificate
// texts are compared without this step, since they keep the point on every system.
QString Pct(const char *text) // a percentage with the system's decimal separator
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// Many results of one examinee, one minute apart, inserted in one transaction. Result i
// scores i % 40 in its first section.
QStringList AddManyResults(int count)
{
    const QString member = newId();
    addMember(member, QStringLiteral("Many"));
    FbTransaction tr(dtmdFireBird->Connection);
    FbQuery q(dtmdFireBird->Connection, &tr);
    // With auto-commit off, all inserts stay in the transaction opened above until the single
    // commit after the loop. Other transactions see the rows only from then on, so the commit has
    // to come before any query under test.
    q.setAutoCommit(false);
    // One prepared statement serves all rows, with only its parameters changing. The minute offset
    // gives every result its own processdate, so an order by date is unambiguous: i = 61 becomes
    // 2020-01-01 01:01:00.
    q.setSql(QStringLiteral("insert into tsresult (id, memberid, ball1, ball2, ball3, askcnt1, askcnt2, askcnt3, processdate) "
                            "values (char_to_uuid(:id), char_to_uuid(:m), :b, 0, 0, 40, 70, 50, "
                            "dateadd(:i minute to timestamp '2020-01-01 00:00:00'))"));
    // The returned list is in order of insertion, which is also ascending date order; callers use
    // a position in it as the value of i.
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids << newId();
        q.setParam(QStringLiteral("id"), ids.last());
        q.setParam(QStringLiteral("m"), member);
        // The score stays between 0 and 39 and thus below the 40 tasks stored for the first
        // section. As the other two scores are 0, the total of result i is i % 40 as well.
        q.setParam(QStringLiteral("b"), i % 40);
        q.setParam(QStringLiteral("i"), i);
        q.execute();
    }
    tr.commit();
    return ids;
}

// Collects one field over the whole dataset, in the dataset's own order, and gives an empty list
// when there are no rows. It moves the cursor and leaves it behind the last row, so a caller that
// reads single fields afterwards has to call first() again.
QStringList Column(FbDataSet *ds, const QString &field)
{
    QStringList out;
    for (ds->first(); !ds->eof(); ds->next())
        out << ds->fieldByName(field).asString();
    return out;
}

// The three blanks after the colon are part of the expected text: they stand between the heading
// and the band's range, where trimming the ends does not reach them.
const QString kBand = QStringLiteral("Ұсынылған нәтижелерінің талдауы:   ");

} // namespace

// Each test puts rows into the emptied tables, calls OpenTestResults, OpenProcessData or
// OpenCertificateData, and then reads the dataset of dtmdFireBird that this call opened. QtTest
// pairs a method with the one of the same name ending in _data and runs it once per row. The
// database stays attached for the whole run, while tables and settings are reset before every row,
// so no test may count on what an earlier one stored.
class TstResultQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void journal_data();
    void journal();
    void sameAnswerLetter_data();
    void sameAnswerLetter();
    void analysis_data();
    void analysis();
    void analysisLevelNameAndMembers();
    void certificateTexts_data();
    void certificateTexts();
    void certificateBands_data();
    void certificateBands();
    void moreIdsThanOneList();
    void moreItemsThanOneListInFewBytes();
};

// Runs once before all tests. When it fails, QtTest runs none of them, so a database that cannot
// be attached is reported here and not in every test.
void TstResultQueries::initTestCase()
{
    setUp();
}

void TstResultQueries::cleanupTestCase()
{
    tearDown();
}

// QtTest calls this before every data row, not just before every method. That is why the tests can
// insert the same fixed ids again and again without meeting a duplicate key.
void TstResultQueries::init()
{
    clearResults();
    // Both settings are globals that some tests change, the order in moreIdsThanOneList and the
    // language in analysisLevelNameAndMembers. Without this reset the result of a test would
    // depend on which one ran before it.
    ResultListOrder = QStringLiteral("order by processdate desc");
    CurrentLanguage = QStringLiteral("Russian");
}

// An empty member, from or to means no filter on that value, and an empty id list means no filter
// by id. The expected numbers are given in journal order, newest first, and are compared in that
// order.
void TstResultQueries::journal_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("sql"); // empty: not compared
    QTest::addColumn<QList<int>>("expected");

    // The statement is compared as exact text, including the line ends and the blank before "order
    // by". A change in the layout of the query therefore fails here even when the rows are still
    // right.
    const QString head = QStringLiteral("select 0 as BOOLEAN_IS_VICTIM, VWTESTRESULT.* from VWTESTRESULT \r\n");
    QTest::newRow("no argument") << "" << "" << "" << QList<int>{}
                                 << head + QStringLiteral(" order by processdate desc") << QList<int>{5, 4, 3, 2, 1};
    // The last day counts in full: the upper limit is the start of the day after it. For
    // "2024-03-11" that is 2024-03-12 00:00:00, so R4 at midnight of the 11th is in, R5 on the
    // 12th is out, and R1, one second before the first day, is out too.
    QTest::newRow("dates only")
        << "" << "2024-03-10" << "2024-03-11" << QList<int>{}
        << head + QStringLiteral(" where  (processdate >= CAST('2024-03-10' as date)) \r\n"
                                 "and (processdate < dateadd(1 day to CAST('2024-03-11' as date))) \r\n"
                                 " order by processdate desc")
        << QList<int>{4, 3, 2};
    // The same day at both ends covers all its 24 hours: R2 at 00:00:00 and R3 at 23:59:59 are
    // found, while R1 and R4, one second outside on either side, are not.
    QTest::newRow("one whole day") << "" << "2024-03-10" << "2024-03-10" << QList<int>{} << "" << QList<int>{3, 2};
    // An upper limit works without a lower one; R1 at 23:59:59 of the last day is still inside.
    QTest::newRow("up to a day") << "" << "" << "2024-03-09" << QList<int>{} << "" << QList<int>{1};
    QTest::newRow("member only") << kM1 << "" << "" << QList<int>{}
                                 << head + QStringLiteral(" where  (memberid = '%1') \r\n order by processdate desc").arg(kM1)
                                 << QList<int>{4, 2, 1};
    // The filters are joined with "and": R2 is on the same day but belongs to the other examinee,
    // so R3 alone remains.
    QTest::newRow("member and day") << kM2 << "2024-03-10" << "2024-03-10" << QList<int>{} << "" << QList<int>{3};
    // The ids are passed as 1, 5 and come back as 5, 1: the list selects the rows, and the order
    // clause alone arranges them.
    QTest::newRow("ids only") << "" << "" << "" << QList<int>{1, 5}
                              << head + QStringLiteral(" where  (resultid IN ('%1', '%2')) \r\n order by processdate desc")
                                            .arg(R(1), R(5))
                              << QList<int>{5, 1};
    // R1 is in the id list but belongs to kM1, so the member filter removes it.
    QTest::newRow("member and ids") << kM2 << "" << "" << QList<int>{1, 3} << "" << QList<int>{3};
    // An apostrophe in the member value must be doubled in the SQL text, otherwise it would end
    // the literal early. The value is no id in the fixture, so the query has to open without an
    // error and give no rows.
    QTest::newRow("member with an apostrophe") << "O'Brien" << "" << "" << QList<int>{}
                                               << head + QStringLiteral(" where  (memberid = 'O''Brien') \r\n order by processdate desc")
                                               << QList<int>{};
}

void TstResultQueries::journal()
{
    QFETCH(QString, member);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, ids);
    QFETCH(QString, sql);
    QFETCH(QList<int>, expected);
    AddJournalFixture();
    // The id list goes in as ready SQL text, each id in single quotes and separated by commas. No
    // numbers give an empty string, which stands for no filter by id.
    QStringList list;
    for (int n : ids)
        list << QLatin1Char('\'') + R(n) + QLatin1Char('\'');

    OpenTestResults(member, from, to, list.join(QStringLiteral(", ")));

    FbDataSet *ds = dtmdFireBird->fbdsTestResult;
    if (!sql.isEmpty())
        QCOMPARE(ds->selectSql(), sql);
    // The neutral condition "(1=1)" may appear only when member, from and to are all empty; once
    // one of them is given, the where clause has to consist of real conditions.
    QVERIFY(!ds->selectSql().contains(QStringLiteral("(1=1)")) || (member + from + to).isEmpty());
    QStringList want;
    for (int n : expected)
        want << R(n);
    QCOMPARE(Column(ds, QStringLiteral("RESULTID")), want);
    // Column left the cursor at the end, so the loop starts from first() again. The flag is a
    // constant 0 in the select and must read as false in every row.
    for (ds->first(); !ds->eof(); ds->next())
        QCOMPARE(ds->fieldByName(QStringLiteral("BOOLEAN_IS_VICTIM")).asBoolean(), false);
}

// The pairs fix the rule for one answer position: A to E match regardless of case, and the
// Cyrillic letters А, В, С, Д, Е count as A, B, C, D, E. Every other character matches nothing,
// not even itself, so two blanks are no right answer.
void TstResultQueries::sameAnswerLetter_data()
{
    QTest::addColumn<QChar>("a");
    QTest::addColumn<QChar>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("A A") << QChar(u'A') << QChar(u'A') << true;
    QTest::newRow("Latin A, Cyrillic А") << QChar(u'A') << QChar(u'А') << true;
    QTest::newRow("a, Cyrillic а") << QChar(u'a') << QChar(u'а') << true;
    QTest::newRow("Cyrillic в, B") << QChar(u'в') << QChar(u'B') << true;
    QTest::newRow("c, Cyrillic С") << QChar(u'c') << QChar(u'С') << true;
    QTest::newRow("Cyrillic Д, d") << QChar(u'Д') << QChar(u'd') << true;
    QTest::newRow("e, Cyrillic Е") << QChar(u'e') << QChar(u'Е') << true;
    QTest::newRow("A, B") << QChar(u'A') << QChar(u'B') << false;
    // Б is the second letter of the Cyrillic alphabet, but the rule pairs В with B, so Б must stay
    // without a match.
    QTest::newRow("Cyrillic Б is no B") << QChar(u'Б') << QChar(u'B') << false;
    QTest::newRow("blank, blank") << QChar(u' ') << QChar(u' ') << false;
    QTest::newRow("F, F") << QChar(u'F') << QChar(u'F') << false;
    QTest::newRow("blank, A") << QChar(u' ') << QChar(u'A') << false;
}

void TstResultQueries::sameAnswerLetter()
{
    QFETCH(QChar, a);
    QFETCH(QChar, b);
    QFETCH(bool, same);
    QCOMPARE(SameAnswerLetter(a, b), same);
    // The comparison must not depend on which side is the answer and which the key, so every pair
    // is checked in both directions.
    QCOMPARE(SameAnswerLetter(b, a), same);
}

// Every row describes three sections at once: task counts, answers and keys go in; a string of 1
// and 0 per task, the number of right answers and its percentage are expected back.
void TstResultQueries::analysis_data()
{
    QTest::addColumn<QVariantList>("askcnt");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("analiz");
    QTest::addColumn<QList<int>>("balls");
    QTest::addColumn<QStringList>("ballpro");

    // In the first section all five pairs match across case and alphabet, giving 11111. In the
    // second the two blank pairs do not count, and A against B fails twice. In the third, F equals
    // F but lies outside A to E, and the two tasks without any text are filled up with 0.
    QTest::newRow("look-alike letters, blanks, letters outside A-E")
        << QVariantList{5, 4, 3} << QStringList{"AbСdE", "  AB", "F"} << QStringList{"аBcДe", "  BA", "F"}
        << QStringList{"11111", "0000", "000"} << QList<int>{5, 0, 0}
        << QStringList{Pct("100.00 %"), Pct("0.00 %"), Pct("0.00 %")};
    // A task without an answer or without a key counts as wrong, and the analysis still has one
    // digit per task. 28 answers to 30 tasks give 28 ones and two zeros, 28 / 30 = 93.33 %; in the
    // third section it is the key that is one letter short.
    QTest::newRow("answers shorter than the tasks")
        << QVariantList{30, 2, 2} << QStringList{QString(28, u'A'), "A", "AB"} << QStringList{QString(30, u'A'), "AA", "A"}
        << QStringList{QString(28, u'1') + "00", "10", "10"} << QList<int>{28, 1, 1}
        << QStringList{Pct("93.33 %"), Pct("50.00 %"), Pct("50.00 %")};
    // In the third section the only matching pair is the D in position 16. With 15 tasks it is not
    // looked at, so the section scores 0 and not 1.
    QTest::newRow("0 and 15 of 15, characters beyond the tasks ignored")
        << QVariantList{15, 15, 15} << QStringList{QString(15, u'B'), QString(15, u'C'), QString(16, u'D')}
        << QStringList{QString(15, u'A'), QString(15, u'C'), QString(15, u'A') + "D"}
        << QStringList{QString(15, u'0'), QString(15, u'1'), QString(15, u'0')} << QList<int>{0, 15, 0}
        << QStringList{Pct("0.00 %"), Pct("100.00 %"), Pct("0.00 %")};
    // When the counts are NULL the analysis assumes 15, 20 and 15 tasks. All 25 letters match in
    // each section, yet only the assumed number of them is counted. The certificate query assumes
    // other counts, see certificateTexts_data.
    QTest::newRow("no task counts stored: 15, 20, 15")
        << QVariantList{QVariant(), QVariant(), QVariant()} << QStringList{QString(25, u'B'), QString(25, u'B'), QString(25, u'B')}
        << QStringList{QString(25, u'B'), QString(25, u'B'), QString(25, u'B')}
        << QStringList{QString(15, u'1'), QString(20, u'1'), QString(15, u'1')} << QList<int>{15, 20, 15}
        << QStringList{Pct("100.00 %"), Pct("100.00 %"), Pct("100.00 %")};
    // 1 / 32 is exactly 3.125 % and 1 / 160 exactly 0.625 %, so these rows tell rounding half up
    // (3.13 and 0.63) from rounding half to even (3.12 and 0.62). 2 / 3 shows ordinary rounding to
    // 66.67.
    QTest::newRow("a half rounds up")
        << QVariantList{32, 160, 3} << QStringList{"A", "A", "AB"} << QStringList{"A", "A", "AB"}
        << QStringList{"1" + QString(31, u'0'), "1" + QString(159, u'0'), "110"} << QList<int>{1, 1, 2}
        << QStringList{Pct("3.13 %"), Pct("0.63 %"), Pct("66.67 %")};
    // With 0 tasks there is nothing to divide by: the analysis text is empty and the percentage is
    // 0.00, although the first section does hold a matching pair.
    QTest::newRow("sections without tasks")
        << QVariantList{0, 0, 1} << QStringList{"A", "", "C"} << QStringList{"A", "", "C"}
        << QStringList{"", "", "1"} << QList<int>{0, 0, 1}
        << QStringList{Pct("0.00 %"), Pct("0.00 %"), Pct("100.00 %")};
    // The text of ones and zeros ends after 250 characters, but the score is counted over all 300
    // tasks; counting the ones in the cut text would give 250 and 83.33 %.
    QTest::newRow("analysis cut to its width")
        << QVariantList{300, 1, 1} << QStringList{QString(300, u'A'), "", ""} << QStringList{QString(300, u'A'), "", ""}
        << QStringList{QString(250, u'1'), "0", "0"} << QList<int>{300, 0, 0}
        << QStringList{Pct("100.00 %"), Pct("0.00 %"), Pct("0.00 %")};
}

void TstResultQueries::analysis()
{
    QFETCH(QVariantList, askcnt);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, analiz);
    QFETCH(QList<int>, balls);
    QFETCH(QStringList, ballpro);
    Result r;
    // The id is fixed before the result is added because the fixture enciphers the six texts with
    // a key made from it. The examinee's row is needed too, since the analysis leaves out results
    // that have none.
    r.memberId = newId();
    addMember(r.memberId, QStringLiteral("L"));
    for (int s = 0; s < 3; ++s) {
        r.askcnt[s] = askcnt[s];
        r.answers[s] = answers[s];
        r.keys[s] = keys[s];
    }
    addResult(r);

    // The ids are passed as quoted text, the same form that OpenTestResults takes.
    OpenProcessData(QLatin1Char('\'') + r.id + QLatin1Char('\''));

    FbDataSet *ds = dtmdFireBird->fbtbProcess;
    QCOMPARE(ds->recordCount(), 1);
    QCOMPARE(ds->fieldByName(QStringLiteral("ID")).asString(), r.id);
    for (int s = 0; s < 3; ++s) {
        const QString n = QString::number(s + 1);
        // The deciphered texts are limited to 250 characters like the analysis; this matters only
        // in the row with 300 letters.
        QCOMPARE(ds->fieldByName(QStringLiteral("ANS%1DEC").arg(n)).asString(), answers[s].left(250));
        QCOMPARE(ds->fieldByName(QStringLiteral("KEY%1DEC").arg(n)).asString(), keys[s].left(250));
        QCOMPARE(ds->fieldByName(QStringLiteral("ANALIZ") + n).asString(), analiz[s]);
        // The stored scores are left at 0 by this test, so a value such as 5 can only come from
        // comparing answers with keys.
        QCOMPARE(ds->fieldByName(QStringLiteral("BALL") + n).asInteger(), balls[s]);
        QCOMPARE(ds->fieldByName(QStringLiteral("BALLPRO") + n).asString(), ballpro[s]);
    }
    QCOMPARE(ds->fieldByName(QStringLiteral("BallAll")).asInteger(), balls[0] + balls[1] + balls[2]);
    QCOMPARE(ds->fieldByName(QStringLiteral("PROCESSDATE")).displayText(), QStringLiteral("10.03.2024 12:00 PM"));
}

// The level's name follows the interface language; results without an examinee row are
// left out, and an empty list takes every result that has one.
void TstResultQueries::analysisLevelNameAndMembers()
{
    // The level comes from the built database itself, so the test does not depend on particular
    // ids or names. The check that one exists follows two lines below; value(0) keeps the lookup
    // of its names from failing before that check.
    const QString level = scalar(QStringLiteral("select first 1 uuid_to_char(id) from tblevel order by code")).toString();
    const QVariantList names = rows(QStringLiteral("select namekaz, namerus from tblevel where id = %1").arg(uuid(level))).value(0);
    QVERIFY(!level.isEmpty());
    Result with;
    with.memberId = newId();
    addMember(with.memberId, QStringLiteral("L"));
    addResult(with);
    // The update has no where clause and touches just the one result stored so far; the second
    // result is added after it and keeps a NULL level.
    exec(QStringLiteral("update tsresult set levelid = %1").arg(uuid(level)));
    Result without;
    // This id is never given a row in tsmember, which makes the result one without an examinee.
    without.memberId = newId();
    addResult(without);

    CurrentLanguage = QStringLiteral("Kazakh");
    // An empty id list selects everything, so the second result is missing from the answer only
    // because it has no examinee.
    OpenProcessData(QString());
    FbDataSet *ds = dtmdFireBird->fbtbProcess;
    QCOMPARE(Column(ds, QStringLiteral("ID")), QStringList{with.id});
    QCOMPARE(Column(ds, QStringLiteral("LEVELNAME")), QStringList{names.value(0).toString()});
    CurrentLanguage = QStringLiteral("Russian");
    // The language is changed before the dataset is opened again, and namerus is now expected in
    // place of namekaz. Naming the second result explicitly does not bring it back: one row is
    // still expected.
    OpenProcessData(QStringLiteral("'%1', '%2'").arg(with.id, without.id));
    QCOMPARE(Column(ds, QStringLiteral("LEVELNAME")), QStringList{names.value(1).toString()});
}

// Section percentages have two decimals and the total has three: 25 of 30 gives 83.33, and 120 of
// 150 gives 80.000. The total is taken from the sums, not from the average of the three
// percentages.
void TstResultQueries::certificateTexts_data()
{
    QTest::addColumn<QVariantList>("askcnt");
    QTest::addColumn<QList<int>>("balls");
    QTest::addColumn<QStringList>("texts"); // ball1, ball2, ball3, sumball
    QTest::addColumn<int>("askcntall");
    QTest::newRow("25 of 30, 80 percent in all")
        << QVariantList{30, 70, 50} << QList<int>{25, 55, 40}
        << QStringList{"25 балл (83.33%)", "55 балл (78.57%)", "40 балл (80.00%)", "120 балл (80.000%)"} << 150;
    // NULL counts stand for 30, 70 and 50 tasks here, unlike the 15, 20 and 15 of the analysis. So
    // 7 points in the second section are 7 / 70 = 10.00 %, and 72 in all are 72 / 150 = 48.000 %.
    QTest::newRow("no task counts stored: 30, 70, 50")
        << QVariantList{QVariant(), QVariant(), QVariant()} << QList<int>{15, 7, 50}
        << QStringList{"15 балл (50.00%)", "7 балл (10.00%)", "50 балл (100.00%)", "72 балл (48.000%)"} << 150;
    // A section with 0 tasks shows 0.00 % and adds nothing to the total: 18 points of 15 + 0 + 15
    // tasks are 60.000 %.
    QTest::newRow("a section without tasks")
        << QVariantList{15, 0, 15} << QList<int>{3, 0, 15}
        << QStringList{"3 балл (20.00%)", "0 балл (0.00%)", "15 балл (100.00%)", "18 балл (60.000%)"} << 30;
    // Here the sum of the tasks is 0 as well, so the total percentage needs the same protection
    // against dividing by zero.
    QTest::newRow("no tasks at all")
        << QVariantList{0, 0, 0} << QList<int>{0, 0, 0}
        << QStringList{"0 балл (0.00%)", "0 балл (0.00%)", "0 балл (0.00%)", "0 балл (0.000%)"} << 0;
}

void TstResultQueries::certificateTexts()
{
    QFETCH(QVariantList, askcnt);
    QFETCH(QList<int>, balls);
    QFETCH(QStringList, texts);
    QFETCH(int, askcntall);
    Result r;
    r.memberId = newId();
    addMember(r.memberId, QStringLiteral("Әлиев"), QStringLiteral("Нұр"));
    for (int s = 0; s < 3; ++s) {
        r.askcnt[s] = askcnt[s];
        // No answers or keys are set in this test: the certificate takes its points from the
        // stored scores, whereas the analysis counts the letters.
        r.ball[s] = balls[s];
    }
    addResult(r);

    // OpenCertificateData takes a list of SQL expressions that yield binary ids, not quoted id
    // texts as the other two functions do, because the list is compared with tsresult.id directly.
    const QString expr = QStringLiteral("char_to_uuid('%1')").arg(r.id);
    OpenCertificateData(expr);

    FbDataSet *ds = dtmdFireBird->DataSet;
    // The id list follows the last line directly and is closed by ") ".
    QVERIFY2(ds->selectSql().endsWith(QStringLiteral("\r\n  left outer join tbtest on (tsresult.testid = tbtest.id) \r\n"
                                                     "where tsresult.id in (") + expr + QStringLiteral(") ")),
             qPrintable(ds->selectSql().right(120)));
    QCOMPARE(ds->recordCount(), 1);
    QCOMPARE(ds->fieldByName(QStringLiteral("username")).asString(), QStringLiteral("Әлиев Нұр"));
    const QStringList names = {"ball1", "ball2", "ball3", "sumball"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(ds->fieldByName(names[i]).asString(), texts[i]);
    // The sums are also available as plain numbers beside the formatted texts, and these have to
    // agree with the scores that were stored.
    QCOMPARE(ds->fieldByName(QStringLiteral("sumballnum")).asInteger(), balls[0] + balls[1] + balls[2]);
    QCOMPARE(ds->fieldByName(QStringLiteral("askcntall")).asInteger(), askcntall);
    QCOMPARE(ds->fieldByName(QStringLiteral("processdate")).asDateTime(), QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
}

// The recommendation depends on the total score and on which of two scales applies, one for 150
// tasks and one for 50. The same total can mean different things: 31 is the lowest A1 score of 150
// but already B1 of 50.
void TstResultQueries::certificateBands_data()
{
    QTest::addColumn<QVariantList>("askcnt");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("recomend");

    const QString a1 = QStringLiteral(" – тіл үйренуші қарапайым деңгейде (A1) меңгерген");
    const QString a2 = QStringLiteral(" – тіл үйренуші базалық деңгейде (A2) меңгерген");
    const QString b1 = QStringLiteral(" – тіл үйренуші орта деңгейде (B1) меңгерген");
    const QString b2 = QStringLiteral(" – тіл үйренуші ортадан жоғары (B2) деңгейде меңгерген");
    const QString c1 = QStringLiteral(" – тіл үйренуші жоғары (C1) деңгейде меңгерген");
    // The totals sit on both sides of every limit, such as 64 and 65 or 134 and 135, so a limit
    // moved by one point fails. Up to 30 points no band applies and the text is a single blank.
    const struct { int total; QString text; } scale150[] = {
        {0, " "}, {30, " "}, {31, kBand + "31-64" + a1}, {64, kBand + "31-64" + a1}, {65, kBand + "65-104" + a2},
        {104, kBand + "65-104" + a2}, {105, kBand + "105-119" + b1}, {119, kBand + "105-119" + b1},
        {120, kBand + "120-134" + b2}, {134, kBand + "120-134" + b2}, {135, kBand + "135-145" + c1},
        {150, kBand + "135-145" + c1}};
    for (const auto &c : scale150) {
        QTest::addRow("150 tasks, total %d", c.total) << QVariantList{30, 70, 50} << c.total << c.text;
        // Results without task counts must use the scale of 150. Two totals around one limit are
        // enough to show it, as both are beyond the highest score of the other scale.
        if (c.total == 64 || c.total == 65)
            QTest::addRow("no task counts, total %d", c.total) << QVariantList{QVariant(), QVariant(), QVariant()} << c.total << c.text;
    }
    // The scale for 15 + 20 + 15 tasks, again with both neighbours of each limit; its lowest band
    // starts at 8 points.
    const struct { int total; QString text; } scale50[] = {
        {7, " "}, {8, kBand + "8-19" + a1}, {19, kBand + "8-19" + a1}, {20, kBand + "20-27" + a2},
        {27, kBand + "20-27" + a2}, {28, kBand + "28-35" + b1}, {35, kBand + "28-35" + b1},
        {36, kBand + "36-43" + b2}, {43, kBand + "36-43" + b2}, {44, kBand + "44-50" + c1}, {50, kBand + "44-50" + c1}};
    for (const auto &c : scale50)
        QTest::addRow("50 tasks, total %d", c.total) << QVariantList{15, 20, 15} << c.total << c.text;
}

void TstResultQueries::certificateBands()
{
    QFETCH(QVariantList, askcnt);
    QFETCH(int, total);
    QFETCH(QString, recomend);
    Result r;
    r.memberId = newId();
    addMember(r.memberId, QStringLiteral("L"));
    // The total spread over the sections, none above its task count.
    const int caps[3] = {askcnt[0].isNull() ? 30 : askcnt[0].toInt(), askcnt[1].isNull() ? 70 : askcnt[1].toInt(), 1000};
    int rest = total;
    for (int s = 0; s < 3; ++s) {
        const int b = qMin(rest, caps[s]);
        r.ball[s] = b;
        r.askcnt[s] = askcnt[s];
        rest -= b;
    }
    addResult(r);
    OpenCertificateData(QStringLiteral("char_to_uuid('%1')").arg(r.id));
    // The band texts are CHAR values, read without their trailing blanks: the single blank
    // below the lowest band reads as the empty text.
    QCOMPARE(dtmdFireBird->DataSet->fieldByName(QStringLiteral("recomend")).asString(), recomend.trimmed());
}

// The engine takes at most 1500 items in an IN list: longer selections must still give
// exactly their rows, the journal in its own order.
void TstResultQueries::moreIdsThanOneList()
{
    // Of 2300 results the loop below drops the 460 whose position is divisible by 5, which leaves
    // 1840 ids, more than a single list can hold.
    const QStringList all = AddManyResults(2300);
    QStringList chosen;
    qint64 chosenScore = 0;
    for (int i = all.size() - 1; i >= 0; --i) { // against the journal's order, skipping every fifth
        if (i % 5 == 0)
            continue;
        chosen << all[i];
        // Adds up the expected points while choosing, by the same rule AddManyResults uses, so
        // that the certificate rows can be checked by their sum.
        chosenScore += i % 40;
    }
    QVERIFY(chosen.size() > 1800);
    // The same selection in the two forms needed: quoted texts for the journal and the analysis,
    // SQL expressions for the certificates.
    QStringList quoted, exprs;
    for (const QString &id : chosen) {
        quoted << QLatin1Char('\'') + id + QLatin1Char('\'');
        exprs << QStringLiteral("char_to_uuid('%1')").arg(id);
    }
    // The repeated id is the first of the list and now also its last, so a list split into parts
    // has it in two different parts. It must still give one row.
    quoted << QStringLiteral("'%1'").arg(newId()) << quoted.first(); // unknown and repeated ids give no rows

    // Ascending order is the reverse of the order in which the ids are passed. Rows returned list
    // by list, without one sort over all of them, would therefore not match.
    ResultListOrder = QStringLiteral("order by processdate");
    OpenTestResults(QString(), QString(), QString(), quoted.join(QStringLiteral(", ")));
    QStringList journal = Column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID"));
    QStringList inOrder = chosen;
    std::reverse(inOrder.begin(), inOrder.end());
    QCOMPARE(journal, inOrder);

    OpenProcessData(quoted.join(QStringLiteral(", ")));
    QStringList analysed = Column(dtmdFireBird->fbtbProcess, QStringLiteral("ID"));
    // The order of the analysis is left open, so the ids are compared as sets. A set hides
    // duplicates, which is why the row count is compared as well.
    QCOMPARE(QSet<QString>(analysed.begin(), analysed.end()), QSet<QString>(chosen.begin(), chosen.end()));
    QCOMPARE(analysed.size(), chosen.size());

    OpenCertificateData(exprs.join(QStringLiteral(", ")));
    FbDataSet *cert = dtmdFireBird->DataSet;
    QCOMPARE(cert->recordCount(), int(chosen.size()));
    qint64 score = 0;
    for (cert->first(); !cert->eof(); cert->next())
        score += cert->fieldByName(QStringLiteral("sumballnum")).asInt64();
    // Together with the row count, the sum shows that the certificates belong to the chosen
    // results, without comparing every row.
    QCOMPARE(score, chosenScore);
}

// Items that are no ids and repeats count against the engine's limit too.
void TstResultQueries::moreItemsThanOneListInFewBytes()
{
    const QStringList ids = AddManyResults(3);
    // 1600 such items with their separators take just under 8000 characters, as much as about 200
    // quoted ids. A split that went by the length of the text would leave too many items in one
    // list.
    const QString fillerIds = QStringList(1600, QStringLiteral("'x'")).join(QStringLiteral(", "));
    const QString fillerExprs = QStringList(1600, QStringLiteral("null")).join(QStringLiteral(", "));
    // The real ids stand behind all the filler, so they are found only if everything after the
    // first 1500 items is still used.
    const QString quoted = fillerIds + QStringLiteral(", '%1', '%2'").arg(ids[0], ids[2]);

    OpenTestResults(QString(), QString(), QString(), quoted);
    // The journal is in descending date order from init, so the later result, ids[2], comes first.
    QCOMPARE(Column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID")), (QStringList{ids[2], ids[0]}));
    OpenProcessData(quoted);
    QCOMPARE(dtmdFireBird->fbtbProcess->recordCount(), 2);
    OpenCertificateData(fillerExprs + QStringLiteral(", char_to_uuid('%1')").arg(ids[1]));
    QCOMPARE(dtmdFireBird->DataSet->recordCount(), 1);
}

int main(int argc, char **argv)
{
    // The temporary folders have to be set up before the application object and the data module
    // are created.
    env();
    QApplication app(argc, argv);
    TstResultQueries t;
    // qExec returns the number of failed tests, so the process ends with 0 only when all have
    // passed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resultqueries.moc"
