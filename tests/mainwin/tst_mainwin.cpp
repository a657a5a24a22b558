// The main window over a real program database: the first activation in its languages and
// roles, the ends of the program before the work starts, the language buttons, and the tests
// page (sort, open/close, start, sound check).
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "Messages.h"
#include "MsgBox.h"
#include "TerminationSignals.h"
#include "admin/GridSort.h"
#include "admin/ProgramObjects.h"
#include "admin/unitUserData.h"
#include "audio/AudioCache.h"
#include "audio/AudioOut.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "support/TestEnv.h"
#include "testing/unitMain.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QHeaderView>
#include <QTabBar>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using namespace fixture;

// SortMarker travels through the test tables as a QVariant, because sortClauses_data fills a
// column of this type and QFETCH reads it back, so the type is made known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(SortMarker)

namespace {

// The names come in model order, not in the order shown on screen, and in upper case, so an
// expected list must be written in upper case. The cast is unchecked: the grid must have a
// DataSetModel as its model.
QStringList visibleColumns(QTableView *grid)
{
    QStringList names;
    auto *model = static_cast<DataSetModel *>(grid->model());
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            names << model->dataSet()->field(c).name().toUpper();
    return names;
}

// The column is found by field name, so a check does not depend on the position of the column. The
// same unchecked cast as in visibleColumns applies.
QString caption(QTableView *grid, const QString &field)
{
    auto *model = static_cast<DataSetModel *>(grid->model());
    return model->headerData(model->columnOf(field), Qt::Horizontal).toString();
}

// Expected texts are read straight from the language file in the build directory, not from what
// the program has loaded, so a comparison with them proves that the program took its text from
// that language. A key that is absent gives an empty string.
QString langText(const QString &lang, const QString &section, const QString &key)
{
    return IniFile(TestEnv::buildDir() + QLatin1Char('/') + lang + QStringLiteral(".lng")).readString(section, key, QString());
}

QStringList shownTexts()
{
    QStringList texts;
    for (const MsgBox::Record &r : MsgBox::shown())
        texts << r.text;
    return texts;
}

// The data set is fetched through the global at each call, so no test keeps a pointer from one
// program run to the next.
FbDataSet *testList()
{
    return dtmdFireBird->fbdsTestList;
}

// Makes the grid's current row the tests-list row of that variant.
void selectVariant(const QString &maketId)
{
    // A failed check in a helper returns from the helper only. Qt marks the test as failed, but
    // the calling test function goes on with its next line.
    QVERIFY(testList()->locate(QStringLiteral("MAKETID"), maketId));
    // The data set was moved, not the grid, so this checks that the grid's current row followed.
    // Later button clicks in the tests depend on the two agreeing.
    QCOMPARE(formUserData->ui()->sDBGrid1->currentIndex().row(), testList()->row());
}

// Rows are read by number. testListTitleClicks checks the current row right after calling this, so
// reading a column must not move the data set.
QStringList column(FbDataSet *ds, const QString &name)
{
    QStringList values;
    for (int r = 0; r < ds->recordCount(); ++r)
        values << ds->valueAt(r, ds->fieldIndex(name)).toString();
    return values;
}

} // namespace

