// The tests page's import button on the main window: the dialog, the copy with its caption
// and warning, and the tests list made ready for testing afterwards.
#include "OtherFilesFixture.h"
#include "VariantFixture.h"

#include "tests/support/TestEnv.h"
#include "ui_formUserData.h"
#include "FileDialog.h"
#include "MsgBox.h"
#include "db/FbError.h"
#include "foreigndb/ForeignDbReader.h"
#include "Notices.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"
#include "unitUserData.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using namespace VariantFixture;

// Drives the import button's handler on real forms over a private copy of the program database,
// one slot at a time, with the file dialog answered in advance and message boxes recorded. A
// typical test builds a variant file, queues its name, calls the handler and then compares
// messages, row counts and the tests list. The database, the forms and the current-selection
// globals are shared by the whole run, so what one test imports is still there for the next. Tests
// that store a sample therefore use an id tag of their own; a repeated tag would count as already
// imported.
class TstImportWindow : public QObject
{
    Q_OBJECT
public:
    // The environment is kept by reference and has to outlive this object; main declares it first,
    // so it is destroyed last.
    explicit TstImportWindow(TestEnv &env) : m_env(env) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void cancelChangesNothing();
    void importMakesTestReady_data();
    void importMakesTestReady();
    void demoVariantIsReadyToTake();
    void reimportWarns();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void refusedVariantSaysWhy();
    void readOnlyFileImports();
    void importUnderEachFence_data();
    void importUnderEachFence();

private:
    QString newFile(const QStringList &sql);
    // All six row counts in one string, so a single comparison before and after shows whether rows
    // were added to or lost from a table.
    QString counts() { return tableCounts(dtmdFireBird->Connection); }
    // One message was shown, a warning that opens with the notice naming the file.
    void warningShown(const QString &notice, const QString &path);

    TestEnv &m_env;
    // Counts up across all tests and is never reset, which keeps file names unique within the
    // shared root folder.
    int m_files = 0;
};

// Callers empty the message list first, because exactly one message is expected. Only the
// beginning is compared: the refusal may go on with a detail, which damagedFileIsRefused looks for
// in the same text.
void TstImportWindow::warningShown(const QString &notice, const QString &path)
{
    // This check also guards the at(0) calls below, as a failed QCOMPARE leaves the function
    // before the list is indexed.
    QCOMPARE(MsgBox::shown().size(), 1);
    const QString expected = Notices::Text(notice.toLatin1().constData()).arg(QDir::toNativeSeparators(path));
    QVERIFY2(MsgBox::shown().at(0).text.startsWith(expected), qPrintable(MsgBox::shown().at(0).text));
    QCOMPARE(MsgBox::shown().at(0).icon, MsgBox::Icon::Warning);
}

// Raises m_files before using it, giving variant1.ptd, then variant2.ptd and so on. makeFile
// requires that the file does not exist yet, so a name must not come up twice.
QString TstImportWindow::newFile(const QStringList &sql)
{
    const QString path = m_env.root() + QStringLiteral("/variant%1.ptd").arg(++m_files);
    makeFile(path, sql);
    return path;
}

// Runs once before all tests. The data module must exist before BindDataSources ties the forms to
// it, and the database is attached last, once everything that displays it is in place.
void TstImportWindow::initTestCase()
{
    LangInitialization();
    SettingsInitialization();
    formLang = new TformLang; // loads the built-in message texts
    // Nobody is there to press a button, so a message that waited for one would stall the run.
    MsgBox::setAutoAnswer(true);
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    formUserData = new TformUserData;
    formConnector = new TformConnector;
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    // The tests write to this copy, which leaves the shipped database as it was for other tests.
    const QString program = m_env.root() + QStringLiteral("/program.dat");
    copyProgramDatabase(program);
    dtmdFireBird->Connection.attach(program);
}

// Deletes in the reverse order of creation, so the data module goes before the forms bound to it.
// The pointers are globals that outlive this object, hence the reset to null.
void TstImportWindow::cleanupTestCase()
{
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formUserData;
    formUserData = nullptr;
    delete formLang;
    formLang = nullptr;
}

