// The login and registration window against a fresh copy of the shipped program database:
// the role switch, the examinee's find-or-register, the administrator's password, Enter on
// the controls that log in, the language buttons, centring, the web page and the ways out.
#include "Browser.h"
#include "Messages.h"
#include "Notices.h"
#include "MsgBox.h"
#include "admin/unitUserData.h"
#include "support/TestEnv.h"
#include "testing/unitSplashMain.h"
#include "ui_formSplashMain.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

QString scalar(const QString &sql)
{
    FbQuery *q = dtmdFireBird->Query;
    // The query is shared, so it may still be open from an earlier statement; it is closed before
    // the new text runs and again after the value is read.
    if (q->isOpen())
        q->close();
    q->execute(sql);
    const QString v = q->eof() ? QStringLiteral("<none>") : (q->field(0).isNull() ? QStringLiteral("<null>") : q->field(0).asString());
    q->close();
    return v;
}

// Tests take this count before acting and compare it afterwards, never with a fixed number,
// because examinees registered by earlier tests stay in the database.
int memberCount()
{
    return scalar(QStringLiteral("select count(*) from tsmember")).toInt();
}

// A control of the main window itself by its design name.
template<class T>
T *mainControl(const char *name)
{
    // findChildren searches the whole object tree, and the login window is a child of the main
    // window, so a login control of the same name would be found too. The window() check in the
    // loop drops it.
    const auto found = formUserData->findChildren<T *>(QString::fromLatin1(name));
    for (T *w : found)
        if (w->window() == formUserData)
            return w;
    // The callers in this file use the result without testing it, so a control renamed in the
    // design shows up as a null pointer there.
    return nullptr;
}

// What the main window shows of the role-specific controls.
struct RoleView
{
    // One flag per control, true when it is shown: two tabs, one panel and one button. The order
    // matters, since the constants below and roleView() fill the struct by position.
    bool connectionTab, serverTab, reportPanel, settingsButton;
    // QCOMPARE needs this to compare two views as a whole.
    bool operator==(const RoleView &o) const
    {
        return connectionTab == o.connectionTab && serverTab == o.serverTab && reportPanel == o.reportPanel
               && settingsButton == o.settingsButton;
    }
};
// The two views differ in all four flags, so a test that starts in one and expects the other fails
// if even a single control was left unswitched.
const RoleView kExamineeView{true, false, false, false};
const RoleView kAdminView{false, true, true, true};

// QCOMPARE finds this overload through the argument's namespace and prints its text when two views
// differ. Qt Test frees the returned string with delete[], which is why it is made with qstrdup.
char *toString(const RoleView &v)
{
    return qstrdup(QStringLiteral("connection %1 server %2 reports %3 settings %4")
                       .arg(v.connectionTab).arg(v.serverTab).arg(v.reportPanel).arg(v.settingsButton).toUtf8().constData());
}

// Reads the state from the widgets' own flags. isHidden() is used rather than isVisible() because
// the latter is also false for a control whose window is not on screen, and these tests never show
// the main window.
RoleView roleView()
{
    auto *pages = mainControl<QTabWidget>("sPageControl1");
    return {pages->isTabVisible(pages->indexOf(mainControl<QWidget>("tbshConnection"))),
            pages->isTabVisible(pages->indexOf(mainControl<QWidget>("tbshServer"))),
            !mainControl<QWidget>("sPanel3")->isHidden(), !mainControl<QWidget>("SpeedButton4")->isHidden()};
}

// Puts the main window into a known view before a log-in. Tests choose the view opposite to the
// one a successful log-in should give, so a log-in that changes nothing cannot pass.
void setRoleView(const RoleView &v)
{
    auto *pages = mainControl<QTabWidget>("sPageControl1");
    pages->setTabVisible(pages->indexOf(mainControl<QWidget>("tbshConnection")), v.connectionTab);
    pages->setTabVisible(pages->indexOf(mainControl<QWidget>("tbshServer")), v.serverTab);
    mainControl<QWidget>("sPanel3")->setVisible(v.reportPanel);
    mainControl<QWidget>("SpeedButton4")->setVisible(v.settingsButton);
}

// A result no way out of the window sets, to tell "left open" from Rejected.
const int kNoResult = 42;

// Compared as text with ids read back from the database. It holds digits and no letters, so the
// letter case in which an id is written cannot affect the comparison.
const QString kStoredId = QStringLiteral("77777777-0000-4000-8000-000000000001");

} // namespace