// QTest runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. Most tests build their own Program and let it
// go at the end, while process-wide settings such as CurrentLanguage are globals that a test must
// set itself if it depends on them.
class TestMainWindow : public QObject
{
    Q_OBJECT
public:
    explicit TestMainWindow(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void sortClauses_data();
    void sortClauses();

    void firstActivation_data();
    void firstActivation();
    void laterActivationChangesNothing();
    void loginCancelEndsProgram();
    void terminationSignalKeepsSettings_data();
    void terminationSignalKeepsSettings();
    void failedConnectionEndsProgram();
    void failedListsEndProgram();
    void noTestsWarns();
    void roles_data();
    void roles();
    void gridCaptionsFollowLanguage();
    void designCaptionsWithoutLanguageFile_data();
    void designCaptionsWithoutLanguageFile();

    void testListTitleClicks();
    void openCloseToggle();
    void startRefused_data();
    void startRefused();
    void startRunsTestThenJournal();
    void soundCheck();

private:
    // A program run with the fixture tests and examinees, activated as `login`.
    std::unique_ptr<Program> startProgram(Login login, const QString &memberId = kIvanov);
    // Held by reference, so the environment must outlive this object. main declares it first,
    // which makes it the last to be destroyed.
    TestEnv &m_env;
};

void TestMainWindow::initTestCase()
{
    SettingsInitialization();
    // When a check in initTestCase fails, QTest skips the tests that follow, so a build without
    // the database gives one clear failure here.
    QVERIFY2(QFile::exists(TestEnv::buildDir() + QStringLiteral("/ostrel.dat")), "the shipped database is built");
}

// QTest calls this after each data row, also when the row failed. The local Program of the test is
// already destroyed by then.
void TestMainWindow::cleanup()
{
    // A test that turned sending on leaves it off again: no later sitting posts its result.
    SendResults = false;
}

// The order is fixed: the connection comes first because the inserts need a database, and the rows
// come before the activation because it reads the lists. The caller owns the run and must hold the
// pointer until its last check, even where it does not otherwise use it.
std::unique_ptr<Program> TestMainWindow::startProgram(Login login, const QString &memberId)
{
    auto p = std::make_unique<Program>(m_env);
    p->connect();
    insertTests();
    insertMembers();
    p->activate(login, memberId);
    return p;
}

// Each row gives the clause in force, the clicked field, and the clause and header marker expected
// next. A tests column goes ascending, descending, then no order at all. A journal column goes
// through the same steps but ends at newest first, and keeps the date as its second key on the
// way.
void TestMainWindow::sortClauses_data()
{
    QTest::addColumn<bool>("journal");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("next");
    QTest::addColumn<SortMarker>("marker");

    // The journal's resting order. Its third click returns here, where the tests list returns to
    // an empty clause.
    const QString dateDesc = QStringLiteral("order by processdate desc");
    QTest::newRow("tests: first click ascends") << false << QString() << "testname" << "order by testname asc" << SortMarker::Ascending;
    QTest::newRow("tests: second click descends") << false << "order by testname asc" << "testname" << "order by testname desc" << SortMarker::Descending;
    QTest::newRow("tests: third click drops the order") << false << "order by testname desc" << "testname" << QString() << SortMarker::None;
    QTest::newRow("tests: another column starts ascending") << false << "order by testname asc" << "testtyperus"
                                                            << "order by testtyperus asc" << SortMarker::Ascending;
    QTest::newRow("tests: another column after a descent") << false << "order by testname desc" << "openedkaz"
                                                           << "order by openedkaz asc" << SortMarker::Ascending;
    QTest::newRow("journal: first click ascends") << true << dateDesc << "lastname" << "order by lastname asc, processdate desc"
                                                  << SortMarker::Ascending;
    QTest::newRow("journal: second click descends") << true << "order by lastname asc, processdate desc" << "lastname"
                                                    << "order by lastname desc, processdate desc" << SortMarker::Descending;
    QTest::newRow("journal: third click back to newest first") << true << "order by lastname desc, processdate desc"
                                                               << "lastname" << dateDesc << SortMarker::None;
    QTest::newRow("journal: another column starts ascending") << true << "order by lastname desc, processdate desc" << "ball1"
                                                              << "order by ball1 asc, processdate desc" << SortMarker::Ascending;
    // The resting order already sorts by date descending, so the first click on the date turns it
    // round instead of starting a new sort. The date is then the only key, with nothing after it.
    QTest::newRow("journal: date from the start ascends") << true << dateDesc << "processdate" << "order by processdate asc"
                                                          << SortMarker::Ascending;
    // The clause is the same text as the resting order, yet the marker is Descending, because here
    // the user clicked the date. The third click on lastname reaches the same clause with no
    // marker, so the marker cannot be derived from the resulting clause alone.
    QTest::newRow("journal: date ascending then descends") << true << "order by processdate asc" << "processdate" << dateDesc
                                                           << SortMarker::Descending;
    // Here processdate desc is only the second key behind lastname, so the click makes the date
    // the leading column. It starts descending, unlike other columns, which start ascending.
    QTest::newRow("journal: date after an ascending column") << true << "order by lastname asc, processdate desc"
                                                             << "processdate" << dateDesc << SortMarker::Descending;
}

void TestMainWindow::sortClauses()
{
    QFETCH(bool, journal);
    QFETCH(QString, order);
    QFETCH(QString, field);
    QFETCH(QString, next);
    QFETCH(SortMarker, marker);
    SortMarker got = SortMarker::None;
    // Both functions return the new clause and report the marker through their last argument, so
    // got is meaningful only after this line.
    QCOMPARE(journal ? NextResultListOrder(order, field, got) : NextTestListOrder(order, field, got), next);
    QCOMPARE(got, marker);
}

// The suffix picks the data columns of one language: with KAZ the grid must show LEVELNAMEKAZ,
// TESTTYPEKAZ and OPENEDKAZ. The menu caption is read from the language file where there is one
// and written out for the language without a file.
void TestMainWindow::firstActivation_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("suffix");        // of the language-dependent columns shown
    QTest::addColumn<QString>("levelName");     // CurLevelName of the first row
    QTest::addColumn<QString>("karta");
    QTest::addColumn<QString>("menuCaption");   // SpeedButton1 after the translation

