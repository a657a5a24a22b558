// Splitting and regrouping the id lists that the journal and the reports pass.
#include "SqlList.h"

#include <QtTest>

// Checks three functions for SQL list text with data tables: SplitSqlList cuts a list at its
// top-level commas, ChunkSqlList joins items again into lists of at most a given count, and
// UnquoteSqlItem turns a quoted literal into its text. Qt Test runs each test slot once per row of
// the `_data` slot of the same name, so a new case is one more newRow. Everything works on plain
// strings, without a database or a window.
class TstSqlList : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void chunk_data();
    void chunk();
    void unquote_data();
    void unquote();
};

void TstSqlList::split_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("quoted ids") << "'A', 'B',  'C'" << QStringList{"'A'", "'B'", "'C'"};
    QTest::newRow("expressions") << "char_to_uuid('A'), char_to_uuid('B')"
                                 << QStringList{"char_to_uuid('A')", "char_to_uuid('B')"};
    // The doubled apostrophe does not end the literal, so the comma after it does not split, and
    // the item keeps both apostrophes.
    QTest::newRow("comma inside quotes") << "'a, b', 'it''s, here'" << QStringList{"'a, b'", "'it''s, here'"};
    QTest::newRow("comma inside parentheses") << "f(1, 2), g(3)" << QStringList{"f(1, 2)", "g(3)"};
    QTest::newRow("empty items dropped") << "'A', , 'B', " << QStringList{"'A'", "'B'"};
}

void TstSqlList::split()
{
    QFETCH(QString, list);
    QFETCH(QStringList, items);
    QCOMPARE(SplitSqlList(list), items);
}

void TstSqlList::chunk_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("maxItems");
    QTest::addColumn<QStringList>("chunks");
    const QStringList abcde = {"'a'", "'b'", "'c'", "'d'", "'e'"};
    // Five items at two per chunk give 2 + 2 + 1, joined with a comma and one space.
    QTest::newRow("by two") << abcde << 2 << QStringList{"'a', 'b'", "'c', 'd'", "'e'"};
    QTest::newRow("exactly full") << abcde << 5 << QStringList{"'a', 'b', 'c', 'd', 'e'"};
    QTest::newRow("one each") << abcde << 1 << abcde;
    // No items give an empty result, not one empty string.
    QTest::newRow("nothing") << QStringList{} << 10 << QStringList{};
}

void TstSqlList::chunk()
{
    QFETCH(QStringList, items);
    QFETCH(int, maxItems);
    QFETCH(QStringList, chunks);
    QCOMPARE(ChunkSqlList(items, maxItems), chunks);
}

void TstSqlList::unquote_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::newRow("quoted") << "'ABC'" << "ABC";
    QTest::newRow("doubled apostrophe") << "'it''s'" << "it's";
    QTest::newRow("empty quoted") << "''" << "";
    QTest::newRow("expression unchanged") << "char_to_uuid('A')" << "char_to_uuid('A')";
    // One apostrophe is both the first and the last character, so a check of the two ends alone
    // would take it for a quoted text.
    QTest::newRow("lone apostrophe unchanged") << "'" << "'";
}

void TstSqlList::unquote()
{
    QFETCH(QString, item);
    QFETCH(QString, text);
    QCOMPARE(UnquoteSqlItem(item), text);
}

QTEST_GUILESS_MAIN(TstSqlList)
#include "tst_sqllist.moc"
