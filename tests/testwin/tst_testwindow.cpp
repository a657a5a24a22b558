// The test window while a test runs: the display of a group, the recording of a listening
// group, navigation, answering with its counters and line colours, and both clocks.
#include "TestWinFixture.h"

#include "Application.h"
#include "MsgBox.h"
#include "PieGauge.h"
#include "RadioGroup.h"
#include "audio/AudioOut.h"
#include "richtext/RichView.h"
#include "richtext/RichViewEdit.h"
#include "testing/SectionListDelegate.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Looks a child up by object name and type at any depth of the window. The result is null when
// either does not match, and the callers use it unchecked, so the names passed here have to follow
// the object names in the form.
template <class T> T *control(const char *name) { return formMain->findChild<T *>(QLatin1String(name)); }
// The number t is the place of the task within the group on screen, counted from 1, not its number
// in the section: when tasks 13 to 15 are shown, task 13 sits in sRadioGroup1.
RadioGroup *answerGroup(int t) { return formMain->findChild<RadioGroup *>(QStringLiteral("sRadioGroup%1").arg(t)); }
QListWidget *list(int s)
{
    // Section 1 belongs to sListBox2, so the list's number is one higher than the section's. s
    // must be 1, 2 or 3, as nothing checks the range.
    static const char *const names[] = {"sListBox2", "sListBox3", "sListBox4"};
    return control<QListWidget>(names[s - 1]);
}
QString label(const char *name) { return control<QLabel>(name)->text(); }

// An unreadable file gives an empty array, not an error. soundGroupPlaysOnce() therefore checks
// for emptiness before it relies on the bytes as a recording.
QByteArray tone()
{
    QFile f(TestEnv::buildDir() + QStringLiteral("/testdata/tone1s.mp3"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tasks and materials have to be added to the fixture before this call, because loadVariant()
// comes first and FormShow() then displays what was loaded. FormShow() is called by hand, since
// the window has been visible since initTestCase() and a further show() would send no show event.
void showTest()
{
    TestWinFixture::instance().loadVariant();
    formMain->FormShow();
}

// Where the window shows: section and group.
QPair<int, int> onScreen() { return {CurrentSection, Section(CurrentSection).CurrentTaskGroup}; }

// Rows count from 0 and groups from 1, so group 2 is row 1. The value -1 means that the list marks
// nothing, which is expected of the lists of the sections not on screen.
int selectedRow(int s)
{
    const auto items = list(s)->selectedItems();
    return items.isEmpty() ? -1 : list(s)->row(items.first());
}

} // namespace

class TstTestWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One window serves all the tests. It is sized and shown only here, and the tests refill it
    // through showTest().
    void initTestCase()
    {
        TestWinFixture::instance().init();
        formMain->resize(947, 751);
        formMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(formMain));
    }
    void cleanupTestCase() { TestWinFixture::instance().cleanup(); }
    void init() { TestWinFixture::instance().newVariant(); }
    // The window outlives each test, so the playback and both timers are stopped here. Otherwise a
    // late tick or the end of a recording could reach the window after init() has prepared the
    // next variant.
    void cleanup()
    {
        formMain->DSAudioOut1->Stop();
        formMain->Timer1->stop();
        formMain->Timer2->stop();
    }

    void header();
    void groupOfThreeTasks();
    void materialAreas();
    void soundGroupPlaysOnce();
    void undecodableRecordingEndsAsPlayed();
    void watchdogEndsASilentPlayback();
    void navigation_data();
    void navigation();
    void listClicks();
    void escStepsBackAndNeverCloses();
    void tabInQuestionViewGoesToNext_data();
    void tabInQuestionViewGoesToNext();
    void answeringAndCounters();
    void laterAnswerGroupsAddressTheirTasks();
    void testClockReadsElapsedTime();
    void testClockText_data();
    void testClockText();
    void groupClock();
};