    QTest::newRow("Russian") << "Russian" << "RUS" << "Элементарный" << "Karta_rus.fr3"
                             << langText(QStringLiteral("Russian"), QStringLiteral("formUserData"), QStringLiteral("SpeedButton1"));
    QTest::newRow("Kazakh") << "Kazakh" << "KAZ" << "Қарапайым" << "Karta_kaz.fr3"
                            << langText(QStringLiteral("Kazakh"), QStringLiteral("formUserData"), QStringLiteral("SpeedButton1"));
    // No file: the design texts stay and the data take their Russian variant.
    QTest::newRow("language without a file") << "English" << "RUS" << "Элементарный" << "Karta_rus.fr3" << "Тестирование";
}

void TestMainWindow::firstActivation()
{
    QFETCH(QString, language);
    QFETCH(QString, suffix);
    QFETCH(QString, levelName);
    QFETCH(QString, karta);
    QFETCH(QString, menuCaption);

    // The globals are set before the program starts because the activation copies them into the
    // controls checked below. Values set after startProgram would come too late.
    CurrentLanguage = language;
    SendResults = true;
    ServerIP = QStringLiteral("10.1.2.3");
    ServerPort = 8080;
    ListenPort = 9090;
    auto p = startProgram(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();

    QCOMPARE(p->loginShows(), 1);
    // The activation must leave the chosen language as it is, also when no file exists for it and
    // the texts and data fall back.
    QCOMPARE(CurrentLanguage, language);
    QCOMPARE(KartaReportFile, karta);
    QCOMPARE(u->SpeedButton1->text(), menuCaption);
    // The tab bar stays hidden because the pages are changed with the menu buttons, as the roles
    // test does.
    QVERIFY(u->sPageControl1->tabBar()->isHidden());
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshTestList);
    QVERIFY(shownTexts().isEmpty());

    // The settings in the exchange controls.
    QVERIFY(u->sCheckBox1->isChecked());
    QCOMPARE(u->sEdit2->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(u->sSpinEdit2->value(), 8080);
    QCOMPARE(u->sSpinEdit1->value(), 9090);

    const QDate today = QDate::currentDate();
    QCOMPARE(u->sLabel9->text(), today.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(u->sDateEdit1->date(), today);
    QCOMPARE(u->sDateEdit2->date(), today);

    // The tests grid: one language's columns with the texts of the language.
    const QStringList expected{QStringLiteral("TESTNAME"), QStringLiteral("LEVELNAME") + suffix,
                               QStringLiteral("TESTTYPE") + suffix, QStringLiteral("OPENED") + suffix};
    QCOMPARE(visibleColumns(u->sDBGrid1), expected);
    // The text key carries no suffix although the column name does: one key serves both language
    // variants, since the loaded texts already belong to one language.
    QCOMPARE(caption(u->sDBGrid1, QStringLiteral("TESTTYPE") + suffix), GlobalTexts.value(QStringLiteral("dgb1_TESTTYPE")));
    QCOMPARE(testList()->recordCount(), 5);

    // The first row chosen: the newest test, its level named in the language.
    QCOMPARE(CurTestId, kTestOpen);
    QCOMPARE(CurLevelId, kLevelA1);
    QCOMPARE(CurLevelName, levelName);
    QCOMPARE(CurMaketId, kMaketOpenA1);
    QCOMPARE(CurTestName, QStringLiteral("Open test - 1"));
}

// The word "kept" is planted in a label and in a selection global that the first activation fills.
// If a second activation ran the set-up again, it would overwrite both and show the login a second
// time.
void TestMainWindow::laterActivationChangesNothing()
{
    auto p = startProgram(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    u->sLabel9->setText(QStringLiteral("kept"));
    CurTestId = QStringLiteral("kept");
    formUserData->FormActivate();
    QCOMPARE(p->loginShows(), 1);
    QCOMPARE(u->sLabel9->text(), QStringLiteral("kept"));
    QCOMPARE(CurTestId, QStringLiteral("kept"));
}

void TestMainWindow::loginCancelEndsProgram()
{
    {
        // The file is written inside its own block, so this object is gone before SettingsIni is
        // created on the same file.
        IniFile ini(SettingsFileName);
        ini.writeInteger(QStringLiteral("ResultServer"), QStringLiteral("Port"), 8080);
        ini.writeInteger(QStringLiteral("ResultServer"), QStringLiteral("Listen"), 9090);
        ini.writeString(QStringLiteral("ResultServer"), QStringLiteral("IP"), QStringLiteral("10.0.0.7"));
        ini.writeInteger(QStringLiteral("ResultServer"), QStringLiteral("Send"), 1);
        ini.updateFile();
    }
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
    // Shows that the values above were really loaded. Without it, the comparison at the end could
    // not tell a kept setting from one that was never read.
    QCOMPARE(ServerPort, quint16(8080));

    auto p = startProgram(Login::Cancel);
    QCOMPARE(p->loginShows(), 1);
    QVERIFY(!formUserData->isVisible());
    QVERIFY(shownTexts().isEmpty());
    QVERIFY(formUserData->ui()->sLabel9->text().isEmpty());   // nothing after the login ran
    // "X" is the member id while nobody has logged in. The tests of a failed start expect the same
    // value.
    QCOMPARE(CurrentMemberId, QStringLiteral("X"));

    // The settings go back to the file as they were read.
    SaveSettings();
    const IniFile written(SettingsFileName);
    // The fallback values differ from the expected ones, so a key missing from the written file
    // fails the check.
    QCOMPARE(written.readInteger(QStringLiteral("ResultServer"), QStringLiteral("Port"), 0), 8080);
    QCOMPARE(written.readInteger(QStringLiteral("ResultServer"), QStringLiteral("Listen"), 0), 9090);
    QCOMPARE(written.readString(QStringLiteral("ResultServer"), QStringLiteral("IP"), QString()), QStringLiteral("10.0.0.7"));
    QCOMPARE(written.readInteger(QStringLiteral("ResultServer"), QStringLiteral("Send"), 0), 1);
}

void TestMainWindow::terminationSignalKeepsSettings_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
    QTest::newRow("SIGTERM (kill)") << SIGTERM;
    QTest::newRow("SIGHUP (logout)") << SIGHUP;
}

// Values edited on the connection and server pages reach the settings file when the program
// is stopped by a signal, through the program's own signal path, as they do on closing.
void TestMainWindow::terminationSignalKeepsSettings()
{
    QFETCH(int, signal);
    // The function runs once for each signal row, but the handler belongs to the process, so the
    // flag lets only the first row install it.
    static bool installed = false;
    if (!installed) {
        TerminationSignals::install(StopOnTerminationSignal);
        installed = true;
    }
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
    {
        auto p = startProgram(Login::Administrator);
        Ui::formUserData *u = formUserData->ui();
        // The box is set to the opposite of the loaded value, so the saved setting has to change
        // whatever the file held.
        u->sCheckBox1->setChecked(!SendResults);
        u->sEdit2->setText(QStringLiteral("192.0.2.%1").arg(signal));
        u->sSpinEdit2->setValue(8000 + signal);
        u->sSpinEdit1->setValue(9000 + signal);
        const bool sendShown = u->sCheckBox1->isChecked();

        // The program's message loop, left by the signal (not by the time-out).
        QTimer timeOut;
        timeOut.setSingleShot(true);
        QObject::connect(&timeOut, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        timeOut.start(10000);
        // The signal is sent to the whole process before the loop starts. The threads that block
        // it do not take it, which leaves it to the waiting thread.
        QCOMPARE(::kill(::getpid(), signal), 0);
        QCOMPARE(QCoreApplication::exec(), 0);

        // The test does the saving itself, so the signal path must have taken the edited values
        // out of the controls by the time exec returned.
        SaveSettings();
        const IniFile written(SettingsFileName);
        QCOMPARE(written.readString(QStringLiteral("ResultServer"), QStringLiteral("IP"), QString()),
                 QStringLiteral("192.0.2.%1").arg(signal));
        QCOMPARE(written.readInteger(QStringLiteral("ResultServer"), QStringLiteral("Port"), 0), 8000 + signal);
        QCOMPARE(written.readInteger(QStringLiteral("ResultServer"), QStringLiteral("Listen"), 0), 9000 + signal);
        // The fallback is -1 because both 0 and 1 are valid here: with 0, a missing key would look
        // like sending switched off.
        QCOMPARE(written.readInteger(QStringLiteral("ResultServer"), QStringLiteral("Send"), -1), int(sendShown));
    }
}

void TestMainWindow::failedConnectionEndsProgram()
{
    // No shipped database: the connection warns once and the program ends without the login.
    Program p(m_env, false);
    // There is no call to connect before this, so the activation itself meets the failed
    // connection.
    p.activate(Login::Administrator);
    QCOMPARE(p.loginShows(), 0);
    QVERIFY(!formUserData->isVisible());
    QCOMPARE(MsgBox::shown().size(), 1);
    // Only the first line of the message is compared. What follows the line break is detail about
    // the error.
    QVERIFY(MsgBox::shown().first().text.startsWith(Messages::Text(QStringLiteral("ErrorNoConnect")) + QLatin1Char('\n')));
    QCOMPARE(CurrentMemberId, QStringLiteral("X"));
}

void TestMainWindow::failedListsEndProgram()
{
    // The working database opens but a member list cannot be read: one message, the program
    // ends, and the login never comes - no window is left to use without it.
    Program p(m_env);
    p.connect();
    // The table is dropped after the connection has succeeded, so the activation gets past
    // connecting and fails on reading the list. The message must name the table, which the check
    // below looks for in either letter case.
    run(QStringLiteral("drop table tscategory"));
    p.activate(Login::Administrator);
    QCOMPARE(p.loginShows(), 0);
    QVERIFY(!formUserData->isVisible());
    QCOMPARE(MsgBox::shown().size(), 1);
    const QString text = MsgBox::shown().first().text;
    QVERIFY2(text.startsWith(Messages::Text(QStringLiteral("ErrorNoConnect")) + QLatin1Char('\n')), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("TSCATEGORY"), Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(MsgBox::shown().first().caption, GlobalTexts.value(QStringLiteral("ErrorCaption")));
    QCOMPARE(CurrentMemberId, QStringLiteral("X"));
}

void TestMainWindow::noTestsWarns()
{
    Program p(m_env);
    p.connect();
    // startProgram is not used because it would insert the tests. The members are still needed,
    // since the examinee logs in as one of them.
    insertMembers();
    p.activate(Login::Examinee);
    QCOMPARE(shownTexts(), QStringList{Messages::Text(QStringLiteral("NoFoundTest"))});
    QCOMPARE(MsgBox::shown().first().icon, MsgBox::Icon::Warning);
    QVERIFY(!formUserData->ui()->sButton1->isEnabled());
    QVERIFY(CurTestId.isEmpty());
    // No tests row moved it since: the settings button stays as the examinee's log-in left it.
    QVERIFY(formUserData->ui()->SpeedButton4->isHidden());
}

void TestMainWindow::roles_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("user");
    QTest::newRow("administrator") << true << "admin";
    QTest::newRow("examinee") << false << "Иванов Пётр";
}

void TestMainWindow::roles()
{
    QFETCH(bool, admin);
    QFETCH(QString, user);
    auto p = startProgram(admin ? Login::Administrator : Login::Examinee, kIvanov);
    Ui::formUserData *u = formUserData->ui();

    // What the log-in itself sets: the role's settings page, the report and file buttons.
    QCOMPARE(u->sPageControl1->isTabVisible(u->sPageControl1->indexOf(u->tbshConnection)), !admin);
    QCOMPARE(u->sPageControl1->isTabVisible(u->sPageControl1->indexOf(u->tbshServer)), admin);
    QCOMPARE(!u->sPanel3->isHidden(), admin);
    QCOMPARE(u->sLabel10->text(), user);
    QCOMPARE(!u->btnChangeTestState->isHidden(), admin);
    QCOMPARE(u->sButton1->isEnabled(), !admin);
    QVERIFY(!u->sButton3->isHidden());
    QVERIFY(!u->sBitBtn3->isHidden());

    // The menu.
    u->SpeedButton3->click();
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshResultList);
    // The handler is called directly, so the choice of page is checked without depending on
    // whether the button is visible at this moment.
    formUserData->SpeedButton4Click();
    QCOMPARE(u->sPageControl1->currentWidget(), admin ? u->tbshServer : u->tbshConnection);
    u->SpeedButton1->click();
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshTestList);

    // The settings button follows the tests list's current row for an examinee only.
    selectVariant(kMaketLocal);
    QCOMPARE(!u->SpeedButton4->isHidden(), admin);
    selectVariant(kMaketOpenA1);
    QVERIFY(!u->SpeedButton4->isHidden());

    u->btnExit->click();
    QVERIFY(!formUserData->isVisible());
}

void TestMainWindow::designCaptionsWithoutLanguageFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The captions hold Cyrillic and Kazakh letters and are decoded as UTF-8, while the object
    // names are plain Latin. Leading spaces in a caption belong to the design text and are
    // compared too.
    auto row = [](const char *name, const char *caption) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption);
    };
    row("formUserData", "VELMORA - 2016");
    row("btbtLangKz", "Қазақша");
    row("btbtLangRu", "Русский");
    row("SpeedButton1", "Тестирование");
    row("SpeedButton3", "Результаты");
    row("SpeedButton4", "Настройки");
    row("btnExit", "Выход");
    row("sBitBtn3", " Проверка звука");
    row("sButton1", "  Начать тестирование");
    row("btnChangeTestState", "Сменить состояние");
    row("sGroupBox1", "Фильтр по дате");
    row("sLabel111", "с");
    row("sLabel511", "  по");
    row("sLabel711", "дейін");
    row("sButton9", "применить фильтр");
    row("sButton10", "очистить фильтр");
}

