// The real windows translated from the shipped language files: captions, tab pages, combo
// items and window captions follow the language, the message texts change before the
// windows do, runtime values and plain controls are left alone, and the files cover every
// translatable control of the windows.
#include "IniFile.h"
#include "Messages.h"
#include "Panel.h"
#include "RadioGroup.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "tests/support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Controls whose text the window logic sets at run time (counts, clocks, names, dates, task
// numbers, the region and category lines read from the database). The language files hold
// no key for them, so a language switch never overwrites what they show.
struct RuntimeText
{
    const char *window;
    const char *control;   // "name#i": item i of a combo box
    // The text the test puts in and expects back. It may be Cyrillic, so it is decoded with
    // fromUtf8().
    const char *value;
};
// The table serves twice: each row is a case for runtimeTextsSurvive(), and through
// isRuntimeControl() it exempts the control from filesCoverWindows(). A control added here must
// therefore have no key in the language files, or that test fails with "runtime control".
const RuntimeText kRuntimeTexts[] = {
    {"formMain", "sLabel1", "37"},
    {"formMain", "sLabel4", "0:45:10"},
    {"formMain", "sLabel6", "12"},
    {"formMain", "sLabel8", "58"},
    {"formMain", "sLabel9", "12.05.2015"},
    {"formMain", "sLabel10", "Иванов Иван"},
    {"formMain", "sRadioGroup1", "13"},
    {"formMain", "sRadioGroup24", "36"},
    {"formUserData", "sLabel9", "12.05.2015"},
    {"formUserData", "sLabel10", "admin"},
    {"formSplashMain", "ComboBox1#0", "01 - Астана"},
    {"formSplashMain", "ComboBox2#4", "05 - Студенты"},
};

// Tells whether a control shows a run-time value. The table holds two answer groups as samples, 1
// and 24; the name prefix tested at the end covers the other groups.
bool isRuntimeControl(const QString &window, const QString &name)
{
    for (const RuntimeText &r : kRuntimeTexts) {
        // Cuts off the item part: "ComboBox2#4" becomes "ComboBox2", so one listed item exempts
        // the whole combo box.
        const QString c = QString::fromUtf8(r.control).section(QLatin1Char('#'), 0, 0);
        if (window == QLatin1String(r.window) && name == c)
            return true;
    }
    // Every answer group shows a task number.
    return window == QLatin1String("formMain") && name.startsWith(QLatin1String("sRadioGroup"));
}

bool isPlain(const QObject *o)
{
    // A control without the property gives an invalid variant, and toBool() turns that into false,
    // so controls count as translatable unless they are marked.
    return o->property(kPlainControlProperty).toBool();
}