void TstTestWindow::header()
{
    TestWinFixture::instance().addTask(1, 1, QString(), QStringLiteral("A"));
    showTest();
    QCOMPARE(label("sLabel9"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(label("sLabel10"), QStringLiteral("Abaeva Dana"));
    QVERIFY(formMain->windowTitle().endsWith(QStringLiteral(" - Abaeva Dana")));
    QVERIFY(formMain->windowState() & Qt::WindowMaximized);
    QCOMPARE(control<QLabel>("Image1")->toolTip(), TformSplashMain::MakerWebPage.toString());
    // A language change re-captions the window and keeps the name and the test's state.
    formMain->setWindowTitle(QStringLiteral("Caption"));
    // The caption set just before has no name in it, so the ending checked next can only come from
    // WMLangChange() building the title anew.
    formMain->WMLangChange();
    QVERIFY(formMain->windowTitle().endsWith(QStringLiteral(" - Abaeva Dana")));
    QCOMPARE(label("sLabel10"), QStringLiteral("Abaeva Dana"));
    QVERIFY(formMain->Timer2->isActive());
}

// Twelve tasks without material take up groups 1 to 12, and the three that share one material form
// group 13. That makes the number in the section (13) differ from the place in the group (1), so a
// mix-up of the two shows.
void TstTestWindow::groupOfThreeTasks()
{
    TestWinFixture &f = TestWinFixture::instance();
    for (int n = 1; n <= 12; ++n)
        f.addTask(1, n, QString(), QStringLiteral("A"), QStringLiteral("Q%1").arg(n));
    const QString m = f.addMaterial(QStringLiteral("text"), TestWinFixture::rtf(QStringLiteral("Read this.")));
    for (int n = 13; n <= 15; ++n)
        f.addTask(1, n, m, QStringLiteral("A"), QStringLiteral("Question %1").arg(n),
                  {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")},
                  QStringLiteral("End %1").arg(n));
    showTest();
    // Setting the position and decoding directly replaces twelve clicks on ">>".
    Section(1).CurrentTaskGroup = 13;
    formMain->DecodeShowTask(Section(1));

    // arg() replaces every %1 in the string, so n = 13 fills the task number, "Question 13" and
    // "End 13" in one call. Each task ends with an empty line, the last one included.
    QString expected;
    for (int n = 13; n <= 15; ++n)
        expected += QStringLiteral("%1. Question %1\nA) one\nB) two\nC) three\nD) four\nEnd %1\n\n").arg(n);
    const QString shown = control<RichViewEdit>("RichViewEdit1")->plainText();
    QCOMPARE(shown, expected);
    int lastTop = -1;
    // All 24 answer groups are checked, not just the three in use, since one left visible would
    // offer an answer to a task that is not there. The titles carry the number in the section: t =
    // 1 gives "13". lastTop starts at -1 so that a first group at y = 0 passes, and index -1 means
    // no option is chosen yet.
    for (int t = 1; t <= 24; ++t) {
        QCOMPARE(answerGroup(t)->isVisible(), t <= 3);
        if (t <= 3) {
            QCOMPARE(answerGroup(t)->title(), QString::number(12 + t));
            QVERIFY(answerGroup(t)->y() > lastTop);
            lastTop = answerGroup(t)->y();
            QCOMPARE(answerGroup(t)->itemIndex(), -1);
        }
    }
    QVERIFY(control<RichViewEdit>("RichViewEdit1")->ReadOnly());
    QCOMPARE(control<RichView>("RichView1")->plainText(), QStringLiteral("Read this."));
}

void TstTestWindow::materialAreas()
{
    TestWinFixture &f = TestWinFixture::instance();
    const QString text = f.addMaterial(QStringLiteral("text"), TestWinFixture::rtf(QStringLiteral("Text one")));
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    f.addTask(1, 2, text, QStringLiteral("A"));
    showTest();
    auto *view = control<RichView>("RichView1");
    auto *sound = control<QFrame>("panlSound");
    // The first group has no material, so both areas must be hidden. The step to group 2 then
    // proves that the text area appears for its own group alone and does not bring the sound panel
    // with it.
    QVERIFY(!view->isVisible());
    QVERIFY(!sound->isVisible());
    formMain->sBitBtn2Click();
    QVERIFY(view->isVisible());
    QVERIFY(!sound->isVisible());
    QCOMPARE(view->plainText(), QStringLiteral("Text one"));
    // The text area and the section lists start at their design sizes.
    QCOMPARE(view->height(), 140);
    QCOMPARE(control<QWidget>("sPanel6")->width(), 203);
}

// Tasks 1 and 2 share the recording and form group 1; task 3 forms group 2 and gives the
// navigation somewhere to go.
void TstTestWindow::soundGroupPlaysOnce()
{
    TestWinFixture &f = TestWinFixture::instance();
    const QByteArray mp3 = tone();
    QVERIFY(!mp3.isEmpty());
    const QString sound = f.addMaterial(QStringLiteral("sound"), mp3);
    f.addTask(1, 1, sound, QStringLiteral("A"), QStringLiteral("Listen"));
    f.addTask(1, 2, sound, QStringLiteral("B"));
    f.addTask(1, 3, QString(), QStringLiteral("C"));
    showTest();

    QVERIFY(formMain->audioPlaying());
    QVERIFY(control<QFrame>("panlSound")->isVisible());
    QCOMPARE(control<QProgressBar>("sProgressBar1")->maximum(), 1);
    // The limit for the two tasks of this group is 120 seconds, against 60 for the single task in
    // groupClock().
    QCOMPARE(label("sLabel1"), QStringLiteral("120"));
    QVERIFY(!formMain->Timer1->isActive());
    // Navigation is frozen while the recording plays.
    formMain->sBitBtn2Click();
    formMain->sListBoxClick(1, 1);
    // Both ">>" and the click on row 1 aim at group 2. The position and the marked row must stay
    // on group 1, so that the list does not point to a group that is not shown.
    QCOMPARE(onScreen(), qMakePair(1, 1));
    QCOMPARE(selectedRow(1), 0);
    QVERIFY(!Section(1).group(1).AudioPlayed);

    // The group clock starts at the end of the recording, counting from then.
    f.now += 30000;
    // The wait runs the event loop, through which the end of the playback is noticed. The 30
    // seconds just added to the fixture's clock fall within the playback.
    QTRY_VERIFY_WITH_TIMEOUT(!formMain->audioPlaying(), 10000);
    QVERIFY(Section(1).group(1).AudioPlayed);
    QVERIFY(formMain->Timer1->isActive());
    f.now += 2000;
    formMain->Timer1Timer();
    // The result is 2 and not 32: only the 2000 ms added after the recording ended count, while
    // the 30000 ms during it do not.
    QCOMPARE(Section(1).group(1).TimeSpent, 2);

    // Shown again later: nothing plays, the bar stands at 0, the clock goes on.
    formMain->sBitBtn2Click();
    QCOMPARE(onScreen(), qMakePair(1, 2));
    formMain->sBitBtn1Click();
    QCOMPARE(onScreen(), qMakePair(1, 1));
    QVERIFY(!formMain->audioPlaying());
    QCOMPARE(control<QProgressBar>("sProgressBar1")->value(), 0);
    QVERIFY(formMain->Timer1->isActive());
    // 120 less the 2 seconds spent leaves 118. The fixture's clock did not move during the trip to
    // group 2 and back, so the visit adds nothing.
    QCOMPARE(label("sLabel1"), QStringLiteral("118"));
}

// Bytes that cannot be decoded must still lead to the end state of a played recording. Navigation
// and the group clock wait for that end, so without it the examinee would be held on this group.
void TstTestWindow::undecodableRecordingEndsAsPlayed()
{
    TestWinFixture &f = TestWinFixture::instance();
    const QString sound = f.addMaterial(QStringLiteral("sound"), QByteArray("this is no recording at all"));
    f.addTask(1, 1, sound, QStringLiteral("A"));
    f.addTask(1, 2, QString(), QStringLiteral("A"));
    showTest();
    QTRY_VERIFY_WITH_TIMEOUT(Section(1).group(1).AudioPlayed, 5000);
    QVERIFY(!formMain->audioPlaying());
    QVERIFY(formMain->Timer1->isActive());
    formMain->sBitBtn2Click();
    QCOMPARE(onScreen(), qMakePair(1, 2));
}

void TstTestWindow::watchdogEndsASilentPlayback()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, f.addMaterial(QStringLiteral("sound"), tone()), QStringLiteral("A"));
    showTest();
    QVERIFY(formMain->audioPlaying());
    // The timeout handler is called directly instead of waiting for its timer. It has to leave the
    // same state as a normal end: playback off, the group marked as played and the group clock
    // running.
    formMain->AudioWatchdogTimeout();
    QVERIFY(!formMain->audioPlaying());
    QVERIFY(Section(1).group(1).AudioPlayed);
    QVERIFY(formMain->Timer1->isActive());
}

// Sections of 2, 3 and no groups (the variant has two section rows); a start position,
// a button, the expected position.
void TstTestWindow::navigation_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("toSection");
    QTest::addColumn<int>("toGroup");
    QTest::newRow("<< on the first group") << 1 << 1 << "<<" << 1 << 1;
    QTest::newRow("<< within a section") << 1 << 2 << "<<" << 1 << 1;
    QTest::newRow(">> within a section") << 1 << 1 << ">>" << 1 << 2;
    QTest::newRow(">> into the next section lands on its first group") << 1 << 2 << ">>" << 2 << 1;
    // Group numbers start at 1 in each section, so stepping back over the border lands on the last
    // group of the section before, here group 2 of section 1.
    QTest::newRow("<< into the section before lands on its last group") << 2 << 1 << "<<" << 1 << 2;
    // The position reads group 1 even in a section without groups, so code that uses it has to ask
    // hasGroup() first, as navigation() does.
    QTest::newRow(">> into the empty section") << 2 << 3 << ">>" << 3 << 1;
    QTest::newRow(">> on the empty last section") << 3 << 1 << ">>" << 3 << 1;
    QTest::newRow("<< out of the empty section") << 3 << 1 << "<<" << 2 << 3;
}

