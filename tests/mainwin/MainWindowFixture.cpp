/*
 * Sets up and drives one complete run of the program for a main-window test. The Program
 * constructor makes fresh folders, resets the program's globals and creates its windows; connect
 * opens the database, and after that the insert helpers can write rows through dtmdFireBird.
 * activate shows the main window and starts its first activation, from where eventFilter takes
 * over: it watches for the login and test windows being shown and queues timers that operate them.
 * The row helpers paste their arguments into SQL as they are, so text must already be fit for an
 * SQL literal.
 */
#include "MainWindowFixture.h"

#include "MsgBox.h"
#include "admin/ProgramObjects.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "support/TestEnv.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "ui_formSplashMain.h"
#include "ui_formUserData.h"
#include "db/DataSetModel.h"
#include "db/FbDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace fixture {

namespace {

// Gives an SQL expression, not a literal, so callers place the result in a statement without
// quotes around it.
QString uuid(const QString &id)
{
    return QStringLiteral("char_to_uuid('%1')").arg(id);
}

void addTest(const QString &id, const QString &name, const QString &opened, const QString &created,
             const QList<QPair<QString, QString>> &groups)
{
    QStringList ids;
    // The doubled quotes sit inside an SQL literal and are stored as single ones: two groups end
    // up in the column as '{id1}', '{id2}'.
    for (const auto &g : groups)
        ids << QStringLiteral("''{%1}''").arg(g.first);
    run(QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, '%2', '%3', '%4', '%5')")
            .arg(uuid(id), name, created, opened, ids.join(QStringLiteral(", "))));
}

// Inserts the group before the variant that refers to it. An empty level is stored as null, which
// is how the "No level" test gets its group.
void addGroup(const QString &group, const QString &level, const QString &maket, const QString &code)
{
    run(QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)")
            .arg(uuid(group), level.isEmpty() ? QStringLiteral("null") : uuid(level)));
    run(QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '%2', %3)").arg(uuid(maket), code, uuid(group)));
}

// Numbers the runs within this process, giving app-1 and data-1, then app-2 and data-2.
// QFile::copy does not overwrite, so a reused folder would keep the database changed by the
// previous test.
int g_runs = 0;

} // namespace

void run(const QString &sql)
{
    FbQuery *q = dtmdFireBird->Query;
    // The query object is shared, so a result its last user left open is closed here and can no
    // longer be read.
    if (q->isOpen())
        q->close();
    q->execute(sql);
}

void insertTests()
{
    const QString gOpenA1 = QStringLiteral("22222222-0000-4000-8000-000000000001");
    const QString gOpenB1 = QStringLiteral("22222222-0000-4000-8000-000000000002");
    const QString gClosed = QStringLiteral("22222222-0000-4000-8000-000000000003");
    const QString gLocal = QStringLiteral("22222222-0000-4000-8000-000000000004");
    const QString gNoLevel = QStringLiteral("22222222-0000-4000-8000-000000000005");
    // The codes matter beyond this function: insertResult names its variants "Open test - 1" and
    // "Trial (local) - 4" after codes 1 and 4.
    addGroup(gOpenA1, kLevelA1, kMaketOpenA1, QStringLiteral("1"));
    addGroup(gOpenB1, kLevelB1, kMaketOpenB1, QStringLiteral("2"));
    addGroup(gClosed, kLevelA1, kMaketClosed, QStringLiteral("3"));
    addGroup(gLocal, kLevelA1, kMaketLocal, QStringLiteral("4"));
    addGroup(gNoLevel, QString(), kMaketNoLevel, QStringLiteral("5"));
    // Newest first: the view lists "Open test" first.
    addTest(kTestOpen, QStringLiteral("Open test"), QStringLiteral("T"), QStringLiteral("2024-05-01"),
            {{gOpenA1, kLevelA1}, {gOpenB1, kLevelB1}});
    addTest(kTestClosed, QStringLiteral("Closed test"), QStringLiteral("F"), QStringLiteral("2024-04-01"), {{gClosed, kLevelA1}});
    addTest(kTestLocal, QStringLiteral("Trial (local)"), QStringLiteral("T"), QStringLiteral("2024-03-01"), {{gLocal, kLevelA1}});
    addTest(kTestNoLevel, QStringLiteral("No level"), QStringLiteral("T"), QStringLiteral("2024-02-01"), {{gNoLevel, QString()}});
}

