// The results journal of the main window over a real program database: the rows of each
// role, the date filter, the title clicks, the ticks and the two selections of results.
#include "MainWindowFixture.h"
#include "Messages.h"
#include "MsgBox.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "report/ReportPreview.h"
#include "support/TestEnv.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QHeaderView>
#include <QtTest>

using namespace fixture;

namespace {

// R1..R5 are the shared journal results (insertJournalResults); R6 is one of this test's own.
const QString R6 = QStringLiteral("77777777-0000-4000-8000-000000000006");

// Names of the results in the text: "R1".."R5" for their ids.
QString named(QString text)
{
    // The place in this list gives the number, so a new id belongs at the end. Ids are replaced
    // wherever they occur in the text, which turns a quoted list from the selection methods into
    // 'R3', 'R2' and keeps the expected values readable.
    const QStringList ids{R1, R2, R3, R4, R5, R6};
    for (int i = 0; i < ids.size(); ++i)
        text.replace(ids[i], QStringLiteral("R%1").arg(i + 1));
    return text;
}

FbDataSet *journal()
{
    // Looked up on each call instead of being kept, because the program's objects are created
    // again for every test run.
    return dtmdFireBird->fbdsTestResult;
}

DataSetModel *journalModel()
{
    // The same rows as journal(), seen through the grid's model. The ticks are read and set here,
    // while ids and the current row come from the dataset.
    return formUserData->resultGridModel();
}

// The journal's rows as "R1".."R5", top to bottom.
QStringList rows()
{
    QStringList out;
    // Reads by row number and leaves the current row where it is, so tests can call this between
    // makeCurrent and current.
    for (int r = 0; r < journal()->recordCount(); ++r)
        out << named(journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("RESULTID"))).toString());
    return out;
}

QStringList ticked()
{
    QStringList out;
    DataSetModel *m = journalModel();
    const int c = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    // Relies on row r of the model being row r of the dataset, since the check state comes from
    // one and the name from the other.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, c), Qt::CheckStateRole).toInt() == Qt::Checked)
            out << rows().at(r);
    return out;
}

// Ticks rows as the user does, by a click on their check box.
void tick(const QStringList &names)
{
    DataSetModel *m = journalModel();
    const int c = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    // Taken once before the loop; ticking does not reorder the rows.
    const QStringList all = rows();
    for (const QString &n : names) {
        const QModelIndex i = m->index(all.indexOf(n), c);
        // setData alone would not show that a user could tick the cell, so the flag is checked
        // first. Setting the state this way stands in for the mouse click and is not meant to
        // choose the current row; tests call makeCurrent afterwards for that.
        QVERIFY(m->flags(i) & Qt::ItemIsUserCheckable);
        QVERIFY(m->setData(i, Qt::Checked, Qt::CheckStateRole));
    }
}

void makeCurrent(const QString &name)
{
    // Moves the dataset's row, not the grid's selection. The name must be in the journal at this
    // moment, because indexOf gives -1 for one that is filtered out.
    journal()->setRow(rows().indexOf(name));
}

QString current()
{
    return named(journal()->fieldByName(QStringLiteral("RESULTID")).asString());
}

// A click on the title of a field's column, as the user makes it.
void clickTitle(const QString &field)
{
    fixture::clickTitle(formUserData->ui()->sDBGrid2, field);
}

QStringList visibleColumns()
{
    QTableView *grid = formUserData->ui()->sDBGrid2;
    QStringList names;
    // Column c of the grid is field c of the dataset, so the names come in field order, whatever
    // order the header shows. Upper case makes the comparison independent of how the field names
    // are spelled.
    for (int c = 0; c < journalModel()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            names << journal()->field(c).name().toUpper();
    return names;
}

} // namespace

