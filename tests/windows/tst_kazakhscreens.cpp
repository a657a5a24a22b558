// Under Kazakh nothing a person reads on our windows is left in English: every caption,
// label, button, tab, list item and column title of the login window, of the main window on
// each page of both roles and of the test window, the context menu of the text fields and the
// calendar of the date filter.
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "mainwin/MainWindowFixture.h"
#include "mainwin/TextVariant.h"
#include "support/TestEnv.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "ui_formMain.h"
#include "ui_formSplashMain.h"
#include "ui_formUserData.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

using namespace fixture;

namespace {

// The texts of the test itself are in Kazakh, so whichever of them shows on a window cannot be
// mistaken for English left behind.
VariantSpec threeSections()
{
    return textVariant({QStringLiteral("Сынақ"), QStringLiteral("Мәтін."), QStringLiteral("Сұрақ %1"),
                        QStringLiteral("жауап")}, 1);
}

// Words in small Latin letters: English. Names written in capitals (ОК, IP, HTTP) and
// product names are not words of a sentence.
QStringList englishWords(const QString &text)
{
    // A match needs at least two small Latin letters with no other Latin letter on either side.
    // "Test time: 5 s" gives only "time": in "Test" the small letters follow a capital, and "s" is
    // too short.
    static const QRegularExpression kWord(QStringLiteral("(?<![A-Za-z])[a-z]{2,}(?![A-Za-z])"));
    QStringList out;
    for (auto it = kWord.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

// Tag and attribute names such as "span" or "style" would count as English words, so rich text is
// reduced to what is seen. Plain text is returned unchanged.
QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument d;
    d.setHtml(text);
    return d.toPlainText();
}

// Climbs from the widget to the window and fails at the first hidden ancestor, which leaves out
// the pages of tabs not in front. A chain that ends without meeting the window also gives false.
bool shown(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (!p->isVisible())
            return false;
        if (p == window)
            return true;
    }
    return false;
}

// Every text of the window a person can read now, each with where it stands.
QStringList readableTexts(QWidget *window)
{
    // The caption is added unconditionally, so the list has one entry even if no widget is found.
    // screens() therefore asks for more than one.
    QStringList texts{window->objectName() + QStringLiteral(" caption: ") + window->windowTitle()};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!shown(w, window))
            continue;
        // The object name followed by ": " is the form that english() takes apart again, so both
        // have to change together.
        const QString at = w->objectName() + QStringLiteral(": ");
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << at + plain(l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << at + b->text() << at + b->toolTip();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << at + g->title();
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            // All items are read, not just the current one, because the opened list shows them
            // all.
            for (int i = 0; i < c->count(); ++i)
                texts << at + c->itemText(i);
        } else if (auto *t = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    texts << at + t->tabText(i);
        } else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            // The column titles come from the model, and columns hidden in the header are skipped
            // because nobody can read them.
            auto *h = w->findChild<QHeaderView *>();
            for (int c = 0; c < v->model()->columnCount(); ++c)
                if (!h || !h->isSectionHidden(c))
                    texts << at + v->model()->headerData(c, Qt::Horizontal).toString();
        }
        // This stands outside the chain above and takes only the placeholder; what was typed into
        // the field is data, not a caption.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << at + e->placeholderText();
    }
    return texts;
}

QStringList english(const QStringList &texts)
{
    // The user label shows a name: the examinee's, or the administrator's user name "admin".
    static const QStringList kNames{QStringLiteral("sLabel10")};
    QStringList out;
    for (const QString &t : texts) {
        if (kNames.contains(t.section(QStringLiteral(": "), 0, 0)))
            continue;
        // Takes everything after the first separator, so a text that contains ": " itself is kept
        // whole. The full entry is reported, which lets a failure name the widget.
        const QString text = t.section(QStringLiteral(": "), 1);
        if (!englishWords(text).isEmpty())
            out << t;
    }
    return out;
}

} // namespace

class TstKazakhScreens : public QObject
{
    Q_OBJECT
public:
    explicit TstKazakhScreens(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void screens_data();
    void screens();
    void dateFilterAndTextFields();

private:
    TestEnv &m_env;
};

// Each row names a window, a role and a state: empty for the login, the object name of a page
// button for the main window, the section number for the test window.
void TstKazakhScreens::screens_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("state");   // page or section
    for (bool admin : {false, true})
        QTest::addRow("login/%s", admin ? "administrator" : "examinee") << QStringLiteral("login") << admin << QString();
    for (bool admin : {false, true})
        for (const char *page : {"SpeedButton1", "SpeedButton3", "SpeedButton4"})
            QTest::addRow("main/%s/%s", admin ? "administrator" : "examinee", page)
                << QStringLiteral("main") << admin << QString::fromLatin1(page);
    for (const char *section : {"1", "2", "3"})
        QTest::addRow("test/section %s", section) << QStringLiteral("test") << false << QString::fromLatin1(section);
}