void TstTestWindow::navigation()
{
    QFETCH(int, section);
    QFETCH(int, group);
    QFETCH(QString, button);
    QFETCH(int, toSection);
    QFETCH(int, toGroup);
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    f.addTask(1, 2, QString(), QStringLiteral("A"));
    // The tasks filed under 3 are expected in Section(2), and Section(3) is checked to be empty.
    // The window's sections follow the order of the section rows in the variant, not the number
    // given here.
    for (int n = 1; n <= 3; ++n)
        f.addTask(3, n, QString(), QStringLiteral("A"));
    showTest();
    QCOMPARE(Section(3).TaskGroupsCount, 0);
    // The start position is set directly, so each data row is independent of the steps that would
    // lead there.
    CurrentSection = section;
    Section(section).CurrentTaskGroup = group;
    formMain->DecodeShowTask(Section(section));

    if (button == QLatin1String("<<"))
        formMain->sBitBtn1Click();
    else
        formMain->sBitBtn2Click();
    QCOMPARE(onScreen(), qMakePair(toSection, toGroup));
    // At most one list may mark a row. For section 2, group 3 that is row 2 of the second list and
    // -1 in the others; in the empty section all three give -1.
    for (int s = 1; s <= 3; ++s)
        QCOMPARE(selectedRow(s), s == toSection && Section(s).hasGroup(toGroup) ? toGroup - 1 : -1);
    // An empty section must clear what the group before it showed: no answer groups, no question
    // text and no running group clock.
    if (toSection == 3) {
        for (int t = 1; t <= 24; ++t)
            QVERIFY(!answerGroup(t)->isVisible());
        QCOMPARE(control<RichViewEdit>("RichViewEdit1")->plainText(), QString());
        QVERIFY(!formMain->Timer1->isActive());
    } else {
        // No task here has a material, so each is a group of its own and the group number equals
        // the task number: group 3 starts with "3. ".
        QVERIFY(control<RichViewEdit>("RichViewEdit1")->plainText().startsWith(QString::number(toGroup) + QStringLiteral(". ")));
    }
}

