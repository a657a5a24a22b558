// The journal's results-file and answers-file buttons on the main window over a real program
// database: the dialogs, the ticked rows written, the flags read back into the journal, and
// the journal shown again under its date filter.
#include "import/OtherFilesFixture.h"
#include "Notices.h"
#include "mainwin/MainWindowFixture.h"
#include "FileDialog.h"
#include "Messages.h"
#include "MsgBox.h"
#include "Notices.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "foreigndb/ForeignDbReader.h"
#include "support/TestEnv.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

using namespace fixture;

namespace {

// Results, newest first: R4 Petrov 13.05, R3 Petrov 12.05 accepted, R2 Ivanov 12.05 local,
// R1 Ivanov 11.05.
const QStringList kIds{QStringLiteral("77777777-0000-4000-8000-000000000001"), QStringLiteral("77777777-0000-4000-8000-000000000002"),
                       QStringLiteral("77777777-0000-4000-8000-000000000003"), QStringLiteral("77777777-0000-4000-8000-000000000004")};

// Turns "R1" into kIds[0]: the letter is dropped, the rest read as a number and one subtracted.
// The name must be R1 to R4, as at() takes no index outside the list.
QString id(const QString &name)
{
    return kIds.at(name.mid(1).toInt() - 1);
}

// The inverse of id(). An id that is not in kIds gives indexOf -1 and so the name "R0", which no
// expected row has, so a stray row shows up in the comparison.
QString named(const QString &resultId)
{
    return QStringLiteral("R%1").arg(kIds.indexOf(resultId) + 1);
}

// The data set behind the journal's grid. journalRows() and tick() take ids and flags from here
// and the tick marks from the grid's model, and use the same row number for both.
FbDataSet *journal()
{
    return dtmdFireBird->fbdsTestResult;
}

// The journal's rows top to bottom as "R1=0" (name and acceptance flag), ticked ones marked "*".
QStringList journalRows()
{
    QStringList out;
    DataSetModel *m = formUserData->resultGridModel();
    const int tick = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    for (int r = 0; r < journal()->recordCount(); ++r) {
        const bool ticked = m->data(m->index(r, tick), Qt::CheckStateRole).toInt() == Qt::Checked;
        out << named(journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("RESULTID"))).toString())
                   + QLatin1Char('=') + journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("ACPTD"))).toString()
                   + (ticked ? QStringLiteral("*") : QString());
    }
    return out;
}

// Ticks the named results through the check state of the model, the role Qt's views use for a
// check box. Rows are looked up by id, so the names may come in any order, but each must be among
// the rows shown now: otherwise row stays -1 and stands for no row.
void tick(const QStringList &names)
{
    DataSetModel *m = formUserData->resultGridModel();
    const int c = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    for (const QString &n : names) {
        int row = -1;
        for (int r = 0; r < journal()->recordCount(); ++r)
            if (journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("RESULTID"))).toString() == id(n))
                row = r;
        QVERIFY(m->setData(m->index(row, c), Qt::Checked, Qt::CheckStateRole));
    }
}