void TstKazakhScreens::screens()
{
    QFETCH(QString, window);
    QFETCH(bool, admin);
    QFETCH(QString, state);

    Program p(m_env);
    p.connect();
    insertMembers();
    // The rows go in through the connection of dtmdFireBird, so p.connect() has to come first, and
    // they must be there before the login that follows.
    insertPtdRows(threeSections(), dtmdFireBird->Connection);

    QStringList texts;
    if (window == QLatin1String("login")) {
        // The callback has to be registered before activate(), which brings the login window up;
        // the texts are gathered while it is showing.
        p.setOnLoginShown([&] {
            Ui::formSplashMain *u = formSplashMain->ui();
            u->ComboBox5->setCurrentIndex(admin ? 1 : 0);
            u->btbtLangKz->click();
            QCoreApplication::processEvents();
            texts = readableTexts(formSplashMain);
        });
        p.activate(Login::Cancel);
    } else if (window == QLatin1String("main")) {
        p.activate(admin ? Login::Administrator : Login::Examinee);
        formUserData->ui()->btbtLangKz->click();
        formUserData->findChild<QAbstractButton *>(state)->click();
        QCoreApplication::processEvents();
        texts = readableTexts(formUserData);
    } else {
        const int section = state.toInt();
        // Registered before the test is started below. The language is already switched by then,
        // so the test window opens under Kazakh. ">>" moves one group at a time, hence the loop
        // until the wanted section is reached, and reject() closes the window once its texts are
        // read.
        p.setOnTestWindowShown([&] {
            while (CurrentSection < section)
                formMain->ui()->sBitBtn2->click();
            QCoreApplication::processEvents();
            texts = readableTexts(formMain);
            formMain->reject();
        });
        p.activate(Login::Examinee);
        formUserData->ui()->btbtLangKz->click();
        QCoreApplication::processEvents();
        // Places the test list on the inserted variant, which sButton1 then starts. locate()
        // returns false if the variant is not in the list.
        QVERIFY(formConnector->dtsrTestList->dataSet()->locate(QStringLiteral("MAKETID"), kTextMaket));
        formUserData->ui()->sButton1->click();
    }
    QCOMPARE(CurrentLanguage, QStringLiteral("Kazakh"));
    // If a callback never ran, texts would be empty and the check for English below would pass
    // without having looked at anything.
    QVERIFY(texts.size() > 1);
    QVERIFY2(english(texts).isEmpty(), qPrintable(english(texts).join(QStringLiteral("; "))));
}

void TstKazakhScreens::dateFilterAndTextFields()
{
    Program p(m_env);
    p.connect();
    p.activate(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    u->btbtLangKz->click();
    QCoreApplication::processEvents();

    // The date filter's calendar names the month in Kazakh.
    const QLocale kazakh(QLocale::Kazakh, QLocale::Kazakhstan);
    u->sDateEdit1->setDate(QDate(2015, 12, 13));
    QCOMPARE(u->sDateEdit1->locale().language(), QLocale::Kazakh);
    QCalendarWidget *calendar = u->sDateEdit1->calendarWidget();
    QVERIFY(calendar);
    // This is the object name that Qt gives the month button inside its own calendar widget.
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), kazakh.standaloneMonthName(12));

    // The context menu of a text field of the window.
    std::unique_ptr<QMenu> menu(u->sEdit2->createStandardContextMenu());
    QStringList entries;
    // In an entry such as "&Copy\tCtrl+C" the part after the tab is the shortcut and "&" marks the
    // access key. Both are removed, leaving "Copy".
    for (const QAction *a : menu->actions())
        if (!a->isSeparator())
            entries << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    // A lone capitalised word like "Copy" gives no hit in english(), so the Kazakh entry is asked
    // for by its text.
    QVERIFY(entries.contains(QStringLiteral("Көшіру")));
    // The entries are joined into one line with a name in front, because english() expects the
    // form "name: text".
    QVERIFY2(english(QStringList{QStringLiteral("sEdit2: ") + entries.join(QLatin1Char(' '))}).isEmpty(),
             qPrintable(entries.join(QStringLiteral(", "))));
}

// The environment is created before the application and, as locals go in reverse order, destroyed
// after it. The test object keeps a reference to it and goes first.
int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstKazakhScreens t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_kazakhscreens.moc"
