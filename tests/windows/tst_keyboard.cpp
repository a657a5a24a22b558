// A person at the keyboard alone, on the windows as the program runs them: an examinee logs
// in, starts a test, answers every task, moves between groups and sections and ends the test;
// an administrator logs in and reaches every button of every page. Every key is a real key
// event sent to the control that has the focus, and after each one the test looks at which
// control has the focus now. Every control that Tab stops at must look different with the
// focus than without it.
#include "MsgBox.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RadioGroup.h"
#include "RtfText.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "mainwin/MainWindowFixture.h"
#include "richtext/RichView.h"
#include "richtext/RichViewEdit.h"
#include "support/FocusLook.h"
#include "support/TestEnv.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "ui_formMain.h"
#include "ui_formSplashMain.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace fixture;

namespace {

const QString kMaket = QStringLiteral("55555555-0000-4000-8000-000000000001");

// Section 1 in two groups (two tasks on one text, one on another), section 2 in groups of
// tasks without material, section 3 one group of four long tasks on a reading text longer
// than its view.
VariantSpec keyboardTest()
{
    VariantSpec spec;
    spec.testId = QStringLiteral("55555555-0000-4000-8000-000000000002");
    spec.testName = QStringLiteral("Keyboard test");
    PtdMaterial first, second, reading;
    first.content = plainTextToRtf(QStringLiteral("Первый текст."));
    second.content = plainTextToRtf(QStringLiteral("Второй текст."));
    QStringList sentences;
    for (int i = 1; i <= 80; ++i)
        sentences << QStringLiteral("Предложение %1 длинного текста для чтения, который не помещается в своё окно.").arg(i);
    sentences << QStringLiteral("Конец текста.");
    reading.content = plainTextToRtf(sentences.join(u' '));
    spec.materials = {first, second, reading};
    struct Task { int section; int material; };
    const Task tasks[] = {{1, 0}, {1, 0}, {1, 1}, {2, -1}, {2, -1}, {3, 2}, {3, 2}, {3, 2}, {3, 2}};
    QList<int> all;
    int num[4] = {0, 0, 0, 0};
    for (const Task &k : tasks) {
        PtdTask t;
        t.num = ++num[k.section];
        t.sectionId = PtdReference::sectionId(k.section);
        t.material = k.material;
        QString question = QStringLiteral("Вопрос %1.%2").arg(k.section).arg(t.num);
        if (k.section == 3)
            question += QStringLiteral(": что говорится в тексте о том, о чём этот вопрос спрашивает довольно длинно?").repeated(3);
        t.question = plainTextToRtf(question);
        t.answerA = t.answerB = t.answerC = t.answerD = plainTextToRtf(QStringLiteral("вариант"));
        // Every answer B is right, but the last task's, whose answer is D.
        t.keyAnswer = k.section == 3 && t.num == 4 ? QStringLiteral("D") : QStringLiteral("B");
        all << int(spec.tasks.size());
        spec.tasks.append(t);
    }
    PtdVariantGroup group;
    group.levelId = PtdReference::levelId(QStringLiteral("A1"));
    group.variants = {PtdVariant{kMaket, QStringLiteral("1"), all}};
    spec.groups = {group};
    assignPtdIds(spec);
    return spec;
}

const int kTaskCount = 9;

QWidget *focused() { return QApplication::focusWidget(); }

// The control's design name; an option of an answer group is "sRadioGroupN/A".."/D".
QString nameOf(const QWidget *w)
{
    if (!w)
        return QStringLiteral("nothing");
    if (auto *rg = qobject_cast<const RadioGroup *>(w->parentWidget()))
        for (int i = 0; i < rg->count(); ++i)
            if (rg->button(i) == w)
                return rg->objectName() + QLatin1Char('/') + QChar(u'A' + i);
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A key pressed and released on the control that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *w = focused();
    QVERIFY2(w, "no control has the focus");
    QTest::keyClick(w, key, modifiers);
}

// Tab to the next control. A date box takes Tab for its day, month and year first.
void tab(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *from = focused();
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab, modifiers);
        if (focused() != from || !qobject_cast<QDateTimeEdit *>(from))
            return;
    }
}

bool showsFocus(QWidget *w) { return ShowsFocus(w); }