// Returns the tab widget that w is a page of, or null. QTabWidget keeps its pages in an internal
// QStackedWidget, so the path is page, stack, tab widget. A control placed inside a page has the
// page as its parent, not the stack, and gives null.
QTabWidget *tabOwner(const QWidget *w)
{
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

// The control of one window with that name (windows owned by it are not searched).
QWidget *control(QWidget *window, const QString &name)
{
    // The first match is enough here. The window() filter matters for formUserData, whose tree
    // also holds the login and test windows with names such as "Image1" of their own.
    const auto all = window->findChildren<QWidget *>(name);
    for (QWidget *w : all)
        if (w->window() == window)
            return w;
    return nullptr;
}

// What a control shows, as translation sets it: "" is the window caption, "name#i" item i.
QString shownText(QWidget *window, const QString &target)
{
    // The target forms, by example: "" reads the window title, "SpeedButton1" the text of that
    // control, and "ComboBox5#1" the second item of ComboBox5.
    if (target.isEmpty())
        return window->windowTitle();
    const QString name = target.section(QLatin1Char('#'), 0, 0);
    QWidget *c = control(window, name);
    // Unreadable targets give a bracketed marker instead of an empty string, so the comparison in
    // the calling test fails with the reason in its message.
    if (!c)
        return QStringLiteral("<no control %1>").arg(name);
    if (target.contains(QLatin1Char('#'))) {
        const int i = target.section(QLatin1Char('#'), 1).toInt();
        if (auto *cb = qobject_cast<QComboBox *>(c))
            return cb->itemText(i);
        if (auto *rg = qobject_cast<RadioGroup *>(c))
            return rg->itemText(i);
        return QStringLiteral("<no items>");
    }
    // A page's caption belongs to the tab widget and not to the page, so this is asked before the
    // tests by kind; a page that is a Panel would otherwise answer with its own caption.
    if (QTabWidget *tabs = tabOwner(c))
        return tabs->tabText(tabs->indexOf(c));
    if (auto *p = qobject_cast<Panel *>(c))
        return p->caption();
    if (auto *g = qobject_cast<QGroupBox *>(c))
        return g->title();
    // The common base class covers push buttons, tool buttons and check boxes at once.
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    return QStringLiteral("<no text>");
}

// The counterpart of shownText() for the kinds that kRuntimeTexts needs: combo box items, group
// box titles and labels. The answer groups are expected to take the QGroupBox branch, so their
// rows depend on RadioGroup being a QGroupBox.
void setShownText(QWidget *window, const QString &target, const QString &text)
{
    const QString name = target.section(QLatin1Char('#'), 0, 0);
    QWidget *c = control(window, name);
    // A failing check returns from this helper only; the calling test is marked as failed but goes
    // on.
    QVERIFY(c);
    if (target.contains(QLatin1Char('#'))) {
        auto *cb = qobject_cast<QComboBox *>(c);
        QVERIFY(cb);
        cb->setItemText(target.section(QLatin1Char('#'), 1).toInt(), text);
    } else if (auto *g = qobject_cast<QGroupBox *>(c)) {
        g->setTitle(text);
    } else if (auto *l = qobject_cast<QLabel *>(c)) {
        l->setText(text);
    } else {
        QFAIL("unexpected control kind");
    }
}

// Switches the language and lets the windows translate themselves.
void switchTo(const QString &lang)
{
    // SetLanguage() changes the message texts at once and leaves a posted message for the windows.
    // sendPostedEvents() delivers it here, so the captions are already in the new language when
    // this function returns.
    SetLanguage(lang);
    QCoreApplication::sendPostedEvents();
}

// Points AppDir at a folder for the duration of a test.
class AppDirGuard
{
public:
    // The member initializer saves the old value before the body overwrites it. The slash is
    // appended because AppDir is used as a plain prefix, as in AppDir + "Kazakh.lng".
    explicit AppDirGuard(const QString &dir) : m_saved(AppDir) { AppDir = dir + QLatin1Char('/'); }
    // Runs on every way out of the test, including the early return of a failing check, so later
    // tests do not read from a temporary folder that is gone.
    ~AppDirGuard() { AppDir = m_saved; }

private:
    QString m_saved;
};

// Writes a language file made from a shipped one, dropping the lines of some keys and
// adding lines at the top of some sections.
bool writeVariant(const QString &from, const QString &to, const QStringList &dropKeys,
                  const QList<QPair<QString, QString>> &addToSection)
{
    // Both files are opened without text mode, so line ends pass through as they are; a carriage
    // return stays at the end of its line after the split at the newline. Returns false if either
    // file cannot be opened.
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QStringList out;
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        bool drop = false;
        // The "=" is part of the match, so dropping "SpeedButton1" leaves "SpeedButton18=" alone.
        // Sections are not considered: the key is dropped wherever a line starts with it.
        for (const QString &k : dropKeys)
            drop = drop || line.startsWith(k + QLatin1Char('='));
        if (drop)
            continue;
        out << line;
        // The header line has already been written, so the additions land right below it and above
        // the section's own keys. trimmed() lets a header match even when a carriage return or
        // blanks follow it.
        for (const auto &add : addToSection)
            if (line.trimmed() == QLatin1Char('[') + add.first + QLatin1Char(']'))
                out << add.second;
    }
    QFile f(to);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.join(QLatin1Char('\n')).toUtf8());
    return true;
}

} // namespace

// The tests share the four windows and the current language, and Qt Test runs them in the order
// declared. messageTextsChangeBeforeWindows() has to come first: it reads the design texts, which
// are lost after the first language switch.
class TstWindowTranslation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void messageTextsChangeBeforeWindows();
    void captions_data();
    void captions();
    void runtimeTextsSurvive_data();
    void runtimeTextsSurvive();
    void missingKeyKeepsPreviousText();
    void plainControlsNeverChange();
    void filesCoverWindows_data();
    void filesCoverWindows();

private:
    QWidget *window(const QString &name) const;
    // Built from the globals on each call, so it reflects the windows that exist at that moment.
    // The language window formLang is not in the list, as no test reads its texts.
    QList<QWidget *> windows() const { return {formUserData, formSplashMain, formMain, formConnector}; }
};

