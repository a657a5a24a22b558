// The three window layouts: every named control exists once, with the right class, in the
// container the window logic relies on, and with its design-time state.
#include "Panel.h"
#include "PieGauge.h"
#include "RadioGroup.h"
#include "admin/unitUserData.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "tests/support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

namespace {

// One expected control. The fields point at string literals that controls_data() turns into
// QStrings with fromLatin1(), so they must stay plain Latin text.
struct ControlRow
{
    // Must be a name that TstWindowLayout::window() knows. For any other it returns null, and the
    // row fails at the first check in controls().
    const char *window;
    const char *name;
    // Compared for equality with the class name in the meta-object, so a subclass does not pass
    // for its base: a Panel in a row that says "QFrame" fails.
    const char *cls;
    const char *container;   // an ancestor the control must sit in; empty: anywhere in the window
};

// Every control the windows are built from, with the container that matters for its logic
// (hiding a container hides what it holds).
const ControlRow kControls[] = {
    // Login window.
    {"formSplashMain", "Image2", "QLabel", ""},
    {"formSplashMain", "Panel7", "QFrame", ""},
    {"formSplashMain", "Panel1", "Panel", "Panel7"},
    {"formSplashMain", "Label16", "QLabel", "Panel7"},
    {"formSplashMain", "ComboBox5", "QComboBox", "Panel7"},
    {"formSplashMain", "Panel2", "Panel", "Panel7"},
    {"formSplashMain", "Label7", "QLabel", "Panel2"},
    {"formSplashMain", "Edit5", "QLineEdit", "Panel2"},
    {"formSplashMain", "Label8", "QLabel", "Panel2"},
    {"formSplashMain", "Edit6", "QLineEdit", "Panel2"},
    {"formSplashMain", "Label9", "QLabel", "Panel2"},
    {"formSplashMain", "ComboBox1", "QComboBox", "Panel2"},
    {"formSplashMain", "Label10", "QLabel", "Panel2"},
    {"formSplashMain", "ComboBox2", "QComboBox", "Panel2"},
    {"formSplashMain", "Label1", "QLabel", "Panel7"},
    {"formSplashMain", "Edit1", "QLineEdit", "Panel7"},
    {"formSplashMain", "sLabel1", "QLabel", "Panel7"},
    {"formSplashMain", "btbtLangKz", "QToolButton", "Panel7"},
    {"formSplashMain", "btbtLangRu", "QToolButton", "Panel7"},
    {"formSplashMain", "SpeedButton18", "QToolButton", "Panel7"},
    {"formSplashMain", "Button3", "QToolButton", "Panel7"},
    // Test window.
    {"formMain", "sPanel11", "Panel", ""},
    {"formMain", "Image1", "QLabel", "sPanel11"},
    {"formMain", "sLabel9", "QLabel", "sPanel11"},
    {"formMain", "sLabel10", "QLabel", "sPanel11"},
    {"formMain", "sPanel2", "Panel", ""},
    {"formMain", "sPanel10", "Panel", "sPanel2"},
    {"formMain", "sPanel5", "Panel", "sPanel2"},
    {"formMain", "sBitBtn1", "QPushButton", "sPanel5"},
    {"formMain", "sBitBtn2", "QPushButton", "sPanel5"},
    {"formMain", "sScrollBox1", "QScrollArea", "sPanel2"},
    {"formMain", "sPanel4", "Panel", "sPanel2"},
    {"formMain", "sBitBtn3", "QPushButton", "sPanel4"},
    {"formMain", "sLabel5", "QLabel", "sPanel4"},
    {"formMain", "sLabel6", "QLabel", "sPanel4"},
    {"formMain", "sLabel7", "QLabel", "sPanel4"},
    {"formMain", "sLabel8", "QLabel", "sPanel4"},
    {"formMain", "sGauge1", "PieGauge", "sPanel4"},
    {"formMain", "sLabel1", "QLabel", "sPanel4"},
    {"formMain", "sLabel2", "QLabel", "sPanel4"},
    {"formMain", "sGauge2", "PieGauge", "sPanel4"},
    {"formMain", "sLabel4", "QLabel", "sPanel4"},
    {"formMain", "sLabel3", "QLabel", "sPanel4"},
    {"formMain", "sSplitter1", "QSplitter", ""},
    {"formMain", "sPanel3", "Panel", "sSplitter1"},
    {"formMain", "sSplitter2", "QSplitter", "sPanel3"},
    {"formMain", "RichView1", "RichView", "sSplitter2"},
    {"formMain", "sPanel1", "Panel", "sSplitter2"},
    {"formMain", "RichViewEdit1", "RichViewEdit", "sPanel1"},
    {"formMain", "panlSound", "QFrame", "sPanel3"},
    {"formMain", "sProgressBar1", "QProgressBar", "panlSound"},
    {"formMain", "sPanel6", "Panel", "sSplitter1"},
    {"formMain", "sPanel7", "Panel", "sPanel6"},
    {"formMain", "sListBox2", "QListWidget", "sPanel6"},
    {"formMain", "sPanel8", "Panel", "sPanel6"},
    {"formMain", "sListBox3", "QListWidget", "sPanel6"},
    {"formMain", "sPanel9", "Panel", "sPanel6"},
    {"formMain", "sListBox4", "QListWidget", "sPanel6"},
    // Main window: header, menu, footer.
    {"formUserData", "Panel3", "QFrame", ""},
    {"formUserData", "Image1", "QLabel", "Panel3"},
    {"formUserData", "Label2", "QLabel", "Panel3"},
    {"formUserData", "btbtLangKz", "QToolButton", "Panel3"},
    {"formUserData", "btbtLangRu", "QToolButton", "Panel3"},
    {"formUserData", "sLabel10", "QLabel", "Panel3"},
    {"formUserData", "sLabel9", "QLabel", "Panel3"},
    {"formUserData", "Panel1", "QFrame", ""},
    {"formUserData", "SpeedButton1", "QToolButton", "Panel1"},
    {"formUserData", "SpeedButton3", "QToolButton", "Panel1"},
    {"formUserData", "SpeedButton4", "QToolButton", "Panel1"},
    {"formUserData", "sPanel2", "Panel", "Panel1"},
    {"formUserData", "btnExit", "QToolButton", "sPanel2"},
    {"formUserData", "sPageControl1", "QTabWidget", ""},
    {"formUserData", "Panel2", "Panel", ""},
    // Tests page.
    {"formUserData", "tbshTestList", "QWidget", "sPageControl1"},
    {"formUserData", "sPanel1", "Panel", "tbshTestList"},
    {"formUserData", "sButton3", "QPushButton", "sPanel1"},
    {"formUserData", "sBitBtn3", "QPushButton", "sPanel1"},
    {"formUserData", "sButton1", "QPushButton", "sPanel1"},
    {"formUserData", "btnChangeTestState", "QPushButton", "sPanel1"},
    {"formUserData", "sDBGrid1", "QTableView", "tbshTestList"},
    // Results page.
    {"formUserData", "tbshResultList", "QWidget", "sPageControl1"},
    {"formUserData", "sPanel7", "Panel", "tbshResultList"},
    {"formUserData", "sGroupBox1", "QGroupBox", "sPanel7"},
    {"formUserData", "sLabel111", "QLabel", "sGroupBox1"},
    {"formUserData", "sDateEdit1", "QDateEdit", "sGroupBox1"},
    {"formUserData", "sLabel511", "QLabel", "sGroupBox1"},
    {"formUserData", "sDateEdit2", "QDateEdit", "sGroupBox1"},
    {"formUserData", "sLabel711", "QLabel", "sGroupBox1"},
    {"formUserData", "sButton9", "QPushButton", "sGroupBox1"},
    {"formUserData", "sButton10", "QPushButton", "sGroupBox1"},
    {"formUserData", "bttnSendResult", "QPushButton", "sPanel7"},
    {"formUserData", "sSpeedButton1", "QToolButton", "sPanel7"},
    {"formUserData", "sPanel3", "Panel", "tbshResultList"},
    {"formUserData", "sButton8", "QPushButton", "sPanel3"},
    {"formUserData", "btnVedExcel", "QPushButton", "sPanel3"},
    {"formUserData", "sButton4", "QPushButton", "sPanel3"},
    {"formUserData", "sButton5", "QPushButton", "sPanel3"},
    {"formUserData", "SpeedButton11", "QToolButton", "sPanel3"},
    {"formUserData", "SpeedButton12", "QToolButton", "sPanel3"},
    {"formUserData", "sDBGrid2", "QTableView", "tbshResultList"},
    // Connection page.
    {"formUserData", "tbshConnection", "QWidget", "sPageControl1"},
    {"formUserData", "sLabel2", "QLabel", "tbshConnection"},
    {"formUserData", "sCheckBox1", "QCheckBox", "tbshConnection"},
    {"formUserData", "sPanel5", "Panel", "tbshConnection"},
    {"formUserData", "sLabel3", "QLabel", "tbshConnection"},
    {"formUserData", "sEdit2", "QLineEdit", "tbshConnection"},
    {"formUserData", "sLabel4", "QLabel", "tbshConnection"},
    {"formUserData", "sSpinEdit2", "QSpinBox", "tbshConnection"},
    {"formUserData", "sButton6", "QPushButton", "tbshConnection"},
    // Server page.
    {"formUserData", "tbshServer", "QWidget", "sPageControl1"},
    {"formUserData", "sPanel6", "Panel", "tbshServer"},
    {"formUserData", "sCheckBox3", "QCheckBox", "sPanel6"},
    {"formUserData", "sSpinEdit1", "QSpinBox", "sPanel6"},
    {"formUserData", "sButton2", "QPushButton", "sPanel6"},
    {"formUserData", "Label4", "QLabel", "sPanel6"},
    {"formUserData", "sMemo1", "QPlainTextEdit", "tbshServer"},
};

// Looks a control up among the widgets of one window only (the login and test windows
// are owned by the main window, and names repeat between windows).
QList<QWidget *> controlsNamed(QWidget *window, const QString &name)
{
    // findChildren() searches the whole tree below the window, and for the main window that tree
    // includes the login and test windows. Keeping just the widgets whose window() is the
    // requested one makes "Image1" of formUserData a single hit, although formMain has an "Image1"
    // too. The result is a list and not a pointer so that callers can tell a missing control (size
    // 0) from a duplicated one (size 2 or more).
    QList<QWidget *> out;
    const auto all = window->findChildren<QWidget *>(name);
    for (QWidget *w : all)
        if (w->window() == window)
            out << w;
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase() before and
// cleanupTestCase() after them, and calls an X_data() slot before X() to get its rows. The tests
// share one set of windows through the global pointers, so a test that changes a window has to
// leave it fit for the tests after it.
class TstWindowLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void radioGroups();
    void namesAreUnique_data();
    void namesAreUnique();
    void designState_data();
    void designState();
    void pages();
    void loginTabOrder();
    void pictures_data();
    void pictures();

private:
    QWidget *window(const QString &name) const;
};

// Turns the window name of a data row into the global pointer; the match is exact and case
// sensitive.
QWidget *TstWindowLayout::window(const QString &name) const
{
    if (name == QLatin1String("formUserData"))
        return formUserData;
    if (name == QLatin1String("formSplashMain"))
        return formSplashMain;
    if (name == QLatin1String("formMain"))
        return formMain;
    // designState() and pictures() hand the result straight to controlsNamed(), which dereferences
    // it, so their rows must use one of the three names above.
    return nullptr;
}

void TstWindowLayout::initTestCase()
{
    // Created first because the other two constructors take it as their owner. The three windows
    // are built once and serve the whole run.
    formUserData = new TformUserData;
    formSplashMain = new TformSplashMain(formUserData);
    formMain = new TformMain(formUserData);
}

void TstWindowLayout::cleanupTestCase()
{
    delete formUserData;   // owns the other two
    // The delete above has also destroyed the login and test windows, so their pointers are just
    // cleared; deleting them as well would free them twice.
    formUserData = nullptr;
    formSplashMain = nullptr;
    formMain = nullptr;
}

void TstWindowLayout::controls_data()
{
    // The column names must match the QFETCH names in controls(), and the values streamed into a
    // row must follow the column order.
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("container");
    // The tag includes the window because names such as "Panel1" occur in two of them:
    // "formSplashMain/Panel1" and "formUserData/Panel1" stay distinct in the report.
    for (const ControlRow &r : kControls)
        QTest::addRow("%s/%s", r.window, r.name) << QString::fromLatin1(r.window) << QString::fromLatin1(r.name)
                                                 << QString::fromLatin1(r.cls) << QString::fromLatin1(r.container);
    // The answer groups differ in number only, so their rows are generated: i = 1 gives
    // "formMain/sRadioGroup1" and i = 24 gives "formMain/sRadioGroup24", each expected inside
    // sScrollBox1.
    for (int i = 1; i <= 24; ++i)
        QTest::addRow("formMain/sRadioGroup%d", i) << QStringLiteral("formMain") << QStringLiteral("sRadioGroup%1").arg(i)
                                                   << QStringLiteral("RadioGroup") << QStringLiteral("sScrollBox1");
}

void TstWindowLayout::controls()
{
    QFETCH(QString, windowName);
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(QString, container);
    QWidget *w = window(windowName);
    // QVERIFY and QCOMPARE return from the function on failure, so later lines may rely on what
    // was checked: w is not null from here on, and found[0] exists once the size has compared
    // equal to 1.
    QVERIFY(w);
    const QList<QWidget *> found = controlsNamed(w, name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QString::fromLatin1(found[0]->metaObject()->className()), cls);
    if (!container.isEmpty()) {
        // The container is looked up in the same window and has to be unique itself, or holders[0]
        // could be the wrong one.
        const QList<QWidget *> holders = controlsNamed(w, container);
        QCOMPARE(holders.size(), 1);
        // isAncestorOf() accepts any depth. Label7 is listed under Panel2 but would also pass for
        // Panel7, which holds Panel2, so an extra wrapper widget in between does not break a row.
        QVERIFY2(holders[0]->isAncestorOf(found[0]), qPrintable(name + QStringLiteral(" is not inside ") + container));
    }
}

// The 24 answer groups: four options A to D in four columns, no option chosen, and in task
// order from the top of the scroll box.
void TstWindowLayout::radioGroups()
{
    // Positions are compared below, and the layouts settle them once the window has a size and is
    // shown; hence the fixed size, show() and the wait for exposure.
    formMain->resize(947, 751);
    formMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(formMain));
    // Starts at -1 so that the first group may sit at y = 0.
    int lastTop = -1;
    for (int i = 1; i <= 24; ++i) {
        // The typed lookup also yields null when an object of that name exists but is not a
        // RadioGroup.
        auto *rg = formMain->findChild<RadioGroup *>(QStringLiteral("sRadioGroup%1").arg(i));
        QVERIFY(rg);
        QCOMPARE(rg->items(), QStringList({"A", "B", "C", "D"}));
        QCOMPARE(rg->columns(), 4);
        QCOMPARE(rg->itemIndex(), -1);
        // In the design state the title is the group's own number, so sRadioGroup5 shows "5".
        QCOMPARE(rg->title(), QString::number(i));
        QVERIFY(!rg->isHidden());
        // y() is relative to the parent widget, so the comparison makes sense for groups that
        // share one parent. Two groups at the same height fail just like groups that are out of
        // order.
        QVERIFY(rg->y() > lastTop);
        lastTop = rg->y();
        // One row: all four buttons side by side.
        QCOMPARE(rg->button(3)->y(), rg->button(0)->y());
        // Equal tops alone would also hold for buttons lying on top of each other, so the fourth
        // button must be to the right of the first as well.
        QVERIFY(rg->button(3)->x() > rg->button(0)->x());
    }
    // Hidden again for the tests that follow. This does not change what isHidden() reports for the
    // controls inside, so the "hidden" rows of designState() are not affected.
    formMain->hide();
}