// Reads the first selected column as text over a connection of its own, apart from the program's.
// The query is declared after the database and is therefore destroyed before it.
QStringList fileColumn(const QString &path, const QString &sql)
{
    FbDatabase db;
    db.attach(path);
    FbQuery q(db);
    QStringList out;
    for (q.execute(sql); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

} // namespace

// Each test gets a new Program: init() builds it, adds four results and opens the journal, and
// cleanup() destroys it, so no flag or tick carries over. File dialogs are answered beforehand
// with FileDialog::setNextFileName(), and MsgBox::shown() tells afterwards what was displayed.
// Where an FbError is expected the test calls the click handler itself instead of clicking,
// because an exception must not travel through Qt's event handling and could not be caught here.
class TestResultsButtons : public QObject
{
    Q_OBJECT
public:
    explicit TestResultsButtons(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void init();
    void cleanup() { m_program.reset(); }

    void cancelledDialogsChangeNothing();
    void nothingTicked();
    void tickedResultsWritten();
    void workingDatabaseRefused();
    void answersFileRead();
    void hostileAnswersFileChangesNothing();
    void answersFileNamingAnotherFileRefused();
    void answersFileUnderEachFence_data();
    void answersFileUnderEachFence();

private:
    QString folder();
    // An answers file with the given (result, flag) rows; the flag is put in as SQL text.
    QString answersFile(const QList<QPair<QString, QString>> &flags, const QString &flagType = QStringLiteral("integer"));

    // Owned by main(), where it is declared before this object and so outlives it.
    TestEnv &m_env;
    // Built in init() and destroyed in cleanup(); the tests reach the running program through
    // formUserData and dtmdFireBird.
    std::unique_ptr<Program> m_program;
    // Number of the last folder made. init() does not reset it, so a test gets no folder that an
    // earlier one has used.
    int m_folders = 0;
};

// The rows go in after connect(), since they need the database, and before the journal page is
// opened, since it has to show them.
void TestResultsButtons::init()
{
    SettingsInitialization();
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    insertTests();
    insertMembers();
    // The times lie on the limits of 12 May: R1 one second before the day begins, R2 at its first
    // second, R3 at its last, R4 at the first second of 13 May. A filter from 12 May that is one
    // second off would let R1 in or lose R2.
    const QDate d(2015, 5, 12);
    insertResult(id("R1"), kIvanov, QDateTime(d.addDays(-1), QTime(23, 59, 59)), false, 0);
    insertResult(id("R2"), kIvanov, QDateTime(d, QTime(0, 0)), true, 0);
    insertResult(id("R3"), kPetrov, QDateTime(d, QTime(23, 59, 59)), false, 1);
    insertResult(id("R4"), kPetrov, QDateTime(d.addDays(1), QTime(0, 0)), false, 0);
    m_program->activate(Login::Administrator);
    formUserData->ui()->SpeedButton3->click(); // the journal page in view
    // Drops what was shown while the program started, so that the tests count only messages of
    // their own.
    MsgBox::clearShown();
    // The starting point for every later comparison: newest first, R3 alone accepted, nothing
    // ticked.
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=0"}));
}

// Makes files1, files2 and so on below the root of the environment, so that a listing of the
// folder shows just what the test put there.
QString TestResultsButtons::folder()
{
    const QString dir = m_env.root() + QStringLiteral("/files%1").arg(++m_folders);
    QDir().mkpath(dir);
    return dir;
}

// Builds a small Firebird file with nothing but a TSRESULT table of 16-byte ids and flags. The
// flag goes into the insert as it is written, so with a text flagType the caller must bring the
// SQL quotes along, as in "'1'".
QString TestResultsButtons::answersFile(const QList<QPair<QString, QString>> &flags, const QString &flagType)
{
    const QString path = folder() + QStringLiteral("/answers.vma");
    FbDatabase db;
    db.create(path, 16384);
    FbQuery q(db);
    q.execute(QStringLiteral("create table TSRESULT (ID char(16) character set octets, ACPTD %1)").arg(flagType));
    for (const auto &f : flags)
        q.execute(QStringLiteral("insert into TSRESULT values (char_to_uuid('%1'), %2)").arg(id(f.first), f.second));
    return path;
}

// An empty file name stands for a cancelled dialog. A finished export or read loads the journal
// again and loses the ticks, as other tests here show, so the tick still on R1 proves that neither
// button went on.
void TestResultsButtons::cancelledDialogsChangeNothing()
{
    Ui::formUserData *u = formUserData->ui();
    tick({"R1"});
    const QString title = formUserData->windowTitle();
    FileDialog::setNextFileName(QString());
    QTest::mouseClick(u->SpeedButton11, Qt::LeftButton);
    FileDialog::setNextFileName(QString());
    QTest::mouseClick(u->SpeedButton12, Qt::LeftButton);
    QVERIFY(MsgBox::shown().isEmpty());
    QCOMPARE(formUserData->windowTitle(), title);
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=0*"}));
}

void TestResultsButtons::nothingTicked()
{
    const QString dir = folder();
    FileDialog::setNextFileName(dir + QStringLiteral("/results.vmr"));
    QTest::mouseClick(formUserData->ui()->SpeedButton11, Qt::LeftButton);
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().first().text, Messages::Text(QStringLiteral("ResultNotSelected")));
    QCOMPARE(MsgBox::shown().first().caption, Messages::Text(QStringLiteral("Attention")));
    QCOMPARE(MsgBox::shown().first().icon, MsgBox::Icon::Information);
    // Hidden files are listed too, so a temporary file left behind would also be noticed.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestResultsButtons::tickedResultsWritten()
{
    Ui::formUserData *u = formUserData->ui();
    // The journal under a date filter of 12 and 13 May: R1 is not shown.
    u->sDateEdit1->setDate(QDate(2015, 5, 12));
    u->sDateEdit2->setDate(QDate(2015, 5, 13));
    QTest::mouseClick(u->sButton9, Qt::LeftButton);
    // The second date is included: R4 of 13 May at 0:00 is shown.
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0"}));

    // Every ticked row, accepted, local or neither; the name typed without its extension.
    tick({"R4", "R3", "R2"});
    const QString dir = folder();
    FileDialog::setNextFileName(dir + QStringLiteral("/statement"));
    QTest::mouseClick(u->SpeedButton11, Qt::LeftButton);
    QVERIFY(MsgBox::shown().isEmpty());
    // The title still holds the last progress step: the results are the second of two tables, and
    // three rows were written.
    QCOMPARE(formUserData->windowTitle(), QStringLiteral("Table 2 of 2 / Row: 3"));
    // The extension was added to the typed name, and no temporary file lies beside the result.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"statement.vmr"});
    const QString file = dir + QStringLiteral("/statement.vmr");
    QCOMPARE(fileColumn(file, QStringLiteral("select uuid_to_char(id) from tsresult order by id")),
             (QStringList{id("R2"), id("R3"), id("R4")}));
    // R3 and R4 both belong to Petrov, so three results bring two members, each written once.
    QCOMPARE(fileColumn(file, QStringLiteral("select lastname from tsmember order by lastname")),
             (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
    // In id order these are the flags of R2, R3 and R4.
    QCOMPARE(fileColumn(file, QStringLiteral("select acptd from tsresult order by id")), (QStringList{"0", "1", "0"}));

    // The journal again under the same filter, with no row ticked.
    QCOMPARE(u->sGroupBox1->property("Tag").toInt(), 1);
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0"}));
}

void TestResultsButtons::workingDatabaseRefused()
{
    tick({"R1"});
    const QString working = dtmdFireBird->Connection.path();
    const qint64 size = QFileInfo(working).size();
    FileDialog::setNextFileName(working);
    try {
        formUserData->SpeedButton11Click();
        QFAIL("the working database was accepted as the target");
    } catch (const FbError &e) {
        // The notice has "%1" where the file name goes, so only the text behind it is looked for:
        // the position of "%1" plus its two characters.
        const QString sentence = Notices::Text("ExportOverWorking");
        QVERIFY2(e.text().contains(sentence.mid(sentence.indexOf(QLatin1String("%1")) + 2)), qPrintable(e.text()));
    }
    // An export that had replaced the database with a results file of one row would show in the
    // size.
    QCOMPARE(QFileInfo(working).size(), size);
    QVERIFY(!formUserData->FileConn.isOpen());
    // The program goes on with its database: the journal reloads as before.
    QTest::mouseClick(formUserData->ui()->sButton10, Qt::LeftButton);
    // The tick on R1 is gone because sButton10 loaded the journal again.
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=0"}));
}

void TestResultsButtons::answersFileRead()
{
    Ui::formUserData *u = formUserData->ui();
    tick({"R2"});
    // R1 and R4 accepted, R3 no longer; the name typed without its extension.
    const QString path = answersFile({{"R1", "1"}, {"R3", "0"}, {"R4", "1"}});
    // Cutting four characters takes off ".vma", so the program has to add the extension itself.
    FileDialog::setNextFileName(path.chopped(4));
    QTest::mouseClick(u->SpeedButton12, Qt::LeftButton);
    QVERIFY(MsgBox::shown().isEmpty());
    QVERIFY(!formUserData->FileReader.isOpen());
    // No filter is set here, so the Tag is 0; under the date filter in tickedResultsWritten() it
    // is 1.
    QCOMPARE(u->sGroupBox1->property("Tag").toInt(), 0);
    // R2 is not in the file and keeps its 0. Its tick is gone, which shows that the journal was
    // loaded again.
    QCOMPARE(journalRows(), (QStringList{"R4=1", "R3=0", "R2=0", "R1=1"}));
}

// The first row is good and the second holds text that is no number, so the whole file must be
// refused: R1 stays 0 although its own row could be applied. R2 first keeps its tick, as the
// journal was not reloaded. The second comparison follows a reload and shows that the database is
// unchanged too, not just the view.
void TestResultsButtons::hostileAnswersFileChangesNothing()
{
    tick({"R2"});
    const QString path = answersFile({{"R1", "'1'"}, {"R2", "'1 or 1=1'"}}, QStringLiteral("varchar(40)"));
    FileDialog::setNextFileName(path);
    QVERIFY_THROWS_EXCEPTION(FbError, formUserData->SpeedButton12Click());
    QVERIFY(!formUserData->FileReader.isOpen());
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0*", "R1=0"}));
    QTest::mouseClick(formUserData->ui()->sButton10, Qt::LeftButton);
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=0"}));
}

// An answers file with a shadow: refused in the interface language with the file's name, the
// journal as it was, the shadow file untouched.
void TestResultsButtons::answersFileNamingAnotherFileRefused()
{
    const QString path = answersFile({{"R1", "1"}});
    // A second call of folder() puts the shadow in another folder than the answers file.
    const QString shadow = folder() + QStringLiteral("/shadow.dat");
    OtherFilesFixture::addShadow(path, shadow);
    // Taken once the shadow exists, so the comparison at the end covers just what the program
    // does.
    const OtherFilesFixture::Snapshot before = OtherFilesFixture::Snapshot::of(shadow);
    FileDialog::setNextFileName(path);
    try {
        formUserData->SpeedButton12Click();
        QFAIL("the file was read");
    } catch (const FbError &e) {
        const QString expected = Notices::Text("AnswersOtherFiles").arg(QDir::toNativeSeparators(path));
        QVERIFY2(e.text().startsWith(expected), qPrintable(e.text()));
        // The reader's details follow the sentence. RDB$FILES is the system table in which
        // Firebird lists shadow files.
        QVERIFY2(e.text().contains(QLatin1String("RDB$FILES")), qPrintable(e.text()));
    }
    QVERIFY(!formUserData->FileReader.isOpen());
    QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=0"}));
    QVERIFY(OtherFilesFixture::Snapshot::of(shadow) == before);
}

void TestResultsButtons::answersFileUnderEachFence_data()
{
    // The reader's system calls refused (by ostrel-test-filtered), and whether the file is read.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("read");
    QTest::newRow("no Landlock in the kernel: namespace") << "landlock-enosys" << true;
    // Both fences are taken away: Landlock answers as if the kernel lacked it, and unshare, which
    // would make the namespace, is not permitted.
    QTest::newRow("no Landlock, no user namespace") << "landlock-enosys,unshare-eperm" << false;
}

// Without Landlock the reader fences itself in a namespace and the flags are applied; where no
// fence can be set, the file is not read and the message says why, naming the file.
void TestResultsButtons::answersFileUnderEachFence()
{
    QFETCH(QString, refused);
    QFETCH(bool, read);
    // Only the row that expects success needs a real namespace; the refusal can be tested without
    // one.
    if (read && !OtherFilesFixture::userNamespacesOffered())
        QSKIP("No user namespace for this user here");
    const QString path = answersFile({{"R1", "1"}});
    ForeignDbReader::setHelperPath(OtherFilesFixture::filteredReader(folder(), refused));
    // The helper path is static and would stay in force for later tests, so the guard resets it on
    // every way out, a failed check included.
    const auto restore = qScopeGuard([] { ForeignDbReader::setHelperPath(QString()); });
    FileDialog::setNextFileName(path);
    try {
        formUserData->SpeedButton12Click();
        // One body serves both rows: getting here is right only when read is true, and the catch
        // branch only when it is false.
        QVERIFY(read);
        QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=1"}));
    } catch (const FbError &e) {
        QVERIFY2(!read, qPrintable(e.text()));
        const QString expected = Notices::Text("AnswersNoFence").arg(QDir::toNativeSeparators(path));
        QVERIFY2(e.text().startsWith(expected), qPrintable(e.text()));
        QCOMPARE(journalRows(), (QStringList{"R4=0", "R3=1", "R2=0", "R1=0"}));
    }
    QVERIFY(!formUserData->FileReader.isOpen());
}

// The environment is made before the application and the test object and is thus destroyed after
// both. A QApplication is needed because the tests work on real widgets.
int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TestResultsButtons t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resultsbuttons.moc"
