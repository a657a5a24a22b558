/*
 * Exercises a query object against a real database file: values bound to parameters are inserted
 * and read back, and a second connection checks when work gets committed. The tests share one
 * connection and one table, which are created before the first test runs. Rows are not removed
 * between tests, so the tests that insert draw ids from a common counter and filter their selects
 * by them. A query follows one path throughout: SQL text, parameters, execute, then the current
 * row, with a call to advance until the end is reached.
 */
#include "DbTestSupport.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"

#include <QRandomGenerator>

class TestFbQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void namedParams();
    void unknownParamIsReported();
    void autoCommitMakesWorkVisibleAtOnce();
    void withoutAutoCommitWorkWaitsForCommit();
    void selectStreamsRowByRow();
    void returningGivesItsRow();
    void queryOutlivesReattach();

private:
    // Kept because the commit tests open the same file through a second connection, and the
    // reattach test opens it again after a detach.
    QString m_path;
    std::unique_ptr<FbDatabase> m_db;
    // Next unused id in vals. The id is the primary key and earlier rows stay in the table, so an
    // insert that reused a number would fail.
    int m_nextId = 1;
};

void TestFbQuery::initTestCase()
{
    m_path = newDbPath(QStringLiteral("query.fdb"));
    m_db = std::make_unique<FbDatabase>();
    m_db->create(m_path, 16384);
    FbQuery q(*m_db);
    q.execute(QStringLiteral(
        "create table vals (id integer not null primary key, c10 char(10), v20 varchar(20),"
        " oct char(16) character set octets, si smallint, i integer, bi bigint, n152 numeric(15,2),"
        " n92 numeric(9,2), f float, d double precision, dt date, tm time, ts timestamp, b boolean,"
        " bin blob sub_type 0, txt blob sub_type text)"));
}

static QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// A value bound to a parameter of a column's type and read back from that column.
void TestFbQuery::roundTrip_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("in");
    QTest::addColumn<QVariant>("out");
    // The length is given because the first byte is zero: without it the array would be built as a
    // C string and come out empty. Sixteen bytes fill the octets column exactly, so no padding
    // enters the comparison.
    const QByteArray withZeros("\x00\x01\x02\x00\xff\x10\x00\x00\x41\x00\x00\x00\x00\x00\x00\x00", 16);

    // The column pads "abc" with seven blanks to ten characters; the value read back must have
    // just the three.
    QTest::newRow("char loses trailing blanks") << "c10" << QVariant("abc") << QVariant("abc");
    QTest::newRow("char keeps leading blanks") << "c10" << QVariant("  lead") << QVariant("  lead");
    QTest::newRow("char of Kazakh letters") << "c10" << QVariant("Қазақ") << QVariant("Қазақ");
    QTest::newRow("varchar keeps trailing blanks") << "v20" << QVariant("trail  ") << QVariant("trail  ");
    QTest::newRow("varchar with apostrophe") << "v20" << QVariant("O'Neil") << QVariant("O'Neil");
    QTest::newRow("octets with zero bytes") << "oct" << QVariant(withZeros) << QVariant(withZeros);
    QTest::newRow("smallint") << "si" << QVariant(-12345) << QVariant(-12345);
    QTest::newRow("integer") << "i" << QVariant(2147483647) << QVariant(2147483647);
    QTest::newRow("integer from text") << "i" << QVariant("42") << QVariant(42);
    QTest::newRow("bigint") << "bi" << QVariant(qint64(9000000000LL)) << QVariant(qint64(9000000000LL));
    QTest::newRow("numeric 15,2 from double") << "n152" << QVariant(1234.56) << QVariant(1234.56);
    QTest::newRow("numeric 15,2 from integer") << "n152" << QVariant(12) << QVariant(12.0);
    QTest::newRow("numeric 9,2 from text") << "n92" << QVariant("-3.25") << QVariant(-3.25);
    QTest::newRow("float") << "f" << QVariant(1.5) << QVariant(1.5);
    QTest::newRow("double") << "d" << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("date") << "dt" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("date from text") << "dt" << QVariant("2023-12-31") << QVariant(QDate(2023, 12, 31));
    QTest::newRow("time") << "tm" << QVariant(QTime(13, 14, 15, 120)) << QVariant(QTime(13, 14, 15, 120));
    const QDateTime ts(QDate(2021, 7, 1), QTime(23, 59, 58, 5));
    QTest::newRow("timestamp") << "ts" << QVariant(ts) << QVariant(ts);
    // A date alone becomes midnight of that day in local time.
    QTest::newRow("timestamp from date") << "ts" << QVariant(QDate(2021, 7, 1)) << QVariant(QDateTime(QDate(2021, 7, 1), QTime(0, 0)));
    QTest::newRow("boolean") << "b" << QVariant(true) << QVariant(true);
    QTest::newRow("binary blob with zero bytes") << "bin" << QVariant(withZeros) << QVariant(withZeros);
    // 1048583 bytes, more than one blob segment can hold (65535), so the value has to be put
    // together from several pieces. The extra 7 make the size odd, so a last piece of a
    // power-of-two buffer is only partly filled.
    const QByteArray big = randomBytes(1024 * 1024 + 7);
    QTest::newRow("binary blob of 1 MB") << "bin" << QVariant(big) << QVariant(big);
    // An empty value is not NULL: the expected variant is valid, so roundTrip() takes the branch
    // that demands a field that is not null.
    QTest::newRow("empty binary blob") << "bin" << QVariant(QByteArray("")) << QVariant(QByteArray(""));
    // Text goes in, but the field's value is expected as the encoded bytes, not as a QString.
    QTest::newRow("text blob") << "txt" << QVariant("Тілді меңгеру деңгейі") << QVariant(QByteArray("Тілді меңгеру деңгейі"));
    // An invalid QVariant stands for NULL in both directions.
    for (const char *c : {"c10", "oct", "i", "bi", "n152", "d", "dt", "tm", "ts", "b", "bin", "txt"})
        QTest::newRow(qPrintable(QStringLiteral("null %1").arg(QLatin1String(c)))) << c << QVariant() << QVariant();
}

