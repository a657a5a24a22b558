// The database routines for test variants and examinees, and the database connection,
// against a fresh copy of the shipped program database in the test's temporary folder.
#include "Messages.h"
#include "Notices.h"
#include "MsgBox.h"
#include "support/TestEnv.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <memory>

namespace {

// The three sections and two levels are rows the shipped database must already hold: insertFixture
// refers to them but never inserts them. The texts are in capitals because the tests compare them
// with the id texts read back from the datasets.
const QString kSectionListening = QStringLiteral("60BE480E-79EF-4B96-9CDC-3EAFFB4D4150");
const QString kSectionGrammar = QStringLiteral("C9D32554-B4D3-4B4E-B613-92BBC8B99681");
const QString kSectionReading = QStringLiteral("75142E35-DD32-4809-942F-19C80E4378B6");
const QString kLevelA1 = QStringLiteral("E2726EDE-C17C-4121-B0CA-9B319E63C7F4");
const QString kLevelB1 = QStringLiteral("BBAA0511-D03E-49BA-AF3C-2934A5B432C7");

// Ids of the rows insertFixture adds. The leading digit block tells the kinds apart: 1 for tests,
// 2 for variant groups, 3 for variants, 4 for the material, 5 for tasks. Examinees registered
// later use other blocks, so nothing collides.
const QString kTwoLevels = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString kNoGroups = QStringLiteral("11111111-0000-4000-8000-000000000002");
const QString kBadGroups = QStringLiteral("11111111-0000-4000-8000-000000000003");
const QString kGroupA1 = QStringLiteral("22222222-0000-4000-8000-000000000001");
const QString kGroupB1 = QStringLiteral("22222222-0000-4000-8000-000000000002");
const QString kGroupOther = QStringLiteral("22222222-0000-4000-8000-000000000003");
// The id of variant "2" sorts before that of variant "1", and the listening task ids below are
// crossed in the same way. A result sorted by id instead of by code or number therefore fails the
// order checks.
const QString kMaketA1Code2 = QStringLiteral("33333333-0000-4000-8000-000000000001");
const QString kMaketA1Code1 = QStringLiteral("33333333-0000-4000-8000-000000000002");
const QString kMaketB1 = QStringLiteral("33333333-0000-4000-8000-000000000003");
const QString kMaketOther = QStringLiteral("33333333-0000-4000-8000-000000000004");
const QString kMaterial = QStringLiteral("44444444-0000-4000-8000-000000000001");
const QString kTaskListen2 = QStringLiteral("55555555-0000-4000-8000-000000000001");
const QString kTaskListen1 = QStringLiteral("55555555-0000-4000-8000-000000000002");
const QString kTaskReading1 = QStringLiteral("55555555-0000-4000-8000-000000000003");
const QString kTaskOther = QStringLiteral("55555555-0000-4000-8000-000000000004");

// Gives an SQL expression, not a value, so it goes into a statement without quotes around it. The
// id is not escaped here; use it for plain id texts like the constants above.
QString uuid(const QString &id)
{
    return QStringLiteral("char_to_uuid('%1')").arg(id);
}

// Every value of one column of a dataset, top to bottom.
QStringList column(FbDataSet *ds, const QString &name)
{
    // The field is looked up by name for each row, and an empty dataset gives an empty list, so a
    // comparison checks the number of rows as well as their order.
    QStringList values;
    for (int r = 0; r < ds->recordCount(); ++r)
        values << ds->valueAt(r, ds->fieldIndex(name)).toString();
    return values;
}

// Runs on whatever module dtmdFireBird points to at the moment, so inside a test with a
// ScratchModule the statement goes to that test's own database. The shared query may still be open
// from an earlier statement and is closed first.
void run(const QString &sql)
{
    FbQuery *q = dtmdFireBird->Query;
    if (q->isOpen())
        q->close();
    q->execute(sql);
}

QString scalar(const QString &sql)
{
    FbQuery *q = dtmdFireBird->Query;
    if (q->isOpen())
        q->close();
    q->execute(sql);
    // The end of the result is checked before the field is touched, as there is no current row to
    // read when nothing was selected.
    const QString v = q->eof() ? QStringLiteral("<none>") : (q->field(0).isNull() ? QStringLiteral("<null>") : q->field(0).asString());
    q->close();
    return v;
}

// Test content: a test with variant groups at levels A1 (variants "2" and "1") and B1
// (variant "1"); a test naming no group; a test whose stored group list is malformed.
// Variant "2" of A1 has two listening tasks (one with a sound material, one without) and a
// reading task; another variant's task must not come along.
void insertFixture()
{
    // Doubled apostrophes inside the SQL literal become single ones, so the stored text is '{id of
    // A1 group}', '{id of B1 group}': quoted ids in braces, separated by a comma. The three dates
    // in this and the next two inserts fall from March to January, which fixes the order testList
    // expects.
    run(QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, 'Two levels', "
                       "'2024-03-01', 'T', '''{%2}'', ''{%3}''')")
            .arg(uuid(kTwoLevels), kGroupA1, kGroupB1));
    run(QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, 'No groups', "
                       "'2024-02-01', 'T', null)").arg(uuid(kNoGroups)));
    // The stored text becomes 'id') or (1 = 1, with one apostrophe on each side of the id. Pasted
    // as SQL into a bracketed list it would close the bracket and make the condition true for
    // every row; malformedGroupList expects no rows instead.
    run(QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, 'Bad groups', "
                       "'2024-01-01', 'T', '''%2'') or (1 = 1')").arg(uuid(kBadGroups), kGroupOther));
    run(QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(kGroupA1), uuid(kLevelA1)));
    run(QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(kGroupB1), uuid(kLevelB1)));
    // This group is at level A1 too, but the "Two levels" test does not name it. If a query
    // ignored the group list, variant "9" would turn up among the A1 variants.
    run(QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(kGroupOther), uuid(kLevelA1)));
    run(QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '2', %2)").arg(uuid(kMaketA1Code2), uuid(kGroupA1)));
    run(QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '1', %2)").arg(uuid(kMaketA1Code1), uuid(kGroupA1)));
    run(QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '1', %2)").arg(uuid(kMaketB1), uuid(kGroupB1)));
    run(QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '9', %2)").arg(uuid(kMaketOther), uuid(kGroupOther)));
    run(QStringLiteral("insert into tbtestmaterial (id, contenttype, content) values (%1, 'sound', x'49443303')").arg(uuid(kMaterial)));
    // The question bytes are the text {\rtf1}, which variantTasksAndSections reads back unchanged.
    run(QStringLiteral("insert into tbtesttask (id, num, keyanswer, question, groupid, testmaterialid) "
                       "values (%1, 2, x'F069', x'7B5C727466317D', %2, %3)")
            .arg(uuid(kTaskListen2), uuid(kSectionListening), uuid(kMaterial)));
    run(QStringLiteral("insert into tbtesttask (id, num, keyanswer, groupid, testmaterialid) values (%1, 1, x'F069', %2, null)")
            .arg(uuid(kTaskListen1), uuid(kSectionListening)));
    run(QStringLiteral("insert into tbtesttask (id, num, keyanswer, groupid) values (%1, 1, x'F069', %2)")
            .arg(uuid(kTaskReading1), uuid(kSectionReading)));
    // This task sits in a section that variant "2" does not use, so if it leaked in, both the task
    // list and the section list would grow.
    run(QStringLiteral("insert into tbtesttask (id, num, keyanswer, groupid) values (%1, 1, x'F069', %2)")
            .arg(uuid(kTaskOther), uuid(kSectionGrammar)));
    // Task 2 is linked before task 1, so the expected order cannot come from the order of
    // insertion.
    for (const QString &t : {kTaskListen2, kTaskListen1, kTaskReading1})
        run(QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (%1, %2)").arg(uuid(kMaketA1Code2), uuid(t)));
    run(QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (%1, %2)").arg(uuid(kMaketOther), uuid(kTaskOther)));
}

// A data module of its own for one test, in place of the shared one until it goes.
class ScratchModule
{
public:
    // The new module is not connected yet; the test has to set its folders and call
    // ConnectDatabase itself. The data sources of formConnector stay bound to the shared module.
    ScratchModule() : m_saved(dtmdFireBird) { dtmdFireBird = new TdtmdFireBird; }
    // Runs also when a failed QVERIFY or QCOMPARE returns early from the test, so the tests that
    // follow get the shared module back in any case.
    ~ScratchModule()
    {
        delete dtmdFireBird;
        dtmdFireBird = m_saved;
    }
    // Drops the connection and starts again with a new module.
    void renew()
    {
        // m_saved is left alone here, so the destructor still restores the shared module however
        // often this is called.
        delete dtmdFireBird;
        dtmdFireBird = new TdtmdFireBird;
    }

private:
    TdtmdFireBird *m_saved;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name. The connection tests work on scratch modules; the
// others share the database that initTestCase fills, and the examinees they add stay there for the
// tests after them.
class TestRoutines : public QObject
{
    Q_OBJECT
public:
    explicit TestRoutines(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void connectCopiesOnFirstStart();
    void connectKeepsWorkingFile();
    void connectWithoutShippedFile();

    void uuidSqlExpr_data();
    void uuidSqlExpr();
    void testList();
    void levelsAndVariants();
    void emptyGroupList();
    void malformedGroupList();
    void variantTasksAndSections();
    void memberLists();
    void findMember_data();
    void findMember();
    void findMemberWithPassword_data();
    void findMemberWithPassword();
    void apostrophesSurvive_data();
    void apostrophesSurvive();
    void registerPositionsOnNewRowAmongNamesakes();
    void registerLooksUpRegionAndCategory_data();
    void registerLooksUpRegionAndCategory();

private:
    // A data module of its own with the program in `app` and the data folder in `data`.
    void useFolders(const QString &app, const QString &data);
    QString shippedName() const;
    void newModule();

    // Held by reference, so the environment must outlive the test object; main declares it first.
    TestEnv &m_env;
    // Id of the examinee registered in initTestCase, which the search tests expect to get back.
    QString m_ivanovId;
};

// Points the program's global folders at the given ones. They are not put back after a test: the
// shared module is already connected by then, and each test that connects anew sets its own
// folders first.
void TestRoutines::useFolders(const QString &app, const QString &data)
{
    // The folders must exist before a test copies a database into them, because QFile::copy does
    // not create directories.
    QDir().mkpath(app);
    QDir().mkpath(data);
    // Callers pass the folders without a closing slash; the globals carry one.
    AppDir = app + QLatin1Char('/');
    DataDir = data + QLatin1Char('/');
}

// The connection looks for the database under the program file's own name.
QString TestRoutines::shippedName() const
{
    // Only the last suffix is dropped, so a program file tst_routines.exe gives tst_routines.dat.
    // This is why the tests copy ostrel.dat under a different name.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
}

void TestRoutines::newModule()
{
    // Deleting a null pointer does nothing, so this also works for the very first module.
    delete dtmdFireBird;
    dtmdFireBird = new TdtmdFireBird;
    // The data sources belong to the connector but show datasets of the module, so they must be
    // bound again after each exchange. The tests of levels, tasks and sections check that they
    // refer to the new module's datasets.
    if (formConnector)
        formConnector->BindDataSources();
}

void TestRoutines::initTestCase()
{
    LangInitialization();
    SettingsInitialization();
    formLang = new TformLang; // loads the built-in message texts
    // Set before anything can report an error, so that a message box does not hold up an
    // unattended run.
    MsgBox::setAutoAnswer(true);
    const QString shipped = TestEnv::buildDir() + QStringLiteral("/ostrel.dat");
    // A failure in initTestCase makes Qt Test skip the test functions, so a missing database shows
    // up once, with its path, and not as a row of unrelated errors.
    QVERIFY2(QFileInfo::exists(shipped), qPrintable(shipped));

    // Created before newModule, which binds the data sources only if the connector exists.
    formConnector = new TformConnector;
    const QString app = m_env.root() + QStringLiteral("/main-app");
    useFolders(app, m_env.root() + QStringLiteral("/main-data"));
    QVERIFY(QFile::copy(shipped, app + QLatin1Char('/') + shippedName()));
    newModule();
    // The order from here on matters: the fixture needs the open connection, and the examinee list
    // must be open before RegisterMember, as the tests read the new row from that list.
    QCOMPARE(ConnectDatabase(), 0);
    insertFixture();
    OpenMemberLists();
    QString id = QStringLiteral("66666666-0000-4000-8000-000000000001");
    RegisterMember(id, QStringLiteral("Иванов"), QStringLiteral("Пётр"), QString(), QString(), QStringLiteral("pw"));
    m_ivanovId = id;
}

void TestRoutines::cleanupTestCase()
{
    // The globals are set to null after each delete so that no later code can follow a pointer to
    // a deleted object.
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formLang;
    formLang = nullptr;
}

// ---- connection ------------------------------------------------------------------------

void TestRoutines::connectCopiesOnFirstStart()
{
    const QString app = m_env.root() + QStringLiteral("/first-app");
    const QString data = m_env.root() + QStringLiteral("/first-data");
    useFolders(app, data);
    QVERIFY(QFile::copy(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"), app + QLatin1Char('/') + shippedName()));
    const QString working = data + QLatin1Char('/') + shippedName();
    // Without this check the one after connecting would prove nothing, since a file left there
    // earlier would satisfy it as well.
    QVERIFY(!QFileInfo::exists(working));

    ScratchModule module;
    // Forgets boxes shown by earlier tests, so that the empty list expected at the end speaks for
    // this test alone.
    MsgBox::clearShown();
    QCOMPARE(ConnectDatabase(), 0);
    QVERIFY(QFileInfo::exists(working));
    QVERIFY(dtmdFireBird->Connection.isConnected());
    // Five levels come with the shipped data, so this shows that the working file is a filled copy
    // and not a new, empty database.
    QCOMPARE(scalar(QStringLiteral("select count(*) from tblevel")), QStringLiteral("5"));
    // A second call leaves the open connection as it is.
    QCOMPARE(ConnectDatabase(), 0);
    QVERIFY(dtmdFireBird->Connection.isConnected());
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestRoutines::connectKeepsWorkingFile()
{
    const QString app = m_env.root() + QStringLiteral("/keep-app");
    const QString data = m_env.root() + QStringLiteral("/keep-data");
    useFolders(app, data);
    const QString shipped = TestEnv::buildDir() + QStringLiteral("/ostrel.dat");
    const QString working = data + QLatin1Char('/') + shippedName();
    // Both files start out the same; only the row added below tells them apart.
    QVERIFY(QFile::copy(shipped, working));
    QVERIFY(QFile::copy(shipped, app + QLatin1Char('/') + shippedName()));

    // The working file gets an examinee of its own, then the shipped copy is made newer.
    ScratchModule module;
    QCOMPARE(ConnectDatabase(), 0);
    run(QStringLiteral("insert into tsmember (id, lastname) values (%1, 'Kept')")
            .arg(uuid(QStringLiteral("77777777-0000-4000-8000-000000000001"))));
    // The connection has to go first: with it open, ConnectDatabase would leave everything as it
    // is and the choice of file would not be tested.
    module.renew();
    QFile f(app + QLatin1Char('/') + shippedName());
    // QFile can set a file time only while the file is open, hence the opening without any reading
    // or writing.
    QVERIFY(f.open(QIODevice::ReadWrite));
    // A full day ahead leaves no doubt that the shipped copy is the newer one, however coarse the
    // file system's time stamps are.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    f.close();

    QCOMPARE(ConnectDatabase(), 0);
    // The count would be 0 if the newer shipped file had replaced the working one.
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsmember where lastname = 'Kept'")), QStringLiteral("1"));
}

void TestRoutines::connectWithoutShippedFile()
{
    // Both folders are created but stay empty, so there is neither a working file nor one to copy.
    useFolders(m_env.root() + QStringLiteral("/empty-app"), m_env.root() + QStringLiteral("/empty-data"));
    ScratchModule module;
    MsgBox::clearShown();
    QCOMPARE(ConnectDatabase(), -1);
    QVERIFY(!dtmdFireBird->Connection.isConnected());
    QCOMPARE(MsgBox::shown().size(), 1);
    const MsgBox::Record box = MsgBox::shown().first();
    // The text of ErrorNoConnect, then on a new line what is wrong with the file.
    QVERIFY(box.text.startsWith(Messages::Text(QStringLiteral("ErrorNoConnect")) + QLatin1Char('\n')
                                + Notices::Text("DbMissing").arg(QDir::toNativeSeparators(WorkingDatabaseFile()))));
    // Looks for the four characters backslash, r, backslash, n, which would mean that an escape in
    // the message text was shown literally and not turned into a line break.
    QVERIFY(!box.text.contains(QStringLiteral("\\r\\n")));
    QCOMPARE(box.caption, GlobalTexts.value(QStringLiteral("ErrorCaption")));
    QCOMPARE(box.icon, MsgBox::Icon::Warning);
    // The failed attempt must not leave a file behind: an existing working file is kept on later
    // starts, so a stub would stand in the way of the real copy.
    QVERIFY(QDir(m_env.root() + QStringLiteral("/empty-data")).entryList(QDir::Files).isEmpty());
}

// ---- test variants ---------------------------------------------------------------------

void TestRoutines::uuidSqlExpr_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expr");
    // The blanks around null and around char_to_uuid belong to the expected text.
    QTest::newRow("empty") << QString() << QStringLiteral(" null ");
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral(" null ");
    QTest::newRow("id") << kLevelA1 << QStringLiteral(" char_to_uuid('%1') ").arg(kLevelA1);
    // An id of blanks alone counts as empty, but otherwise blanks stay inside the literal.
    QTest::newRow("not trimmed") << QStringLiteral(" %1").arg(kLevelA1) << QStringLiteral(" char_to_uuid(' %1') ").arg(kLevelA1);
    // Each apostrophe of x') or ('1 is doubled, so the whole text remains one SQL literal and its
    // brackets have no effect.
    QTest::newRow("apostrophe doubled") << QStringLiteral("x') or ('1") << QStringLiteral(" char_to_uuid('x'') or (''1') ");
}

void TestRoutines::uuidSqlExpr()
{
    QFETCH(QString, id);
    QFETCH(QString, expr);
    QCOMPARE(UuidSqlExpr(id), expr);
}

void TestRoutines::testList()
{
    FbDataSet *list = dtmdFireBird->fbdsTestList;
    // The order is a global setting that ReopenTestList reads, so it is set before each call.
    TestListOrder.clear();
    ReopenTestList();
    QVERIFY(dtmdFireBird->fbtbTest->isOpen());
    // Three is the number of fixture tests, so the shipped database must hold none of its own.
    QCOMPARE(dtmdFireBird->fbtbTest->recordCount(), 3);
    // With no order set the statement ends in the blank that would otherwise separate the order
    // clause.
    QCOMPARE(list->selectSql(), QStringLiteral("select * from VWTESTLIST "));
    // The view's own order: newest test first, then level and variant code.
    QCOMPARE(column(list, QStringLiteral("TESTNAME")),
             (QStringList{"Two levels - 1", "Two levels - 2", "Two levels - 1", "Bad groups - 9"}));
    QCOMPARE(column(list, QStringLiteral("LEVELCODE")), (QStringList{"A1", "A1", "B1", "A1"}));

    TestListOrder = QStringLiteral("order by testname desc");
    ReopenTestList();
    QCOMPARE(column(list, QStringLiteral("TESTNAME")).first(), QStringLiteral("Two levels - 2"));
    QCOMPARE(column(list, QStringLiteral("TESTNAME")).last(), QStringLiteral("Bad groups - 9"));
    // Cleared again so that a later reopening of the list starts from the view's own order.
    TestListOrder.clear();
}

void TestRoutines::levelsAndVariants()
{
    LoadTestLevels(kTwoLevels);
    FbDataSet *levels = dtmdFireBird->fbtbLevel;
    // The data source must show the dataset of the current module, which newModule bound to it.
    QCOMPARE(formConnector->dtsrLevel->dataSet(), levels);
    QCOMPARE(column(levels, QStringLiteral("ID")), (QStringList{kLevelA1, kLevelB1}));
    QCOMPARE(column(levels, QStringLiteral("CODE")), (QStringList{"A1", "B1"}));
    QCOMPARE(column(levels, QStringLiteral("NAMEKAZ")), (QStringList{"A1 - Қарапайым", "B1 - Орта"}));
    QCOMPARE(column(levels, QStringLiteral("NAMERUS")), (QStringList{"A1 - Элементарный", "B1 - Средний"}));

    // LoadTestMakets takes the test as an argument but the level from this global, so it must be
    // set before the call.
    CurLevelId = kLevelA1;
    LoadTestMakets(kTwoLevels);
    FbDataSet *makets = dtmdFireBird->fbtbMaket;
    // Code "1" comes first although it was inserted second and has the higher id.
    QCOMPARE(column(makets, QStringLiteral("ID")), (QStringList{kMaketA1Code1, kMaketA1Code2}));
    QCOMPARE(column(makets, QStringLiteral("CODE")), (QStringList{"1", "2"}));

    // Loading again refills the same dataset, so the pointer taken above remains good and the A1
    // variants must be gone.
    CurLevelId = kLevelB1;
    LoadTestMakets(kTwoLevels);
    QCOMPARE(column(makets, QStringLiteral("ID")), (QStringList{kMaketB1}));
}

void TestRoutines::emptyGroupList()
{
    LoadTestLevels(kNoGroups);
    // A null group list still gives an open dataset with its columns, only without rows, so code
    // that looks up fields by name goes on working.
    QVERIFY(dtmdFireBird->fbtbLevel->isOpen());
    QCOMPARE(dtmdFireBird->fbtbLevel->recordCount(), 0);
    QVERIFY(dtmdFireBird->fbtbLevel->findField(QStringLiteral("NAMERUS")));
    // A1 does have variants in other tests, so the zero below is due to the empty group list and
    // not to the level.
    CurLevelId = kLevelA1;
    LoadTestMakets(kNoGroups);
    QVERIFY(dtmdFireBird->fbtbMaket->isOpen());
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 0);
}

// A stored group list that is not a list of quoted ids must not widen the query: the
// items are compared as texts and match nothing.
void TestRoutines::malformedGroupList()
{
    // The id inside the malformed text belongs to a real group at level A1 with a variant, so
    // there is something to find if the text were ever run as SQL.
    LoadTestLevels(kBadGroups);
    QCOMPARE(dtmdFireBird->fbtbLevel->recordCount(), 0);
    CurLevelId = kLevelA1;
    LoadTestMakets(kBadGroups);
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 0);
}

void TestRoutines::variantTasksAndSections()
{
    // LoadMaketTasks takes no argument; the variant comes from this global. One call fills both
    // the tasks and the sections.
    CurMaketId = kMaketA1Code2;
    LoadMaketTasks();
    FbDataSet *tasks = dtmdFireBird->fbtbTestTask;
    FbDataSet *groups = dtmdFireBird->fbtbGroup;
    QCOMPARE(formConnector->dtsrTestTask->dataSet(), tasks);
    QCOMPARE(formConnector->dtsrGroup->dataSet(), groups);

    // Two sections with tasks, in section-code order.
    QCOMPARE(column(groups, QStringLiteral("ID")), (QStringList{kSectionListening, kSectionReading}));
    // By section id text, then task number; the other variant's task stays out.
    QCOMPARE(column(tasks, QStringLiteral("ID")), (QStringList{kTaskListen1, kTaskListen2, kTaskReading1}));
    // Task numbers start again in each section, so a number alone does not identify a task.
    QCOMPARE(column(tasks, QStringLiteral("TASKNUM")), (QStringList{"1", "2", "1"}));
    QCOMPARE(column(tasks, QStringLiteral("GROUPID")), (QStringList{kSectionListening, kSectionListening, kSectionReading}));

    // fieldByName reads the current row, so the list must first be moved to the task in question.
    QVERIFY(tasks->locate(QStringLiteral("ID"), kTaskListen2));
    QCOMPARE(tasks->fieldByName(QStringLiteral("TESTMATERIALID")).asString(), kMaterial);
    QCOMPARE(tasks->fieldByName(QStringLiteral("CONTENTTYPE")).asString(), QStringLiteral("sound"));
    QCOMPARE(tasks->fieldByName(QStringLiteral("CONTENT")).asBytes(), QByteArray::fromHex("49443303"));
    QCOMPARE(tasks->fieldByName(QStringLiteral("QUESTION")).asBytes(), QByteArray("{\\rtf1}"));
    QCOMPARE(tasks->fieldByName(QStringLiteral("KEYANSWER")).asBytes(), QByteArray::fromHex("F069"));

    // Tasks without a material must stay in the list with their material fields null; a join that
    // required a material would drop them.
    for (const QString &id : {kTaskListen1, kTaskReading1}) {
        QVERIFY(tasks->locate(QStringLiteral("ID"), id));
        for (const char *f : {"TESTMATERIALID", "CONTENTTYPE", "CONTENT"})
            QVERIFY2(tasks->fieldByName(QString::fromLatin1(f)).isNull(), f);
    }
    // Checks only that the columns exist, since the fixture leaves their values unset. The field
    // name serves as the failure message.
    for (const char *f : {"ANSWERA", "ANSWERB", "ANSWERC", "ANSWERD", "ANSWERE", "QUESTIONENDING"})
        QVERIFY2(tasks->findField(QString::fromLatin1(f)), f);
}

// ---- examinees -------------------------------------------------------------------------

void TestRoutines::memberLists()
{
    TdtmdFireBird *dm = dtmdFireBird;
    QVERIFY(dm->fbtbMember->isOpen());
    // The 20 regions and 7 categories are shipped data, as the fixture adds none.
    QCOMPARE(dm->fbtbRegion->recordCount(), 20);
    QCOMPARE(dm->fbtbCategory->recordCount(), 7);
    QCOMPARE(dm->fbtbCategory->valueAt(0, dm->fbtbCategory->fieldIndex(QStringLiteral("CODERUS"))).toString(),
             QStringLiteral("01 - Государственные служащие"));
    // An open list is not refreshed by a second call.
    const int members = dm->fbtbMember->recordCount();
    // Inserted directly and not through RegisterMember, so the open list knows nothing of the row
    // and its count must stay the same.
    run(QStringLiteral("insert into tsmember (id, lastname, firstname) values (%1, 'Received', 'Later')")
            .arg(uuid(QStringLiteral("88888888-0000-4000-8000-000000000001"))));
    OpenMemberLists();
    QCOMPARE(dm->fbtbMember->recordCount(), members);
}

void TestRoutines::findMember_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << QStringLiteral("Иванов") << QStringLiteral("Пётр") << true;
    QTest::newRow("capitals") << QStringLiteral("ИВАНОВ") << QStringLiteral("ПЁТР") << true;
    QTest::newRow("lower case") << QStringLiteral("иванов") << QStringLiteral("пётр") << true;
    // Names are compared whole and with their blanks; only the case of letters is ignored,
    // Cyrillic ones included.
    QTest::newRow("trailing blank") << QStringLiteral("Иванов ") << QStringLiteral("Пётр") << false;
    QTest::newRow("leading blank") << QStringLiteral(" Иванов") << QStringLiteral("Пётр") << false;
    QTest::newRow("prefix only") << QStringLiteral("Иван") << QStringLiteral("Пётр") << false;
    // The letters е and ё count as different, so Петр does not find Пётр.
    QTest::newRow("other first name") << QStringLiteral("Иванов") << QStringLiteral("Петр") << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestRoutines::findMember()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(bool, found);
    FbDataSet *members = dtmdFireBird->fbtbMember;
    // Starts from a known row, so that a failed search can be shown to leave the position alone.
    members->first();
    const int before = members->row();
    // A value that cannot be a result proves that FindMember empties the id when it finds nobody.
    QString id = QStringLiteral("stale");
    // With false as the fourth argument the password is not compared: the examinee has the
    // password "pw", yet is found with an empty one.
    FindMember(last, first, QString(), false, id);
    if (found) {
        QCOMPARE(id, m_ivanovId);
        QCOMPARE(members->fieldByName(QStringLiteral("ID")).asString(), m_ivanovId);
    } else {
        QCOMPARE(id, QString());
        QCOMPARE(members->row(), before);
    }
}

void TestRoutines::findMemberWithPassword_data()
{
    QTest::addColumn<QString>("passwd");
    QTest::addColumn<bool>("found");
    QTest::newRow("right") << QStringLiteral("pw") << true;
    QTest::newRow("case ignored") << QStringLiteral("PW") << true;
    QTest::newRow("wrong") << QStringLiteral("px") << false;
    // Once the password is asked for, an empty one does not count as "any password".
    QTest::newRow("empty") << QString() << false;
}

void TestRoutines::findMemberWithPassword()
{
    QFETCH(QString, passwd);
    QFETCH(bool, found);
    QString id;
    FindMember(QStringLiteral("Иванов"), QStringLiteral("Пётр"), passwd, true, id);
    QCOMPARE(id, found ? m_ivanovId : QString());
}

void TestRoutines::apostrophesSurvive_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("passwd");
    QTest::newRow("last name") << QStringLiteral("99999999-0000-4000-8000-000000000001") << QStringLiteral("O'Neil")
                               << QStringLiteral("Mary") << QString();
    QTest::newRow("every text") << QStringLiteral("99999999-0000-4000-8000-000000000002") << QStringLiteral("Д'Арк")
                                << QStringLiteral("Жан'на") << QStringLiteral("p'w");
    // The last name looks like the rest of a value list and the first name is two apostrophes. Put
    // unescaped between quotes, the former would end its literal early and the latter would be
    // stored as a single apostrophe.
    QTest::newRow("literal breaker") << QStringLiteral("99999999-0000-4000-8000-000000000003")
                                     << QStringLiteral("x', 'y', '', null, null); --") << QStringLiteral("''")
                                     << QString();
}

void TestRoutines::apostrophesSurvive()
{
    QFETCH(QString, id);
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, passwd);
    RegisterMember(id, last, first, QString(), QString(), passwd);
    FbDataSet *members = dtmdFireBird->fbtbMember;
    // RegisterMember leaves the list on the new row, so its fields can be read without a search.
    QCOMPARE(members->fieldByName(QStringLiteral("ID")).asString(), id);
    QCOMPARE(members->fieldByName(QStringLiteral("LASTNAME")).asString(), last);
    QCOMPARE(members->fieldByName(QStringLiteral("FIRSTNAME")).asString(), first);
    QCOMPARE(members->fieldByName(QStringLiteral("PASSWD")).asString(), passwd);

    // Moves back to the first row so that FindMember has to search with the same texts and does
    // not merely report the row it is on.
    members->first();
    QString found;
    FindMember(last, first, passwd, true, found);
    QCOMPARE(found, id);
    // Asks the table itself, as the checks above see only the open list.
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsmember where id = %1").arg(uuid(id))), QStringLiteral("1"));
}