void TstTestWindow::listClicks()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    f.addTask(2, 1, QString(), QStringLiteral("A"));
    f.addTask(2, 2, QString(), QStringLiteral("A"));
    showTest();
    // The arguments are the section, counted from 1, and the row, counted from 0, so this asks for
    // group 2 of section 2.
    formMain->sListBoxClick(2, 1);
    QCOMPARE(onScreen(), qMakePair(2, 2));
    QCOMPARE(selectedRow(1), -1);
    QCOMPARE(selectedRow(2), 1);
    // A click below the last line changes nothing.
    formMain->sListBoxClick(1, -1);
    QCOMPARE(onScreen(), qMakePair(2, 2));
    QCOMPARE(selectedRow(2), 1);
    // A real click on a line.
    QListWidget *l = list(1);
    // Item views receive mouse events on their viewport, and visualItemRect() gives viewport
    // coordinates, so the click has to be sent there.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    QCOMPARE(onScreen(), qMakePair(1, 1));
    // A real click below the last line.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(10, l->viewport()->height() - 3));
    QCOMPARE(onScreen(), qMakePair(1, 1));
    // The mark must still match the group on screen, so a click into the empty part of the list
    // may not clear it.
    QCOMPARE(selectedRow(1), 0);
}

// The first Esc acts like "<<" and goes from group 2 to group 1. The second comes where there is
// nothing to step back to, and must leave the window open, the test clock running and no result
// stored.
void TstTestWindow::escStepsBackAndNeverCloses()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    f.addTask(1, 2, QString(), QStringLiteral("A"));
    showTest();
    formMain->sBitBtn2Click();
    QCOMPARE(onScreen(), qMakePair(1, 2));
    QTest::keyClick(formMain, Qt::Key_Escape);
    QCOMPARE(onScreen(), qMakePair(1, 1));
    QTest::keyClick(formMain, Qt::Key_Escape);
    QVERIFY(formMain->isVisible());
    QVERIFY(formMain->Timer2->isActive());
    QVERIFY(formMain->storedResultId().isEmpty());
}

