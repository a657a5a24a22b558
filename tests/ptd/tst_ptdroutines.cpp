// The demo variant put into a copy of the shipped program database and loaded with the
// program's own routines, as the tests page and the test window load it.
#include "PtdDescription.h"
#include "PtdReference.h"
#include "PtdWriter.h"

#include "Messages.h"
#include "MsgBox.h"
#include "support/TestEnv.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// The program's routines work through global objects and variables, so the test needs a whole
// program set-up: initTestCase() builds it, the test walks from the list of tests down to the
// tasks, and cleanupTestCase() takes it down. The environment belongs to main() and is passed in.
class TestPtdRoutines : public QObject
{
    Q_OBJECT
public:
    explicit TestPtdRoutines(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void demoIsListedAndLoads();

private:
    TestEnv &m_env;
    // The parsed description with its ids assigned. The same object is inserted into the database
    // and later used as the expected result.
    VariantSpec m_demo;
};

void TestPtdRoutines::initTestCase()
{
    QFile f(QStringLiteral(OSTREL_SAMPLES_DIR "/demo.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_demo = parseDescription(QString::fromUtf8(f.readAll()), QStringLiteral(OSTREL_SAMPLES_DIR));
    // The ids have to be settled before the rows go in, because the test looks the demo up by
    // m_demo.testId.
    assignPtdIds(m_demo);

    LangInitialization();
    SettingsInitialization();
    formLang = new TformLang;
    MsgBox::setAutoAnswer(true);
    formConnector = new TformConnector;
    const QString app = m_env.root() + QStringLiteral("/app"), data = m_env.root() + QStringLiteral("/data");
    QDir().mkpath(app);
    QDir().mkpath(data);
    // Names are appended straight to this global, as in AppDir + name below, so the closing slash
    // is part of its value.
    AppDir = app + QLatin1Char('/');
    DataDir = data + QLatin1Char('/');
    // The connection looks for the database under the program file's own name.
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
    // A copy, so the rows added here do not get into the database in the build folder.
    QVERIFY(QFile::copy(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"), AppDir + name));
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    // Zero means connected. The rows then go in over the program's own connection, so it must be
    // open by now.
    QCOMPARE(ConnectDatabase(), 0);
    insertPtdRows(m_demo, dtmdFireBird->Connection);
}

// Taken down in the reverse order of creation; the globals are set to null so that no dangling
// pointer stays behind.
void TestPtdRoutines::cleanupTestCase()
{
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formLang;
    formLang = nullptr;
}

void TestPtdRoutines::demoIsListedAndLoads()
{
    ReopenTestList();
    FbDataSet *list = dtmdFireBird->fbdsTestList;
    // One row, because the shipped database brings no tests and the demo has a single variant. The
    // list shows the test name, a dash and the variant's code, which gives the - 1 below.
    QCOMPARE(list->recordCount(), 1);
    list->first();
    QCOMPARE(list->fieldByName(QStringLiteral("TESTID")).asString(), m_demo.testId);
    QCOMPARE(list->fieldByName(QStringLiteral("TESTNAME")).asString(), m_demo.testName + QStringLiteral(" - 1"));
    QCOMPARE(list->fieldByName(QStringLiteral("OPENID")).asString(), QStringLiteral("T"));
    QCOMPARE(list->fieldByName(QStringLiteral("LEVELCODE")).asString(), QStringLiteral("A2"));
    const QString maket = list->fieldByName(QStringLiteral("MAKETID")).asString();

    LoadTestLevels(m_demo.testId);
    FbDataSet *levels = dtmdFireBird->fbtbLevel;
    QCOMPARE(levels->recordCount(), 1);
    levels->first();
    // CurLevelId, and further down CurMaketId, take the place of a choice made in the window. They
    // are set before the next loading call, which gets no level or variant as an argument.
    CurLevelId = levels->fieldByName(QStringLiteral("ID")).asString();
    QCOMPARE(CurLevelId, PtdReference::levelId(QStringLiteral("A2")));
    LoadTestMakets(m_demo.testId);
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 1);
    dtmdFireBird->fbtbMaket->first();
    QCOMPARE(dtmdFireBird->fbtbMaket->fieldByName(QStringLiteral("ID")).asString(), maket);

    CurMaketId = maket;
    LoadMaketTasks();
    FbDataSet *groups = dtmdFireBird->fbtbGroup;
    QCOMPARE(groups->recordCount(), 3);
    FbDataSet *tasks = dtmdFireBird->fbtbTestTask;
    QCOMPARE(tasks->recordCount(), m_demo.tasks.size());

    // Section by section as the test window reads them: task numbers from 1, the material
    // of the section (sound, none, text) and the key letters of the description.
    const QStringList kinds = {QStringLiteral("sound"), QString(), QStringLiteral("text")};
    for (int s = 0; s < 3; ++s) {
        const QString section = groups->valueAt(s, groups->fieldIndex(QStringLiteral("ID"))).toString();
        QCOMPARE(section, PtdReference::sectionId(s + 1));
        QStringList want, got;
        for (const PtdTask &t : m_demo.tasks)
            if (t.sectionId == section)
                want << t.keyAnswer;
        // Numbers must run 1, 2, 3 without a gap within the section, in the order the dataset
        // delivers them; rows of other sections are passed over and do not count.
        int expectedNum = 0;
        for (int r = 0; r < tasks->recordCount(); ++r) {
            auto value = [&](const char *f) { return tasks->valueAt(r, tasks->fieldIndex(QLatin1String(f))); };
            if (value("groupid").toString() != section)
                continue;
            QCOMPARE(value("tasknum").toInt(), ++expectedNum);
            QCOMPARE(value("contenttype").toString(), kinds[s]);
            // The middle section has no material, so its rows must carry a null material id and
            // not just an empty type.
            QCOMPARE(value("testmaterialid").isNull(), kinds[s].isEmpty());
            // The id is brought to trimmed capitals, the form the key text is made from. Of the
            // deciphered answer the first letter counts.
            const QString id = value("id").toString().trimmed().toUpper();
            got << DecipherBlob(KeyTextFromId(id), value("keyanswer").toByteArray()).left(1);
        }
        // Lists, not sets: the keys must also come in the order of the description.
        QCOMPARE(got, want);
    }
}

int main(int argc, char **argv)
{
    // Built first and so destroyed last: the test object keeps a reference to env, which therefore
    // has to outlive it.
    TestEnv env;
    QApplication app(argc, argv);
    TestPtdRoutines t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ptdroutines.moc"