void TestRoutines::registerPositionsOnNewRowAmongNamesakes()
{
    const QStringList ids{QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001"),
                          QStringLiteral("AAAAAAAA-0000-4000-8000-000000000002"),
                          QStringLiteral("AAAAAAAA-0000-4000-8000-000000000003")};
    // All rows share one name, so the list can land on the right one only by its id.
    for (const QString &id : ids) {
        RegisterMember(id, QStringLiteral("Сейткали"), QStringLiteral("Айгерим"), QString(), QString(), QString());
        QCOMPARE(dtmdFireBird->fbtbMember->fieldByName(QStringLiteral("ID")).asString(), id);
    }
    // A lower-case id text still finds its row.
    const QString lower = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000004");
    RegisterMember(lower, QStringLiteral("Сейткали"), QStringLiteral("Айгерим"), QString(), QString(), QString());
    // The list gives ids in capitals whatever the case passed in, hence the conversion before
    // comparing.
    QCOMPARE(dtmdFireBird->fbtbMember->fieldByName(QStringLiteral("ID")).asString(), lower.toUpper());
    // Finding returns one of them and the list stays on it.
    QString found;
    // The names cannot tell the four rows apart, so any of their ids is a valid answer; what
    // counts is that the returned id and the current row agree.
    FindMember(QStringLiteral("Сейткали"), QStringLiteral("Айгерим"), QString(), false, found);
    QVERIFY(ids.contains(found) || found == lower.toUpper());
    QCOMPARE(dtmdFireBird->fbtbMember->fieldByName(QStringLiteral("ID")).asString(), found);
}

