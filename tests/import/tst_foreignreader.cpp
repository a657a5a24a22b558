// The reader of foreign database files: the private copy, the reader process and what
// happens when it hangs, dies, crashes or talks nonsense - a clear error naming the file
// within the time limit, no process and no copy left behind.
#include "VariantFixture.h"

#include "db/FbError.h"
#include "foreigndb/ForeignDbError.h"
#include "foreigndb/ForeignDbReader.h"
#include "support/TestEnv.h"
#include "tests/db/DbTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <cstdlib>

Q_DECLARE_METATYPE(ForeignDbError::Kind)

class TstForeignReader : public QObject
{
    Q_OBJECT
private slots:
    void readsRowsAndKeepsFileUntouched();
    void engineErrorNamesTheFile();
    void workWhileAttaching();
    void badReader_data();
    void badReader();

private:
    QString sampleFile();
    QString m_tmp = QDir::tempPath();
};

QString TstForeignReader::sampleFile()
{
    static int n = 0;
    const QString path = newDbPath(QStringLiteral("sample%1.ptd").arg(++n));
    VariantFixture::makeFile(path, VariantFixture::sampleRows('1'));
    return path;
}

void TstForeignReader::readsRowsAndKeepsFileUntouched()
{
    const QString path = sampleFile();
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        ForeignDbReader r;
        r.open(path, QStringLiteral("plovunder"));
        r.execute(QStringLiteral("select num, uuid_to_char(id) as id from tbtesttask where num >= :N order by num"),
                  {{QStringLiteral("N"), 2}});
        QCOMPARE(r.fieldCount(), 2);
        QStringList seen;
        for (; !r.eof(); r.next())
            seen << r.field(0).asString() + QLatin1Char(':') + r.fieldByName(QStringLiteral("ID")).asString();
        QCOMPARE(seen, QStringList({QStringLiteral("2:") + VariantFixture::sampleTaskId('1', 2),
                                    QStringLiteral("3:") + VariantFixture::sampleTaskId('1', 3)}));
        // A select left half read is no obstacle to the next one.
        r.execute(QStringLiteral("select id from tbtesttask"));
        QVERIFY(!r.eof());
        r.execute(QStringLiteral("select count(*) from tbtest"));
        QCOMPARE(r.field(0).asInteger(), 1);
        QVERIFY(r.isOpen());
    }
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QVERIFY(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

void TstForeignReader::engineErrorNamesTheFile()
{
    const QString path = sampleFile();
    ForeignDbReader r;
    r.open(path, QStringLiteral("plovunder"));
    try {
        r.execute(QStringLiteral("select nothing from nowhere"));
        QFAIL("the select went through");
    } catch (const ForeignDbError &e) {
        QCOMPARE(e.kind(), ForeignDbError::Kind::Engine);
        QCOMPARE(e.fileName(), path);
        QVERIFY2(e.text().contains(QLatin1String("NOWHERE")), qPrintable(e.text()));
        QVERIFY(!e.codes().isEmpty());
    }
    QVERIFY(!r.isOpen());
}

// The caller's own work runs while the reader attaches; when it fails, the reader goes and
// its copy with it, and the failure is the one the caller sees.
void TstForeignReader::workWhileAttaching()
{
    const QString path = sampleFile();
    ForeignDbReader r;
    bool ran = false;
    r.open(path, QStringLiteral("plovunder"), [&] { ran = true; });
    QVERIFY(ran);
    r.execute(QStringLiteral("select count(*) from tbtest"));
    QCOMPARE(r.field(0).asInteger(), 1);

    QVERIFY_THROWS_EXCEPTION(FbError, r.open(path, QStringLiteral("plovunder"), [] { throw FbError(QStringLiteral("target")); }));
    QVERIFY(!r.isOpen());
    QVERIFY(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

void TstForeignReader::badReader_data()
{
    // A stand-in for the reader program (empty: none at all) and what the reader reports.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<ForeignDbError::Kind>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("silent") << QByteArray("exec sleep 30\n") << ForeignDbError::Kind::TimedOut << "no answer in time";
    QTest::newRow("trickles forever") << QByteArray("printf '\\0\\0\\1\\0'; while :; do printf x; sleep 0.2; done\n")
                                      << ForeignDbError::Kind::TimedOut << "no answer in time";
    QTest::newRow("ends") << QByteArray("exit 3\n") << ForeignDbError::Kind::ReaderFailed << "ended with code 3";
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$\n") << ForeignDbError::Kind::ReaderFailed << "crashed";
    QTest::newRow("broken length") << QByteArray("printf '\\377\\377\\377\\377x'; exec sleep 30\n")
                                   << ForeignDbError::Kind::ReaderFailed << "broken frame";
    QTest::newRow("wrong answer") << QByteArray("printf '\\0\\0\\0\\1E'; exec sleep 30\n")
                                  << ForeignDbError::Kind::ReaderFailed << "Unexpected answer";
    QTest::newRow("missing") << QByteArray() << ForeignDbError::Kind::ReaderFailed << "could not be started";
}

void TstForeignReader::badReader()
{
    QFETCH(QByteArray, script);
    QFETCH(ForeignDbError::Kind, kind);
    QFETCH(QString, says);

    const QString helper = m_tmp + QStringLiteral("/fake-reader.sh");
    QFile::remove(helper);
    if (!script.isNull())
        QVERIFY(VariantFixture::writeScript(helper, script));
    ForeignDbReader::setHelperPath(helper);
    const QString path = sampleFile();
    ForeignDbReader r;
    r.answerLimitMs = 1500;
    r.totalLimitMs = 3000;
    QElapsedTimer clock;
    clock.start();
    try {
        r.open(path, QStringLiteral("plovunder"));
        QFAIL("the reader was taken for a good one");
    } catch (const ForeignDbError &e) {
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.fileName(), path);
        QVERIFY2(e.text().contains(says), qPrintable(e.text()));
    }
    ForeignDbReader::setHelperPath(QString());
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!r.isOpen());
    QVERIFY(QDir(m_tmp).entryList({QStringLiteral("ostrel-file-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

int main(int argc, char **argv)
{
    TestEnv env;
    // The private copies go to a temporary folder of this test alone, to see that none stays.
    const QString tmp = env.root() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    setenv("TMPDIR", QFile::encodeName(tmp).constData(), 1);
    QCoreApplication app(argc, argv);
    TstForeignReader t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_foreignreader.moc"