void TestFbQuery::roundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, in);
    QFETCH(QVariant, out);
    const int id = m_nextId++;
    FbQuery q(*m_db);
    // A column name cannot be a parameter, so it is put into the SQL text; the value itself is
    // still bound. The names in setParam() differ in case from those in the SQL on purpose, here
    // and in the select below.
    q.setSql(QStringLiteral("insert into vals (id, %1) values (:ID, :VALUE)").arg(column));
    q.setParam(QStringLiteral("id"), id);
    q.setParam(QStringLiteral("VALUE"), in);
    q.execute();

    q.setSql(QStringLiteral("select %1 from vals where id = :id").arg(column));
    q.setParam(QStringLiteral("ID"), id);
    q.execute();
    QVERIFY(!q.eof());
    // A reference into the query's current row, so it is checked before next() moves on.
    const FbField &f = q.fieldByName(column);
    if (!out.isValid()) {
        QVERIFY(f.isNull());
        QVERIFY(!f.value().isValid());
        return;
    }
    QVERIFY(!f.isNull());
    // Compared as doubles, QCOMPARE allows a tiny relative difference, which suits values that
    // were scaled to decimals and back, such as 1234.56.
    if (out.typeId() == QMetaType::Double)
        QCOMPARE(f.asDouble(), out.toDouble());
    else
        QCOMPARE(f.value(), out);
    QVERIFY(!q.next());
    QVERIFY(q.eof());
}

void TestFbQuery::namedParams()
{
    FbQuery q(*m_db);
    // A name used twice gets its value at both places; names are not case-sensitive; a ":"
    // inside a string literal or a comment is no parameter.
    q.setSql(QStringLiteral("select cast(:A as integer) + cast(:a as integer) as s, ':B' as lit /* :C */,"
                            " cast(? as varchar(5)) as p from rdb$database"));
    // Two places but one name, reported in upper case. The "?" has no name, so it is missing from
    // the list and gets its value by number below.
    QCOMPARE(q.paramNames(), QStringList({QStringLiteral("A")}));
    q.setParam(QStringLiteral("a"), 21);
    q.setParam(2, QStringLiteral("plain"));
    q.execute();
    // 21 + 21: the single value reached both places.
    QCOMPARE(q.fieldByName("S").asInteger(), 42);
    QCOMPARE(q.fieldByName("LIT").asString(), QStringLiteral(":B"));
    QCOMPARE(q.fieldByName("p").asString(), QStringLiteral("plain"));
}

void TestFbQuery::unknownParamIsReported()
{
    FbQuery q(*m_db);
    q.setSql(QStringLiteral("select 1 from rdb$database where 1 = :ONE"));
    // Setting the name is accepted here, outside the try block; the error is expected only from
    // execute().
    q.setParam(QStringLiteral("TWO"), 1);
    try {
        q.execute();
        QFAIL("an unknown parameter must be reported");
    } catch (const FbError &e) {
        // ONE has no value either, so the message must name :TWO to show that the unknown name was
        // the cause.
        QVERIFY2(e.text().contains(QLatin1String(":TWO")), qPrintable(e.text()));
    }
}

// Counts through a query of its own on the given connection, so a second connection sees only what
// has been committed. The condition goes into the SQL unchanged. A count gives one row even when
// nothing matches, hence no check for the end.
static int countOf(FbDatabase &db, const QString &where)
{
    FbQuery q(db);
    q.execute(QStringLiteral("select count(*) as n from vals where ") + where);
    return q.fieldByName("N").asInteger();
}