// Tab from the focused control round to it again: the controls stopped at, in order, each
// of which shows its focus.
QStringList tabCycle(QStringList &unseen)
{
    QStringList stops;
    QWidget *start = focused();
    do {
        if (!showsFocus(focused()))
            unseen << nameOf(focused());
        stops << nameOf(focused());
        tab();
    } while (focused() != start && focused() && stops.size() < 60);
    return stops;
}

RadioGroup *answerGroup(int t) { return formMain->findChild<RadioGroup *>(QStringLiteral("sRadioGroup%1").arg(t)); }

QString option(int t, int o) { return QStringLiteral("sRadioGroup%1/").arg(t) + QChar(u'A' + o); }

} // namespace

class TstKeyboard : public QObject
{
    Q_OBJECT
public:
    explicit TstKeyboard(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void examineeTakesATest();
    void administratorReachesEveryButton();
    void journalByKeyboard();

private:
    void walkTestWindow();
    void readToTheEnd();
    void logInAsAdministrator();
    TestEnv &m_env;
    std::unique_ptr<Program> m_program;
    bool m_walked = false;
};

void TstKeyboard::initTestCase()
{
    SettingsInitialization();
}

void TstKeyboard::cleanup()
{
    m_program.reset();
}

void TstKeyboard::examineeTakesATest()
{
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    insertTests();
    insertPtdRows(keyboardTest(), dtmdFireBird->Connection);

    bool loggedIn = false;
    m_program->setOnLoginShown([&] {
        Ui::formSplashMain *u = formSplashMain->ui();
        QTRY_COMPARE(nameOf(focused()), QStringLiteral("Edit5"));
        QTest::keyClicks(focused(), QStringLiteral("Keyboard"));
        tab();
        QCOMPARE(nameOf(focused()), QStringLiteral("Edit6"));
        QTest::keyClicks(focused(), QStringLiteral("Person"));
        // Round the window: the fields, the buttons, the role; the password is hidden.
        QStringList unseen;
        tab(Qt::ShiftModifier);
        QCOMPARE(nameOf(focused()), QStringLiteral("Edit5"));
        QCOMPARE(tabCycle(unseen), (QStringList{"Edit5", "Edit6", "ComboBox1", "ComboBox2", "Button3", "SpeedButton18",
                                                "btbtLangKz", "btbtLangRu", "ComboBox5"}));
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
        for (int i = 0; i < 4; ++i)
            tab();
        QCOMPARE(nameOf(focused()), QStringLiteral("Button3"));
        QCOMPARE(u->Edit5->text(), QStringLiteral("Keyboard"));
        press(Qt::Key_Return);
        QVERIFY(!formSplashMain->isVisible());
        loggedIn = true;
    });
    m_program->activate(Login::Keyboard);
    QVERIFY(loggedIn);
    // The window system gives the main window back its activation once the login has gone.
    formUserData->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(formUserData));
    QVERIFY(!CurrentMemberId.isEmpty());

    // The examinee starts on the start button; the tests list is passed with one Tab and
    // its rows are chosen with the arrows.
    Ui::formUserData *u = formUserData->ui();
    QTRY_COMPARE(nameOf(focused()), QStringLiteral("sButton1"));
    QVERIFY(formUserData->testAttribute(Qt::WA_KeyboardFocusChange));
    tab();
    QCOMPARE(nameOf(focused()), QStringLiteral("sDBGrid1"));
    FbDataSet *tests = formConnector->dtsrTestList->dataSet();
    const int row = tests->row();
    QVERIFY(!u->sDBGrid1->isColumnHidden(u->sDBGrid1->currentIndex().column()));   // the focus shows on a cell
    press(Qt::Key_Down);
    QCOMPARE(nameOf(focused()), QStringLiteral("sDBGrid1"));
    QCOMPARE(tests->row(), row + 1);
    tab();
    QCOMPARE(nameOf(focused()), QStringLiteral("btbtLangKz"));
    tab(Qt::ShiftModifier);
    QCOMPARE(nameOf(focused()), QStringLiteral("sDBGrid1"));
    // The keyboard test's row, then back to the start button and Enter.
    press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(tests->row(), 0);
    for (int i = 0; i < tests->recordCount() && tests->fieldByName(QStringLiteral("MAKETID")).asString() != kMaket; ++i)
        press(Qt::Key_Down);
    QCOMPARE(tests->fieldByName(QStringLiteral("MAKETID")).asString(), kMaket);
    tab(Qt::ShiftModifier);
    QCOMPARE(nameOf(focused()), QStringLiteral("sButton1"));

