#include "core/unitCrypt.h"
#include "platform/Rc4.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

const QString kMemberId = QStringLiteral("3F2504E0-4F89-41D3-9A66-C9B6D1E2F3A4");

} // namespace

class TstCrypt : public QObject
{
    Q_OBJECT
private slots:
    void rc4KnownAnswer();
    void rc4RejectsBadKey();
    void cryptStringKnownAnswer();
    void keyTextFromId_data();
    void keyTextFromId();
    void roundTrip_data();
    void roundTrip();
    void preparedKeyInAnyOrder_data();
    void preparedKeyInAnyOrder();
    void blobLengths();
    void oddBlobIgnoresLastByte();
    void taskIdNormalisedBeforeKey();
    void wrongKeyGivesOtherTextOfSameLength();
};

// RC4 with a 40-bit key salted with 11 zero bytes, over the bytes 00..1f.
void TstCrypt::rc4KnownAnswer()
{
    const QByteArray key = bytes({0x73, 0x40, 0xe6, 0xe2, 0x74}) + QByteArray(11, '\0');
    QByteArray data;
    for (int i = 0; i < 32; ++i)
        data.append(char(i));
    const QByteArray expected = bytes({0x26, 0x59, 0xde, 0x24, 0x44, 0xfa, 0x36, 0x9c,
                                       0x11, 0x0c, 0xbb, 0x9d, 0xb6, 0xa2, 0xbd, 0x24,
                                       0x04, 0x2e, 0xe3, 0xba, 0x72, 0x76, 0xf3, 0x27,
                                       0x8d, 0xd5, 0xb4, 0x2f, 0x56, 0xcf, 0xf8, 0xc9});
    QCOMPARE(Rc4(key).process(data), expected);

    // The stream continues across calls: two halves give the same bytes as one run.
    Rc4 split(key);
    QByteArray half1 = data.left(13), half2 = data.mid(13);
    split.apply(half1.data(), half1.size());
    split.apply(half2.data(), half2.size());
    QCOMPARE(half1 + half2, expected);
}

void TstCrypt::rc4RejectsBadKey()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Rc4{QByteArray{}});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Rc4{QByteArray(257, 'k')});
}

// Vectors computed outside the program (Python hashlib and a separate RC4):
// key text "FE8ABA" of kMemberId; hashed bytes 46 00 45 00 38 00; SHA-1 a1 1c c6 dd 4c ...;
// RC4 key a1 1c c6 dd 4c + 11 zero bytes. The empty key text hashes no bytes at all
// (SHA-1 da 39 a3 ee 5e ...), which is what a result stored without an examinee gets.
void TstCrypt::cryptStringKnownAnswer()
{
    const QString key = KeyTextFromId(kMemberId);
    QCOMPARE(key, QStringLiteral("FE8ABA"));

    const QString plain = QStringLiteral("A Б c Dё");
    const QByteArray cipher = bytes({0xf0, 0x69, 0xfa, 0x2a, 0xbf, 0x6e, 0x5e, 0x0a,
                                     0x95, 0x90, 0x51, 0xe2, 0xd2, 0x65, 0x82, 0x39});
    QString text = plain;
    QVERIFY(CryptString(key, text, text, true));
    QCOMPARE(TextToBlob(text), cipher);
    QCOMPARE(EncipherToBlob(key, plain), cipher);
    QCOMPARE(DecipherBlob(key, cipher), plain);

    QCOMPARE(EncipherToBlob(QString(), QStringLiteral("AB")), bytes({0x43, 0xb9, 0xba, 0xe4}));

    // Each call starts the key stream afresh: the same text always gives the same bytes.
    QCOMPARE(EncipherToBlob(key, plain), cipher);
}

void TstCrypt::keyTextFromId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("key");
    QTest::newRow("id text") << kMemberId << "FE8ABA";
    QTest::newRow("braces") << "{" + kMemberId + "}" << "FE8ABA";
    QTest::newRow("no dashes") << QString(kMemberId).remove('-') << "FE8ABA";
    QTest::newRow("lower case keeps case") << kMemberId.toLower() << "fe8aba";
    QTest::newRow("another id") << "00112233-4455-6677-8899-AABBCCDDEEFF" << "0358BF";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("31 digits") << QString(kMemberId).remove('-').left(31) << "FE8ABA";
    QTest::newRow("30 digits") << QString(kMemberId).remove('-').left(30) << "";
    QTest::newRow("short") << "3F25" << "";
    QTest::newRow("blanks") << "   " << "";
}

void TstCrypt::keyTextFromId()
{
    QFETCH(QString, id);
    QFETCH(QString, key);
    QCOMPARE(KeyTextFromId(id), key);
}

void TstCrypt::roundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    const QString key = KeyTextFromId(kMemberId);
    QTest::newRow("answers with blanks") << key << "AB CD  DCBA A";
    QTest::newRow("cyrillic") << key << QStringLiteral("Тест Қазақ тілі: ӘҒҚҢӨҰҮҺІ әғқңөұүһі");
    QTest::newRow("empty text") << key << "";
    QTest::newRow("empty key text") << QString() << "ABCD";
    QTest::newRow("outside the BMP") << key << QStringLiteral("A\U0001F600B");
}

