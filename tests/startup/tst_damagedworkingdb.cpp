// The real program started over a damaged working database: it says what is wrong with the
// file (on stderr as in its message box), never reaches the login, and ends - also when the
// engine cannot let go of the file - with the settings written.
#include "Notices.h"
#include "support/TestEnv.h"
#include "unitSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

class TestDamagedWorkingDb : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endsWithReason_data();
    void endsWithReason();
};

static TestEnv *env = nullptr;

namespace {

constexpr int kPageSize = 16384;

QByteArray shippedDatabase()
{
    QFile f(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every pointer page of the user tables claims a wrong place in its table's chain: reading
// any table is the engine's bugcheck "bad pointer page", after which its detach never returns.
QByteArray badPointerPages(QByteArray db)
{
    for (qsizetype p = 0; p < db.size() / kPageSize; ++p) {
        char *page = db.data() + p * kPageSize;
        const int relation = quint8(page[26]) | (quint8(page[27]) << 8);
        if (page[0] == 4 && relation >= 128)
            page[16] = 7;
    }
    return db;
}

} // namespace

void TestDamagedWorkingDb::endsWithReason_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");   // notice key
    QTest::addColumn<int>("exitCode");

    const QByteArray db = shippedDatabase();
    QVERIFY(db.size() > 20 * kPageSize);
    QByteArray garbage(300000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 37 + 11) & 0xFF);
    QByteArray old = db;
    old[18] = 0x0B; // on-disk structure 11 (Firebird 2.5) in the header page
    QTest::newRow("garbage") << garbage << "DbNotDatabase" << 0;
    QTest::newRow("empty") << QByteArray("") << "DbNotDatabase" << 0;
    QTest::newRow("truncated") << db.left(db.size() / 2) << "DbDamaged" << 0;
    QTest::newRow("old format") << old << "DbOtherVersion" << 0;
    QTest::newRow("bad pointer pages") << badPointerPages(db) << "DbDamaged" << 3;
}

void TestDamagedWorkingDb::endsWithReason()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QFETCH(int, exitCode);

    const QString dataDir = env->dataHome() + QStringLiteral("/Velmora5");
    QDir(dataDir).removeRecursively();
    QVERIFY(QDir().mkpath(dataDir));
    const QString working = dataDir + QStringLiteral("/ostrel.dat");
    {
        QFile f(working);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(pe);
    program.start(TestEnv::buildDir() + QStringLiteral("/ostrel"), {});
    QVERIFY(program.waitForStarted());

    // The warning is on screen (and on stderr) once the reason has been written.
    CurrentLanguage = QStringLiteral("Kazakh");
    const QString expected = Notices::Text(reason.toLatin1().constData()).arg(QDir::toNativeSeparators(working)).left(30);
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!QString::fromUtf8(err).contains(expected) && clock.elapsed() < 20000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        err += program.readAllStandardError();
    }
    QVERIFY2(QString::fromUtf8(err).contains(expected), err.constData());

    // The user closes the box (a termination signal leaves it the same way): the program ends.
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    err += program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    if (exitCode != 0)
        QVERIFY2(err.contains("did not release the working database"), err.constData());
    QVERIFY(QFile::exists(dataDir + QStringLiteral("/ostrel.ini")));
}

int main(int argc, char **argv)
{
    TestEnv e;
    env = &e;
    QCoreApplication app(argc, argv);
    TestDamagedWorkingDb t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_damagedworkingdb.moc"
