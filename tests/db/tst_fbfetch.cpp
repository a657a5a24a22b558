// How values come out of the engine: timestamps in a zone with daylight saving (the process
// runs in Europe/Berlin), and blobs read inside the rows with the fallback for long ones.
#include "DbTestSupport.h"

#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <ctime>

class TestFbFetch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void timestampsAcrossDaylightSaving_data();
    void timestampsAcrossDaylightSaving();
    void inlineBlobs_data();
    void inlineBlobs();
    void inlineBlobsInAQuery();
    void repeatedTexts();
    void datasetRowsMatchStatementRows_data();
    void datasetRowsMatchStatementRows();

private:
    std::unique_ptr<FbDatabase> m_db;
};

void TestFbFetch::initTestCase()
{
    QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200); // the zone took effect
    m_db = std::make_unique<FbDatabase>();
    m_db->create(newDbPath(QStringLiteral("fetch.fdb")), 16384);
    FbQuery q(*m_db);
    q.execute(QStringLiteral("create table stamps (n integer, t timestamp, d date)"));
    q.execute(QStringLiteral("create table blobs (n integer, b blob sub_type 0, t blob sub_type 1)"));
}

void TestFbFetch::timestampsAcrossDaylightSaving_data()
{
    QTest::addColumn<QDateTime>("wall"); // as stored: the local wall clock
    QTest::addColumn<bool>("changing");  // in the skipped or the repeated hour
    const auto row = [](const char *name, int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
        QTest::newRow(name) << QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC) << ((m == 3 || m == 10) && h == 2);
    };
    row("winter", 2024, 1, 15, 12, 0);
    row("summer", 2024, 7, 1, 23, 59, 59, 999);
    row("spring day, before the change", 2024, 3, 31, 1, 59, 59);
    row("spring day, in the gap", 2024, 3, 31, 2, 30);
    row("spring day, after the change", 2024, 3, 31, 3, 0);
    row("spring day, evening", 2024, 3, 31, 22, 0);
    row("autumn day, before the repeated hour", 2024, 10, 27, 1, 30);
    row("autumn day, in the repeated hour", 2024, 10, 27, 2, 30);
    row("autumn day, after it", 2024, 10, 27, 3, 30);
    row("midnight", 2024, 10, 28, 0, 0);
    row("before 1970", 1960, 6, 1, 8, 15);
}

