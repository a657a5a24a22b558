// Splitting and regrouping the id lists that the journal and the reports pass.
#include "SqlList.h"

#include <QtTest>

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
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("chunks");
    const QStringList abcde = {"'a'", "'b'", "'c'", "'d'", "'e'"};
    QTest::newRow("by count") << abcde << 2 << 1000 << QStringList{"'a', 'b'", "'c', 'd'", "'e'"};
    QTest::newRow("by bytes: 'a', 'b' is 8 bytes") << abcde << 100 << 8 << QStringList{"'a', 'b'", "'c', 'd'", "'e'"};
    QTest::newRow("one byte short") << abcde << 100 << 7 << abcde;
    QTest::newRow("multi-byte text") << QStringList{"'ә'", "'ә'"} << 100 << 10 << QStringList{"'ә', 'ә'"};
    QTest::newRow("multi-byte text, one short") << QStringList{"'ә'", "'ә'"} << 100 << 9 << QStringList{"'ә'", "'ә'"};
    QTest::newRow("an item above the limit stays whole") << QStringList{"'abcdef'", "'g'"} << 100 << 4
                                                         << QStringList{"'abcdef'", "'g'"};
    QTest::newRow("nothing") << QStringList{} << 10 << 10 << QStringList{};
}

void TstSqlList::chunk()
{
    QFETCH(QStringList, items);
    QFETCH(int, maxItems);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, chunks);
    QCOMPARE(ChunkSqlList(items, maxItems, maxBytes), chunks);
}

void TstSqlList::unquote_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    QTest::newRow("quoted") << "'ABC'" << "ABC";
    QTest::newRow("doubled apostrophe") << "'it''s'" << "it's";
    QTest::newRow("empty quoted") << "''" << "";
    QTest::newRow("expression unchanged") << "char_to_uuid('A')" << "char_to_uuid('A')";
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