void TstWindowLayout::namesAreUnique_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::newRow("formUserData") << QStringLiteral("formUserData");
    QTest::newRow("formSplashMain") << QStringLiteral("formSplashMain");
    QTest::newRow("formMain") << QStringLiteral("formMain");
}

// Translation finds controls by name, so a name used twice in one window would be a fault.
void TstWindowLayout::namesAreUnique()
{
    QFETCH(QString, windowName);
    QWidget *w = window(windowName);
    QSet<QString> seen;
    // Asks for QObject and not QWidget, so that named layouts and other helper objects are
    // searched for duplicates too.
    const auto all = w->findChildren<QObject *>();
    for (QObject *o : all) {
        // A layout or other helper object belongs to the window of its nearest widget.
        QObject *p = o;
        // Starts at the object itself: a widget stops the climb at once, while a nested layout
        // goes up through its parent layouts to the widget that holds them.
        while (p && !p->isWidgetType())
            p = p->parent();
        // Drops objects with no widget above them and those of another window. For formUserData
        // that means the contents of formMain and formSplashMain and also those two windows, since
        // the window() of a window is itself. The static_cast is valid because the climb stops at
        // widgets only.
        if (!p || static_cast<QWidget *>(p)->window() != w)
            continue;
        const QString n = o->objectName();
        // Unnamed objects cannot clash, and Qt gives its internal parts names with a "qt_" prefix,
        // such as the viewport of a scroll area, which repeat from one control to the next.
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        // Tested before the insert, otherwise each name would collide with itself.
        QVERIFY2(!seen.contains(n), qPrintable(QStringLiteral("name used twice: ") + n));
        seen.insert(n);
    }
}