void TstTestWindow::tabInQuestionViewGoesToNext_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringLiteral("sBitBtn2");
    // Back to the stop before the view ("<<" without a material), not round to ">>" again.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << QStringLiteral("sBitBtn1");
}

void TstTestWindow::tabInQuestionViewGoesToNext()
{
    QFETCH(int, key);
    QFETCH(QString, target);
    TestWinFixture::instance().addTask(1, 1, QString(), QStringLiteral("A"), QStringLiteral("Q"));
    showTest();
    formMain->activateWindow();
    auto *view = control<RichViewEdit>("RichViewEdit1");
    view->setFocus();
    // Activation of the window can take a moment, and a widget holds the application's focus only
    // in the active window, hence the retrying comparison.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
    // The key goes on to the view, which takes it: the focus stays where the handler put it
    // and is not moved on past it.
    const Qt::KeyboardModifiers mods = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    // Events are created as accepted. Clearing the flag first makes isAccepted() afterwards proof
    // that the key was really taken.
    press.ignore();
    QApplication::sendEvent(view, &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QPushButton>(qPrintable(target))));
    view->setFocus();
    // The same key again through QTest's own key delivery, from the same starting focus, must end
    // on the same button.
    QTest::keyClick(view, Qt::Key(key), mods);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(control<QPushButton>(qPrintable(target))));
}

void TstTestWindow::answeringAndCounters()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    const QString m = f.addMaterial(QStringLiteral("text"), TestWinFixture::rtf(QStringLiteral("M")));
    f.addTask(2, 1, m, QStringLiteral("A"));
    f.addTask(2, 2, m, QStringLiteral("A"));
    f.addTask(2, 3, m, QStringLiteral("A"));
    showTest();
    QCOMPARE(label("sLabel6"), QStringLiteral("0"));
    QCOMPARE(label("sLabel8"), QStringLiteral("4"));
    formMain->sBitBtn2Click();
    QCOMPARE(onScreen(), qMakePair(2, 1));

    auto *delegate = qobject_cast<SectionListDelegate *>(list(2)->itemDelegate());
    QVERIFY(delegate);
    const QColor red(255, 0, 0), green(0, 128, 0);
    // The third pick changes the answer of task 1 from option 2 to option 1. It must not count as
    // a further answer, so the expected counts are 1, 2, 2, 3.
    const int picks[][2] = {{1, 2}, {3, 0}, {1, 1}, {2, 3}};   // task, option
    const int answered[] = {1, 2, 2, 3};
    for (int i = 0; i < 4; ++i) {
        // The colour is read before each click, so the line must stay red while a task of the
        // group is open. Only the fourth click, on task 2, completes the group and turns it green.
        QCOMPARE(delegate->lineColor(0), red);
        answerGroup(picks[i][0])->button(picks[i][1])->click();
        QCOMPARE(label("sLabel6"), QString::number(answered[i]));
        QCOMPARE(label("sLabel8"), QString::number(4 - answered[i]));
    }
    QCOMPARE(delegate->lineColor(0), green);
    QCOMPARE(qobject_cast<SectionListDelegate *>(list(1)->itemDelegate())->lineColor(0), red);
    // Answer holds the index of the last option chosen, so task 1 keeps 1 and not the earlier 2.
    // The 0 of task 3 is a real answer; an open task holds -1.
    QCOMPARE(Section(2).group(1).task(1).Answer, 1);
    QCOMPARE(Section(2).group(1).task(3).Answer, 0);

    // Shown again: the options come back, the focus on the first task's choice.
    formMain->sBitBtn1Click();
    formMain->activateWindow();
    formMain->sBitBtn2Click();
    QCOMPARE(answerGroup(1)->itemIndex(), 1);
    QCOMPARE(answerGroup(2)->itemIndex(), 3);
    QCOMPARE(answerGroup(3)->itemIndex(), 0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(answerGroup(1)->button(1)));
}