// Has to stay the first test: Qt Test runs the slots in the order they are declared, and the last
// check relies on no import having opened the tests list yet.
void TstImportWindow::cancelChangesNothing()
{
    const QString before = counts();
    formUserData->setWindowTitle(QStringLiteral("Ostrel"));
    // An empty name is what the handler gets when the user cancels the dialog.
    FileDialog::setNextFileName(QString());
    formUserData->sButton3Click();
    QCOMPARE(counts(), before);
    QCOMPARE(formUserData->windowTitle(), QStringLiteral("Ostrel"));
    QVERIFY(!dtmdFireBird->fbdsTestList->isOpen());
}

// The two rows use different tags because both import into the same database; with one tag the
// second row would be a repeated import.
void TstImportWindow::importMakesTestReady_data()
{
    QTest::addColumn<char>("tag");
    QTest::addColumn<QString>("member");   // CurrentMemberId: empty for the administrator
    QTest::addColumn<bool>("typedName");   // the name chosen without its extension
    QTest::addColumn<bool>("startEnabled");
    QTest::newRow("administrator") << '1' << QString() << false << false;
    QTest::newRow("examinee") << '2' << QStringLiteral("66666666-0000-4000-8000-000000000001") << true << true;
}

void TstImportWindow::importMakesTestReady()
{
    QFETCH(char, tag);
    QFETCH(QString, member);
    QFETCH(bool, typedName);
    QFETCH(bool, startEnabled);

    CurrentMemberId = member;
    QString path = newFile(sampleRows(tag));
    // Cuts the four characters of ".ptd" from the chosen name only. The file on disk keeps its
    // extension, so the import has to find it from the shortened name.
    if (typedName)
        path.chop(4);
    FileDialog::setNextFileName(path);
    // Starts the button in the opposite state to the expected one, so the check below passes only
    // if the import really set it.
    formUserData->ui()->sButton1->setEnabled(!startEnabled);
    // Cleared so that the values compared after the import cannot be left over from an earlier
    // test.
    CurTestId.clear();
    CurMaketId.clear();
    formUserData->sButton3Click();

    // The progress caption of the last step stays in the title: table 6 of 6, row 3, one row for
    // each link between the sample's variant and its three tasks.
    QCOMPARE(formUserData->windowTitle(), QStringLiteral("Таблица 6 из 6 / Строка: 3"));
    QVERIFY(!dtmdFireBird->DataSet->isOpen());
    QVERIFY(!formUserData->FileReader.isOpen());
    QCOMPARE(formUserData->ui()->sButton1->isEnabled(), startEnabled);

    // The tests list offers the new test, and its variant loads as the test window needs it.
    FbDataSet *list = dtmdFireBird->fbdsTestList;
    QVERIFY(list->isOpen());
    // The current row is selected again.
    QVERIFY(!CurTestId.isEmpty());
    QCOMPARE(CurTestId, list->fieldByName(QStringLiteral("TESTID")).asString());
    QCOMPARE(CurMaketId, list->fieldByName(QStringLiteral("MAKETID")).asString());
    // Moves the list to the imported test, which need not be the row selected after the reload.
    // The LEVELID and MAKETID read below come from this row.
    QVERIFY(list->locate(QStringLiteral("TESTID"), sampleTestId(tag)));
    LoadTestLevels(sampleTestId(tag));
    QCOMPARE(dtmdFireBird->fbtbLevel->recordCount(), 1);
    CurLevelId = list->fieldByName(QStringLiteral("LEVELID")).asString();
    LoadTestMakets(sampleTestId(tag));
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 1);
    CurMaketId = list->fieldByName(QStringLiteral("MAKETID")).asString();
    // Takes no arguments and works from the current selection, so the level and variant ids must
    // be set before it is called.
    LoadMaketTasks();
    QCOMPARE(dtmdFireBird->fbtbTestTask->recordCount(), 3);
    QCOMPARE(dtmdFireBird->fbtbGroup->recordCount(), 1);
    QVERIFY(dtmdFireBird->fbtbTestTask->locate(QStringLiteral("CONTENTTYPE"), QStringLiteral("sound")));
    // sampleRows was called without a size, so its default of 1000 bytes applies; the audio must
    // arrive byte for byte.
    QCOMPARE(dtmdFireBird->fbtbTestTask->fieldByName(QStringLiteral("CONTENT")).asBytes(), soundData(1000));
}