    m_walked = false;
    m_program->setOnTestWindowShown([this] { walkTestWindow(); });
    press(Qt::Key_Return);
    QVERIFY(m_walked);
    QVERIFY(!formMain->isVisible());

    // The result is in the journal, which has the focus.
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshResultList);
    formUserData->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(formUserData));
    QCOMPARE(nameOf(focused()), QStringLiteral("sDBGrid2"));
    FbDataSet *journal = dtmdFireBird->fbdsTestResult;
    QCOMPARE(journal->recordCount(), 1);
    QCOMPARE(journal->fieldByName(QStringLiteral("BALLALL")).asInteger(), kTaskCount);
}

// Every group in turn: the focus on its first task, each task answered B with Right and
// Space, Tab to the next task, Enter to the next group; then back with Esc, and the end.
void TstKeyboard::walkTestWindow()
{
    // A failed step still ends the test, so that the window's loop returns.
    struct Closer
    {
        ~Closer()
        {
            if (formMain->isVisible())
                formMain->close();
        }
    } closer;
    QTRY_COMPARE(nameOf(focused()), option(1, 0));
    QVERIFY(formMain->testAttribute(Qt::WA_KeyboardFocusChange));

    // Round the window on the first group: "<<", ">>", each task, the finish button.
    QStringList unseen;
    QCOMPARE(tabCycle(unseen), (QStringList{option(1, 0), option(2, 0), "sBitBtn3", "sBitBtn1", "RichView1",
                                            "RichViewEdit1", "sBitBtn2"}));
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));

    int groups = 0;
    for (;;) {
        TTaskBigGroups &section = Section(CurrentSection);
        const TTaskGroup &group = section.group(section.CurrentTaskGroup);
        const QString where = QStringLiteral("section %1 group %2").arg(CurrentSection).arg(section.CurrentTaskGroup);
        ++groups;
        for (int t = 1; t <= group.TaskCount; ++t) {
            QVERIFY2(nameOf(focused()) == option(t, 0), qPrintable(where + QStringLiteral(": ") + nameOf(focused())));
            press(Qt::Key_Right);
            QCOMPARE(nameOf(focused()), option(t, 1));
            QCOMPARE(group.task(t).Answer, -1);   // the arrow moves, Space chooses
            press(Qt::Key_Space);
            QCOMPARE(group.task(t).Answer, 1);
            QCOMPARE(answerGroup(t)->itemIndex(), 1);
            if (t < group.TaskCount)
                tab();
        }
        if (CurrentSection == MaxSections && section.CurrentTaskGroup == section.TaskGroupsCount)
            break;
        press(Qt::Key_Return);   // Enter: the next group, also across sections
    }
    QCOMPARE(groups, Section(1).TaskGroupsCount + Section(2).TaskGroupsCount + Section(3).TaskGroupsCount);
    QCOMPARE(AnsweredCount, kTaskCount);
    QCOMPARE(UnansweredCount, 0);

    readToTheEnd();
    if (QTest::currentTestFailed())
        return;

    // Enter on the last group changes nothing; Esc goes back a group, its first task's choice
    // focused; Enter forward again.
    const int lastGroup = Section(3).CurrentTaskGroup;
    press(Qt::Key_Return);
    QCOMPARE(Section(3).CurrentTaskGroup, lastGroup);
    press(Qt::Key_Escape);
    QCOMPARE(nameOf(focused()), option(1, 1));
    press(Qt::Key_Return);
    QCOMPARE(CurrentSection, 3);
    QCOMPARE(Section(3).CurrentTaskGroup, lastGroup);
    QCOMPARE(nameOf(focused()), option(1, 1));

    // The finish button after the last task; Enter ends the test.
    for (int t = 1; t < Section(3).group(lastGroup).TaskCount; ++t)
        tab();
    tab();
    QCOMPARE(nameOf(focused()), QStringLiteral("sBitBtn3"));
    MsgBox::clearShown();
    press(Qt::Key_Return);
    QVERIFY(!formMain->isVisible());
    QCOMPARE(MsgBox::shown().size(), 1);   // the result, no question: every task answered
    m_walked = true;
}