// The tests run in the order of their declaration and share one database and one login window.
// Controls and globals are reset between them by init(), but stored rows are not, so a new test
// must allow for members left by those before it.
class TestLogin : public QObject
{
    Q_OBJECT
public:
    explicit TestLogin(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formShowFillsLists_data();
    void formShowFillsLists();
    void roleSwitchKeepsTypedNames();
    void missingNames_data();
    void missingNames();
    void adminPassword_data();
    void adminPassword();
    void returningExaminee_data();
    void returningExaminee();
    void newExaminee_data();
    void newExaminee();
    void registrationFailureKeepsWindowOpen();
    void unstorableNames_data();
    void unstorableNames();
    void namesTakeAtMost66Characters();
    void enterKey_data();
    void enterKey();
    void enterClosingMessageBoxDoesNotLogInAgain();
    void languageButtons_data();
    void languageButtons();
    void centring_data();
    void centring();
    void pictureOpensWebPage_data();
    void pictureOpensWebPage();
    void waysOut_data();
    void waysOut();

private:
    // Goes through the global window on each call, so it is valid only between initTestCase() and
    // cleanupTestCase().
    Ui::formSplashMain *ui() const { return formSplashMain->ui(); }
    void showWindow();

    // Held by reference: the environment must outlive the test object, which main() ensures by
    // declaring it first.
    TestEnv &m_env;
};

// Builds the program's global forms and data module by hand, connects to a private copy of the
// database and stores two members for the tests to find. The steps depend on each other: folders
// before the copy, the copy before the connection, the main window before the login window that it
// owns.
void TestLogin::initTestCase()
{
    LangInitialization();
    SettingsInitialization();
    AppDir = TestEnv::buildDir() + QLatin1Char('/');   // the shipped language files
    // The trailing slash is part of the value, because file names are appended to the folder
    // directly, as in the working path below.
    DataDir = m_env.root() + QStringLiteral("/data/Velmora5/");
    QDir().mkpath(DataDir);
    CurrentLanguage = QStringLiteral("Russian");

    // The working database is already in the data folder, so the connection opens it.
    const QString shipped = TestEnv::buildDir() + QStringLiteral("/ostrel.dat");
    QVERIFY2(QFileInfo::exists(shipped), qPrintable(shipped));
    // The copy is named after the running executable without its last suffix: an executable called
    // tst_login would get tst_login.dat in the data folder.
    const QString working = DataDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
    QVERIFY(QFile::copy(shipped, working));
    // QFile::copy carries the permissions over, so a read-only shipped file would give a read-only
    // copy, and the tests need to store members in it.
    QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    formUserData = new TformUserData;
    formSplashMain = new TformSplashMain(formUserData);
    formConnector = new TformConnector;
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    formLang = new TformLang;

    // Message boxes are answered automatically, so that a log-in which reports something returns
    // to the test instead of waiting for a user. Tests read what was reported from
    // MsgBox::shown().
    MsgBox::setAutoAnswer(true);
    // Addresses are recorded instead of being opened, and pictureOpensWebPage() reads them back.
    Browser::setCapture(true);
    QCOMPARE(ConnectDatabase(), 0);
    FbQuery *q = dtmdFireBird->Query;
    q->execute(QStringLiteral("insert into tsmember (id, lastname, firstname, passwd, regionid, categoryid) values "
                              "(char_to_uuid('%1'), 'Сейткали', 'Айгерим', '', "
                              "char_to_uuid('248EA845-EA80-49BA-BC47-11657A58525F'), "
                              "char_to_uuid('A49BCA10-D797-4720-B623-AE32F66A129F'))").arg(kStoredId));
    q->close();
    // Listed after the examinee above, so finding her moves the member list.
    q->execute(QStringLiteral("insert into tsmember (id, lastname, firstname, passwd) values "
                              "(char_to_uuid('77777777-0000-4000-8000-000000000002'), 'Ямщиков', 'Борис', '')"));
    q->close();
    // Called after both inserts, so the two members are already stored when the lists are opened.
    OpenMemberLists();
}

// Each global is set to null after its object is gone. The login window is not deleted by itself:
// its parent has already destroyed it, and a second delete would free it twice.
void TestLogin::cleanupTestCase()
{
    delete formLang;
    formLang = nullptr;
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formUserData;   // owns the login window
    formUserData = nullptr;
    formSplashMain = nullptr;
    LangFinalization();
}

// Runs before each test and each data row, and newExaminee() also calls it by hand between its two
// log-ins. The current language and the chosen region and category are not reset here, so a test
// that depends on them sets them itself.
void TestLogin::init()
{
    // "X" is neither an id nor the empty value an administrator's log-in leaves, so finding it
    // afterwards proves that no log-in changed the current member.
    CurrentMemberId = QStringLiteral("X");
    MsgBox::clearShown();
    Browser::clearOpened();
    formSplashMain->setResult(kNoResult);
    ui()->ComboBox5->setCurrentIndex(0);
    ui()->Edit5->clear();
    ui()->Edit6->clear();
    ui()->Edit1->clear();
}

// Runs after failed tests too. Hiding the window makes the next showWindow() a real showing, which
// fills the lists again.
void TestLogin::cleanup()
{
    formSplashMain->hide();
}

// Waits until the window is really on screen, since the tests go on to set focus and send keys and
// mouse clicks to it.
void TestLogin::showWindow()
{
    formSplashMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(formSplashMain));
}