// Each value shows its wall clock and denotes the same instant as Qt's own local time for it;
// in the skipped and the repeated hour, where the zone gives no single answer, it takes one of
// the zone's two offsets.
void TestFbFetch::timestampsAcrossDaylightSaving()
{
    QFETCH(QDateTime, wall);
    QFETCH(bool, changing);
    const QDate date = wall.date();
    const QTime time = wall.time();
    FbQuery q(*m_db);
    q.execute(QStringLiteral("delete from stamps"));
    // Other rows of the same days first, so the per-day offsets are learnt from them.
    const QString text = date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss.zzz"));
    FbQuery ins(*m_db);
    ins.execute(QStringLiteral("insert into stamps (n, t, d) values (1, timestamp '%1', date '%2')")
                    .arg(date.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"), date.toString(Qt::ISODate)));
    ins.execute(QStringLiteral("insert into stamps (n, t, d) values (2, timestamp '%1', date '%2')")
                    .arg(text, date.toString(Qt::ISODate)));
    const QDateTime local(date, time);

    FbDataSet ds(*m_db);
    ds.setSelectSql(QStringLiteral("select n, t, d from stamps order by n"));
    ds.open();
    QCOMPARE(ds.recordCount(), 2);
    ds.setRow(1);
    FbQuery sel(*m_db);
    sel.execute(QStringLiteral("select t from stamps where n = 2"));
    for (const QDateTime &got : {ds.fieldByName(QStringLiteral("T")).asDateTime(), ds.valueAt(1, 1).toDateTime(),
                                 sel.field(0).asDateTime()}) {
        QCOMPARE(got.date(), date);
        QCOMPARE(got.time(), time);
        if (changing) {
            QVERIFY2(got.offsetFromUtc() == 3600 || got.offsetFromUtc() == 7200, qPrintable(got.toString(Qt::ISODate)));
        } else {
            QCOMPARE(got.toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
            QCOMPARE(got, local);
        }
    }
    QCOMPARE(ds.fieldByName(QStringLiteral("D")).asDate(), date);
    QCOMPARE(ds.fieldByName(QStringLiteral("T")).displayText(),
             wall.toString(time.msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    // The value goes back as a parameter to the same wall clock.
    FbQuery back(*m_db);
    back.setSql(QStringLiteral("select count(*) from stamps where n = 2 and t = :T"));
    back.setParam(QStringLiteral("T"), ds.fieldByName(QStringLiteral("T")).asDateTime());
    back.execute();
    QCOMPARE(back.field(0).asInteger(), 1);
}

void TestFbFetch::inlineBlobs_data()
{
    QTest::addColumn<unsigned>("limit");
    QTest::newRow("through handles") << 0u;
    QTest::newRow("all fit") << 100000u;
    QTest::newRow("one too long: read again through handles") << 100u;
    QTest::newRow("the longest exactly fits") << 5000u;
}

void TestFbFetch::inlineBlobs()
{
    QFETCH(unsigned, limit);
    const QList<int> sizes = {0, 10, 100, 101, 5000, -1}; // -1: NULL
    FbQuery q(*m_db);
    q.execute(QStringLiteral("delete from blobs"));
    q.setSql(QStringLiteral("insert into blobs (n, b, t) values (:N, :B, :T)"));
    for (int i = 0; i < sizes.size(); ++i) {
        q.setParam(QStringLiteral("N"), i);
        q.setParam(QStringLiteral("B"), sizes[i] < 0 ? QVariant() : QVariant(QByteArray(sizes[i], char('a' + i))));
        q.setParam(QStringLiteral("T"), sizes[i] < 0 ? QVariant() : QVariant(QString(qMin(sizes[i], 50), QChar(0x0430 + i))));
        q.execute();
    }
    FbDataSet ds(*m_db);
    ds.setInlineBlobLimit(limit);
    ds.setSelectSql(QStringLiteral("select n, b, t from blobs order by n"));
    ds.open();
    QCOMPARE(ds.recordCount(), sizes.size());
    QCOMPARE(ds.fieldByName(QStringLiteral("B")).kind(), FbFieldKind::Blob);
    for (int i = 0; i < sizes.size(); ++i) {
        ds.setRow(i);
        QCOMPARE(ds.fieldByName(QStringLiteral("N")).asInteger(), i);
        QCOMPARE(ds.fieldByName(QStringLiteral("B")).isNull(), sizes[i] < 0);
        QCOMPARE(ds.fieldByName(QStringLiteral("B")).asBytes(), sizes[i] < 0 ? QByteArray() : QByteArray(sizes[i], char('a' + i)));
        QCOMPARE(ds.fieldByName(QStringLiteral("T")).asString(),
                 sizes[i] < 0 ? QString() : QString(qMin(sizes[i], 50), QChar(0x0430 + i)));
    }
    // The statement's own errors are not mistaken for a long blob.
    FbDataSet bad(*m_db);
    bad.setInlineBlobLimit(limit);
    bad.setSelectSql(QStringLiteral("select b, cast('too long' as varchar(3)) from blobs"));
    QVERIFY_THROWS_EXCEPTION(FbError, bad.open());
    QVERIFY(!bad.isOpen());
}

// A statement fetched row by row reports the long blob and can be run again without.
void TestFbFetch::inlineBlobsInAQuery()
{
    FbQuery q(*m_db);
    q.execute(QStringLiteral("delete from blobs"));
    q.execute(QStringLiteral("insert into blobs (n, b) values (1, x'0102')"));
    q.execute(QStringLiteral("insert into blobs (n, b) values (2, cast(lpad('', 300, 'z') as blob))"));
    FbTransaction tr(*m_db);
    FbStatement st(*m_db);
    st.prepare(tr, QStringLiteral("select n, b from blobs order by n"));
    st.setInlineBlobLimit(64);
    st.openCursor(tr);
    QVector<QVariant> row;
    QVERIFY(st.fetch(row));
    QCOMPARE(row[1].toByteArray(), QByteArray("\x01\x02", 2));
    QVERIFY_THROWS_EXCEPTION(FbError, st.fetch(row));
    QVERIFY(st.inlineBlobTooLong());
    QVERIFY(!st.isCursorOpen());
    st.setInlineBlobLimit(0);
    st.openCursor(tr);
    QVERIFY(st.fetch(row));
    QVERIFY(st.fetch(row));
    QCOMPARE(row[1].toByteArray(), QByteArray(300, 'z'));
    QVERIFY(!st.inlineBlobTooLong());
    QVERIFY(!st.fetch(row));
    tr.commit();
}

// Texts equal to the row before are shared rather than decoded again: every row still reads
// its own value, with CHAR padding removed and long texts intact.
void TestFbFetch::repeatedTexts()
{
    const QString longText = QString(70, QChar(0x049B));
    const QStringList texts = {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a"),
                               longText, longText, longText.left(69) + QLatin1Char('x'), QString(), QStringLiteral("a")};
    FbQuery q(*m_db);
    q.execute(QStringLiteral("recreate table texts (n integer, v varchar(100), c char(5))"));
    q.setSql(QStringLiteral("insert into texts (n, v, c) values (:N, :V, :C)"));
    for (int i = 0; i < texts.size(); ++i) {
        q.setParam(QStringLiteral("N"), i);
        q.setParam(QStringLiteral("V"), texts[i]);
        q.setParam(QStringLiteral("C"), texts[i].left(5));
        q.execute();
    }
    FbDataSet ds(*m_db);
    ds.setSelectSql(QStringLiteral("select v, c from texts order by n"));
    ds.open();
    QCOMPARE(ds.recordCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(ds.valueAt(i, 0).toString(), texts[i]);
        QCOMPARE(ds.valueAt(i, 1).toString(), texts[i].left(5));
    }
}

void TestFbFetch::datasetRowsMatchStatementRows_data()
{
    QTest::addColumn<bool>("filtered"); // a row filter takes the rows through QVariants
    QTest::addColumn<unsigned>("inlineLimit");
    QTest::newRow("straight into the store") << false << 0u;
    QTest::newRow("straight, blobs inline") << false << 4096u;
    QTest::newRow("through a row filter") << true << 0u;
}

// A dataset holds for every column of every row the value, of the same type, that the
// statement itself gives for it, whichever way the rows went into memory: numbers of every
// width and scale, dates and times (a daylight-saving day among them), CHAR padding, ids (that
// become 16-byte values once most are distinct), texts that repeat and ones that stop being
// shared, octets, blobs and NULLs.
void TestFbFetch::datasetRowsMatchStatementRows()
{
    QFETCH(bool, filtered);
    QFETCH(unsigned, inlineLimit);
    static bool filled = false;
    const int rows = 2500;
    if (!filled) {
        FbQuery q(*m_db);
        q.execute(QStringLiteral(
            "recreate table kinds (n integer, s smallint, b bigint, m numeric(15,2), f double precision,"
            " r float, d date, t time, ts timestamp, ok boolean, c char(8), v varchar(80), o varchar(16) character set octets,"
            " u char(16) character set octets, bl blob sub_type 0, tx blob sub_type 1)"));
        FbTransaction fill(*m_db);
        FbStatement block(*m_db);
        block.prepare(fill, QStringLiteral(
            "execute block as declare i integer = 0; begin while (i < %1) do begin"
            " insert into kinds values (:i, iif(mod(:i, 7) = 0, null, mod(:i, 300) - 150), :i * 100000000000,"
            " :i * 1.25 - 7, :i / 3.0, :i / 8.0, dateadd(:i day to date '2023-01-01'),"
            " dateadd(:i * 37 second to time '00:00:00'),"
            " dateadd(:i * 11 minute to timestamp '2024-03-30 20:00:00'), mod(:i, 2) = 0,"
            " iif(mod(:i, 5) = 0, null, 'C' || mod(:i, 13)), iif(:i < 300, 'Shared ' || mod(:i, 9), 'Own text ' || :i),"
            " x'00FF' || mod(:i, 4), gen_uuid(), iif(mod(:i, 3) = 0, null, x'0102' || :i), 'Мәтін ' || :i);"
            " i = i + 1; end end")
                      .arg(rows),
                      false); // ":i" are the block's variables, not parameters
        block.execute(fill);
        fill.commit();
        filled = true;
    }
    const QString select = QStringLiteral(
        "select n, s, b, m, f, r, d, t, ts, ok, c, v, o, u, uuid_to_char(u) as id, bl, tx,"
        " cast(mod(n, 3) as varchar(5)) as conv from kinds order by n");

    FbTransaction tr(*m_db);
    FbStatement st(*m_db);
    st.prepare(tr, select);
    st.openCursor(tr);
    QVector<QVector<QVariant>> expected;
    QVector<QVariant> row;
    while (st.fetch(row))
        expected.append(row);
    tr.commit();
    QCOMPARE(expected.size(), rows);

    FbDataSet ds(*m_db);
    ds.addClientField(QStringLiteral("CONV"), FbFieldKind::Integer); // converted on the client
    ds.addCalcField(QStringLiteral("EXTRA"), FbFieldKind::Text, 10);
    ds.setInlineBlobLimit(inlineLimit);
    if (filtered)
        ds.setRowFilter(QStringLiteral("N"), [](const QVariant &) { return true; });
    ds.setSelectSql(select);
    ds.open();
    QCOMPARE(ds.recordCount(), rows);
    const int conv = ds.fieldIndex(QStringLiteral("CONV"));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < expected[r].size(); ++c) {
            const QVariant want = c == conv ? QVariant(expected[r][c].toInt()) : expected[r][c];
            const QVariant got = ds.valueAt(r, c);
            if (got.typeId() != want.typeId() || got != want
                || (want.typeId() == QMetaType::QDateTime && got.toDateTime().offsetFromUtc() != want.toDateTime().offsetFromUtc()))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 (%4) instead of %5 (%6)")
                                     .arg(r)
                                     .arg(ds.field(c).name(), got.toString(), QString::fromLatin1(got.typeName()),
                                          want.toString(), QString::fromLatin1(want.typeName()))));
        }
        QVERIFY(!ds.valueAt(r, ds.fieldIndex(QStringLiteral("EXTRA"))).isValid());
    }
}

int main(int argc, char **argv)
{
    // A zone with daylight saving, before anything reads the zone.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    dbTestEnv();
    QApplication app(argc, argv);
    TestFbFetch t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fbfetch.moc"