// Checks the journal page through the same buttons, date edits and column titles a user has. Each
// test calls start, which builds a whole Program with its own copy of the database, and cleanup
// takes it down again. A slot with a _data partner goes through this once per data row, so no row
// sees the ticks, filter or sort order of another.
class TestJournal : public QObject
{
    Q_OBJECT
public:
    // Only a reference is kept, so the environment must outlive this object and every Program made
    // from it.
    explicit TestJournal(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void rowsOfTheRole_data();
    void rowsOfTheRole();
    void columns_data();
    void columns();
    void dateFilter_data();
    void dateFilter();
    void dateEditsKeepTheirOrder();
    void ticksClearedByReload_data();
    void ticksClearedByReload();
    void selectAllToggle_data();
    void selectAllToggle();
    void titleClicks();
    void sortMarkerAfterStoredResult();
    void reportableSelection_data();
    void reportableSelection();
    void tickedSelection();

private:
    void start(Login login, const QString &memberId = kIvanov);
    TestEnv &m_env;
    std::unique_ptr<Program> m_program;
};

void TestJournal::initTestCase()
{
    SettingsInitialization();
}

void TestJournal::cleanup()
{
    // Must happen before the next start. Assigning a new Program there would construct it first
    // and destroy the old one afterwards, and the old destructor would then tear down the newly
    // created windows.
    m_program.reset();
}

// The order is fixed: rows need the connection, and they must be in place before activate, so that
// the first activation loads them and an examinee's log-in finds its member.
void TestJournal::start(Login login, const QString &memberId)
{
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    insertTests();
    insertMembers();
    insertJournalResults();
    m_program->activate(login, memberId);
    formUserData->ui()->SpeedButton3->click();   // the journal page in view
    // Drops whatever was shown during the log-in, so a test can count its own messages from zero.
    MsgBox::clearShown();
}

void TestJournal::rowsOfTheRole_data()
{
    // The log-in travels as an int, which the test data can hold without registering the enum, and
    // is cast back in the test.
    QTest::addColumn<int>("login");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("expected");
    // The member stays empty because the administrator's log-in does not read it.
    QTest::newRow("administrator: all results") << int(Login::Administrator) << QString()
                                                << QStringList{"R4", "R3", "R5", "R2", "R1"};
    // R5, R2 and R1 are Ivanov's, R4 and R3 Petrov's; both lists run newest first.
    QTest::newRow("examinee: own results") << int(Login::Examinee) << kIvanov << QStringList{"R5", "R2", "R1"};
    QTest::newRow("another examinee: own results") << int(Login::Examinee) << kPetrov << QStringList{"R4", "R3"};
}

void TestJournal::rowsOfTheRole()
{
    QFETCH(int, login);
    QFETCH(QString, member);
    QFETCH(QStringList, expected);
    start(Login(login), member);
    QCOMPARE(rows(), expected);
    QVERIFY(ticked().isEmpty());
    // The button of the current row: certificate for a local result, send otherwise.
    Ui::formUserData *u = formUserData->ui();
    for (const QString &r : expected) {
        makeCurrent(r);
        // R2 is the only result stored under the local test.
        const bool local = r == QLatin1String("R2");
        // isHidden reads the button's own state, whereas isVisible would also depend on the
        // windows around it.
        QCOMPARE(!u->sSpeedButton1->isHidden(), local);
        QCOMPARE(!u->bttnSendResult->isHidden(), !local);
    }
}

void TestJournal::columns_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Kazakh") << "Kazakh" << "KAZ";
    QTest::newRow("Russian") << "Russian" << "RUS";
}