void TstWindowLayout::designState_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");   // "hidden" reads isHidden()
    // A QVariant lets one table hold numbers, flags, sizes and texts. The type put in here decides
    // how designState() compares the row.
    QTest::addColumn<QVariant>("expected");
    // Several rows may name one control, so the property is part of the tag, as in
    // "formMain/sGauge1.minimumSize".
    auto row = [](const char *win, const char *name, const char *prop, const QVariant &v) {
        QTest::addRow("%s/%s.%s", win, name, prop) << QString::fromLatin1(win) << QString::fromLatin1(name)
                                                   << QString::fromLatin1(prop) << v;
    };
    // Login: the examinee role at start, the password field hidden.
    row("formSplashMain", "Panel2", "hidden", false);
    // The caption and the field each need their own hidden flag, because Panel7, the container
    // listed for them, also holds controls that stay in view.
    row("formSplashMain", "Label1", "hidden", true);
    row("formSplashMain", "Edit1", "hidden", true);
    // Enumerators are passed as int, since designState() compares int rows through toInt();
    // Password is 2.
    row("formSplashMain", "Edit1", "echoMode", int(QLineEdit::Password));
    row("formSplashMain", "ComboBox5", "count", 2);
    row("formSplashMain", "ComboBox5", "currentIndex", 0);
    row("formSplashMain", "ComboBox5", "editable", false);
    row("formSplashMain", "ComboBox1", "currentIndex", 0);
    row("formSplashMain", "ComboBox1", "count", 16);
    row("formSplashMain", "ComboBox1", "maxVisibleItems", 20);
    row("formSplashMain", "ComboBox1", "editable", false);
    // Index 4 is the fifth of the eleven entries.
    row("formSplashMain", "ComboBox2", "currentIndex", 4);
    row("formSplashMain", "ComboBox2", "count", 11);
    row("formSplashMain", "ComboBox2", "maxVisibleItems", 20);
    // Equal minimum and maximum sizes pin the panel to 698 by 503, whatever the size of the window
    // around it.
    row("formSplashMain", "Panel7", "minimumSize", QSize(698, 503));
    row("formSplashMain", "Panel7", "maximumSize", QSize(698, 503));
    // QFrame declares no property of this name, so it has to be set on the object as a dynamic
    // property; property() reads both sorts.
    row("formSplashMain", "Panel7", "plain", true);
    // The speed buttons take the focus from the keyboard only.
    for (const char *b : {"btbtLangKz", "btbtLangRu", "SpeedButton18", "Button3"})
        row("formSplashMain", b, "focusPolicy", int(Qt::TabFocus));
    // Test window.
    row("formMain", "panlSound", "hidden", true);
    row("formMain", "RichView1", "hidden", false);
    row("formMain", "sBitBtn2", "default", true);
    row("formMain", "sBitBtn3", "focusPolicy", int(Qt::TabFocus));
    row("formMain", "sScrollBox1", "focusPolicy", int(Qt::NoFocus));
    row("formMain", "RichView1", "readOnly", true);
    row("formMain", "RichViewEdit1", "readOnly", true);
    // The text views are read from the keyboard too.
    row("formMain", "RichView1", "focusPolicy", int(Qt::StrongFocus));
    row("formMain", "RichViewEdit1", "focusPolicy", int(Qt::StrongFocus));
    row("formMain", "sScrollBox1", "horizontalScrollBarPolicy", int(Qt::ScrollBarAlwaysOff));
    row("formMain", "sBitBtn1", "minimumSize", QSize(70, 25));
    row("formMain", "sGauge1", "minimumSize", QSize(70, 70));
    row("formMain", "sGauge2", "minimumSize", QSize(70, 70));
    row("formMain", "sProgressBar1", "textVisible", false);
    // These are the layouts' own texts, as this test does not switch the language. They are mixed:
    // Kazakh here, Russian in the title of sGroupBox1 below.
    row("formMain", "sPanel10", "caption", QStringLiteral("Дұрыс жауапты көрсетіңіз"));
    row("formMain", "sPanel7", "caption", QStringLiteral("Тыңдалым"));
    row("formMain", "sPanel8", "caption", QStringLiteral("Лексика-грамматика"));
    row("formMain", "sPanel9", "caption", QStringLiteral("Оқылым"));
    // The examinee's name as typed, never read as formatting.
    row("formMain", "sLabel10", "textFormat", int(Qt::PlainText));
    row("formUserData", "sLabel10", "textFormat", int(Qt::PlainText));
    // Main window.
    row("formUserData", "sGroupBox1", "title", QStringLiteral("Фильтр по дате"));
    row("formUserData", "sSpeedButton1", "hidden", true);
    row("formUserData", "bttnSendResult", "hidden", false);
    // isHidden() reports the control's own flag, not whether it can be seen. sPanel3 sits on the
    // results page, which is not the current page at start, and is still expected as not hidden.
    row("formUserData", "sPanel3", "hidden", false);
    row("formUserData", "btnChangeTestState", "hidden", false);
    row("formUserData", "Label4", "hidden", true);
    row("formUserData", "Label4", "plain", true);
    row("formUserData", "sButton2", "enabled", false);
    row("formUserData", "sCheckBox3", "checked", false);
    // The spin box of the server page and that of the connection page (sSpinEdit2) are held to the
    // same limits and the same start value, so changing either in its layout means changing its
    // rows here.
    row("formUserData", "sSpinEdit1", "minimum", 1);
    row("formUserData", "sSpinEdit1", "maximum", 65535);
    row("formUserData", "sSpinEdit1", "value", 32123);
    row("formUserData", "sSpinEdit2", "minimum", 1);
    row("formUserData", "sSpinEdit2", "maximum", 65535);
    row("formUserData", "sSpinEdit2", "value", 32123);
    row("formUserData", "sDateEdit1", "displayFormat", QStringLiteral("dd.MM.yyyy"));
    row("formUserData", "sDateEdit2", "displayFormat", QStringLiteral("dd.MM.yyyy"));
    row("formUserData", "sMemo1", "lineWrapMode", int(QPlainTextEdit::NoWrap));
    row("formUserData", "sDBGrid1", "selectionBehavior", int(QAbstractItemView::SelectRows));
    row("formUserData", "sDBGrid1", "editTriggers", int(QAbstractItemView::NoEditTriggers));
    row("formUserData", "sDBGrid2", "selectionBehavior", int(QAbstractItemView::SelectRows));
    // QTabWidget declares no "tabsHidden" property, so this is a dynamic one too; a layout that
    // does not set it fails with "no property tabsHidden".
    row("formUserData", "sPageControl1", "tabsHidden", true);
    for (const char *b : {"btbtLangKz", "btbtLangRu", "SpeedButton1", "SpeedButton3", "SpeedButton4", "btnExit",
                          "sSpeedButton1", "SpeedButton11", "SpeedButton12"})
        row("formUserData", b, "focusPolicy", int(Qt::TabFocus));
    // With this off, Tab leaves the grid for the next control instead of moving from cell to cell.
    row("formUserData", "sDBGrid1", "tabKeyNavigation", false);
    row("formUserData", "sDBGrid2", "tabKeyNavigation", false);
}