// Every showing replaces the design lines with the database's, keeping the selected line
// by position when the new list has it.
void TestLogin::formShowFillsLists_data()
{
    QTest::addColumn<int>("categoryBefore");
    QTest::addColumn<int>("categoryAfter");
    QTest::newRow("design start line") << -1 << 4;
    QTest::newRow("line beyond the new list") << 10 << 0;
}

void TestLogin::formShowFillsLists()
{
    QFETCH(int, categoryBefore);
    QFETCH(int, categoryAfter);
    // A window of its own for each row: the shared one keeps the database's lines after its first
    // showing, so the 11 design lines could not be checked on it.
    TformSplashMain w(formUserData);
    QCOMPARE(w.ui()->ComboBox2->count(), 11);   // design lines
    if (categoryBefore >= 0)
        w.ui()->ComboBox2->setCurrentIndex(categoryBefore);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.ui()->ComboBox1->count(), 20);
    QCOMPARE(w.ui()->ComboBox1->currentIndex(), 0);
    QCOMPARE(w.ui()->ComboBox1->currentText(), QStringLiteral("01 - область Абай"));
    QCOMPARE(w.ui()->ComboBox2->count(), 7);
    QCOMPARE(w.ui()->ComboBox2->currentIndex(), categoryAfter);
    // Asks the window for its focus widget rather than the application, so the check does not
    // depend on the window being the active one.
    QCOMPARE(w.focusWidget(), w.ui()->Edit5);
}

// Switches to the administrator and back. The names panel and the password controls must swap each
// time, and the names typed before must survive being hidden.
void TestLogin::roleSwitchKeepsTypedNames()
{
    showWindow();
    ui()->Edit5->setText(QStringLiteral("Петров"));
    ui()->Edit6->setText(QStringLiteral("Олег"));
    ui()->ComboBox5->setCurrentIndex(1);
    QVERIFY(ui()->Panel2->isHidden());
    QVERIFY(!ui()->Edit1->isHidden());
    QVERIFY(!ui()->Label1->isHidden());
    ui()->ComboBox5->setCurrentIndex(0);
    QVERIFY(!ui()->Panel2->isHidden());
    QVERIFY(ui()->Edit1->isHidden());
    QVERIFY(ui()->Label1->isHidden());
    QCOMPARE(ui()->Edit5->text(), QStringLiteral("Петров"));
    QCOMPARE(ui()->Edit6->text(), QStringLiteral("Олег"));
}

// The blank rows hold only spaces and a tab, so they count as missing only if names are trimmed
// before the check.
void TestLogin::missingNames_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("no last name") << QString() << QStringLiteral("Иван");
    QTest::newRow("no first name") << QStringLiteral("Иванов") << QString();
    QTest::newRow("blank last name") << QStringLiteral("   ") << QStringLiteral("Иван");
    QTest::newRow("blank first name") << QStringLiteral("Иванов") << QStringLiteral(" \t ");
}

// Whichever name is missing, the same single message appears and nothing else changes: the window
// stays open, no member is stored and the current one is untouched.
void TestLogin::missingNames()
{
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    showWindow();
    const int before = memberCount();
    ui()->Edit5->setText(lastName);
    ui()->Edit6->setText(firstName);
    formSplashMain->Button3Click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown()[0].text, GlobalTexts.value(QStringLiteral("UserNoFam")));
    QCOMPARE(MsgBox::shown()[0].caption, GlobalTexts.value(QStringLiteral("Attention")));
    // Compared as int so that a failure prints both numbers.
    QCOMPARE(int(MsgBox::shown()[0].icon), int(MsgBox::Icon::Information));
    QVERIFY(formSplashMain->isVisible());
    QCOMPARE(CurrentMemberId, QStringLiteral("X"));
    QCOMPARE(memberCount(), before);
    // The text is still as typed, with its blanks: trimming applies to the value that is checked,
    // not to the edit.
    QCOMPARE(ui()->Edit5->text(), lastName);
}

// Unlike names, the password is matched exactly: letter case and surrounding blanks count, and
// neither a prefix nor an empty text is enough.
void TestLogin::adminPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exact") << QStringLiteral("qelvo584") << true;
    QTest::newRow("other case") << QStringLiteral("QELVO584") << false;
    QTest::newRow("trailing blank") << QStringLiteral("qelvo584 ") << false;
    QTest::newRow("leading blank") << QStringLiteral(" qelvo584") << false;
    QTest::newRow("prefix") << QStringLiteral("qelvo58") << false;
    QTest::newRow("empty") << QString() << false;
}