void TestRoutines::registerLooksUpRegionAndCategory_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("regionFound");
    QTest::addColumn<bool>("categoryFound");
    // Qt Test calls this after initTestCase, so the region and category lists are already open and
    // their first rows can supply the texts.
    TdtmdFireBird *dm = dtmdFireBird;
    auto text = [](FbDataSet *ds, const char *f) { return ds->valueAt(0, ds->fieldIndex(QString::fromLatin1(f))).toString(); };
    const QString regionKaz = text(dm->fbtbRegion, "CODEKAZ"), regionRus = text(dm->fbtbRegion, "CODERUS");
    const QString catKaz = text(dm->fbtbCategory, "CODEKAZ"), catRus = text(dm->fbtbCategory, "CODERUS");
    QTest::newRow("russian") << "Russian" << regionRus << catRus << true << true;
    QTest::newRow("kazakh") << "Kazakh" << regionKaz << catKaz << true << true;
    QTest::newRow("other case") << "Russian" << regionRus.toUpper() << catRus.toLower() << true << true;
    // Only the texts of the current language are searched, so a text picked before the language
    // was switched finds nothing.
    QTest::newRow("kazakh texts after switch to russian") << "Russian" << regionKaz << catKaz << false << false;
    QTest::newRow("russian texts in kazakh") << "Kazakh" << regionRus << catRus << false << false;
    // The two lookups are independent: an unknown region does not keep the category from being
    // stored.
    QTest::newRow("unknown region") << "Russian" << "Nowhere" << catRus << false << true;
    QTest::newRow("empty") << "Russian" << QString() << QString() << false << false;
}

