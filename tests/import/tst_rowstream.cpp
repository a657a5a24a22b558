// The rows between the program and its reader of foreign files: every kind of value arrives
// as it was sent, a damaged row is refused without reading past its end, and the reader's
// reading ahead keeps rows in order, lets a select be left half read and carries rows larger
// than the pipe between the two.
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "foreigndb/ForeignDbError.h"
#include "foreigndb/ForeignDbReader.h"
#include "foreigndb/RowStream.h"
#include "VariantFixture.h"
#include "tests/db/DbTestSupport.h"

#include <QDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <stdexcept>

class TstRowStream : public QObject
{
    Q_OBJECT
private slots:
    void valuesArriveAsSent_data();
    void valuesArriveAsSent();
    void damagedRowIsRefused_data();
    void damagedRowIsRefused();
    void readingAheadKeepsTheSelects();
    void framesInPieces_data();
    void framesInPieces();

private:
    QString manyRowsFile();
};

namespace {

// Bytes that differ from row to row and along the row.
QByteArray bytesOf(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 7) ^ (i >> 8));
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(v, b.data());
    return b;
}

} // namespace

void TstRowStream::valuesArriveAsSent_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("null") << QVariant();
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("empty bytes") << QVariant(QByteArray(""));
    QTest::newRow("bytes with zeros") << QVariant(QByteArray("a\0b\0", 4));
    QTest::newRow("recording of 3 MB") << QVariant(bytesOf(3 << 20, 1));
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("Kazakh and Russian") << QVariant(QStringLiteral("Қазақ тілі: әңғүұқөһі; Русский: ёЁъ"));
    QTest::newRow("text outside the BMP") << QVariant(QString::fromUtf8("\xF0\x9F\x8E\xA7 audio"));
    QTest::newRow("int lowest") << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("int highest") << QVariant(std::numeric_limits<int>::max());
    QTest::newRow("bigint") << QVariant(qlonglong(-9007199254740993LL));
    QTest::newRow("double") << QVariant(-1234.5678e-9);
    QTest::newRow("negative zero") << QVariant(-0.0);
    QTest::newRow("flag") << QVariant(true);
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
    QTest::newRow("time") << QVariant(QTime(23, 59, 58, 999));
    QTest::newRow("local date and time") << QVariant(QDateTime(QDate(2023, 3, 26), QTime(2, 30)));
    QTest::newRow("UTC date and time") << QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 0), Qt::UTC));
}

// Each value goes in a frame between two others, as the reader writes rows one after another.
void TstRowStream::valuesArriveAsSent()
{
    QFETCH(QVariant, value);
    const QVector<QVariant> row{QStringLiteral("before"), value, 7};
    QByteArray stream;
    RowStream::appendRow(stream, {1});
    RowStream::appendRow(stream, row);
    RowStream::appendRow(stream, {2});

    QVector<QVector<QVariant>> rows;
    for (qsizetype at = 0; at < stream.size();) {
        RowStream::FrameView f;
        QVERIFY(RowStream::peek(stream.constData() + at, stream.size() - at, f));
        QCOMPARE(f.kind, RowStream::Kind::Row);
        rows.append(RowStream::decodeRow(f.payload, f.payloadSize));
        at += f.size;
    }
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QVector<QVariant>{1});
    QCOMPARE(rows[2], QVector<QVariant>{2});
    const QVector<QVariant> got = rows[1];
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0], row[0]);
    QCOMPARE(got[2], row[2]);
    QCOMPARE(got[1].isNull(), value.isNull());
    if (value.isNull())
        return;
    QCOMPARE(got[1].typeId(), value.typeId());
    QCOMPARE(got[1], value);
    if (value.typeId() == QMetaType::Double)
        QCOMPARE(std::signbit(got[1].toDouble()), std::signbit(value.toDouble()));
    if (value.typeId() == QMetaType::QDateTime)
        QCOMPARE(got[1].toDateTime().timeSpec(), value.toDateTime().timeSpec());

    // An incomplete frame waits for the rest.
    RowStream::FrameView f;
    QByteArray one;
    RowStream::appendRow(one, row);
    QVERIFY(!RowStream::peek(one.constData(), one.size() - 1, f));
}

void TstRowStream::damagedRowIsRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("count cut short") << QByteArray("\0\0", 2);
    QTest::newRow("more values than bytes") << be32(1000) + "NNN";
    QTest::newRow("fewer values than told") << be32(2) + "N";
    QTest::newRow("unknown tag") << be32(1) + "Z";
    QTest::newRow("bytes past the end") << be32(1) + "Y" + be32(100) + "abc";
    QTest::newRow("bytes of a huge length") << be32(1) + "Y" + be32(0xFFFFFFFF) + "abc";
    QTest::newRow("text past the end") << be32(1) + "S" + be32(3) + QByteArray("\0a\0b", 4);
    QTest::newRow("text of a huge length") << be32(1) + "S" + be32(0x80000001) + QByteArray("\0a", 2);
    QTest::newRow("integer cut short") << be32(1) + "I" + QByteArray("\0\0", 2);
    QTest::newRow("bigint cut short") << be32(1) + "L" + be32(1);
    QTest::newRow("double cut short") << be32(1) + "F" + be32(1);
    QTest::newRow("streamed value of junk") << be32(1) + "V" + be32(3) + "xyz";
    QTest::newRow("bytes left over") << be32(1) + "N" + "x";
}