void insertMembers()
{
    // The examinee log-in finds these rows by id and enters both names in the login window, so
    // they must exist before activate is called for an examinee.
    run(QStringLiteral("insert into tsmember (id, lastname, firstname) values (%1, 'Иванов', 'Пётр')").arg(uuid(kIvanov)));
    run(QStringLiteral("insert into tsmember (id, lastname, firstname) values (%1, 'Петров', 'Сидор')").arg(uuid(kPetrov)));
}

void insertResult(const QString &id, const QString &memberId, const QDateTime &when, bool local, int accepted)
{
    const QString maketnum = local ? QStringLiteral("Trial (local) - 4") : QStringLiteral("Open test - 1");
    const QString test = local ? kTestLocal : kTestOpen;
    const QString maket = local ? kMaketLocal : kMaketOpenA1;
    // The seven texts fill %1 to %7 in one pass, which leaves %8 as the only marker for the number
    // in the second call.
    run(QStringLiteral("insert into tsresult (id, memberid, testid, maketid, maketnum, levelid, ball1, ball2, ball3, "
                       "processdate, askcnt1, askcnt2, askcnt3, acptd) values (%1, %2, %3, %4, '%5', %6, 10, 20, 5, "
                       "'%7', 15, 20, 15, %8)")
            .arg(uuid(id), uuid(memberId), uuid(test), uuid(maket), maketnum, uuid(kLevelA1),
                 when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
            .arg(accepted));
}

void insertJournalResults()
{
    // The times sit on the edges of 12 May: R1 one second before it, R2 and R3 in its first and
    // last second, R4 at the next midnight. R5 goes in last although it is not the newest, so
    // insertion order cannot pass for date order.
    const QDate d(2015, 5, 12);
    insertResult(R1, kIvanov, QDateTime(d.addDays(-1), QTime(23, 59, 59)), false, 0);
    insertResult(R2, kIvanov, QDateTime(d, QTime(0, 0)), true, 0);
    insertResult(R3, kPetrov, QDateTime(d, QTime(23, 59, 59)), false, 1);
    insertResult(R4, kPetrov, QDateTime(d.addDays(1), QTime(0, 0)), false, 0);
    insertResult(R5, kIvanov, QDateTime(d, QTime(12, 0)), false, 1);
}

void clickTitle(QTableView *grid, const QString &field)
{
    auto *model = static_cast<DataSetModel *>(grid->model());
    QHeaderView *h = grid->horizontalHeader();
    const int c = model->columnOf(field);
    // scrollTo needs a cell to aim at, so with no rows the column has to be in view already.
    if (model->rowCount() > 0)
        grid->scrollTo(model->index(0, c));
    // Worked out after the scroll, which moves the sections. The middle is taken to stay off the
    // resize handles at the edges: a section at 200 that is 80 wide is clicked at 240.
    const QPoint title(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, title);
}

Program::Program(TestEnv &env, bool withDatabase)
{
    ++g_runs;
    const QString app = env.root() + QStringLiteral("/app-%1").arg(g_runs);
    const QString data = env.root() + QStringLiteral("/data-%1").arg(g_runs);
    QDir().mkpath(app);
    QDir().mkpath(data);
    // The closing slash is needed because file names are appended directly, as in the copies
    // below.
    AppDir = app + QLatin1Char('/');
    DataDir = data + QLatin1Char('/');
    const QString build = TestEnv::buildDir() + QLatin1Char('/');
    for (const char *f : {"Kazakh.lng", "Russian.lng", "Sample.mp3", "Results.xlsx", "Results.fr3", "DataUser.fr3",
                          "Karta_kaz.fr3", "Karta_rus.fr3"})
        QFile::copy(build + QLatin1String(f), AppDir + QLatin1String(f));
    // The connection copies the database shipped under the program file's own name.
    if (withDatabase)
        QFile::copy(build + QStringLiteral("ostrel.dat"),
                    AppDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat"));

    // These globals outlive a Program. Without the reset, a member, test or sort order left by one
    // test would carry over into the next.
    CurrentMemberId = QStringLiteral("X");
    CurTestId.clear();
    CurTestName.clear();
    CurLevelId.clear();
    CurLevelName.clear();
    CurMaketId.clear();
    TestListOrder.clear();
    ResultListOrder = QStringLiteral("order by processdate desc");
    FirstActivation = true;
    KartaReportFile = QStringLiteral("Karta_kaz.fr3");
    GlobalTexts.clear();   // the language window fills the built-in texts again
    MsgBox::setAutoAnswer(true);
    MsgBox::clearShown();

    CreateProgramObjects();
    // The windows exist only from here on, and the filters must be in place before the first show,
    // because the scripted log-in hangs on that event.
    formSplashMain->installEventFilter(this);
    formMain->installEventFilter(this);
}

Program::~Program()
{
    // Done while the windows still exist; after DestroyProgramObjects the pointers must not be
    // used.
    formSplashMain->removeEventFilter(this);
    formMain->removeEventFilter(this);
    DestroyProgramObjects();
}

void Program::connect()
{
    QCOMPARE(ConnectDatabase(), 0);
}

void Program::activate(Login login, const QString &memberId)
{
    // Stored before anything is shown, because the login timer reads both when it fires.
    m_login = login;
    m_memberId = memberId;
    formUserData->show();
    formUserData->FormActivate();
    QCoreApplication::processEvents();   // the posted language messages
}

bool Program::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    if (watched == formMain) {
        ++m_testWindowShows;
        // The Show event comes before the window has settled, so the work waits for the next turn
        // of the event loop. With formMain as context the timer is dropped if the window goes
        // first.
        QTimer::singleShot(0, formMain, [this] {
            if (m_onTestWindowShown)
                m_onTestWindowShown();
            else
                formMain->reject();
        });
        return false;
    }
    if (watched != formSplashMain)
        return false;
    ++m_loginShows;
    // The login is done through the login window's own controls, so the role's pages and
    // buttons on the main window are those the real log-in leaves.
    QTimer::singleShot(0, formSplashMain, [this] {
        // Runs ahead of the switch, so with Keyboard the callback does the whole log-in, and
        // otherwise it sees the window still untouched.
        if (m_onLoginShown)
            m_onLoginShown();
        Ui::formSplashMain *l = formSplashMain->ui();
        switch (m_login) {
        case Login::Keyboard:
            return;
        case Login::Cancel:
            // Leaves without a log-in, so the checks after the switch are skipped.
            l->SpeedButton18->click();
            return;
        case Login::Administrator:
            // Index 1 of ComboBox5 is the administrator, index 0 the examinee.
            l->ComboBox5->setCurrentIndex(1);
            l->Edit1->clear();
            QTest::keyClicks(l->Edit1, TformSplashMain::AdminPassword);
            break;
        case Login::Examinee: {
            FbDataSet *members = dtmdFireBird->fbtbMember;
            // Stops here if the member is missing, before the names of some other row are read.
            QVERIFY2(members->locate(QStringLiteral("ID"), m_memberId), qPrintable(m_memberId));
            const QString last = members->fieldByName(QStringLiteral("LASTNAME")).asString();
            const QString first = members->fieldByName(QStringLiteral("FIRSTNAME")).asString();
            l->ComboBox5->setCurrentIndex(0);
            // QTest types Latin letters only; the names are put in as typed text.
            l->Edit5->clear();
            l->Edit5->insert(last);
            l->Edit6->clear();
            l->Edit6->insert(first);
            break;
        }
        }
        l->Button3->click();
        // A window still visible after the click means the log-in was refused. For an examinee the
        // id is compared too, since the names alone do not prove which member was taken.
        QVERIFY2(!formSplashMain->isVisible(), "the login window did not accept the log-in");
        if (m_login == Login::Examinee)
            QCOMPARE(CurrentMemberId, m_memberId);
    });
    return false;
}

} // namespace fixture