void TestJournal::columns()
{
    QFETCH(QString, language);
    QFETCH(QString, suffix);
    // Set before start because the Program constructor does not reset this global, and the windows
    // have to come up in the language under test.
    CurrentLanguage = language;
    start(Login::Administrator);
    // The list is in field order. Two of the twelve columns exist per language, so for Kazakh
    // TESTTYPEKAZ and RECOMENDKAZ must show and their Russian counterparts must stay hidden.
    QCOMPARE(visibleColumns(),
             (QStringList{"BOOLEAN_IS_VICTIM", "LASTNAME", "FIRSTNAME", "PROCESSDATE", "TESTTYPE" + suffix, "TESTNAME",
                          "BALL1", "BALL2", "BALL3", "BALLALL", "RECOMEND" + suffix, "ACPTD"}));
    DataSetModel *m = journalModel();
    QCOMPARE(m->headerData(m->columnOf(QStringLiteral("BALLALL")), Qt::Horizontal).toString(),
             GlobalTexts.value(QStringLiteral("dgb2_BALLALL")));
    QCOMPARE(formUserData->ui()->sDBGrid2->columnWidth(m->columnOf(QStringLiteral("BALL2"))), 280);

    // Only the tick column can be changed from the grid.
    for (int c = 0; c < m->columnCount(); ++c) {
        // Either flag counts as changeable, so the tick column passes with the check box alone,
        // and any other column fails with even one of the two.
        const bool tickColumn = c == m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
        QCOMPARE(bool(m->flags(m->index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)), tickColumn);
    }
    // Day, month, year, 12-hour clock and the morning or afternoon marker.
    const QStringList all = rows();
    const int date = m->columnOf(QStringLiteral("PROCESSDATE"));
    // R2 at 00:00 must read 12:00 AM. R3 at 23:59:59 loses its seconds and is not rounded up into
    // the next day.
    QCOMPARE(m->data(m->index(all.indexOf("R2"), date)).toString(), QStringLiteral("12.05.2015 12:00 AM"));
    QCOMPARE(m->data(m->index(all.indexOf("R3"), date)).toString(), QStringLiteral("12.05.2015 11:59 PM"));
}

void TestJournal::dateFilter_data()
{
    QTest::addColumn<int>("login");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    const QDate d(2015, 5, 12);
    const int admin = int(Login::Administrator);
    // Both ends of the range belong to it. From 12 to 12 May takes R2 at 00:00:00 and R3 at
    // 23:59:59, but not R1 one second earlier or R4 one second after R3.
    QTest::newRow("one day, its first and last second") << admin << d << d << QStringList{"R3", "R5", "R2"};
    QTest::newRow("two days") << admin << d.addDays(-1) << d << QStringList{"R3", "R5", "R2", "R1"};
    QTest::newRow("the day after") << admin << d.addDays(1) << d.addDays(1) << QStringList{"R4"};
    QTest::newRow("a day without results") << admin << d.addDays(5) << d.addDays(5) << QStringList{};
    // R3 is from the same day but belongs to Petrov; start is called without a member and so logs
    // in Ivanov.
    QTest::newRow("examinee: own results of the day") << int(Login::Examinee) << d << d << QStringList{"R5", "R2"};
}

void TestJournal::dateFilter()
{
    QFETCH(int, login);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    start(Login(login));
    Ui::formUserData *u = formUserData->ui();
    // The baseline for this role: five rows for the administrator, only the member's own three for
    // the examinee.
    const QStringList unfiltered = rows();
    // No data row has a first date after its last, so the way the two edits push each other leaves
    // both dates as given.
    u->sDateEdit1->setDate(from);
    u->sDateEdit2->setDate(to);
    QCOMPARE(rows(), unfiltered);   // a date change alone does not reload
    u->sButton9->click();
    QCOMPARE(rows(), expected);
    // The Tag of sGroupBox1 is 1 while the filter counts as applied. ReapplyDateFilter then
    // narrows the journal again; once the clear button has set it to 0, the same call leaves every
    // row in place.
    QCOMPARE(u->sGroupBox1->property("Tag").toInt(), 1);

    // A reload of the whole journal from elsewhere leaves the filter marked as applied, so
    // the journal's actions filter again.
    LoadTestResultListHook(QString(), QString(), QString());
    QCOMPARE(rows(), unfiltered);
    formUserData->ReapplyDateFilter();
    QCOMPARE(rows(), expected);

    u->sButton10->click();
    QCOMPARE(rows(), unfiltered);
    QCOMPARE(u->sGroupBox1->property("Tag").toInt(), 0);
    formUserData->ReapplyDateFilter();
    QCOMPARE(rows(), unfiltered);
}