void TstWindowLayout::designState()
{
    QFETCH(QString, windowName);
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    const QList<QWidget *> found = controlsNamed(window(windowName), name);
    QCOMPARE(found.size(), 1);
    QWidget *c = found[0];
    // "hidden" is read apart because QWidget declares "visible" but no "hidden", and "visible"
    // would be false for every control while its window is not shown.
    QVariant actual = property == QLatin1String("hidden") ? QVariant(c->isHidden())
                                                          : c->property(property.toLatin1().constData());
    // property() returns an invalid variant for an unknown name. Without this check a mistyped
    // name would become 0 in toInt() and could match a row that expects 0.
    QVERIFY2(actual.isValid(), qPrintable(QStringLiteral("no property ") + property));
    // An enum property may come back as a variant of the enum's own type, so both sides are
    // reduced to int: a focusPolicy of Qt::TabFocus is compared as 1 with 1.
    if (expected.typeId() == QMetaType::Int)
        QCOMPARE(actual.toInt(), expected.toInt());
    else
        QCOMPARE(actual, expected);
}

// The four pages in index order (the window logic opens them by index), each tab caption
// padded with two blanks like a translated one.
void TstWindowLayout::pages()
{
    auto *tabs = formUserData->findChild<QTabWidget *>(QStringLiteral("sPageControl1"));
    QVERIFY(tabs);
    // The order is part of what is tested: index 2, for example, must be tbshConnection.
    const QStringList names = {"tbshTestList", "tbshResultList", "tbshConnection", "tbshServer"};
    // Compared before the loop, so a missing page is reported here and widget(i) is not null
    // below.
    QCOMPARE(tabs->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(tabs->widget(i)->objectName(), names[i]);
        QVERIFY(tabs->tabText(i).startsWith(QLatin1String("  ")));
        QVERIFY(tabs->tabText(i).endsWith(QLatin1String("  ")));
    }
    QCOMPARE(tabs->tabText(2), QStringLiteral("  Подключение по сети  "));
    QCOMPARE(tabs->tabText(3), QStringLiteral("  Режим сервера  "));
    QCOMPARE(tabs->currentIndex(), 0);
}