// Starts in the examinee's view, so an accepted password must switch all four controls and a
// refused one must leave them alone.
void TestLogin::adminPassword()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    setRoleView(kExamineeView);
    showWindow();
    ui()->ComboBox5->setCurrentIndex(1);
    ui()->Edit1->setText(password);
    formSplashMain->Button3Click();
    if (accepted) {
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(formSplashMain->result(), int(QDialog::Accepted));
        QVERIFY(!formSplashMain->isVisible());
        // An administrator has no member record, so the id becomes empty rather than keeping the
        // "X" from init().
        QCOMPARE(CurrentMemberId, QString());
        QCOMPARE(roleView(), kAdminView);
    } else {
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown()[0].text, GlobalTexts.value(QStringLiteral("UserNoPass")));
        QCOMPARE(MsgBox::shown()[0].caption, GlobalTexts.value(QStringLiteral("Attention")));
        QCOMPARE(int(MsgBox::shown()[0].icon), int(MsgBox::Icon::Information));
        QVERIFY(formSplashMain->isVisible());
        QCOMPARE(ui()->Edit1->text(), password);
        QCOMPARE(CurrentMemberId, QStringLiteral("X"));
        QCOMPARE(roleView(), kExamineeView);
    }
}

// A stored examinee is found by last and first name alone, trimmed and in any letter case;
// the region and category chosen then change nothing.
void TestLogin::returningExaminee_data()
{
    // In the last row both names differ in case from the stored ones, one all in capitals and the
    // other all in small letters, so each column's comparison is tested.
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("as stored") << QStringLiteral("Сейткали") << QStringLiteral("Айгерим");
    QTest::newRow("blanks around") << QStringLiteral("  Сейткали ") << QStringLiteral("\tАйгерим  ");
    QTest::newRow("capitals") << QStringLiteral("СЕЙТКАЛИ") << QStringLiteral("айгерим");
}

void TestLogin::returningExaminee()
{
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    setRoleView(kAdminView);
    showWindow();
    const int before = memberCount();
    // Moves the member list away from the expected examinee, so the ID check below passes only if
    // the log-in itself moved the list to her.
    dtmdFireBird->fbtbMember->last();
    ui()->Edit5->setText(lastName);
    ui()->Edit6->setText(firstName);
    // Lines chosen on purpose to differ from what is stored, to show that logging in again does
    // not update the record.
    ui()->ComboBox1->setCurrentIndex(7);
    ui()->ComboBox2->setCurrentIndex(3);
    formSplashMain->Button3Click();
    QVERIFY(MsgBox::shown().isEmpty());
    QCOMPARE(formSplashMain->result(), int(QDialog::Accepted));
    QCOMPARE(CurrentMemberId, kStoredId);
    QCOMPARE(memberCount(), before);
    QCOMPARE(dtmdFireBird->fbtbMember->fieldByName(QStringLiteral("ID")).asString(), kStoredId);
    QCOMPARE(scalar(QStringLiteral("select uuid_to_char(regionid) from tsmember where id = char_to_uuid('%1')").arg(kStoredId)),
             QStringLiteral("248EA845-EA80-49BA-BC47-11657A58525F"));
    QCOMPARE(roleView(), kExamineeView);
}

// A new examinee is stored under the trimmed names with the region and category shown,
// gets a fresh id and is found again on the next log-in, typed in another letter case.
void TestLogin::newExaminee_data()
{
    // Each row pairs the lines to choose with the ids that must be stored for them. Region 19 is
    // the last of the 20 lines and category 6 the last of the 7, so both ends of the lists are
    // covered.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("region");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("regionId");
    QTest::addColumn<QString>("categoryId");
    QTest::newRow("russian lists") << QStringLiteral("Russian") << QStringLiteral("  Жумабаев ") << QStringLiteral(" Ерлан")
                                   << 2 << 4 << QStringLiteral("5BC1E0A8-F666-4E59-A927-CA4F3BCC4A2C")
                                   << QStringLiteral("413F179B-006B-4958-A6E0-DF653480A76F");
    QTest::newRow("kazakh lists") << QStringLiteral("Kazakh") << QStringLiteral("Нұрланова") << QStringLiteral("Әсем  ")
                                  << 19 << 0 << QStringLiteral("78D4BD7E-9C22-470F-AF23-FBFF4E23FB4B")
                                  << QStringLiteral("A49BCA10-D797-4720-B623-AE32F66A129F");
    // An apostrophe ends a text literal in SQL, so this name is stored correctly only if it
    // reaches the engine as a value or is escaped.
    QTest::newRow("apostrophe in name") << QStringLiteral("Russian") << QStringLiteral("О'Коннор") << QStringLiteral("Шон")
                                        << 0 << 6 << QStringLiteral("248EA845-EA80-49BA-BC47-11657A58525F")
                                        << QStringLiteral("11D3CCCB-CE67-4CD0-9150-095E7C7584F9");
    // The longest names the edits take, in letters of two and of four bytes.
    QTest::newRow("66 characters") << QStringLiteral("Russian") << QString(66, QChar(0x0416)) << QString(66, QChar(0x04D8))
                                   << 0 << 4 << QStringLiteral("248EA845-EA80-49BA-BC47-11657A58525F")
                                   << QStringLiteral("413F179B-006B-4958-A6E0-DF653480A76F");
    // A high surrogate followed by a low one forms a single valid character, so these names are
    // accepted, in contrast to the rows of unstorableNames_data().
    QTest::newRow("pairs of surrogates") << QStringLiteral("Russian") << QStringLiteral("Ли\U0001D538") << QStringLiteral("\U0001F600 Ян")
                                         << 0 << 4 << QStringLiteral("248EA845-EA80-49BA-BC47-11657A58525F")
                                         << QStringLiteral("413F179B-006B-4958-A6E0-DF653480A76F");
}