QWidget *TstWindowTranslation::window(const QString &name) const
{
    // Relies on each window's object name being equal to the name used in the data rows, which is
    // also its section name in the language files.
    for (QWidget *w : windows())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void TstWindowTranslation::initTestCase()
{
    // Comes before the windows and the first SetLanguage(); its counterpart LangFinalization() is
    // the last step of cleanupTestCase().
    LangInitialization();
    // The language files are read from the build folder. The trailing slash is needed because file
    // names are appended directly.
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    // The windows in the program's order of creation, the language window last.
    formUserData = new TformUserData;
    formSplashMain = new TformSplashMain(formUserData);
    formMain = new TformMain(formUserData);
    // Created without an owner, unlike the two windows above, so cleanupTestCase() has to delete
    // it by itself.
    formConnector = new TformConnector;
    formLang = new TformLang;
}

void TstWindowTranslation::cleanupTestCase()
{
    // Taken down in reverse order of creation. Deleting formUserData also destroys the login and
    // test windows, so those two pointers are just cleared afterwards.
    delete formLang;
    formLang = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formUserData;
    formUserData = nullptr;
    formSplashMain = nullptr;
    formMain = nullptr;
    LangFinalization();
}

// SetLanguage returns with the message texts already in the new language, while every
// window still shows its old texts until the event loop delivers the language message.
void TstWindowTranslation::messageTextsChangeBeforeWindows()
{
    // No language has been set by the test yet, so this pins the starting state: the message texts
    // are Russian from the beginning.
    QCOMPARE(GlobalTexts.value(QStringLiteral("Attention")), QStringLiteral("Внимание!"));
    const QString designButton = shownText(formUserData, QStringLiteral("SpeedButton1"));
    const QString designTab = shownText(formUserData, QStringLiteral("tbshConnection"));
    const QString designLabel = shownText(formSplashMain, QStringLiteral("Label7"));
    const QString designTitle = formMain->windowTitle();
    QCOMPARE(designTab, QStringLiteral("  Подключение по сети  "));

    // Called directly and not through switchTo(), which would deliver the posted message and hide
    // the state in between that is tested here.
    SetLanguage(QStringLiteral("Kazakh"));
    QCOMPARE(GlobalTexts.value(QStringLiteral("Attention")), QStringLiteral("Назар аударыңыз!"));
    QCOMPARE(Messages::Text(QStringLiteral("UserNoPass")), QStringLiteral("Құпиясөз қате."));
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton1")), designButton);
    QCOMPARE(shownText(formUserData, QStringLiteral("tbshConnection")), designTab);
    QCOMPARE(shownText(formSplashMain, QStringLiteral("Label7")), designLabel);
    QCOMPARE(formMain->windowTitle(), designTitle);

    // From here on the windows have handled the message, and the same targets that still showed
    // their design texts above give the Kazakh ones.
    QCoreApplication::processEvents();
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton1")), QStringLiteral("Тестілеу"));
    QCOMPARE(shownText(formUserData, QStringLiteral("tbshConnection")), QStringLiteral("  Желі арқылы қосылу  "));
    QCOMPARE(shownText(formSplashMain, QStringLiteral("Label7")), QStringLiteral("Тегі"));
    QCOMPARE(formMain->windowTitle(), QStringLiteral("VELMORA - 2016:  Тестілеу"));

    // And back: the same order with the Russian file.
    SetLanguage(QStringLiteral("Russian"));
    QCOMPARE(GlobalTexts.value(QStringLiteral("Attention")), QStringLiteral("Внимание!"));
    // Still the Kazakh caption, although the message text one line above is already Russian: the
    // windows lag behind in this direction too.
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton1")), QStringLiteral("Тестілеу"));
    QCoreApplication::processEvents();
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton1")), QStringLiteral("Тестирование"));
}

void TstWindowTranslation::captions_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    // An empty target means the window caption. It would leave the end of the tag blank, so
    // "caption" is put there instead, as in "Kazakh/formMain/caption".
    auto row = [](const char *lang, const char *win, const char *target, const char *expected) {
        QTest::addRow("%s/%s/%s", lang, win, *target ? target : "caption")
            << QString::fromUtf8(lang) << QString::fromUtf8(win) << QString::fromUtf8(target) << QString::fromUtf8(expected);
    };
    row("Kazakh", "formUserData", "", "VELMORA - 2016");
    row("Kazakh", "formUserData", "SpeedButton3", "Нәтижелер");
    // Tab captions are expected with two blanks on each side, which tabText() returns as part of
    // the text.
    row("Kazakh", "formUserData", "tbshServer", "  Сервер режимі  ");
    row("Kazakh", "formUserData", "tbshTestList", "  Тестілеу  ");
    row("Kazakh", "formUserData", "sGroupBox1", "Күні бойынша сүзгі");
    row("Kazakh", "formUserData", "sCheckBox1", "Нәтижелерді тестілеу аяқталысымен бірден \"Басты компьютерге\" жіберу");
    row("Kazakh", "formUserData", "sButton3", "Жаңа нұсқаларды қосу");
    row("Kazakh", "formUserData", "Panel2", "VELMORA тестілеу жүйесі — Ostrel жұмыс орны");
    row("Kazakh", "formSplashMain", "ComboBox5#0", "Тестілеуге қатысушы");
    row("Kazakh", "formSplashMain", "ComboBox5#1", "Тестілеу әкімшісі");
    row("Kazakh", "formSplashMain", "Panel1", "VELMORA жүйесі бойынша компьютерлік тестілеуге қатысушыны тіркеу");
    row("Kazakh", "formSplashMain", "Button3", "Келесі");
    row("Kazakh", "formMain", "", "VELMORA - 2016:  Тестілеу");
    row("Kazakh", "formMain", "sBitBtn3", "Тестілеуді аяқтау");
    row("Kazakh", "formMain", "sLabel2", "Тапсырмаға ұсынылған уақыт");
    row("Kazakh", "formMain", "sPanel9", "Оқылым");
    row("Kazakh", "formConnector", "", "Деректер көздері");
    // The rows are grouped by language, so captions() switches once per group and not once per
    // row.
    row("Russian", "formUserData", "SpeedButton3", "Результаты");
    row("Russian", "formUserData", "tbshServer", "  Режим сервера  ");
    row("Russian", "formUserData", "sLabel711", "включительно");
    row("Russian", "formUserData", "sBitBtn3", "Проверка звука");
    row("Russian", "formSplashMain", "ComboBox5#0", "Участник тестирования");
    row("Russian", "formSplashMain", "ComboBox5#1", "Администратор тестирования");
    row("Russian", "formSplashMain", "SpeedButton18", "Выход");
    row("Russian", "formMain", "", "VELMORA - 2016:  Тестирование");
    row("Russian", "formMain", "sBitBtn3", "Завершить тестирование");
    row("Russian", "formMain", "sPanel9", "Чтение");
    row("Russian", "formConnector", "", "Источники данных");
}