void TestFbQuery::autoCommitMakesWorkVisibleAtOnce()
{
    FbDatabase other;
    other.attach(m_path);
    const int id = m_nextId++;
    FbQuery q(*m_db);
    q.setSql(QStringLiteral("insert into vals (id, v20) values (:ID, 'seen')"));
    q.setParam(QStringLiteral("ID"), id);
    q.execute();
    QVERIFY(!q.transaction().isActive());
    QCOMPARE(countOf(other, QStringLiteral("id = %1").arg(id)), 1);

    // In a transaction that was already active the work is committed but the transaction stays.
    FbTransaction tr(*m_db);
    // Started by the caller, not by the query, and that is why it must still be active after the
    // automatic commit.
    tr.start();
    FbQuery q2(*m_db, &tr);
    q2.execute(QStringLiteral("update vals set v20 = 'changed' where id = %1").arg(id));
    QVERIFY(tr.isActive());
    QCOMPARE(countOf(other, QStringLiteral("v20 = 'changed'")), 1);
}

void TestFbQuery::withoutAutoCommitWorkWaitsForCommit()
{
    FbDatabase other;
    other.attach(m_path);
    const int id = m_nextId++;
    FbQuery q(*m_db);
    q.setAutoCommit(false);
    q.execute(QStringLiteral("insert into vals (id) values (%1)").arg(id));
    QVERIFY(q.transaction().isActive());
    // The insert has run but is uncommitted, so the other connection must not count it; after the
    // commit below the same count gives 1.
    QCOMPARE(countOf(other, QStringLiteral("id = %1").arg(id)), 0);
    q.transaction().commit();
    QCOMPARE(countOf(other, QStringLiteral("id = %1").arg(id)), 1);
}

// A select holds one row at a time; the transaction it started ends after the last row.
void TestFbQuery::selectStreamsRowByRow()
{
    // Taken before the inserts, so "id >= :FIRST" leaves out rows of earlier tests.
    const int first = m_nextId;
    FbQuery ins(*m_db);
    ins.setSql(QStringLiteral("insert into vals (id, bin) values (:ID, :DATA)"));
    for (int i = 0; i < 20; ++i) {
        ins.setParam(QStringLiteral("ID"), m_nextId++);
        // Length and letter both depend on the row: row 3 holds 1003 times 'd'. A blob read from
        // the wrong row would show at once.
        ins.setParam(QStringLiteral("DATA"), QByteArray(1000 + i, char('a' + i)));
        ins.execute();
    }
    FbQuery q(*m_db);
    q.setSql(QStringLiteral("select id, bin from vals where id >= :FIRST order by id"));
    q.setParam(QStringLiteral("FIRST"), first);
    int n = 0;
    // execute() already stands on the first row, so the loop tests for the end before it advances,
    // and an empty result would skip the body.
    for (q.execute(); !q.eof(); q.next()) {
        QCOMPARE(q.fieldByName("ID").asInteger(), first + n);
        QCOMPARE(q.fieldByName("BIN").asBytes(), QByteArray(1000 + n, char('a' + n)));
        // Holds on the last row too: the transaction ends only with the next() that finds no
        // further row.
        QVERIFY(q.transaction().isActive());
        ++n;
    }
    QCOMPARE(n, 20);
    QVERIFY(!q.transaction().isActive());
    // Past the end a field reads as NULL instead of keeping the last row's value.
    QVERIFY(q.fieldByName("ID").isNull());
}

void TestFbQuery::returningGivesItsRow()
{
    const int id = m_nextId++;
    FbQuery q(*m_db);
    q.execute(QStringLiteral("insert into vals (id, i) values (%1, 5) returning id, i * 2 as twice").arg(id));
    // An insert with a returning clause is read like a select of one row: execute() stands on it
    // and next() finds no more.
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldByName("ID").asInteger(), id);
    QCOMPARE(q.fieldByName("TWICE").asInteger(), 10);
    QVERIFY(!q.next());
}

// A query that belongs to a connection used for one file after another: what it knew of the
// statement before the detach must not shape the next one.
void TestFbQuery::queryOutlivesReattach()
{
    const int id = m_nextId++;
    FbQuery q(*m_db);
    q.execute(QStringLiteral("insert into vals (id, v20, i) values (%1, 'first', 7)").arg(id));
    // Three columns with the text first; the select after the reattach has two, with the number
    // first. A remembered layout would show as a wrong count or as swapped values. This select is
    // not read to its end before the detach.
    q.execute(QStringLiteral("select v20, i, bi from vals where id = %1").arg(id));
    QCOMPARE(q.fieldByName("V20").asString(), QStringLiteral("first"));
    m_db->detach();
    m_db->attach(m_path);
    q.setSql(QStringLiteral("select i, v20 from vals where id = :ID"));
    q.setParam(QStringLiteral("ID"), id);
    q.execute();
    QCOMPARE(q.fieldCount(), 2);
    QCOMPARE(q.field(0).asInteger(), 7);
    QCOMPARE(q.field(1).asString(), QStringLiteral("first"));
    q.close();
}

DB_TEST_MAIN(TestFbQuery)
#include "tst_fbquery.moc"