// A name the engine cannot keep as typed is refused before anything is stored; the edits
// take no more characters than the database keeps.
void TestLogin::unstorableNames_data()
{
    // A surrogate without its partner is not a character and has no valid UTF-8 form. The rows put
    // the bad unit in either name, alone or after a good letter, and the last one has both halves
    // in the wrong order.
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("lone high surrogate") << QStringLiteral("Ким") << QString(QChar(0xD835));
    QTest::newRow("lone low surrogate") << (QStringLiteral("Ан") + QChar(0xDC00)) << QStringLiteral("Ли");
    QTest::newRow("swapped pair") << (QString(QChar(0xDE00)) + QChar(0xD83D)) << QStringLiteral("Ли");
}

// The refusal has a message of its own, different from the one for missing names. Nothing is
// stored and the typed text stays in the edit.
void TestLogin::unstorableNames()
{
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    showWindow();
    const int before = memberCount();
    ui()->Edit5->setText(lastName);
    ui()->Edit6->setText(firstName);
    formSplashMain->Button3Click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().at(0).text, Notices::Text("NameBadChars"));
    QCOMPARE(memberCount(), before);
    QVERIFY(formSplashMain->result() != int(QDialog::Accepted));
    QCOMPARE(ui()->Edit6->text(), firstName);
}

// Covers both ways text enters an edit: typed key by key in one, set at once in the other. In
// both, 67 characters are cut to 66.
void TestLogin::namesTakeAtMost66Characters()
{
    showWindow();
    ui()->Edit5->setFocus();
    QTest::keyClicks(ui()->Edit5, QString(67, QLatin1Char('a')));
    QCOMPARE(ui()->Edit5->text().size(), 66);
    ui()->Edit6->setText(QString(67, QLatin1Char('b')));
    QCOMPARE(ui()->Edit6->text().size(), 66);
}

// Registers an examinee, reads the stored row back column by column, then logs in again to show
// that the same row is found instead of a second one being added.
void TestLogin::newExaminee()
{
    QFETCH(QString, language);
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(int, region);
    QFETCH(int, category);
    QFETCH(QString, regionId);
    QFETCH(QString, categoryId);
    CurrentLanguage = language;
    setRoleView(kAdminView);
    showWindow();
    const int before = memberCount();
    ui()->Edit5->setText(lastName);
    ui()->Edit6->setText(firstName);
    ui()->ComboBox1->setCurrentIndex(region);
    ui()->ComboBox2->setCurrentIndex(category);
    formSplashMain->Button3Click();
    // Put back before the first check, because a failed check leaves the function at once and
    // later tests would run in the row's language.
    CurrentLanguage = QStringLiteral("Russian");

    QVERIFY(MsgBox::shown().isEmpty());
    QCOMPARE(formSplashMain->result(), int(QDialog::Accepted));
    const QString id = CurrentMemberId;
    // The id must be in capitals with dashes, the form uuid_to_char returns, since ids are
    // compared as plain text elsewhere.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")).match(id).hasMatch());
    QCOMPARE(memberCount(), before + 1);
    // Selecting by the new id ties all four checks below to the row just added, whatever other
    // members exist.
    const QString where = QStringLiteral(" from tsmember where id = char_to_uuid('%1')").arg(id);
    QCOMPARE(scalar(QStringLiteral("select lastname") + where), lastName.trimmed());
    QCOMPARE(scalar(QStringLiteral("select firstname") + where), firstName.trimmed());
    QCOMPARE(scalar(QStringLiteral("select uuid_to_char(regionid)") + where), regionId);
    QCOMPARE(scalar(QStringLiteral("select uuid_to_char(categoryid)") + where), categoryId);
    // The member list must also stand on the new row, as it does for a returning examinee.
    QCOMPARE(dtmdFireBird->fbtbMember->fieldByName(QStringLiteral("ID")).asString(), id);
    QCOMPARE(roleView(), kExamineeView);

    // The next log-in with the same names, in capitals, finds the new examinee.
    init();
    // The successful log-in closed the window, so it has to be shown again before the second one.
    showWindow();
    ui()->Edit5->setText(lastName.trimmed().toUpper());
    ui()->Edit6->setText(firstName.trimmed().toUpper());
    formSplashMain->Button3Click();
    QCOMPARE(CurrentMemberId, id);
    // Still one more than at the start: the second log-in found the member and did not register
    // anyone.
    QCOMPARE(memberCount(), before + 1);
}

