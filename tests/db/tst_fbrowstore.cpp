// The compact row storage of datasets: every kind of value comes back equal and of the same
// type, whatever way the column ended up holding it.
#include "db/FbRowStore.h"

#include <QDateTime>
#include <QUuid>
#include <QtTest>

// Fills a row store in memory and reads it back, without a database. Each test builds its own
// store, gives it a number of columns with reset(), appends rows and then reads by row and column,
// so the tests share nothing and can run in any order. Values are read after the last row was
// appended, so a column that changes how it holds its values must also keep the earlier ones
// right.
class TestFbRowStore : public QObject
{
    Q_OBJECT
private slots:
    void valuesComeBackAsStored_data();
    void valuesComeBackAsStored();
    void manyDistinctTextsAndIds();
    void mixedTypesInOneColumn();
    void overwriteAndClear();
};

void TestFbRowStore::valuesComeBackAsStored_data()
{
    // Each list is the content of one column from top to bottom; an invalid QVariant in it is a
    // NULL.
    QTest::addColumn<QVariantList>("values");
    const QDate d(2024, 3, 31);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    QTest::newRow("integers") << QVariantList{0, -1, 2147483647, int(-2147483647 - 1), QVariant()};
    QTest::newRow("int64") << QVariantList{qlonglong(1) << 62, qlonglong(-5), QVariant()};
    QTest::newRow("doubles") << QVariantList{1.25, -0.0, 1e300, QVariant()};
    QTest::newRow("booleans") << QVariantList{true, false, QVariant()};
    QTest::newRow("dates") << QVariantList{d, QDate(1, 1, 1), QDate(9999, 12, 31), QVariant()};
    // A QVariant holding an invalid date is itself valid, so it must not come back as NULL.
    QTest::newRow("invalid date") << QVariantList{d, QDate()};
    QTest::newRow("times") << QVariantList{QTime(0, 0), QTime(23, 59, 59, 999), QVariant()};
    QTest::newRow("date-times") << QVariantList{QDateTime(d, QTime(2, 30), Qt::UTC),
                                               QDateTime(d, QTime(3, 30), Qt::OffsetFromUTC, 7200),
                                               QDateTime(d, QTime(1, 30), Qt::OffsetFromUTC, -34200),
                                               QDateTime(d, QTime(12, 0)), QVariant()};
    // 7201 seconds are 2 hours and 1 second; an offset kept in whole minutes would lose that
    // second.
    QTest::newRow("offset in seconds") << QVariantList{QDateTime(d, QTime(1, 0), Qt::OffsetFromUTC, 7201)};
    QTest::newRow("texts") << QVariantList{QStringLiteral("Иванов"), QStringLiteral("Иванов"), QString(),
                                          QStringLiteral(" trailing "), QVariant()};
    // The array of 70000 bytes is longer than a 16-bit length can express, and the first one
    // starts with a zero byte.
    QTest::newRow("bytes") << QVariantList{QByteArray("\0\1\2", 3), QByteArray(), QByteArray(70000, 'x'), QVariant()};
    QTest::newRow("other types") << QVariantList{QVariant(QStringList{QStringLiteral("a")}), QVariant(3u)};
}

void TestFbRowStore::valuesComeBackAsStored()
{
    QFETCH(QVariantList, values);
    FbRowStore store;
    store.reset(2);
    // The constant 7 in a second column shows whether the tested values disturb their neighbour.
    for (const QVariant &v : values)
        store.appendRow({v, 7});
    QCOMPARE(store.rowCount(), values.size());
    for (int r = 0; r < values.size(); ++r) {
        const QVariant got = store.value(r, 0);
        const QVariant &want = values[r];
        QCOMPARE(got.isValid(), want.isValid());
        if (!want.isValid())
            continue;
        QCOMPARE(got.typeId(), want.typeId());
        QCOMPARE(got, want);
        // Equality of date-times compares the instant only: 03:30 at +02:00 equals 01:30 UTC. Wall
        // clock and offset are therefore checked separately.
        if (want.typeId() == QMetaType::QDateTime) {
            QCOMPARE(got.toDateTime().date(), want.toDateTime().date());
            QCOMPARE(got.toDateTime().time(), want.toDateTime().time());
            QCOMPARE(got.toDateTime().offsetFromUtc(), want.toDateTime().offsetFromUtc());
        }
        QCOMPARE(store.value(r, 1), QVariant(7));
    }
}

// Past the first thousand distinct texts a column stops sharing them; ids in the upper-case
// GUID form are then held as 16 bytes and must come back exactly, while texts that only look
// like ids (lower case, braces, wrong digits) stay as they are.
void TestFbRowStore::manyDistinctTextsAndIds()
{
    FbRowStore store;
    store.reset(1);
    QStringList texts;
    for (int i = 0; i < 3000; ++i) {
        QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (i % 7 == 1)
            id = id.toLower();
        else if (i % 7 == 2)
            id = QLatin1Char('{') + id + QLatin1Char('}');
        else if (i % 7 == 3)
            id[5] = QLatin1Char('G');
        else if (i % 7 == 4)
            id = QStringLiteral("name %1").arg(i % 10); // repeated texts stay shared
        // Of every seven rows, three keep a proper id. The "name" rows repeat ten texts, which
        // leaves about 2580 distinct texts, well past the limit. The altered digit keeps the
        // length and the hyphens of an id, so only a check of the digits themselves can tell it
        // apart.
        texts << id;
        store.appendRow({id});
    }
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(store.value(i, 0).toString(), texts[i]);
}

void TestFbRowStore::mixedTypesInOneColumn()
{
    FbRowStore store;
    store.reset(1);
    store.appendRow({5});
    store.appendRow({QVariant()});
    store.appendRow({QStringLiteral("five")});
    store.appendRow({5.5});
    QCOMPARE(store.value(0, 0), QVariant(5));
    // QVariant(5) also equals QVariant(5.0), so the type needs its own check: the later double
    // must not have turned the int into one.
    QCOMPARE(store.value(0, 0).typeId(), int(QMetaType::Int));
    QVERIFY(!store.value(1, 0).isValid());
    QCOMPARE(store.value(2, 0), QVariant(QStringLiteral("five")));
    QCOMPARE(store.value(3, 0), QVariant(5.5));
}

void TestFbRowStore::overwriteAndClear()
{
    FbRowStore store;
    store.reset(3);
    for (int i = 0; i < 20000; ++i)
        store.appendRow({i, QStringLiteral("row %1").arg(i % 3), false});
    // Overwrites single cells in the middle of a large store: one boolean changes, and one text
    // becomes NULL.
    store.setValue(10, 2, true);
    store.setValue(11, 1, QVariant());
    store.setRow(12, {-1, QStringLiteral("new"), true});
    QCOMPARE(store.value(10, 2), QVariant(true));
    QVERIFY(!store.value(11, 1).isValid());
    QCOMPARE(store.row(12), (QVector<QVariant>{-1, QStringLiteral("new"), true}));
    // The row after the replaced one is untouched; 13 % 3 = 1 gives "row 1".
    QCOMPARE(store.row(13), (QVector<QVariant>{13, QStringLiteral("row 1"), false}));
    // One past the last row, and below one past the last column: both read as an invalid QVariant,
    // the same as a NULL.
    QVERIFY(!store.value(20000, 0).isValid());
    QVERIFY(!store.value(0, 3).isValid());
    store.clear();
    QCOMPARE(store.rowCount(), 0);
    // clear() drops the columns along with the rows.
    QCOMPARE(store.columnCount(), 0);
}

QTEST_GUILESS_MAIN(TestFbRowStore)
#include "tst_fbrowstore.moc"