// On the reading group, as the examinee meets it on a 1024x768 screen: the reading text is
// longer than its view and is read to its end with the keys; so is the question view, which
// the last task's options lie below; Tab to the last task brings its options into view, and
// the arrows choose its last option. Neither view takes typing.
void TstKeyboard::readToTheEnd()
{
    Ui::formMain *u = formMain->ui();
    QCOMPARE(formMain->size(), QSize(1024, 768));
    RichView *material = u->RichView1;
    RichViewEdit *questions = u->RichViewEdit1;
    QVERIFY(material->isVisible());
    const TTaskBigGroups &section = Section(CurrentSection);
    const int last = section.group(section.CurrentTaskGroup).TaskCount;
    QCOMPARE(nameOf(focused()), option(last, 1));

    // From the last task on past the finish button and "<<" to the text.
    for (int i = 0; i < 4 && focused() != material; ++i)
        tab();
    QCOMPARE(nameOf(focused()), QStringLiteral("RichView1"));
    QVERIFY(showsFocus(material));
    QScrollBar *bar = material->verticalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the reading text fits its view");
    QCOMPARE(bar->value(), 0);
    const QString text = material->plainText();
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i)
        press(Qt::Key_PageDown);
    QCOMPARE(bar->value(), bar->maximum());
    const QTextBlock end = material->document()->lastBlock();
    QVERIFY(end.text().endsWith(QStringLiteral("Конец текста.")));
    QVERIFY(material->cursorRect(QTextCursor(material->document()->lastBlock())).bottom() <= material->viewport()->height());
    press(Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    press(Qt::Key_Down);
    QVERIFY(bar->value() > 0);
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    press(Qt::Key_PageUp);
    QVERIFY(bar->value() < bar->maximum());
    press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    QTest::keyClicks(material, QStringLiteral("xyz"));
    press(Qt::Key_Delete);
    press(Qt::Key_Backspace);
    QCOMPARE(material->plainText(), text);
    QCOMPARE(nameOf(focused()), QStringLiteral("RichView1"));

    // The questions: the last task's options lie below the view; the keys reach them.
    tab();
    QCOMPARE(nameOf(focused()), QStringLiteral("RichViewEdit1"));
    QVERIFY(showsFocus(questions));
    QScrollBar *qbar = questions->verticalScrollBar();
    QVERIFY2(qbar->maximum() > 0, "the questions fit their view");
    const QString questionText = questions->plainText();
    for (int i = 0; i < 100 && qbar->value() < qbar->maximum(); ++i)
        press(Qt::Key_PageDown);
    QCOMPARE(qbar->value(), qbar->maximum());
    press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(qbar->value(), 0);
    QTest::keyClicks(questions, QStringLiteral("xyz"));
    press(Qt::Key_Delete);
    QCOMPARE(questions->plainText(), questionText);
    // Shift+Tab back to the text, Tab on to ">>".
    tab(Qt::ShiftModifier);
    QCOMPARE(nameOf(focused()), QStringLiteral("RichView1"));
    tab();
    tab();
    QCOMPARE(nameOf(focused()), QStringLiteral("sBitBtn2"));

    // Tab through the tasks to the last one: its question and all four options come into
    // view, and it answers with its last option.
    for (int t = 1; t <= last; ++t)
        tab();
    QCOMPARE(nameOf(focused()), option(last, 1));
    QVERIFY(qbar->value() > 0);
    const QTextCursor lastD = questions->document()->find(QStringLiteral("D) "), questions->document()->characterCount(),
                                                           QTextDocument::FindBackward);
    QVERIFY(!lastD.isNull());
    const QTextCursor lastNumber = questions->document()->find(QString::number(last) + QStringLiteral(". "), 0);
    QVERIFY(!lastNumber.isNull());
    QVERIFY(questions->cursorRect(lastNumber).top() >= 0);
    QVERIFY(questions->cursorRect(lastD).bottom() <= questions->viewport()->height());
    RadioGroup *lastGroup = answerGroup(last);
    const QRect inBox(lastGroup->mapTo(u->sScrollBox1->viewport(), QPoint(0, 0)), lastGroup->size());
    QVERIFY(u->sScrollBox1->viewport()->rect().contains(inBox));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    QCOMPARE(nameOf(focused()), option(last, 3));
    press(Qt::Key_Space);
    QCOMPARE(section.group(section.CurrentTaskGroup).task(last).Answer, 3);

    // The focus back where the walk goes on: the last task.
    QCOMPARE(AnsweredCount, kTaskCount);
}