void TestJournal::dateEditsKeepTheirOrder()
{
    // In days of May 2015 the pair of first and last goes 12/12, 15/15, 10/10 and finally 10/12.
    // An edit moves its partner only when the order would break.
    start(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    const QDate d(2015, 5, 12);
    u->sDateEdit1->setDate(d);
    u->sDateEdit2->setDate(d);
    u->sDateEdit1->setDate(d.addDays(3));   // the first after the last moves the last along
    QCOMPARE(u->sDateEdit2->date(), d.addDays(3));
    u->sDateEdit2->setDate(d.addDays(-2));   // the last before the first moves the first along
    QCOMPARE(u->sDateEdit1->date(), d.addDays(-2));
    u->sDateEdit2->setDate(d);               // a later last date leaves the first alone
    QCOMPARE(u->sDateEdit1->date(), d.addDays(-2));
}

void TestJournal::ticksClearedByReload_data()
{
    QTest::addColumn<QString>("reload");
    QTest::addColumn<QStringList>("expected");
    const QStringList filtered{"R3", "R5", "R2"};
    const QStringList all{"R4", "R3", "R5", "R2", "R1"};
    QTest::newRow("apply the filter") << "apply" << filtered;
    QTest::newRow("clear the filter") << "clear" << all;
    QTest::newRow("language button: unfiltered") << "language" << all;
    // Ivanov's R5 and R2 come before Petrov's R3, and R4 and R1 stay out because the sort keeps
    // the filter.
    QTest::newRow("sort: filtered again") << "sort" << QStringList{"R5", "R2", "R3"};
    QTest::newRow("stored result: unfiltered") << "hook" << all;
}

void TestJournal::ticksClearedByReload()
{
    QFETCH(QString, reload);
    QFETCH(QStringList, expected);
    start(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    u->sDateEdit1->setDate(QDate(2015, 5, 12));
    u->sDateEdit2->setDate(QDate(2015, 5, 12));
    u->sButton9->click();
    // Both rows lie within the filtered day, so they can be ticked here and are still listed after
    // every kind of reload.
    tick({"R3", "R2"});
    // Makes sure the ticks were really set; without this the later check for no ticks would prove
    // nothing.
    QCOMPARE(ticked(), (QStringList{"R3", "R2"}));
    if (reload == QLatin1String("apply"))
        u->sButton9->click();
    else if (reload == QLatin1String("clear"))
        u->sButton10->click();
    else if (reload == QLatin1String("language"))
        u->btbtLangRu->click();
    else if (reload == QLatin1String("sort"))
        clickTitle(QStringLiteral("LASTNAME"));
    else
        LoadTestResultListHook(QString(), QString(), QString());
    QCOMPARE(rows(), expected);
    QVERIFY(ticked().isEmpty());
    // Only the clear button marks the filter as not applied.
    QCOMPARE(u->sGroupBox1->property("Tag").toInt(), reload == QLatin1String("clear") ? 0 : 1);
}

void TestJournal::selectAllToggle_data()
{
    // What the click does depends on the rows, not on how often the title was clicked. Only when
    // every row is ticked does it clear them; with none or some ticked it ticks them all. Hence
    // five ticks made by hand are cleared by the very first click, while one row unticked after a
    // toggle makes the next click fill the gap. After a reload, a statement or a certificate the
    // next click selects everything again.
    QTest::addColumn<QStringList>("before");   // steps before the click on the tick title
    QTest::addColumn<bool>("allTicked");       // after the click: every row ticked, or none
    QTest::newRow("first click") << QStringList{} << true;
    QTest::newRow("second click") << QStringList{"toggle"} << false;
    QTest::newRow("after a reload") << QStringList{"toggle", "reload"} << true;
    QTest::newRow("after the statement") << QStringList{"toggle", "statement"} << true;
    QTest::newRow("after the certificate") << QStringList{"toggle", "certificate"} << true;
    QTest::newRow("every row ticked by hand") << QStringList{"tick all"} << false;
    QTest::newRow("one row ticked by hand") << QStringList{"tick R3"} << true;
    QTest::newRow("unticked by hand after a toggle") << QStringList{"toggle", "untick R3"} << true;
}

void TestJournal::selectAllToggle()
{
    QFETCH(QStringList, before);
    QFETCH(bool, allTicked);
    start(Login::Administrator);
    // A report's preview closes at once.
    ReportPreview::setShowHook([](ReportPreview &) {});
    QWidget *grid = formUserData->ui()->sDBGrid2;
    // Taken before the steps and used as the expected result, so no step may change the order or
    // number of rows.
    const QStringList all = rows();
    for (const QString &step : before) {
        if (step == QLatin1String("toggle"))
            clickTitle(QStringLiteral("BOOLEAN_IS_VICTIM"));
        else if (step == QLatin1String("reload"))
            formUserData->LoadTestResultList(QString(), QString(), QString());
        else if (step == QLatin1String("statement"))
            formUserData->ui()->sButton8->click();
        else if (step == QLatin1String("certificate"))
            formUserData->ui()->sButton4->click();
        else if (step == QLatin1String("tick all"))
            tick(all);
        else if (step == QLatin1String("tick R3"))
            tick({"R3"});
        else if (step == QLatin1String("untick R3")) {
            // Goes to the model directly because tick can only set a check mark, not remove one.
            DataSetModel *m = journalModel();
            QVERIFY(m->setData(m->index(rows().indexOf(QStringLiteral("R3")), m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"))),
                               Qt::Unchecked, Qt::CheckStateRole));
        }
    }
    // The hook is static and would stay in force for later tests, so it is taken off once the
    // steps are done.
    ReportPreview::setShowHook(nullptr);
    // Set after the steps, since a reload may change the current row. The check for R5 below then
    // shows that ticking or clearing all rows returns to where the user was.
    makeCurrent(QStringLiteral("R5"));
    clickTitle(QStringLiteral("BOOLEAN_IS_VICTIM"));
    QCOMPARE(ticked(), allTicked ? all : QStringList());
    QCOMPARE(current(), QStringLiteral("R5"));
    // The grid's own Tag follows the outcome: 1 when the click ticked everything, 0 when it
    // cleared everything.
    QCOMPARE(grid->property("Tag").toInt(), allTicked ? 1 : 0);
    QCOMPARE(visibleColumns().size(), 12);   // the walk keeps the columns' set-up
    if (allTicked) {
        // What follows (the Excel statement, a report) takes every reportable row, not the
        // current row alone.
        QString list;
        formUserData->CollectSelectedResults(false, list);
        // All five rows are ticked, but R4 and R1 are neither accepted nor local, so they drop
        // out. The rest keep the journal's order.
        QCOMPARE(named(list), QStringLiteral("'R3', 'R5', 'R2'"));
    }
}

void TestJournal::titleClicks()
{
    start(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    QHeaderView *h = u->sDBGrid2->horizontalHeader();
    // The filter stays applied through the sort.
    u->sDateEdit1->setDate(QDate(2015, 5, 12));
    // The two days leave out R1 from 11 May, so each expected list below has four rows.
    u->sDateEdit2->setDate(QDate(2015, 5, 13));
    u->sButton9->click();
    tick({"R3"});   // a click on a check box makes its row current
    // Every sort reloads the journal, and the loop expects R5 to be current again after each one,
    // wherever it has moved.
    makeCurrent(QStringLiteral("R5"));

    struct Click
    {
        QString field;
        QString order;
        QStringList rows;
        int marker;   // -1: none
    };
    // A name title goes through three states: ascending, descending, then back to newest first
    // without a marker. The date title has only two, because its descending order already is
    // newest first; its first click therefore gives ascending. Equal names are ordered by date, so
    // ascending puts Ivanov's R5 and R2 before Petrov's R4 and R3.
    const Click clicks[] = {
        {QStringLiteral("LASTNAME"), QStringLiteral("order by lastname asc, processdate desc"), {"R5", "R2", "R4", "R3"}, Qt::AscendingOrder},
        {QStringLiteral("LASTNAME"), QStringLiteral("order by lastname desc, processdate desc"), {"R4", "R3", "R5", "R2"}, Qt::DescendingOrder},
        {QStringLiteral("LASTNAME"), QStringLiteral("order by processdate desc"), {"R4", "R3", "R5", "R2"}, -1},
        {QStringLiteral("PROCESSDATE"), QStringLiteral("order by processdate asc"), {"R2", "R5", "R3", "R4"}, Qt::AscendingOrder},
        {QStringLiteral("PROCESSDATE"), QStringLiteral("order by processdate desc"), {"R4", "R3", "R5", "R2"}, Qt::DescendingOrder},
        {QStringLiteral("PROCESSDATE"), QStringLiteral("order by processdate asc"), {"R2", "R5", "R3", "R4"}, Qt::AscendingOrder},
    };
    for (const Click &c : clicks) {
        clickTitle(c.field);
        // The rows alone would not tell the states apart: descending by name and newest first both
        // give R4, R3, R5, R2. The order text and the marker make the difference.
        QCOMPARE(ResultListOrder, c.order);
        QCOMPARE(rows(), c.rows);
        // On the first pass this shows that the tick on R3 did not survive the sort.
        QVERIFY(ticked().isEmpty());
        QCOMPARE(current(), QStringLiteral("R5"));
        QCOMPARE(h->isSortIndicatorShown(), c.marker >= 0);
        // Section and direction are compared only while a marker is shown; without one they carry
        // no meaning.
        if (c.marker >= 0) {
            QCOMPARE(h->sortIndicatorSection(), journalModel()->columnOf(c.field));
            QCOMPARE(int(h->sortIndicatorOrder()), c.marker);
        }
        QCOMPARE(visibleColumns().size(), 12);
    }
    // The tick title selects; the sort marker stays on the date.
    clickTitle(QStringLiteral("BOOLEAN_IS_VICTIM"));
    // Four, because only the filtered rows are in the journal to be ticked.
    QCOMPARE(ticked().size(), 4);
    QCOMPARE(h->sortIndicatorSection(), journalModel()->columnOf(QStringLiteral("PROCESSDATE")));
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
}

// Storing a result puts the journal back to newest first; the title no longer shows the
// earlier sort, and the next click on it sorts again instead of appearing stuck.
void TestJournal::sortMarkerAfterStoredResult()
{
    start(Login::Administrator);
    QHeaderView *h = formUserData->ui()->sDBGrid2->horizontalHeader();
    clickTitle(QStringLiteral("LASTNAME"));
    // No filter is set here, so R1 is listed as well, after Ivanov's two later results.
    QCOMPARE(rows(), QStringList({"R5", "R2", "R1", "R4", "R3"}));
    QVERIFY(h->isSortIndicatorShown());

    // A result received from another workstation, older than all others.
    StoreReceivedResult(R6, kPetrov, kTestOpen, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("1"),
                        QStringLiteral("1"), QStringLiteral("1"), kMaketOpenA1, QStringLiteral("Open test - 1"),
                        kLevelA1, QStringLiteral("2015-05-01 10:00:00"), QString(), QStringLiteral("Петров"),
                        QStringLiteral("Сидор"), QString(), QString(), QString(), QString());
    QCOMPARE(ResultListOrder, QStringLiteral("order by processdate desc"));
    // R6 is dated 1 May, older than R1, so with newest first restored it comes last.
    QCOMPARE(rows(), QStringList({"R4", "R3", "R5", "R2", "R1", "R6"}));
    QVERIFY(!h->isSortIndicatorShown());

    clickTitle(QStringLiteral("LASTNAME"));
    QCOMPARE(ResultListOrder, QStringLiteral("order by lastname asc, processdate desc"));
    // Ascending again, with R6 as the oldest of Petrov's three. Had the title kept its earlier
    // state, this click would have turned the order to descending.
    QCOMPARE(rows(), QStringList({"R5", "R2", "R1", "R4", "R3", "R6"}));
    QVERIFY(h->isSortIndicatorShown());
    QCOMPARE(h->sortIndicatorSection(), journalModel()->columnOf(QStringLiteral("LASTNAME")));
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TestJournal::reportableSelection_data()
{
    // A ticked result is listed when it is accepted or local. Only if no ticked row qualifies is
    // the current row considered, and then by a narrower rule: it must be local, being accepted is
    // not enough. A current row taken this way is ticked as well, while ticks on rows that do not
    // qualify stay as they were.
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("asUuid");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("tickedAfter");
    // R3 accepted, R2 local, R4 and R1 neither.
    QTest::newRow("accepted and local listed, the other left ticked")
        << QStringList{"R4", "R3", "R2"} << "R1" << false << "'R3', 'R2'" << QStringList{"R4", "R3", "R2"};
    // With asUuid each id is wrapped in char_to_uuid, so the list can stand in an SQL condition as
    // it is.
    QTest::newRow("as id expressions") << QStringList{"R3", "R2"} << "R1" << true
                                       << "char_to_uuid('R3'), char_to_uuid('R2')" << QStringList{"R3", "R2"};
    QTest::newRow("no tick, current local: taken and ticked") << QStringList{} << "R2" << false << "'R2'" << QStringList{"R2"};
    QTest::newRow("no tick, current accepted only: nothing") << QStringList{} << "R3" << false << QString() << QStringList{};
    QTest::newRow("no tick, current neither: nothing") << QStringList{} << "R1" << false << QString() << QStringList{};
    // R4 is ticked but does not qualify, so it does not stop the current R2 from being taken, and
    // both are ticked afterwards.
    QTest::newRow("only unreportable ticks, current local") << QStringList{"R4"} << "R2" << false << "'R2'"
                                                            << QStringList{"R4", "R2"};
    // R5 is accepted, so the ticks already give a result and the local R2 is left alone although
    // it is current.
    QTest::newRow("a reportable tick, current local not taken") << QStringList{"R5"} << "R2" << false << "'R5'"
                                                                << QStringList{"R5"};
}

void TestJournal::reportableSelection()
{
    QFETCH(QStringList, ticks);
    QFETCH(QString, current);
    QFETCH(bool, asUuid);
    QFETCH(QString, expected);
    QFETCH(QStringList, tickedAfter);
    start(Login::Administrator);
    tick(ticks);
    // Comes after the ticks, so that the current row is the one named in the data whatever ticking
    // did to it.
    makeCurrent(current);
    QString list;
    formUserData->CollectSelectedResults(asUuid, list);
    QCOMPARE(named(list), expected);
    QCOMPARE(ticked(), tickedAfter);
    // The fetched variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::current(), current);
    // Collecting must leave the grid's selection and the dataset's row on the same line, or the
    // user would see one row marked while the buttons act on another.
    QCOMPARE(formUserData->ui()->sDBGrid2->currentIndex().row(), journal()->row());
    // An empty selection is not reported here, unlike in CollectTickedResults, which shows a
    // message itself.
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestJournal::tickedSelection()
{
    start(Login::Administrator);
    makeCurrent(QStringLiteral("R1"));
    QString results, members;
    // Starts at -1 so that the 0 checked below can only have been written by the call.
    int count = -1;
    // With no tick the call fails and shows one message. The current row is not taken in its
    // place, unlike in CollectSelectedResults.
    QVERIFY(!formUserData->CollectTickedResults(results, members, count));
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().first().text, Messages::Text(QStringLiteral("ResultNotSelected")));
    QVERIFY(results.isEmpty());
    QCOMPARE(count, 0);

    // Every ticked row, whatever its flags; a member once per ticked result.
    tick({"R4", "R3", "R2"});
    makeCurrent(QStringLiteral("R1"));
    // The variables of the failed call are used again; they are empty at this point, as checked
    // above.
    QVERIFY(formUserData->CollectTickedResults(results, members, count));
    // R4 is neither accepted nor local and is listed all the same, and the order is that of the
    // journal.
    QCOMPARE(named(results), QStringLiteral("'R4', 'R3', 'R2'"));
    // R4 and R3 are both Petrov's, so his id stands twice. The members thus match the results
    // place by place, and the count of 3 is that of results, not of different people.
    QCOMPARE(members, QStringLiteral("'%1', '%1', '%2'").arg(kPetrov, kIvanov));
    QCOMPARE(count, 3);
    QCOMPARE(ticked(), (QStringList{"R4", "R3", "R2"}));
    QCOMPARE(current(), QStringLiteral("R1"));
}

int main(int argc, char **argv)
{
    // Declared first and therefore destroyed last, after the application and the test object that
    // refers to it.
    TestEnv env;
    QApplication app(argc, argv);
    TestJournal t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_journal.moc"