// Takes the sample from the build folder through the same steps as a test session: find the test,
// load its levels, variants and tasks, then decipher each key answer.
void TstImportWindow::demoVariantIsReadyToTake()
{
    const QString demoTest = QStringLiteral("7D3E5A10-2C4B-4F61-9E8A-5B1C0D2E3F40");
    CurrentMemberId = QStringLiteral("66666666-0000-4000-8000-000000000001");
    FileDialog::setNextFileName(TestEnv::buildDir() + QStringLiteral("/samples/demo.ptd"));
    formUserData->sButton3Click();
    QVERIFY(formUserData->ui()->sButton1->isEnabled());

    FbDataSet *list = dtmdFireBird->fbdsTestList;
    QVERIFY(list->locate(QStringLiteral("TESTID"), demoTest));
    LoadTestLevels(demoTest);
    QCOMPARE(dtmdFireBird->fbtbLevel->recordCount(), 1);
    CurLevelId = list->fieldByName(QStringLiteral("LEVELID")).asString();
    LoadTestMakets(demoTest);
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 1);
    CurMaketId = list->fieldByName(QStringLiteral("MAKETID")).asString();
    LoadMaketTasks();
    QCOMPARE(dtmdFireBird->fbtbGroup->recordCount(), 3);
    FbDataSet *tasks = dtmdFireBird->fbtbTestTask;
    QVERIFY(tasks->recordCount() > 0);
    // Every key answer deciphers to its option letter.
    for (tasks->first(); !tasks->eof(); tasks->next()) {
        // The key text is derived from the task's own id, so this succeeds only if the id and the
        // enciphered answer came through the import unchanged and still belong together.
        const QString key = DecipherBlob(KeyTextFromId(tasks->fieldByName(QStringLiteral("ID")).asString()),
                                         tasks->fieldByName(QStringLiteral("KEYANSWER")).asBytes());
        // The test for an empty key is needed as well: left(1) of an empty string is empty, and
        // contains() is true for that.
        QVERIFY2(QStringLiteral("ABCD").contains(key.left(1)) && !key.isEmpty(), qPrintable(key));
    }
}

void TstImportWindow::reimportWarns()
{
    const QString path = newFile(sampleRows('3'));
    FileDialog::setNextFileName(path);
    formUserData->sButton3Click();
    // Taken after the first import, so the comparison below covers the second one alone.
    const QString before = counts();

    // Drops whatever the first import may have shown; the size check below is about the repeated
    // import.
    MsgBox::clearShown();
    FileDialog::setNextFileName(path);
    formUserData->sButton3Click();
    QCOMPARE(counts(), before);
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().at(0).text, QStringLiteral("Данное тестирование было ранее импортировано"));
    QCOMPARE(MsgBox::shown().at(0).caption, QStringLiteral("Внимание!"));
    QCOMPARE(MsgBox::shown().at(0).icon, MsgBox::Icon::Warning);
    // The lists are reloaded as after an import.
    QVERIFY(dtmdFireBird->fbdsTestList->isOpen());
    QVERIFY(dtmdFireBird->fbdsTestList->locate(QStringLiteral("TESTID"), sampleTestId('3')));
}

namespace {

// Has to match the page size of the demo file, since the page offsets in the damage tests are
// multiples of it. It is also makeFile's default.
constexpr int kPageSize = 16384;

using OtherFilesFixture::readAll;
using OtherFilesFixture::writeAll;

// The first pointer page (page type 4) of the first user table (relation 128 and up).
int firstUserPointerPage(const QByteArray &db)
{
    // Stays -1 when no page matches, which the caller checks. The starting relation number lies
    // above anything two bytes can hold, so the first match always replaces it.
    int best = -1, bestRelation = 1 << 30;
    // The division rounds down, so an incomplete page at the end of the file is not looked at.
    for (int p = 0; p < db.size() / kPageSize; ++p) {
        // Widened before multiplying: from page 131072 on, the offset reaches 2^31 and would
        // overflow an int.
        const char *page = db.constData() + qsizetype(p) * kPageSize;
        // Low byte first: bytes 0x2C 0x01 give 0x2C + 256 = 300. The casts matter where char is
        // signed, as 0x80 would otherwise count as -128.
        const int relation = quint8(page[26]) | (quint8(page[27]) << 8);
        // The strict comparison keeps the earliest page when a table has several pointer pages.
        if (page[0] == 4 && relation >= 128 && relation < bestRelation) {
            best = p;
            bestRelation = relation;
        }
    }
    return best;
}

QString demoFile()
{
    return TestEnv::buildDir() + QStringLiteral("/samples/demo.ptd");
}

} // namespace