// Role first, then the examinee fields in reading order, then the password, then the
// buttons.
void TstWindowLayout::loginTabOrder()
{
    const QStringList order = {"ComboBox5", "Edit5", "Edit6", "ComboBox1", "ComboBox2", "Edit1",
                               "Button3", "SpeedButton18", "btbtLangKz", "btbtLangRu"};
    // Each name is compared with the one after it, so ten names give nine steps. What follows
    // btbtLangRu is not checked.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget *from = formSplashMain->findChild<QWidget *>(order[i]);
        QVERIFY(from);
        // The next widget in the chain that Tab can reach (internal parts of a control and
        // widgets that take no focus are passed over).
        QWidget *next = from->nextInFocusChain();
        // The policy is tested by bit, because StrongFocus (11) contains TabFocus (1). Visibility
        // is not looked at, so Edit1 counts although it is hidden at start. The chain is a ring:
        // if no widget qualifies, the walk ends back at "from" and the comparison below fails
        // instead of looping for ever.
        while (next != from && (!(next->focusPolicy() & Qt::TabFocus) || next->objectName().isEmpty()
                                || next->objectName().startsWith(QLatin1String("qt_"))))
            next = next->nextInFocusChain();
        QCOMPARE(next->objectName(), order[i + 1]);
    }
}