// An engine error while registering reaches the caller; the window stays open with what
// was typed and does not report a log-in.
void TestLogin::registrationFailureKeepsWindowOpen()
{
    showWindow();
    const int before = memberCount();
    // Longer than the stored column: the edit never takes it from the user; with its limit
    // lifted here, the engine's refusal is what happens.
    const QString tooLong(80, QLatin1Char('Z'));
    // setText() also cuts at the edit's maximum length, so without this the 80 letters would
    // arrive as 66 and be stored without an error.
    ui()->Edit5->setMaxLength(32767);
    ui()->Edit5->setText(tooLong);
    ui()->Edit6->setText(QStringLiteral("Иван"));
    // The handler is called directly rather than by a click, so the exception comes straight back
    // to the test and does not have to cross Qt's event loop.
    QVERIFY_THROWS_EXCEPTION(std::exception, formSplashMain->Button3Click());
    QVERIFY(formSplashMain->isVisible());
    QCOMPARE(formSplashMain->result(), kNoResult);
    QCOMPARE(ui()->Edit5->text(), tooLong);
    QCOMPARE(memberCount(), before);
    // The window is shared, and namesTakeAtMost66Characters() runs later and relies on this limit.
    ui()->Edit5->setMaxLength(66);
}

// Enter logs in from the first-name field, both lists, the role box and the password field;
// not from the last-name field. The log-in runs here into its missing-input message.
void TestLogin::enterKey_data()
{
    // An empty message means that the key must not start a log-in. Both Enter keys are covered:
    // Key_Return is the main one and Key_Enter the one on the keypad.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    const QString noFam = QStringLiteral("UserNoFam");
    const QString noPass = QStringLiteral("UserNoPass");
    QTest::newRow("last name") << QStringLiteral("Edit5") << 0 << int(Qt::Key_Return) << QString();
    QTest::newRow("first name") << QStringLiteral("Edit6") << 0 << int(Qt::Key_Return) << noFam;
    QTest::newRow("first name, keypad") << QStringLiteral("Edit6") << 0 << int(Qt::Key_Enter) << noFam;
    QTest::newRow("region") << QStringLiteral("ComboBox1") << 0 << int(Qt::Key_Return) << noFam;
    QTest::newRow("category") << QStringLiteral("ComboBox2") << 0 << int(Qt::Key_Return) << noFam;
    QTest::newRow("role") << QStringLiteral("ComboBox5") << 0 << int(Qt::Key_Return) << noFam;
    QTest::newRow("role, administrator") << QStringLiteral("ComboBox5") << 1 << int(Qt::Key_Return) << noPass;
    QTest::newRow("password") << QStringLiteral("Edit1") << 1 << int(Qt::Key_Return) << noPass;
    QTest::newRow("password, other key") << QStringLiteral("Edit1") << 1 << int(Qt::Key_Space) << QString();
}

// init() has left the names and the password empty, so a log-in can be recognised by its message
// and neither closes the window nor stores anyone.
void TestLogin::enterKey()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(int, key);
    QFETCH(QString, message);
    showWindow();
    ui()->ComboBox5->setCurrentIndex(role);
    QWidget *w = formSplashMain->findChild<QWidget *>(control);
    QVERIFY(w);
    w->setFocus();
    // keyClick sends a press and then a release, so the test holds whichever of the two the
    // control reacts to.
    QTest::keyClick(w, Qt::Key(key));
    if (message.isEmpty()) {
        QVERIFY(MsgBox::shown().isEmpty());
    } else {
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown()[0].text, GlobalTexts.value(message));
    }
    QVERIFY(formSplashMain->isVisible());
}