void TstKeyboard::logInAsAdministrator()
{
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    insertTests();
    insertMembers();
    insertJournalResults();

    m_program->setOnLoginShown([] {
        QTRY_COMPARE(nameOf(focused()), QStringLiteral("Edit5"));
        tab(Qt::ShiftModifier);
        QCOMPARE(nameOf(focused()), QStringLiteral("ComboBox5"));
        press(Qt::Key_Down);
        QCOMPARE(formSplashMain->ui()->ComboBox5->currentIndex(), 1);
        tab();
        QCOMPARE(nameOf(focused()), QStringLiteral("Edit1"));
        QTest::keyClicks(focused(), TformSplashMain::AdminPassword);
        press(Qt::Key_Return);
        QVERIFY(!formSplashMain->isVisible());
    });
    m_program->activate(Login::Keyboard);
    QVERIFY(CurrentMemberId.isEmpty());
    formUserData->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(formUserData));
    QTRY_COMPARE(nameOf(focused()), QStringLiteral("sDBGrid1"));
}

void TstKeyboard::administratorReachesEveryButton()
{
    logInAsAdministrator();
    if (QTest::currentTestFailed())
        return;
    Ui::formUserData *u = formUserData->ui();

    const QStringList frame{"btbtLangKz", "btbtLangRu", "SpeedButton1", "SpeedButton3", "SpeedButton4", "btnExit"};
    struct Page
    {
        const char *menu;        // the menu button that opens it
        QWidget *page;
        QStringList controls;    // its Tab stops after the header and the menu
    };
    const QString sendOrCertificate = !u->bttnSendResult->isHidden() ? QStringLiteral("bttnSendResult") : QStringLiteral("sSpeedButton1");
    const Page pages[] = {
        // The start button is disabled for the administrator.
        {"SpeedButton1", u->tbshTestList, {"sButton3", "sBitBtn3", "btnChangeTestState", "sDBGrid1"}},
        {"SpeedButton3", u->tbshResultList,
         {"sDateEdit1", "sDateEdit2", "sButton9", "sButton10", sendOrCertificate, "sButton8", "btnVedExcel", "sButton4",
          "sButton5", "SpeedButton11", "SpeedButton12", "sDBGrid2"}},
        // The check button waits for server mode.
        {"SpeedButton4", u->tbshServer, {"sCheckBox3", "sSpinEdit1", "sMemo1"}},
    };
    for (const Page &p : pages) {
        // To the menu button with Tab, and Enter on it.
        for (int i = 0; i < 40 && nameOf(focused()) != QLatin1String(p.menu); ++i)
            tab();
        QCOMPARE(nameOf(focused()), QString::fromLatin1(p.menu));
        press(Qt::Key_Return);
        QCOMPARE(u->sPageControl1->currentWidget(), p.page);
        QCOMPARE(nameOf(focused()), QString::fromLatin1(p.menu));

        for (int i = 0; i < 40 && nameOf(focused()) != frame.first(); ++i)
            tab();
        QStringList unseen;
        QCOMPARE(tabCycle(unseen), frame + p.controls);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
    }
    // Space presses a button as Enter does.
    for (int i = 0; i < 40 && nameOf(focused()) != QLatin1String("SpeedButton1"); ++i)
        tab();
    press(Qt::Key_Space);
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshTestList);
}