// Without language files the first activation and a language button change no caption: the
// window shows its design captions.
void TestMainWindow::designCaptionsWithoutLanguageFile()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    Program p(m_env);
    // The files can be removed only once the Program exists and must be gone before the
    // activation, which is why the steps of startProgram are written out here. A file that was not
    // there to remove fails the test.
    for (const char *f : {"Kazakh.lng", "Russian.lng"})
        QVERIFY(QFile::remove(AppDir + QLatin1String(f)));
    p.connect();
    insertTests();
    insertMembers();
    p.activate(Login::Administrator);
    formUserData->ui()->btbtLangRu->click();
    QCoreApplication::processEvents();

    // findChild searches the children only and would not find the window itself, so the window is
    // taken by its own pointer.
    QWidget *w = name == QLatin1String("formUserData") ? formUserData : formUserData->findChild<QWidget *>(name);
    QVERIFY(w);
    // The caption is a different property for each kind of widget. A widget of no kind handled
    // below leaves this empty, and since no expected caption is empty, the comparison fails.
    QString shown;
    if (w == formUserData)
        shown = w->windowTitle();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        shown = b->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        shown = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        shown = g->title();
    QCOMPARE(shown, caption);
}

void TestMainWindow::gridCaptionsFollowLanguage()
{
    CurrentLanguage = QStringLiteral("Kazakh");
    auto p = startProgram(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    struct Step
    {
        QToolButton *button;
        QString lang;
        QString suffix;
    };
    // The program starts in Kazakh, so the Russian button comes first and each of the two clicks
    // really changes the language.
    for (const Step &s : {Step{u->btbtLangRu, QStringLiteral("Russian"), QStringLiteral("RUS")},
                          Step{u->btbtLangKz, QStringLiteral("Kazakh"), QStringLiteral("KAZ")}}) {
        s.button->click();
        QCoreApplication::processEvents();
        QCOMPARE(CurrentLanguage, s.lang);
        const QString g = QStringLiteral("GlobalTranslate");
        QCOMPARE(caption(u->sDBGrid1, QStringLiteral("TESTNAME")), langText(s.lang, g, QStringLiteral("dgb1_TESTNAME")));
        QCOMPARE(caption(u->sDBGrid1, QStringLiteral("LEVELNAME") + s.suffix), langText(s.lang, g, QStringLiteral("dgb1_LEVELNAME")));
        QCOMPARE(caption(u->sDBGrid1, QStringLiteral("OPENED") + s.suffix), langText(s.lang, g, QStringLiteral("dgb1_OPENED")));
        QCOMPARE(caption(u->sDBGrid2, QStringLiteral("LASTNAME")), langText(s.lang, g, QStringLiteral("dgb2_LASTNAME")));
        QCOMPARE(caption(u->sDBGrid2, QStringLiteral("RECOMEND") + s.suffix), langText(s.lang, g, QStringLiteral("dgb2_RECOMEND")));
        QVERIFY(visibleColumns(u->sDBGrid1).contains(QStringLiteral("TESTTYPE") + s.suffix));
        QVERIFY(visibleColumns(u->sDBGrid2).contains(QStringLiteral("TESTTYPE") + s.suffix));
        // Exactly one variant may be visible. After the Russian step this means TESTTYPERUS alone,
        // so the column of the previous language must have been hidden again.
        QCOMPARE(visibleColumns(u->sDBGrid2).filter(QStringLiteral("TESTTYPE")).size(), 1);
        QCOMPARE(KartaReportFile, s.lang == QLatin1String("Kazakh") ? QStringLiteral("Karta_kaz.fr3") : QStringLiteral("Karta_rus.fr3"));
    }
}

void TestMainWindow::testListTitleClicks()
{
    auto p = startProgram(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    // A row other than the first is chosen, so a reload that put the grid back to its top row
    // would be noticed by the current-row checks below.
    selectVariant(kMaketClosed);
    QHeaderView *h = u->sDBGrid1->horizontalHeader();
    const int nameColumn = static_cast<DataSetModel *>(u->sDBGrid1->model())->columnOf(QStringLiteral("TESTNAME"));

    struct Click
    {
        QString order;
        int marker;   // -1 none, else Qt::SortOrder
        QString firstName;
    };
    // The steps build on each other and must stay in this order. Ascending puts "Closed" first and
    // descending puts "Trial" first; dropping the order brings back the list's own sequence, where
    // the newest test leads.
    const Click clicks[] = {
        {QStringLiteral("order by testname asc"), Qt::AscendingOrder, QStringLiteral("Closed test - 3")},
        {QStringLiteral("order by testname desc"), Qt::DescendingOrder, QStringLiteral("Trial (local) - 4")},
        {QString(), -1, QStringLiteral("Open test - 1")},
    };
    for (const Click &c : clicks) {
        // A real click on the title, as the header flips its own indicator before it reports.
        const QPoint title(h->sectionViewportPosition(nameColumn) + h->sectionSize(nameColumn) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(TestListOrder, c.order);
        QCOMPARE(column(testList(), QStringLiteral("TESTNAME")).first(), c.firstName);
        QCOMPARE(h->isSortIndicatorShown(), c.marker >= 0);
        if (c.marker >= 0) {
            QCOMPARE(h->sortIndicatorSection(), nameColumn);
            QCOMPARE(int(h->sortIndicatorOrder()), c.marker);
        }
        // The same row stays current, and the columns keep their set-up.
        QCOMPARE(testList()->fieldByName(QStringLiteral("MAKETID")).asString(), kMaketClosed);
        QCOMPARE(u->sDBGrid1->currentIndex().row(), testList()->row());
        QCOMPARE(visibleColumns(u->sDBGrid1).size(), 4);
    }
}

void TestMainWindow::openCloseToggle()
{
    auto p = startProgram(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    // This is the second of the two variants of one test. The state belongs to the test, so one
    // click must change both of its rows, not just the selected one.
    selectVariant(kMaketOpenB1);
    auto stateOfTest = [](const QString &testId) {
        QStringList states;
        for (int r = 0; r < testList()->recordCount(); ++r)
            if (testList()->valueAt(r, testList()->fieldIndex(QStringLiteral("TESTID"))).toString() == testId)
                states << testList()->valueAt(r, testList()->fieldIndex(QStringLiteral("OPENID"))).toString();
        return states;
    };
    QCOMPARE(stateOfTest(kTestOpen), (QStringList{QStringLiteral("T"), QStringLiteral("T")}));
    // The test starts open, so the first click closes it and the second opens it again. The other
    // test must stay closed through both clicks, and the current row must stay on the chosen
    // variant.
    for (const QString &state : {QStringLiteral("F"), QStringLiteral("T")}) {
        u->btnChangeTestState->click();
        QCOMPARE(stateOfTest(kTestOpen), (QStringList{state, state}));
        QCOMPARE(stateOfTest(kTestClosed), QStringList{QStringLiteral("F")});
        QCOMPARE(testList()->fieldByName(QStringLiteral("MAKETID")).asString(), kMaketOpenB1);
        QCOMPARE(visibleColumns(u->sDBGrid1).size(), 4);
    }
}

// The message column holds a key for Messages::Text, not the text itself. The icon is carried as
// an int so that the table needs no meta-type for the enum.
void TestMainWindow::startRefused_data()
{
    QTest::addColumn<QString>("maket");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("closed test") << kMaketClosed << "CanNotLoadClosed" << int(MsgBox::Icon::Information);
    QTest::newRow("test without a level") << kMaketNoLevel << "WantNewMaket" << int(MsgBox::Icon::Warning);
}

void TestMainWindow::startRefused()
{
    QFETCH(QString, maket);
    QFETCH(QString, message);
    QFETCH(int, icon);
    auto p = startProgram(Login::Examinee);
    Ui::formUserData *u = formUserData->ui();
    selectVariant(maket);
    // Earlier messages are dropped, so the list compared below can hold only what the start button
    // showed.
    MsgBox::clearShown();
    u->sButton1->click();
    QCOMPARE(shownTexts(), QStringList{Messages::Text(message)});
    QCOMPARE(int(MsgBox::shown().first().icon), icon);
    QCOMPARE(p->testWindowShows(), 0);
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshTestList);
    // The selection of the first activation is not replaced by a partial one.
    QCOMPARE(CurMaketId, kMaketOpenA1);
    QCOMPARE(CurLevelId, kLevelA1);
}

void TestMainWindow::startRunsTestThenJournal()
{
    auto p = startProgram(Login::Examinee);
    Ui::formUserData *u = formUserData->ui();
    FbDataSet *journal = formConnector->dtstTestResult->dataSet();
    // One result dated yesterday lies outside the 2001 filter set below. The journal therefore
    // shows 0 rows while filtered and 1 row once it is reloaded without the filter.
    insertResult(QStringLiteral("77777777-0000-4000-8000-000000000001"), kIvanov,
                 QDateTime::currentDateTime().addDays(-1), false, 0);
    // The journal filtered on a day without results.
    u->sDateEdit2->setDate(QDate(2001, 1, 1));
    u->sDateEdit1->setDate(QDate(2001, 1, 1));
    u->sButton9->click();
    QCOMPARE(journal->recordCount(), 0);
    // The sitting stores nothing here, so the journal seen afterwards is the start button's
    // own reload: the examinee's whole journal, unfiltered.
    formMain->setEndingHooks([](const SectionScore (&)[MaxSections], QString &) {}, nullptr, [](const QString &) {});
    // The first activation selected the A1 variant. Choosing B1 means the selection globals
    // checked below must have been set by the start button.
    selectVariant(kMaketOpenB1);
    MsgBox::clearShown();
    u->sButton1->click();
    QCOMPARE(journal->recordCount(), 1);
    QCOMPARE(p->testWindowShows(), 1);
    QCOMPARE(CurTestId, kTestOpen);
    QCOMPARE(CurLevelId, kLevelB1);
    QCOMPARE(CurMaketId, kMaketOpenB1);
    QCOMPARE(CurTestName, QStringLiteral("Open test - 2"));
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshResultList);
}

void TestMainWindow::soundCheck()
{
    auto p = startProgram(Login::Examinee);
    Ui::formUserData *u = formUserData->ui();
    AudioOut *out = formUserData->DSAudioOut1;

    u->sBitBtn3->click();
    QCOMPARE(out->Status(), AudioOut::Playing);
    // Playback moves on with time, so the position is polled while events are processed. A single
    // check right after the click could still read 0.
    QTRY_VERIFY(formUserData->AudioCache1->Position() > 0);
    const qint64 before = formUserData->AudioCache1->Position();
    // A second click while it plays does not start it again.
    u->sBitBtn3->click();
    QCOMPARE(out->Status(), AudioOut::Playing);
    // A restart would throw the position back towards 0, so a position that has not gone back
    // shows that the second click was ignored.
    QVERIFY(formUserData->AudioCache1->Position() >= before);

    // Closing the window stops it.
    formUserData->close();
    QCOMPARE(out->Status(), AudioOut::Idle);

    // Without the sample the button does nothing.
    QVERIFY(QFile::remove(AppDir + QStringLiteral("Sample.mp3")));
    u->sBitBtn3->click();
    QCOMPARE(out->Status(), AudioOut::Idle);
    QVERIFY(MsgBox::shown().isEmpty());
}

int main(int argc, char **argv)
{
    // As the program does: the termination signals go to one waiting thread only.
    TerminationSignals::block();
    // Locals are destroyed in reverse order, so the environment outlives both the application and
    // the test object that refers to it.
    TestEnv env;
    QApplication app(argc, argv);
    TestMainWindow t(env);
    // qExec returns 0 when all tests passed, so its result serves directly as the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_mainwin.moc"