void TstRowStream::damagedRowIsRefused()
{
    QFETCH(QByteArray, payload);
    // The payload is copied to a buffer of its own size, so a read past its end would be seen
    // by the address sanitizer and is at least never inside other data of the test.
    const QByteArray exact(payload.constData(), payload.size());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, RowStream::decodeRow(exact.constData(), exact.size()));
}

// A file of 200 rows, numbered 1 to 200; every 50th row holds 3 MB, the others a few bytes.
QString TstRowStream::manyRowsFile()
{
    const QString path = newDbPath(QStringLiteral("manyrows.fdb"));
    FbDatabase db;
    db.create(path, 16384);
    FbQuery(db).execute(QStringLiteral("create table T (N integer, B blob sub_type 0, S varchar(40))"));
    FbTransaction tr(db);
    FbStatement ins(db);
    ins.prepare(tr, QStringLiteral("insert into T (N, B, S) values (?, ?, ?)"));
    for (int n = 1; n <= 200; ++n) {
        ins.setParam(0, n);
        ins.setParam(1, bytesOf(n % 50 == 0 ? 3 << 20 : n, n));
        ins.setParam(2, QStringLiteral("строка %1").arg(n));
        ins.execute(tr);
    }
    tr.commit();
    db.detach();
    return path;
}

void TstRowStream::readingAheadKeepsTheSelects()
{
    const QString path = manyRowsFile();
    ForeignDbReader r;
    r.open(path, QStringLiteral("plovunder"));

    // Every row, in order, whole.
    int expected = 0;
    for (r.execute(QStringLiteral("select N, B, S from T order by N")); !r.eof(); r.next()) {
        ++expected;
        QCOMPARE(r.field(0).asInteger(), expected);
        QCOMPARE(r.field(1).asBytes(), bytesOf(expected % 50 == 0 ? 3 << 20 : expected, expected));
        QCOMPARE(r.field(2).asString(), QStringLiteral("строка %1").arg(expected));
    }
    QCOMPARE(expected, 200);
    QVERIFY(!r.next());

    // Selects left after one row, and after more rows than are asked for at a time: the next
    // select answers for itself.
    for (const int taken : {1, 40, 120}) {
        r.execute(QStringLiteral("select N, B from T order by N"));
        for (int i = 1; i < taken; ++i)
            QVERIFY(r.next());
        QCOMPARE(r.field(0).asInteger(), taken);
        r.execute(QStringLiteral("select count(*), sum(N) from T where N > :N"), {{QStringLiteral("N"), taken}});
        QCOMPARE(r.field(0).asInteger(), 200 - taken);
        QCOMPARE(r.field(1).asInteger(), (200 * 201 - taken * (taken + 1)) / 2);
        QVERIFY(!r.next());
        QVERIFY(r.eof());
    }

    // A select without rows, then one that fails: the failure names the user's file.
    r.execute(QStringLiteral("select N from T where N < 0"));
    QVERIFY(r.eof());
    QVERIFY_THROWS_EXCEPTION(FbError, r.execute(QStringLiteral("select N from NO_SUCH_TABLE")));
    QVERIFY(!r.isOpen());
}

void TstRowStream::framesInPieces_data()
{
    // A stand-in for the reader: what it writes, and whether the program takes it for ready.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("ready");
    QTest::newRow("header in two writes") << QByteArray("printf '\\0\\0'; sleep 0.2; printf '\\0\\1O'; exec sleep 30\n")
                                          << true;
    QTest::newRow("header and kind apart") << QByteArray("printf '\\0\\0\\0\\1'; sleep 0.2; printf O; exec sleep 30\n")
                                           << true;
    QTest::newRow("zero length, more behind") << QByteArray("printf '\\0\\0\\0\\0\\0\\0\\0\\1O'; exec sleep 30\n")
                                              << false;
}

void TstRowStream::framesInPieces()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, ready);
    const QString helper = QDir::tempPath() + QStringLiteral("/pieces-reader.sh");
    QFile::remove(helper);
    QVERIFY(VariantFixture::writeScript(helper, script));
    // An empty database, which passes the program's check; the stand-in does not read it.
    const QString path = newDbPath(QStringLiteral("pieces.fdb"));
    {
        FbDatabase db;
        db.create(path, 4096);
        db.detach();
    }
    ForeignDbReader::setHelperPath(helper);
    ForeignDbReader r;
    r.answerLimitMs = 1500;
    r.totalLimitMs = 3000;
    QElapsedTimer clock;
    clock.start();
    try {
        r.open(path, QStringLiteral("plovunder"));
        QVERIFY(ready);
        QVERIFY(r.isOpen());
    } catch (const ForeignDbError &e) {
        QVERIFY2(!ready, qPrintable(e.text()));
        QCOMPARE(e.kind(), ForeignDbError::Kind::ReaderFailed);
        QVERIFY2(e.text().contains(QLatin1String("broken frame")), qPrintable(e.text()));
    }
    r.close();
    ForeignDbReader::setHelperPath(QString());
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
}

DB_TEST_MAIN(TstRowStream)

#include "tst_rowstream.moc"