void TstImportWindow::damagedFileIsRefused_data()
{
    // How the file is spoilt (made from the demo variant in the test) and the notice that
    // must open the message.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("detail"); // in the check's own words, where the check refuses the file
    QTest::newRow("missing table") << "missing table" << "ImportDamaged" << "";
    QTest::newRow("empty") << "empty" << "ImportDamaged" << "";
    QTest::newRow("header page flipped") << "flip 0" << "ImportDamaged" << "";
    QTest::newRow("pointer page flipped") << "flip pointer" << "ImportDamaged" << "";
    QTest::newRow("pointer page zeroed") << "zero pointer" << "ImportDamaged" << "";
    // The engine's bugcheck "bad pointer page": its detach never returns.
    QTest::newRow("pointer page out of sequence") << "sequence pointer" << "ImportDamaged" << "";
    QTest::newRow("cut to a third") << "truncate 3" << "ImportDamaged" << "";
    QTest::newRow("cut to one page") << "truncate page" << "ImportDamaged" << "";
    QTest::newRow("fifo") << "fifo" << "ImportNotRegular" << "";
    QTest::newRow("folder") << "folder" << "ImportNotRegular" << "";
    QTest::newRow("unreadable") << "unreadable" << "ImportCannotRead" << "";
    // Files that name another file, which must be neither opened for writing nor changed.
    QTest::newRow("continuation file outside") << "continuation" << "ImportOtherFiles" << "";
    QTest::newRow("header names a copy of a working database") << "names working" << "ImportOtherFiles" << "";
    QTest::newRow("shadow") << "shadow" << "ImportOtherFiles" << "";
    // Files that name a copy of a working database where a check of the database as the engine
    // writes it would not look: refused before the engine sees them.
    for (const char *size : {"12288", "16000"}) {
        // Gives, for example, "hostile page 12288 continuation". The test cuts off the leading
        // "hostile " and hands the rest to makeHostile.
        const QString page = QStringLiteral("hostile page %1 ").arg(QLatin1String(size));
        const QString detail = QStringLiteral("page size of %1 bytes").arg(QLatin1String(size));
        // These rows expect the notice for damage although the file names another one: the page
        // size is refused first, and the detail proves that this was the reason.
        QTest::addRow("page size %s, continuation file", size) << page + "continuation" << "ImportDamaged" << detail;
        QTest::addRow("page size %s, delta file", size) << page + "delta" << "ImportDamaged" << detail;
        QTest::addRow("page size %s, conditional shadow", size) << page + "shadow" << "ImportDamaged" << detail;
    }
    QTest::newRow("shadow in a slot with no length") << "hostile files no length" << "ImportOtherFiles" << "RDB$FILES";
    QTest::newRow("shadow on pages of another table number") << "hostile files relabelled" << "ImportOtherFiles"
                                                              << "RDB$FILES";
}