void TestRoutines::registerLooksUpRegionAndCategory()
{
    QFETCH(QString, language);
    QFETCH(QString, region);
    QFETCH(QString, category);
    QFETCH(bool, regionFound);
    QFETCH(bool, categoryFound);
    TdtmdFireBird *dm = dtmdFireBird;
    // Row 0 is also the row the test data took its texts from, so these are the ids a successful
    // lookup must store.
    const QString regionId = dm->fbtbRegion->valueAt(0, dm->fbtbRegion->fieldIndex(QStringLiteral("ID"))).toString();
    const QString categoryId = dm->fbtbCategory->valueAt(0, dm->fbtbCategory->fieldIndex(QStringLiteral("ID"))).toString();
    // Static, so it counts on across the data rows and each gets its own id. The number is padded
    // to the twelve digits of the last UUID block: 1 gives 000000000001.
    static int serial = 0;
    const QString id = QStringLiteral("BBBBBBBB-0000-4000-8000-%1").arg(++serial, 12, 10, QLatin1Char('0'));
    const QString saved = CurrentLanguage;
    CurrentLanguage = language;
    RegisterMember(id, QStringLiteral("Region"), QStringLiteral("Category"), region, category, QString());
    // Restored before the comparisons, because a failed QCOMPARE returns from the function at once
    // and would leave the wrong language to later tests.
    CurrentLanguage = saved;
    QCOMPARE(scalar(QStringLiteral("select uuid_to_char(regionid) from tsmember where id = %1").arg(uuid(id))),
             regionFound ? regionId : QStringLiteral("<null>"));
    QCOMPARE(scalar(QStringLiteral("select uuid_to_char(categoryid) from tsmember where id = %1").arg(uuid(id))),
             categoryFound ? categoryId : QStringLiteral("<null>"));
    QCOMPARE(dm->fbtbMember->fieldByName(QStringLiteral("ID")).asString(), id);
}

int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the application and the test object that refers
    // to it.
    TestEnv env;
    QApplication app(argc, argv);
    TestRoutines t(env);
    // The result is 0 when no test failed, which makes it usable as the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_routines.moc"