void TstWindowLayout::pictures_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("name");
    // A default QSize is invalid (-1 by -1) and stands for "any size" in pictures(); the test
    // banner has to be exactly 704 by 52.
    QTest::addColumn<QSize>("size");
    QTest::newRow("login background") << QStringLiteral("formSplashMain") << QStringLiteral("Image2") << QSize();
    QTest::newRow("test banner") << QStringLiteral("formMain") << QStringLiteral("Image1") << QSize(704, 52);
    QTest::newRow("header picture") << QStringLiteral("formUserData") << QStringLiteral("Image1") << QSize();
}

// The pictures come from the compiled-in resources; a null pixmap would mean they were not
// registered or were dropped by the linker.
void TstWindowLayout::pictures()
{
    QFETCH(QString, windowName);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QList<QWidget *> found = controlsNamed(window(windowName), name);
    QCOMPARE(found.size(), 1);
    auto *label = qobject_cast<QLabel *>(found[0]);
    QVERIFY(label);
    const QPixmap pm = label->pixmap();
    QVERIFY(!pm.isNull());
    if (size.isValid())
        QCOMPARE(pm.size(), size);
    // A QLabel shows one kind of content at a time, so text here would mean that the picture is
    // not what it displays.
    QVERIFY(label->text().isEmpty());
}

int main(int argc, char *argv[])
{
    // Constructed before the application and, as locals are destroyed in reverse order, it
    // outlives it. The windows are deleted in cleanupTestCase(), inside qExec(), while the
    // QApplication that widgets need still exists.
    TestEnv env;
    QApplication app(argc, argv);
    TstWindowLayout t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowlayout.moc"