// Seventeen tasks on one material make a single group with two-digit answer groups. Tasks 17 and
// 10 are answered out of order and every other task must stay at -1, so a click credited to the
// wrong task is noticed.
void TstTestWindow::laterAnswerGroupsAddressTheirTasks()
{
    TestWinFixture &f = TestWinFixture::instance();
    const QString m = f.addMaterial(QStringLiteral("text"), TestWinFixture::rtf(QStringLiteral("M")));
    for (int n = 1; n <= 17; ++n)
        f.addTask(1, n, m, QStringLiteral("A"));
    showTest();
    answerGroup(17)->button(2)->click();
    answerGroup(10)->button(0)->click();
    for (int t = 1; t <= 17; ++t)
        QCOMPARE(Section(1).group(1).task(t).Answer, t == 17 ? 2 : t == 10 ? 0 : -1);
}

void TstTestWindow::testClockReadsElapsedTime()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    showTest();
    auto *gauge = control<PieGauge>("sGauge2");
    QCOMPARE(gauge->maximum(), 660);
    QCOMPARE(label("sLabel4"), QStringLiteral("0:11:00"));
    // Ticks that come late or not at all lose no time.
    f.now += 2500;
    formMain->Timer2Timer();
    // 2500 ms count as 2 whole seconds, and the remaining 500 ms must not be lost.
    QCOMPARE(gauge->progress(), 2);
    f.now += 7600;
    formMain->Timer2Timer();
    // 2500 + 7600 = 10100 ms give 10 seconds after only two ticks. Counting ticks would give 2,
    // and rounding down each step would give 2 + 7 = 9. 660 - 10 = 650 seconds is 0:10:50.
    QCOMPARE(gauge->progress(), 10);
    QCOMPARE(label("sLabel4"), QStringLiteral("0:10:50"));
}

void TstTestWindow::testClockText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // 3725 = 1 * 3600 + 2 * 60 + 5. Minutes and seconds are padded to two digits, hours are not.
    QTest::newRow("hours") << 3725 << "1:02:05";
    QTest::newRow("ten hours") << 36000 << "10:00:00";
    QTest::newRow("one minute") << 60 << "0:01:00";
    QTest::newRow("seconds") << 59 << "0:00:59";
    QTest::newRow("none") << 0 << "0:00:00";
}

void TstTestWindow::testClockText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(TformMain::TimeLeftText(seconds), text);
}

void TstTestWindow::groupClock()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    f.addTask(1, 2, QString(), QStringLiteral("A"));
    showTest();
    auto *gauge = control<PieGauge>("sGauge1");
    QVERIFY(formMain->Timer1->isActive());
    QCOMPARE(label("sLabel1"), QStringLiteral("60"));
    // Two short visits add up to the time really spent, to the millisecond.
    f.now += 700;
    formMain->sBitBtn2Click();
    f.now += 5000;
    formMain->sBitBtn1Click();
    f.now += 700;
    formMain->Timer1Timer();
    // 700 + 700 = 1400 ms make 1 second, while rounding each visit down would leave 0. Group 2
    // gets its 5 seconds from being left, without any tick of its own.
    QCOMPARE(Section(1).group(1).TimeSpent, 1);
    QCOMPARE(Section(1).group(2).TimeSpent, 5);
    // Past the recommended time the clock stops at the limit and nothing else happens.
    f.now += 120000;
    formMain->Timer1Timer();
    // The time spent is far beyond the limit by now, yet the gauge stops at 60 and the label at 0
    // rather than going negative.
    QCOMPARE(gauge->progress(), 60);
    QCOMPARE(label("sLabel1"), QStringLiteral("0"));
    QVERIFY(!formMain->Timer1->isActive());
    QVERIFY(formMain->isVisible());
    QCOMPARE(onScreen(), qMakePair(1, 1));
    // It does not start again when the group comes back.
    formMain->sBitBtn2Click();
    formMain->sBitBtn1Click();
    QVERIFY(!formMain->Timer1->isActive());
    QCOMPARE(label("sLabel1"), QStringLiteral("0"));
}

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// below it.
TESTWIN_MAIN(TstTestWindow)
#include "tst_testwindow.moc"