void TstWindowTranslation::captions()
{
    QFETCH(QString, lang);
    QFETCH(QString, windowName);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    // The language carries over from row to row. Checking it here saves repeated switches and
    // still lets a single row be run alone.
    if (CurrentLanguage != lang)
        switchTo(lang);
    QWidget *w = window(windowName);
    QVERIFY(w);
    QCOMPARE(shownText(w, target), expected);
}

void TstWindowTranslation::runtimeTextsSurvive_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("value");
    for (const RuntimeText &r : kRuntimeTexts)
        QTest::addRow("%s/%s", r.window, r.control) << QString::fromUtf8(r.window) << QString::fromUtf8(r.control)
                                                    << QString::fromUtf8(r.value);
}

// A value the window logic has put into a control stays through both language switches.
void TstWindowTranslation::runtimeTextsSurvive()
{
    QFETCH(QString, windowName);
    QFETCH(QString, target);
    QFETCH(QString, value);
    QWidget *w = window(windowName);
    // The value stays in the control after the test. That does no harm to filesCoverWindows(),
    // which skips the runtime controls.
    setShownText(w, target, value);
    // Switches to both languages, so that a key for this control in either file would overwrite
    // the value and show up in one of the two comparisons.
    switchTo(QStringLiteral("Kazakh"));
    QCOMPARE(shownText(w, target), value);
    switchTo(QStringLiteral("Russian"));
    QCOMPARE(shownText(w, target), value);
}