// Builds one spoilt file according to the row, records its state and that of any file it names,
// then presses import. The refusal must come in time, with the right notice, and leave the program
// database and both files as they were.
void TstImportWindow::damagedFileIsRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, notice);
    QFETCH(QString, detail);

    const QString path = m_env.root() + QStringLiteral("/damaged%1.ptd").arg(++m_files);
    QByteArray data = readAll(demoFile());
    // With more than ten pages, the third kept by "truncate 3" still holds over three pages and so
    // differs from the cut to a single page.
    QVERIFY(data.size() > 10 * kPageSize);
    const int pointer = firstUserPointerPage(data);
    // Rules out both -1, no page found, and page 0, which is the header page that "flip 0" covers.
    QVERIFY(pointer > 0);
    // Points into data's own buffer, so changes made through it are written out with data. It
    // holds only while data is not resized or reassigned.
    char *ptr = data.data() + qsizetype(pointer) * kPageSize;
    // A file the variant names; a copy of a working database where the row says so.
    const QString other = m_env.root() + QStringLiteral("/other%1.dat").arg(m_files);
    if (damage == QLatin1String("continuation")) {
        makeFile(path, sampleRows('7'));
        OtherFilesFixture::continueIn(path, other);
    } else if (damage == QLatin1String("names working")) {
        makeFile(path, sampleRows('7'));
        copyProgramDatabase(other);
        OtherFilesFixture::nameInHeader(path, other);
    } else if (damage == QLatin1String("shadow")) {
        makeFile(path, sampleRows('7'));
        OtherFilesFixture::addShadow(path, other);
    } else if (damage.startsWith(QLatin1String("hostile "))) {
        // Made with pages of 8192 bytes instead of the default. The copy of the working database
        // is created before makeHostile runs, as that is the file to be named; mid(8) removes
        // "hostile ".
        makeFile(path, sampleRows('7'), 8192);
        copyProgramDatabase(other);
        OtherFilesFixture::makeHostile(path, damage.mid(8), other);
    } else if (damage == QLatin1String("missing table")) {
        QStringList sql = sampleRows('4');
        sql << QStringLiteral("drop table tbmaketoftask");
        makeFile(path, sql);
    } else if (damage == QLatin1String("empty")) {
        writeAll(path, QByteArray());
    } else if (damage == QLatin1String("flip 0")) {
        for (int i = 0; i < kPageSize; ++i)
            data[i] = char(~data[i]);
        writeAll(path, data);
    } else if (damage == QLatin1String("flip pointer")) {
        // Leaves the first 16 bytes alone, so the page still presents itself as type 4 while its
        // contents are wrong: table number 128, bytes 80 00, turns into 7F FF, which reads as
        // 65407.
        for (int i = 16; i < kPageSize; ++i)
            ptr[i] = char(~ptr[i]);
        writeAll(path, data);
    } else if (damage == QLatin1String("zero pointer")) {
        // Wipes the type byte too, so unlike the flipped page this one no longer claims to be a
        // pointer page.
        memset(ptr, 0, kPageSize);
        writeAll(path, data);
    } else if (damage == QLatin1String("sequence pointer")) {
        // Changes a single byte; the page type and table number stay right, and only the page's
        // place in the sequence is wrong.
        ptr[16] = 7; // ppg_sequence
        writeAll(path, data);
    } else if (damage == QLatin1String("truncate 3")) {
        writeAll(path, data.left(data.size() / 3));
    } else if (damage == QLatin1String("truncate page")) {
        writeAll(path, data.left(kPageSize));
    } else if (damage == QLatin1String("fifo")) {
        // Nothing ever writes to this pipe, so a plain blocking open for reading would wait for
        // good.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (damage == QLatin1String("unreadable")) {
        writeAll(path, data);
        QFile::setPermissions(path, QFileDevice::WriteOwner);
        // Permission bits do not stop root from reading, and the case cannot be set up then.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("Running with the right to read every file");
    }
    // Only regular files are read here; opening the pipe would block the test itself.
    const QByteArray bytesBefore = QFileInfo(path).isFile() ? readAll(path) : QByteArray();
    const OtherFilesFixture::Snapshot file = OtherFilesFixture::Snapshot::of(path);
    const OtherFilesFixture::Snapshot named = OtherFilesFixture::Snapshot::of(other);

    FileDialog::setNextFileName(path);
    // Earlier imports leave the list open. Closed here, it shows by still being closed at the end
    // that a refusal does not reload it.
    dtmdFireBird->fbdsTestList->close();
    const QString before = counts();
    MsgBox::clearShown();
    // Shortens the wait for a reader that hangs, so that such a row ends well within the 20
    // seconds checked below. The reader belongs to the shared form, and the value is not set back
    // here.
    formUserData->FileReader.answerLimitMs = 8000;
    QElapsedTimer clock;
    clock.start();
    formUserData->sButton3Click();
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));

    warningShown(notice, path);
    // A failed check inside warningShown returns only from that helper. Without this test the
    // lines below would go on and could index an empty message list.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(MsgBox::shown().at(0).text.contains(detail), qPrintable(MsgBox::shown().at(0).text));
    QCOMPARE(counts(), before);
    QVERIFY(!formUserData->FileReader.isOpen());
    QVERIFY(!dtmdFireBird->fbdsTestList->isOpen()); // nothing to reload
    if (QFileInfo(path).isFile()) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(bytesBefore, QCryptographicHash::Sha256));
        QVERIFY(OtherFilesFixture::Snapshot::of(path) == file);
    }
    // The hostile rows always start with a copy of a working database, so it must still exist; in
    // some other rows the named file may never have been there.
    QVERIFY(QFileInfo::exists(other) || !damage.startsWith(QLatin1String("hostile ")));
    if (QFileInfo::exists(other))
        QVERIFY(OtherFilesFixture::Snapshot::of(other) == named);
}