// The Enter that closes the message box is released over the login window; that release
// must not run the log-in again (which would show the box again, without end).
void TestLogin::enterClosingMessageBoxDoesNotLogInAgain()
{
    showWindow();
    ui()->Edit6->setFocus();
    // A real box is needed here, because the case depends on a modal window taking the key press.
    MsgBox::setAutoAnswer(false);
    int boxesClosed = 0;
    QTimer closer;
    closer.setInterval(20);
    // The box runs its own event loop inside the log-in call, so the test's next line is not
    // reached while it is open. The timer still fires in that loop, and this handler finds the
    // box, counts it and closes it.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++boxesClosed;
            // Only the press is sent, and it is enough to close the box. The matching release is
            // sent to the login window below, as happens when the box is gone before the key comes
            // up.
            QTest::keyPress(box, Qt::Key_Return);
        }
    });
    closer.start();
    QTest::keyPress(ui()->Edit6, Qt::Key_Return);
    QTest::keyRelease(ui()->Edit6, Qt::Key_Return);   // log-in: the box opens and is closed
    QTest::keyRelease(ui()->Edit6, Qt::Key_Return);   // the release of the Enter that closed it
    // Five timer periods of 20 ms, time enough for a box that opens late to be closed and counted.
    QTest::qWait(100);
    closer.stop();
    // Restored before the checks, since a failed one would leave the function and later tests
    // would then wait on real boxes.
    MsgBox::setAutoAnswer(true);
    // Two independent counts: boxes the timer closed on screen, and messages the program asked
    // for.
    QCOMPARE(boxesClosed, 1);
    QCOMPARE(MsgBox::shown().size(), 1);

    // A fresh Enter logs in again.
    QTest::keyClick(ui()->Edit6, Qt::Key_Return);
    // This release has a press of its own, so the log-in runs and the recorded messages rise from
    // one to two.
    QCOMPARE(MsgBox::shown().size(), 2);
}

// A language button refills both lists in the new language at once, keeping the lines by
// position; the window's captions follow when the language message arrives, and the role
// stays as chosen.
void TestLogin::languageButtons_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("regionLine");
    QTest::addColumn<QString>("categoryLine");
    QTest::addColumn<QString>("roleItem");
    QTest::newRow("russian, administrator") << QStringLiteral("Russian") << 1 << QStringLiteral("04 - Алматинская область")
                                            << QStringLiteral("06 - Учащиеся школ") << QStringLiteral("Администратор тестирования");
    QTest::newRow("kazakh, administrator") << QStringLiteral("Kazakh") << 1 << QStringLiteral("04 - Алматы облысы")
                                           << QStringLiteral("06 - Мектеп оқушылары") << QStringLiteral("Тестілеу әкімшісі");
    QTest::newRow("kazakh, examinee") << QStringLiteral("Kazakh") << 0 << QStringLiteral("04 - Алматы облысы")
                                      << QStringLiteral("06 - Мектеп оқушылары") << QStringLiteral("Тестілеуге қатысушы");
    QTest::newRow("russian, examinee") << QStringLiteral("Russian") << 0 << QStringLiteral("04 - Алматинская область")
                                       << QStringLiteral("06 - Учащиеся школ") << QStringLiteral("Участник тестирования");
}

void TestLogin::languageButtons()
{
    QFETCH(QString, language);
    QFETCH(int, role);
    QFETCH(QString, regionLine);
    QFETCH(QString, categoryLine);
    QFETCH(QString, roleItem);
    // Start from the other language.
    CurrentLanguage = language == QLatin1String("Kazakh") ? QStringLiteral("Russian") : QStringLiteral("Kazakh");
    // Shown after the language is set, so the lists start out in the other language and the click
    // has something to change.
    showWindow();
    ui()->ComboBox5->setCurrentIndex(role);
    ui()->ComboBox1->setCurrentIndex(3);
    ui()->ComboBox2->setCurrentIndex(5);
    ui()->Edit5->setText(QStringLiteral("Ким"));

    QToolButton *button = language == QLatin1String("Kazakh") ? ui()->btbtLangKz : ui()->btbtLangRu;
    QTest::mouseClick(button, Qt::LeftButton);
    // From here to the posted message, the checks prove what the click does at once, before any
    // event is delivered.
    QCOMPARE(CurrentLanguage, language);
    QCOMPARE(ui()->ComboBox1->currentIndex(), 3);
    QCOMPARE(ui()->ComboBox1->currentText(), regionLine);
    QCOMPARE(ui()->ComboBox1->count(), 20);
    QCOMPARE(ui()->ComboBox2->currentIndex(), 5);
    QCOMPARE(ui()->ComboBox2->currentText(), categoryLine);

    // Delivers just the language message waiting for this window, without running the event loop,
    // so the captions are checked right after that one step.
    QCoreApplication::sendPostedEvents(formSplashMain, WM_LANGCHANGE);
    // The role box gets new texts as well, and its chosen line must survive that; the panel and
    // password checks then confirm that the matching controls are still the ones shown.
    QCOMPARE(ui()->ComboBox5->currentIndex(), role);
    QCOMPARE(ui()->ComboBox5->itemText(role), roleItem);
    QCOMPARE(ui()->Panel2->isHidden(), role != 0);
    QCOMPARE(ui()->Edit1->isHidden(), role == 0);
    QCOMPARE(ui()->ComboBox1->currentText(), regionLine);
    QCOMPARE(ui()->Edit5->text(), QStringLiteral("Ким"));
    CurrentLanguage = QStringLiteral("Russian");
}