// A key missing from the new language's file keeps the text of the previous language, in
// the message texts and in the windows alike.
void TstWindowTranslation::missingKeyKeepsPreviousText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // AppDir is about to point at the temporary folder, so the complete Kazakh file has to be
    // there next to the reduced Russian one.
    QVERIFY(QFile::copy(AppDir + QStringLiteral("Kazakh.lng"), dir.filePath(QStringLiteral("Kazakh.lng"))));
    // The keys are in the form the file uses: "ComboBox5Item1" is the target "ComboBox5#1", and
    // "formMain" is the line with that window's caption. The section header "[formMain]" starts
    // with a bracket and is kept.
    QVERIFY(writeVariant(AppDir + QStringLiteral("Russian.lng"), dir.filePath(QStringLiteral("Partial.lng")),
                         {"UserNoPass", "SpeedButton1", "tbshServer", "ComboBox5Item1", "formMain"}, {}));
    // Declared after the temporary folder and so destroyed before it: AppDir is restored before
    // the folder is removed.
    AppDirGuard guard(dir.path());

    // Kazakh goes first so that kept and replaced texts can be told apart: after "Partial", a
    // dropped key still shows Kazakh and a present one shows Russian.
    switchTo(QStringLiteral("Kazakh"));
    switchTo(QStringLiteral("Partial"));
    QCOMPARE(GlobalTexts.value(QStringLiteral("UserNoPass")), QStringLiteral("Құпиясөз қате."));
    QCOMPARE(GlobalTexts.value(QStringLiteral("Attention")), QStringLiteral("Внимание!"));
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton1")), QStringLiteral("Тестілеу"));
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton3")), QStringLiteral("Результаты"));
    QCOMPARE(shownText(formUserData, QStringLiteral("tbshServer")), QStringLiteral("  Сервер режимі  "));
    // Items are kept or replaced one by one: item 1 has lost its key and stays Kazakh, while item
    // 0 of the same combo box turns Russian.
    QCOMPARE(shownText(formSplashMain, QStringLiteral("ComboBox5#1")), QStringLiteral("Тестілеу әкімшісі"));
    QCOMPARE(shownText(formSplashMain, QStringLiteral("ComboBox5#0")), QStringLiteral("Участник тестирования"));
    QCOMPARE(formMain->windowTitle(), QStringLiteral("VELMORA - 2016:  Тестілеу"));
    QCOMPARE(shownText(formMain, QStringLiteral("sPanel9")), QStringLiteral("Чтение"));
}

// Controls of the class library's plain kinds keep their design texts, even when a
// language file names them.
void TstWindowTranslation::plainControlsNeverChange()
{
    // Pairs a plain control with its text before the switch. The pointer stays valid because the
    // windows live until cleanupTestCase().
    struct Snapshot
    {
        QWidget *w;
        QString text;
    };
    QList<Snapshot> plain;
    QList<QPair<QString, QString>> additions;
    for (QWidget *win : windows()) {
        const auto all = win->findChildren<QWidget *>();
        for (QWidget *c : all)
            if (c->window() == win && isPlain(c)) {
                plain << Snapshot{c, shownText(win, c->objectName())};
                // Adds a line of the form name=text to the section of the control's own window, so
                // that the file really offers a new text for each plain control.
                additions << qMakePair(win->objectName(), c->objectName() + QStringLiteral("=Жаңа мәтін"));
            }
    }
    // Guards against an empty pass: if no control were marked plain, the loop at the end would
    // compare nothing and the test would succeed.
    QVERIFY(plain.size() >= 2);   // the server-state label and the login panel at least
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeVariant(AppDir + QStringLiteral("Kazakh.lng"), dir.filePath(QStringLiteral("Named.lng")), {},
                         additions));
    AppDirGuard guard(dir.path());
    switchTo(QStringLiteral("Named"));
    // Shows that the file was loaded and reached the windows. Without it, unchanged plain texts
    // could also mean that the switch did nothing.
    QCOMPARE(shownText(formUserData, QStringLiteral("SpeedButton3")), QStringLiteral("Нәтижелер"));
    for (const Snapshot &s : plain)
        QCOMPARE(shownText(s.w->window(), s.w->objectName()), s.text);
}

void TstWindowTranslation::filesCoverWindows_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("windowName");
    // Two languages and four windows give eight rows.
    for (const char *lang : {"Kazakh", "Russian"})
        for (const char *win : {"formUserData", "formSplashMain", "formMain", "formConnector"})
            QTest::addRow("%s/%s", lang, win) << QString::fromLatin1(lang) << QString::fromLatin1(win);
}

