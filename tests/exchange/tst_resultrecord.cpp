/*
 * Checks the text form of a result record in both directions. ResultRecord::Write turns pairs of
 * key and value into lines of KEY=value, and ResultRecord::Reader cuts such a body into lines and
 * looks values up by key. The writer is held to one strict form, while the reader has to cope with
 * other line ends, a byte-order mark and keys in any case. The last test sends a record with all
 * the keys through both.
 */
#include "ResultRecord.h"

#include <QtTest>

class TestResultRecord : public QObject
{
    Q_OBJECT

private slots:
    void writesKeysUpperCaseWithCrLf()
    {
        // Only the key is changed to upper case. The value keeps its "=" and its blank at the end,
        // and an empty value still gets its line, here "IIN=".
        const QByteArray body = ResultRecord::Write({{QStringLiteral("resid"), QStringLiteral("A=B ")},
                                                     {QStringLiteral("LASTNAME"), QStringLiteral("Әлиев")},
                                                     {QStringLiteral("IIN"), QString()}});
        QCOMPARE(body, QByteArray("RESID=A=B \r\nLASTNAME=\xd3\x98\xd0\xbb\xd0\xb8\xd0\xb5\xd0\xb2\r\nIIN=\r\n"));
    }

    // With the break let through, "a", CR and "BALL1=9" would be read back as two lines, and the
    // second would pass for a score.
    void refusesLineBreaksInValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("CR") << QStringLiteral("a\rBALL1=9");
        QTest::newRow("LF") << QStringLiteral("a\nBALL1=9");
    }
    void refusesLineBreaksInValues()
    {
        QFETCH(QString, value);
        QString error;
        // An empty body is the sign of failure; the error names the key whose value was refused.
        QVERIFY(ResultRecord::Write({{QStringLiteral("LASTNAME"), value}}, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("LASTNAME")));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("exact") << QByteArray("RESID=1\r\nBALL1=5\r\n") << "BALL1" << "5";
        QTest::newRow("case ignored") << QByteArray("ball1=5\r\n") << "BALL1" << "5";
        QTest::newRow("first wins") << QByteArray("BALL1=5\r\nBALL1=7\r\n") << "BALL1" << "5";
        QTest::newRow("split at first =") << QByteArray("MAKETNUM=a=b=c\r\n") << "MAKETNUM" << "a=b=c";
        QTest::newRow("blanks kept") << QByteArray("ANSWERS1= A B \r\n") << "ANSWERS1" << " A B ";
        QTest::newRow("LF only") << QByteArray("RESID=1\nBALL2=3\n") << "BALL2" << "3";
        QTest::newRow("no final line end") << QByteArray("RESID=1\r\nBALL2=3") << "BALL2" << "3";
        // A key that is not there gives an empty text, so Value() alone does not tell it from a
        // key with an empty value.
        QTest::newRow("missing") << QByteArray("RESID=1\r\n") << "BALL3" << "";
        QTest::newRow("line without =") << QByteArray("BALL3\r\nBALL3=4\r\n") << "BALL3" << "4";
        QTest::newRow("utf-8") << QByteArray("LASTNAME=\xd2\x9a\xd0\xb0\r\n") << "LASTNAME" << "Қа";
        QTest::newRow("CR only") << QByteArray("RESID=1\rBALL2=3\r") << "BALL2" << "3";
        QTest::newRow("CR inside a value ends it") << QByteArray("LASTNAME=A\rB\r\nIIN=1\r\n") << "LASTNAME" << "A";
        // The CR makes three lines of this body, and BALL1 stands in two of them. The first one
        // wins, so the value is 9 and not 5.
        QTest::newRow("CR before a key starts its line") << QByteArray("LASTNAME=A\rBALL1=9\r\nBALL1=5\r\n") << "BALL1" << "9";
        QTest::newRow("mixed line ends") << QByteArray("RESID=1\r\nIIN=2\nBALL2=3\rMAKETNUM=4") << "BALL2" << "3";
        QTest::newRow("CR at the end of the body") << QByteArray("RESID=1\r\nBALL3=4\r") << "BALL3" << "4";
        // If the mark stayed, it would be part of the first key, and RESID would not be found.
        QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBFRESID=1\r\n") << "RESID" << "1";
        // The three bytes are U+212A, which folds to the letter k when case is ignored. The
        // literal is in two pieces because the E after \xAA would otherwise be read as one more
        // hexadecimal digit.
        QTest::newRow("Kelvin sign is a K") << QByteArray("\xE2\x84\xAA" "EYANS1=AB\r\n") << "KEYANS1" << "AB";
    }
    void reads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ResultRecord::Reader(body).Value(key), value);
    }

    // Every line end (CR LF, CR, LF) ends exactly one line; no line keeps a CR or LF.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("A=1\r\nB=2\r\n") << QStringList{"A=1", "B=2"};
        QTest::newRow("CR") << QByteArray("A=1\rB=2\r") << QStringList{"A=1", "B=2"};
        QTest::newRow("LF") << QByteArray("A=1\nB=2\n") << QStringList{"A=1", "B=2"};
        QTest::newRow("A CR B") << QByteArray("LASTNAME=A\rB\r\n") << QStringList{"LASTNAME=A", "B"};
        // Only CR followed by LF is a single end. In the reverse order each ends a line of its
        // own, with an empty line between them.
        QTest::newRow("LF then CR: two ends") << QByteArray("A=1\n\rB=2") << QStringList{"A=1", "", "B=2"};
        // The first CR stands alone and ends "A=1"; the second forms a pair with the LF and ends
        // an empty line.
        QTest::newRow("CR CR LF") << QByteArray("A=1\r\r\nB=2") << QStringList{"A=1", "", "B=2"};
        QTest::newRow("empty lines kept") << QByteArray("\r\n\nA=1") << QStringList{"", "", "A=1"};
        QTest::newRow("lone CR") << QByteArray("\r") << QStringList{""};
        // No bytes means no lines, unlike a lone CR, which ends one empty line.
        QTest::newRow("empty body") << QByteArray() << QStringList();
    }
    void lineEnds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        const ResultRecord::Reader reader(body);
        QCOMPARE(reader.Lines(), lines);
    }

    void roundTripOfTheWholeRecord()
    {
        ResultRecord::Fields fields;
        // Each value is made from its own key, so two values that changed places would be noticed.
        // RESID gets "resid =x ", with the "=" and the blanks that a careless split or trim would
        // spoil.
        for (const QString &k : ResultRecord::Keys())
            fields.append({k, k.toLower() + QStringLiteral(" =x ")});
        QCOMPARE(ResultRecord::Keys().size(), 23);
        const ResultRecord::Reader reader(ResultRecord::Write(fields));
        // As many lines as keys: no value was broken in two and no line was added at the end.
        QCOMPARE(reader.Lines().size(), 23);
        for (const QString &k : ResultRecord::Keys())
            QCOMPARE(reader.Value(k), k.toLower() + QStringLiteral(" =x "));
    }
};

QTEST_GUILESS_MAIN(TestResultRecord)
#include "tst_resultrecord.moc"