void TstImportWindow::refusedVariantSaysWhy()
{
    QStringList sql = sampleRows('5');
    // Comes after the inserts, leaving a file with all six tables but no variant in it. The
    // refusal must therefore come from the contents, not from damage.
    sql << QStringLiteral("delete from tbmaket");
    const QString path = newFile(sql);
    FileDialog::setNextFileName(path);
    const QString before = counts();
    MsgBox::clearShown();
    formUserData->sButton3Click();
    QCOMPARE(counts(), before);
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().at(0).text, Notices::Text("ImportNoVariant").arg(QDir::toNativeSeparators(path)));
}

void TstImportWindow::readOnlyFileImports()
{
    // A variant on a read-only medium or without write permission: read, imported, unchanged.
    const QString path = newFile(sampleRows('6'));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray bytes = readAll(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    FileDialog::setNextFileName(path);
    MsgBox::clearShown();
    formUserData->sButton3Click();
    // value(0) gives an empty message when nothing was shown, where at(0) would be out of range;
    // the list is empty exactly when this check passes.
    QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().value(0).text));
    QVERIFY(dtmdFireBird->fbdsTestList->locate(QStringLiteral("TESTID"), sampleTestId('6')));
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void TstImportWindow::importUnderEachFence_data()
{
    // The reader's system calls refused (by ostrel-test-filtered, as a kernel without Landlock
    // or a container refuses them), and the notice that must open the message (none: the
    // variant is imported).
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("notice");
    QTest::newRow("no Landlock in the kernel: namespace") << "landlock-enosys" << "";
    QTest::newRow("Landlock refused: namespace") << "landlock-eperm" << "";
    QTest::newRow("no Landlock, no user namespace") << "landlock-enosys,unshare-eperm" << "ImportNoFence";
    // unshare still succeeds in this row and only the mounts fail, so a namespace without its
    // mounts has to count as no fence.
    QTest::newRow("Landlock refused, mounts refused") << "landlock-eperm,mount-eperm" << "ImportNoFence";
}

// Where the kernel offers no Landlock, the reader fences itself in a namespace and the import
// goes on as always; where it can set no fence at all, nothing is read and the message says so.
void TstImportWindow::importUnderEachFence()
{
    QFETCH(QString, refused);
    QFETCH(QString, notice);
    // Only the rows that expect an import need a working namespace; the refusals can be checked on
    // any machine.
    if (notice.isEmpty() && !OtherFilesFixture::userNamespacesOffered())
        QSKIP("No user namespace for this user here");
    // Static because the function runs once per row. Raised before use, it gives 'B' to the first
    // row and 'E' to the fourth; 'F' is the last hexadecimal digit left for another row.
    static char tag = 'A'; // a hexadecimal digit of its own for each row
    ++tag;
    const QString path = newFile(sampleRows(tag));
    const OtherFilesFixture::Snapshot file = OtherFilesFixture::Snapshot::of(path);
    ForeignDbReader::setHelperPath(OtherFilesFixture::filteredReader(m_env.root(), refused));
    // The helper path is static and would stay in force for later readers. The guard resets it
    // even when a failed check returns early.
    const auto restore = qScopeGuard([] { ForeignDbReader::setHelperPath(QString()); });
    FileDialog::setNextFileName(path);
    const QString before = counts();
    MsgBox::clearShown();
    formUserData->sButton3Click();

    if (notice.isEmpty()) {
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().value(0).text));
        QVERIFY(dtmdFireBird->fbdsTestList->locate(QStringLiteral("TESTID"), sampleTestId(tag)));
    } else {
        warningShown(notice, path);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(counts(), before);
    }
    // Holds for both outcomes: the reader is closed after an import as well as after a refusal.
    QVERIFY(!formUserData->FileReader.isOpen());
    QVERIFY(OtherFilesFixture::Snapshot::of(path) == file);
}

int main(int argc, char **argv)
{
    // Set up before the application object and the test, and destroyed after both.
    TestEnv env;
    QApplication app(argc, argv);
    TstImportWindow t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_importwindow.moc"
