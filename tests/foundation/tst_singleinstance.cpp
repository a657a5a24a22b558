// Starts the real program twice for the same user: the second copy must end at once with
// exit code 0, show nothing, leave the first running and rewrite the settings it read. A start
// removes what a killed copy left behind, and nothing a running process still uses.
#include "support/Owners.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondStartEndsSilently();
    void terminationSignalRunsStopSequence_data();
    void terminationSignalRunsStopSequence();
    void startRemovesLeftoversOfEndedCopies();
};

static TestEnv *env = nullptr;

void TestSingleInstance::secondStartEndsSilently()
{
    const QString exe = TestEnv::buildDir() + QStringLiteral("/ostrel");
    QVERIFY2(QFile::exists(exe), qPrintable(exe));

    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(pe);
    first.start(exe, {});
    QVERIFY(first.waitForStarted());
    // Wait until the first copy holds the lock.
    const QString lock = env->runtimeDir() + QStringLiteral("/Velmora4.lock");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 30000);

    // Settings with a missing key and an odd value: the second copy writes back what it read.
    const QString dataDir = env->dataHome() + QStringLiteral("/Velmora5");
    QVERIFY(QDir(dataDir).exists());
    const QString ini = dataDir + QStringLiteral("/ostrel.ini");
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[ResultServer]\nSend=7\n[Mine]\nX=1\n");
    }

    QProcess second;
    second.setProcessEnvironment(pe);
    second.start(exe, {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().isEmpty());

    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("[ResultServer]\nSend=1\nIP=192.168.1.13\nPort=32123\nListen=32123\n"
                            "[Mine]\nX=1\n[Interface]\nLang=Kazakh\n"));

    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(30000);
    if (first.state() != QProcess::NotRunning) {
        first.kill();
        first.waitForFinished();
    }
}

// Ctrl+C, a logout or `kill` while the login window is open (the database engine has been
// loaded by then and has put in signal handlers of its own): the program leaves its modal
// window and the main loop, runs the stop sequence (settings written) and ends with 0.
void TestSingleInstance::terminationSignalRunsStopSequence_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSingleInstance::terminationSignalRunsStopSequence()
{
    QFETCH(int, signal);
    const QString exe = TestEnv::buildDir() + QStringLiteral("/ostrel");
    const QString dataDir = env->dataHome() + QStringLiteral("/Velmora5");
    const QString ini = dataDir + QStringLiteral("/ostrel.ini");
    QFile::remove(ini);

    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(pe);
    p.start(exe, {});
    QVERIFY(p.waitForStarted());
    // The working database is in place once the main window has connected; give the login
    // window a moment to come up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataDir + QStringLiteral("/ostrel.dat")), 30000);
    QTest::qWait(1500);
    QCOMPARE(p.state(), QProcess::Running);

    ::kill(pid_t(p.processId()), signal);
    QVERIFY2(p.waitForFinished(30000), "the program did not end on the signal");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::exists(ini));
}

// A private copy of a foreign file and an unfinished results file (noted in the ledger of the
// data folder), each of an ended owner, of one that has ended but is not collected by its
// parent (a zombie, as a killed program is until its parent waits for it) and of a running
// one: the start removes those of the first two.
void TestSingleInstance::startRemovesLeftoversOfEndedCopies()
{
    const QString exe = TestEnv::buildDir() + QStringLiteral("/ostrel");
    const QString tmp = env->root() + QStringLiteral("/tmp");
    const QString results = env->root() + QStringLiteral("/results");
    const QString ledger = env->dataHome() + QStringLiteral("/Velmora5/unfinished");
    QVERIFY(QDir().mkpath(tmp) && QDir().mkpath(results) && QDir().mkpath(ledger));
    Owners alive, dead;
    const QString running = alive.mark(QStringLiteral("running"));
    const QString ended = dead.mark(QStringLiteral("ended"));
    const QString zombie = dead.mark(QStringLiteral("zombie"));
    QVERIFY(ProcessMark::isMark(zombie));
    QStringList gone, kept;
    for (const QString &mark : {ended, zombie, running}) {
        const QString copy = tmp + QStringLiteral("/ostrel-file-") + mark + QStringLiteral("-Xy12Zw");
        QVERIFY(QDir().mkpath(copy + QStringLiteral("/lock")));
        QFile(copy + QStringLiteral("/copy.fdb")).open(QIODevice::WriteOnly);
        const QString part = results + QStringLiteral("/.ostrel-") + mark + QStringLiteral("-ab12.part");
        QFile(part).open(QIODevice::WriteOnly);
        QFile note(ledger + QLatin1Char('/') + mark + QStringLiteral("-ab12"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(QFile::encodeName(results));
        note.close();
        (mark != running ? gone : kept) << copy << part << note.fileName();
    }

    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pe.insert(QStringLiteral("TMPDIR"), tmp);
    QProcess p;
    p.setProcessEnvironment(pe);
    p.start(exe, {});
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(env->runtimeDir() + QStringLiteral("/Velmora4.lock")), 30000);
    for (const QString &path : gone)
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(path), qPrintable(path), 30000);
    for (const QString &path : kept)
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    p.terminate();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    }
}

int main(int argc, char **argv)
{
    TestEnv e;
    env = &e;
    QCoreApplication app(argc, argv);
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_singleinstance.moc"