// The frame stays centred on the window's outer size: half the free width and height, one
// pixel further up and left, truncated toward zero when the window is smaller than the frame.
void TestLogin::centring_data()
{
    // The frame is 698 by 503. For 1024 by 700: 326 / 2 - 1 = 162 and 197 / 2 - 1 = 97. For 500 by
    // 400: -198 / 2 - 1 = -100 and -103 / 2 - 1 = -52, where -51.5 becomes -51; rounding down
    // would give -53.
    QTest::addColumn<QSize>("outerSize");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("wide") << QSize(1024, 700) << QPoint(162, 97);
    QTest::newRow("odd free space") << QSize(1001, 600) << QPoint(150, 47);
    QTest::newRow("smaller than the frame") << QSize(500, 400) << QPoint(-100, -52);
}

void TestLogin::centring()
{
    QFETCH(QSize, outerSize);
    QFETCH(QPoint, topLeft);
    showWindow();
    // A maximised window would not take the size asked for, so it is returned to its normal state
    // first.
    formSplashMain->setWindowState(Qt::WindowNoState);
    // resize() sets the size without title bar and borders, while the table gives outer sizes. The
    // difference between the two is measured here and subtracted.
    const QSize border = formSplashMain->frameGeometry().size() - formSplashMain->size();
    formSplashMain->resize(outerSize - border);
    // The window system may apply the new size later, so this check is repeated until it holds or
    // times out.
    QTRY_COMPARE(formSplashMain->frameGeometry().size(), outerSize);
    QCOMPARE(ui()->Panel7->pos(), topLeft);
    // The frame is moved but never stretched, even when the window is smaller than it.
    QCOMPARE(ui()->Panel7->size(), QSize(698, 503));
}

// The second row guards against the whole window reacting to clicks: one on the login frame must
// open nothing.
void TestLogin::pictureOpensWebPage_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");
    QTest::newRow("picture") << QStringLiteral("Image2") << true;
    QTest::newRow("login frame") << QStringLiteral("Panel7") << false;
}

void TestLogin::pictureOpensWebPage()
{
    QFETCH(QString, target);
    QFETCH(bool, opens);
    showWindow();
    auto *w = formSplashMain->findChild<QWidget *>(target);
    QVERIFY(w);
    // The point is relative to the clicked widget, near its top left corner.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    if (opens)
        QCOMPARE(Browser::opened(), QList<QUrl>({QUrl(QStringLiteral("https://ostrel.example.org"))}));
    else
        QVERIFY(Browser::opened().isEmpty());
    QVERIFY(formSplashMain->isVisible());
}

// Only the exit button and the close box leave without logging in; nobody is registered.
void TestLogin::waysOut_data()
{
    // Escape normally closes a Qt dialog, so its row shows that this window must keep overriding
    // that default.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("exit button") << QStringLiteral("exit") << true;
    QTest::newRow("close box") << QStringLiteral("close") << true;
    QTest::newRow("escape") << QStringLiteral("escape") << false;
}

void TestLogin::waysOut()
{
    QFETCH(QString, way);
    QFETCH(bool, leaves);
    showWindow();
    // Both names are then filled in completely, so a way out that ran the log-in by mistake would
    // register a member and raise this count.
    const int before = memberCount();
    ui()->Edit5->setText(QStringLiteral("Ахметов"));
    ui()->Edit6->setText(QStringLiteral("Даулет"));
    if (way == QLatin1String("exit"))
        QTest::mouseClick(ui()->SpeedButton18, Qt::LeftButton);
    else if (way == QLatin1String("close"))
        formSplashMain->close();
    else
        QTest::keyClick(ui()->Edit5, Qt::Key_Escape);
    QCOMPARE(formSplashMain->isVisible(), !leaves);
    // Leaving must set Rejected. When the window stays open, the value from init() must still be
    // there, which shows that no result was set at all.
    QCOMPARE(formSplashMain->result(), leaves ? int(QDialog::Rejected) : kNoResult);
    QCOMPARE(CurrentMemberId, QStringLiteral("X"));
    QCOMPARE(memberCount(), before);
}

// The environment is created before the application and, as the first local, destroyed after it
// and the test object. The return value is non-zero when a test fails, which is how a test runner
// learns of it.
int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TestLogin t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_login.moc"