void TstCrypt::roundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, plain);
    QString text = plain;
    QVERIFY(CryptString(key, text, text, true));
    QCOMPARE(text.size(), plain.size());
    if (!plain.isEmpty())
        QVERIFY(text != plain);
    QVERIFY(CryptString(key, text, text, false));
    QCOMPARE(text, plain);

    // Through the stored form as well.
    const QByteArray blob = EncipherToBlob(key, plain);
    QCOMPARE(blob.size(), plain.size() * 2);
    QCOMPARE(DecipherBlob(key, blob), plain);

    // A key made ready once deciphers each blob from the start of its key stream.
    const CipherKey prepared(key);
    QCOMPARE(prepared.decipher(blob), plain);
    QCOMPARE(prepared.decipher(blob + char(0x7f)), plain);
    QCOMPARE(prepared.decipher(EncipherToBlob(key, plain + plain)), plain + plain);
}

// One prepared key deciphers blobs of any lengths in any order, each from the start of the
// key stream, as a key made afresh for each would.
void TstCrypt::preparedKeyInAnyOrder_data()
{
    QTest::addColumn<QList<int>>("lengths"); // characters of the texts, in the order deciphered
    QTest::newRow("growing") << QList<int>{1, 30, 70, 150};
    QTest::newRow("shrinking") << QList<int>{70, 50, 30, 1};
    QTest::newRow("one section after another") << QList<int>{30, 30, 70, 70, 50, 50};
    QTest::newRow("empty between") << QList<int>{20, 0, 40, 0};
    QTest::newRow("longer than a few hundred bytes") << QList<int>{100, 400, 250, 1000, 3};
}

void TstCrypt::preparedKeyInAnyOrder()
{
    QFETCH(QList<int>, lengths);
    const QString key = KeyTextFromId(kMemberId);
    const CipherKey prepared(key);
    for (int i = 0; i < lengths.size(); ++i) {
        QString plain;
        for (int k = 0; k < lengths[i]; ++k)
            plain += QChar(char16_t(u'A' + (k * 7 + i) % 5) + (k % 3 == 0 ? 0x3F0 : 0));
        const QByteArray blob = EncipherToBlob(key, plain);
        QCOMPARE(prepared.decipher(blob), plain);
        QCOMPARE(prepared.decipher(blob + char(0x7f)), plain);
    }
}

void TstCrypt::blobLengths()
{
    const QString key = KeyTextFromId(kMemberId);
    const QString answers = QStringLiteral("ABCD ").repeated(6);
    QCOMPARE(answers.size(), 30);
    const QByteArray blob = EncipherToBlob(key, answers);
    QCOMPARE(blob.size(), 60);
    QCOMPARE(DecipherBlob(key, blob), answers);
}

void TstCrypt::oddBlobIgnoresLastByte()
{
    const QString key = KeyTextFromId(kMemberId);
    const QString answers = QStringLiteral("DCBA ").repeated(6);
    QCOMPARE(answers.size(), 30);
    const QByteArray blob = EncipherToBlob(key, answers) + char(0x7f);
    QCOMPARE(blob.size(), 61);
    QCOMPARE(BlobToText(blob).size(), 30);
    QCOMPARE(DecipherBlob(key, blob), answers);
    QCOMPARE(BlobToText(QByteArray(1, 'x')), QString());
}

// The test window trims and upper-cases a task id before deriving its key text, so an id
// read in lower case with blanks around it deciphers the key answer of its upper-case form.
void TstCrypt::taskIdNormalisedBeforeKey()
{
    const QString taskId = QStringLiteral("A1B2C3D4-E5F6-4789-ABCD-0123456789EF");
    const QString keyAnswer = QStringLiteral("Б) жауап");
    const QByteArray stored = EncipherToBlob(KeyTextFromId(taskId), keyAnswer);

    const QString asRead = QStringLiteral("  ") + taskId.toLower() + QStringLiteral(" ");
    QCOMPARE(DecipherBlob(KeyTextFromId(asRead.trimmed().toUpper()), stored), keyAnswer);
    QVERIFY(DecipherBlob(KeyTextFromId(asRead.trimmed()), stored) != keyAnswer);
}

void TstCrypt::wrongKeyGivesOtherTextOfSameLength()
{
    const QString plain = QStringLiteral("ABCDABCD");
    const QByteArray blob = EncipherToBlob(KeyTextFromId(kMemberId), plain);
    const QString other = DecipherBlob(KeyTextFromId(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF")), blob);
    QCOMPARE(other.size(), plain.size());
    QVERIFY(other != plain);
}

int main(int argc, char **argv)
{
    TestEnv env;
    QCoreApplication app(argc, argv);
    TstCrypt t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_crypt.moc"