// The journal from the keyboard, in both languages: the date filter's calendars open with
// F4, Alt+Down and Alt+Up, the arrows move the day, Enter takes it and Esc leaves the date
// as it was; Ctrl+A ticks every row and Ctrl+Shift+A unticks them, as the tick column's
// title (whose tip says so) does by click.
void TstKeyboard::journalByKeyboard()
{
    logInAsAdministrator();
    if (QTest::currentTestFailed())
        return;
    Ui::formUserData *u = formUserData->ui();
    for (int i = 0; i < 40 && nameOf(focused()) != QLatin1String("SpeedButton3"); ++i)
        tab();
    press(Qt::Key_Return);
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshResultList);

    struct Key
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *name;
    };
    const Key keys[] = {{Qt::Key_Down, Qt::AltModifier, "Alt+Down"}, {Qt::Key_F4, Qt::NoModifier, "F4"},
                        {Qt::Key_Up, Qt::AltModifier, "Alt+Up"}};
    for (const char *language : {"Kazakh", "Russian"}) {
        QAbstractButton *languageButton = QLatin1String(language) == QLatin1String("Kazakh") ? u->btbtLangKz : u->btbtLangRu;
        languageButton->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(CurrentLanguage, QString::fromLatin1(language));
        const QLocale::Language locale = QLatin1String(language) == QLatin1String("Kazakh") ? QLocale::Kazakh : QLocale::Russian;
        for (QDateEdit *edit : {u->sDateEdit1, u->sDateEdit2}) {
            for (const Key &k : keys) {
                const QString where = QStringLiteral("%1, %2, %3: ").arg(QLatin1String(language), edit->objectName(),
                                                                         QLatin1String(k.name));
                edit->setFocus(Qt::TabFocusReason);
                QCOMPARE(nameOf(focused()), edit->objectName());
                const QDate before = edit->date();
                press(k.key, k.modifiers);
                QCalendarWidget *calendar = edit->calendarWidget();
                QVERIFY2(calendar && calendar->isVisible(), qPrintable(where + QStringLiteral("no calendar")));
                QCOMPARE(edit->date(), before);   // the key opened it and changed no date
                QCOMPARE(calendar->locale().language(), locale);
                QVERIFY2(calendar->isAncestorOf(focused()), qPrintable(where + nameOf(focused())));
                // Esc: closed, the date as it was.
                press(Qt::Key_Right);
                press(Qt::Key_Escape);
                QVERIFY(!calendar->isVisible());
                QCOMPARE(edit->date(), before);
                QCOMPARE(nameOf(focused()), edit->objectName());
                // Enter takes the day the arrows chose.
                press(k.key, k.modifiers);
                QVERIFY(calendar->isVisible());
                press(Qt::Key_Right);
                press(Qt::Key_Return);
                QVERIFY(!calendar->isVisible());
                QVERIFY2(edit->date() == before.addDays(1), qPrintable(where + edit->date().toString()));
                QCOMPARE(nameOf(focused()), edit->objectName());
            }
        }
    }

    // Ticks: the title's tip names the keys; Ctrl+A ticks all, Ctrl+Shift+A unticks all.
    QTableView *grid = u->sDBGrid2;
    FbDataSet *journal = dtmdFireBird->fbdsTestResult;
    QVERIFY(journal->recordCount() >= 2);
    auto ticked = [journal] {
        int n = 0;
        for (int r = 0; r < journal->recordCount(); ++r)
            n += journal->valueAt(r, journal->fieldIndex(QStringLiteral("BOOLEAN_IS_VICTIM"))).toBool() ? 1 : 0;
        return n;
    };
    const int tick = formUserData->resultGridModel()->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    const QString tip = grid->model()->headerData(tick, Qt::Horizontal, Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("Ctrl+A")) && tip.contains(QStringLiteral("Ctrl+Shift+A")), qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("Отметить все")));   // the tip follows the language (Russian now)
    grid->setFocus(Qt::TabFocusReason);
    QCOMPARE(nameOf(focused()), QStringLiteral("sDBGrid2"));
    const int row = journal->row();
    press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(ticked(), journal->recordCount());
    QCOMPARE(journal->row(), row);
    press(Qt::Key_A, Qt::ControlModifier);   // ticks, never unticks
    QCOMPARE(ticked(), journal->recordCount());
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ticked(), 0);
    QCOMPARE(journal->row(), row);
    // Space ticks the current row, and the title's click then ticks the rest.
    QCOMPARE(grid->currentIndex().column(), tick);
    press(Qt::Key_Space);
    QCOMPARE(ticked(), 1);
    formUserData->sDBGrid2TitleClick(tick);
    QCOMPARE(ticked(), journal->recordCount());
    press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ticked(), 0);
}

int main(int argc, char *argv[])
{
    TestEnv env;
    // A common test-centre screen: the windows as a person sees them there.
    env.useScreens({QStringLiteral("1024x768")});
    QApplication app(argc, argv);
    TstKeyboard t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_keyboard.moc"