// Each window section names only the window and controls that translation changes, and
// names every such control that shows a fixed text: a control left out would keep the
// other language's text after a switch.
void TstWindowTranslation::filesCoverWindows()
{
    QFETCH(QString, lang);
    QFETCH(QString, windowName);
    QWidget *win = window(windowName);
    // Reads the file directly and switches no language. The first half of the test goes from the
    // file to the window, the second from the window to the file.
    const IniFile ini(TestEnv::buildDir() + QLatin1Char('/') + lang + QStringLiteral(".lng"));
    QVERIFY(ini.sectionExists(windowName));
    QSet<QString> keys;
    const auto entries = ini.readSection(windowName);
    for (const auto &e : entries) {
        QVERIFY2(!e.second.isEmpty(), qPrintable(e.first));
        // Keys are collected in lower case and looked up that way in the second half, so letter
        // case does not matter for coverage. The lookup by control() below, however, needs the
        // exact case.
        keys.insert(e.first.toLower());
        // The key equal to the window's name holds the window caption, so there is no control to
        // look for.
        if (e.first == windowName)
            continue;
        QString name = e.first;
        int item = -1;
        const int at = name.lastIndexOf(QLatin1String("Item"));
        // Splits an item key: in "ComboBox5Item1" the word is found at 9, so the item is the text
        // from 13 on, "1", and the name is the first nine characters, "ComboBox5". A control whose
        // own name contains "Item" is found by its full name and is not split.
        if (at > 0 && !control(win, name)) {
            item = name.mid(at + 4).toInt();
            name = name.left(at);
        }
        QWidget *c = control(win, name);
        QVERIFY2(c, qPrintable(QStringLiteral("no control ") + e.first));
        QVERIFY2(!isPlain(c), qPrintable(QStringLiteral("plain control ") + e.first));
        QVERIFY2(!isRuntimeControl(windowName, name), qPrintable(QStringLiteral("runtime control ") + e.first));
        if (item >= 0) {
            auto *cb = qobject_cast<QComboBox *>(c);
            auto *rg = qobject_cast<RadioGroup *>(c);
            QVERIFY2(cb || rg, qPrintable(e.first));
            // Items count from 0, so a combo box with two entries may have the keys Item0 and
            // Item1 but not Item2.
            QVERIFY2(item < (cb ? cb->count() : rg->count()), qPrintable(e.first));
        } else {
            // The kinds with a single text that translation sets. A key for another kind, such as
            // a line edit, is rejected as one that has no effect.
            const bool translatable = qobject_cast<Panel *>(c) || qobject_cast<QPushButton *>(c)
                                      || qobject_cast<QToolButton *>(c) || qobject_cast<QCheckBox *>(c)
                                      || qobject_cast<QLabel *>(c) || qobject_cast<QGroupBox *>(c) || tabOwner(c);
            QVERIFY2(translatable, qPrintable(QStringLiteral("kind never translated: ") + e.first));
        }
    }
    QVERIFY2(keys.contains(windowName.toLower()), "window caption");
    const auto all = win->findChildren<QWidget *>();
    for (QWidget *c : all) {
        const QString n = c->objectName();
        // The second half, from window to file. Controls of other windows, unnamed ones, Qt's
        // internal parts, plain and runtime controls need no key.
        if (c->window() != win || n.isEmpty() || n.startsWith(QLatin1String("qt_")) || isPlain(c)
            || isRuntimeControl(windowName, n))
            continue;
        if (auto *cb = qobject_cast<QComboBox *>(c)) {
            // Each entry needs its own key, because a missing one would keep the previous language
            // for that entry alone.
            for (int i = 0; i < cb->count(); ++i)
                QVERIFY2(keys.contains((n + QStringLiteral("Item") + QString::number(i)).toLower()), qPrintable(n));
            continue;
        }
        QString design;
        if (auto *p = qobject_cast<Panel *>(c))
            design = p->caption();
        else if (qobject_cast<QPushButton *>(c) || qobject_cast<QToolButton *>(c) || qobject_cast<QCheckBox *>(c))
            design = static_cast<QAbstractButton *>(c)->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            design = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            design = g->title();
        else if (tabOwner(c))
            design = QStringLiteral("tab");
        if (!design.isEmpty())
            QVERIFY2(keys.contains(n.toLower()), qPrintable(QStringLiteral("no key for ") + n));
    }
}

int main(int argc, char *argv[])
{
    // Built before the application and destroyed after it. The return value of qExec() becomes the
    // exit code, and it is 0 when no test has failed.
    TestEnv env;
    QApplication app(argc, argv);
    TstWindowTranslation t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowtranslation.moc"
