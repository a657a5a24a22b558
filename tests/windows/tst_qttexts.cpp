// Qt's own texts in the interface language: the buttons of a message box and the labels of
// the file dialog, as they show on screen, follow every language switch of the language
// routine, in both directions within one run; so do the context menus of the text fields,
// spin boxes and scroll bars, the calendar of a date edit and the dates of the file dialog.
#include "FileDialog.h"
#include "MsgBox.h"
#include "tests/support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TstQtTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dialogsSpeakTheLanguage_data();
    void dialogsSpeakTheLanguage();
    void contextMenusSpeakTheLanguage_data();
    void contextMenusSpeakTheLanguage();
    void calendarAndDatesFollowTheLanguage_data();
    void calendarAndDatesFollowTheLanguage();
};

namespace {

// The texts of a menu's entries as a person reads them: without the accelerator mark and
// the shortcut after the tab, submenus included.
QStringList entryTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        QString t = a->text().section(QLatin1Char('\t'), 0, 0);
        t.remove(QLatin1Char('&'));
        out << t;
        if (a->menu())
            out << entryTexts(a->menu());
    }
    return out;
}

// Entries written in Latin letters only: left in English.
QStringList english(const QStringList &texts)
{
    static const QRegularExpression kLatin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QStringList out;
    for (const QString &t : texts)
        if (t.contains(kLatin) && !t.contains(kCyrillic))
            out << t;
    return out;
}

// The menu a widget pops up on a right click, as shown; it is closed again.
QStringList popupTexts(QWidget *w, const QPoint &at)
{
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        texts = entryTexts(menu);
        menu->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    return texts;
}

} // namespace

void TstQtTexts::initTestCase()
{
    LangInitialization();
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    formLang = new TformLang;
}

void TstQtTexts::cleanupTestCase()
{
    delete formLang;
    formLang = nullptr;
    LangFinalization();
}

void TstQtTexts::dialogsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("buttons");   // OK, Cancel, Yes, No
    QTest::addColumn<QStringList>("labels");    // look in, file name, file type, accept button
    const QStringList kkButtons{"ОК", "Бас тарту", "&Иә", "&Жоқ"};
    const QStringList kkLabels{"Қарау орны:", "Файл &аты:", "Файл түрі:", "&Ашу"};
    // Rows run in order: the language switches back and forth within the run.
    QTest::newRow("Kazakh") << "Kazakh" << kkButtons << kkLabels;
    QTest::newRow("Russian") << "Russian" << QStringList{"OK", "Отмена", "&Да", "&Нет"}
                             << QStringList{"Перейти к:", "&Имя файла:", "Типы файлов:", "&Открыть"};
    QTest::newRow("Kazakh again") << "Kazakh" << kkButtons << kkLabels;
}

void TstQtTexts::dialogsSpeakTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, labels);
    SetLanguage(lang);

    QStringList shownButtons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
            shownButtons << box->button(b)->text();
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox::show(QStringLiteral("text"), QStringLiteral("caption"), MsgBox::Icon::Question,
                 QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shownButtons, buttons);

    QStringList shownLabels;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
            QVERIFY(label);
            shownLabels << label->text();
        }
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        shownLabels << box->button(QDialogButtonBox::Open)->text();
        dialog->reject();
    });
    FileDialog::getOpenFileName(nullptr, QStringLiteral("caption"), TestEnv::buildDir(), QStringLiteral("*.ptd"));
    QCOMPARE(shownLabels, labels);
}

void TstQtTexts::contextMenusSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("copy");   // the copy entry of a text field
    QTest::newRow("Kazakh") << "Kazakh" << "Көшіру";
    QTest::newRow("Russian") << "Russian" << "Копировать";
    QTest::newRow("Kazakh again") << "Kazakh" << "Көшіру";
}

void TstQtTexts::contextMenusSpeakTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QString, copy);
    SetLanguage(lang);

    QWidget window;
    QLineEdit line(QStringLiteral("text"), &window);
    QPlainTextEdit memo(QStringLiteral("text"), &window);
    QTextEdit view(&window);
    view.setReadOnly(true);
    view.setHtml(QStringLiteral("<a href=\"http://localhost\">link</a>"));
    QSpinBox spin(&window);
    QDateEdit date(&window);
    QScrollBar bar(Qt::Vertical, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    struct Menu
    {
        const char *of;
        QStringList texts;
    };
    std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    std::unique_ptr<QMenu> memoMenu(memo.createStandardContextMenu());
    std::unique_ptr<QMenu> viewMenu(view.createStandardContextMenu(QPoint(2, 2)));
    const QList<Menu> menus{{"text field", entryTexts(lineMenu.get())},
                            {"memo", entryTexts(memoMenu.get())},
                            {"rich-text view", entryTexts(viewMenu.get())},
                            {"spin box", popupTexts(&spin, QPoint(2, 2))},
                            {"date edit", popupTexts(&date, QPoint(2, 2))},
                            {"scroll bar", popupTexts(&bar, QPoint(2, 2))}};
    for (const Menu &m : menus) {
        QVERIFY2(!m.texts.isEmpty(), m.of);
        QVERIFY2(english(m.texts).isEmpty(), qPrintable(QString::fromLatin1(m.of) + QStringLiteral(": ")
                                                        + english(m.texts).join(QStringLiteral(", "))));
    }
    QVERIFY2(menus[0].texts.contains(copy), qPrintable(menus[0].texts.join(QStringLiteral(", "))));
    QVERIFY2(menus[1].texts.contains(copy), qPrintable(menus[1].texts.join(QStringLiteral(", "))));
}

void TstQtTexts::calendarAndDatesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QLocale::Language>("language");
    QTest::newRow("Kazakh") << "Kazakh" << QLocale::Kazakh;
    QTest::newRow("Russian") << "Russian" << QLocale::Russian;
    QTest::newRow("Kazakh again") << "Kazakh" << QLocale::Kazakh;
}

void TstQtTexts::calendarAndDatesFollowTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QLocale::Language, language);
    // A date edit made before the switch, as the main window's date filter is.
    static QDateEdit *date = [] {
        auto *d = new QDateEdit(QDate(2015, 12, 13));
        d->setCalendarPopup(true);
        d->show();
        return d;
    }();
    SetLanguage(lang);
    const QLocale expected(language);
    QCOMPARE(QLocale().language(), language);
    QCOMPARE(date->locale().language(), language);

    // The calendar pops up with the month named in the language.
    QCalendarWidget *calendar = date->calendarWidget();
    QVERIFY(calendar);
    QCOMPARE(calendar->locale().language(), language);
    auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), expected.standaloneMonthName(12));
    QVERIFY(month->text() != QLocale(QLocale::English).standaloneMonthName(12));

    // The dates of the file dialog's list, on screen.
    QString shownDate, expectedDate;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        QVERIFY(list && list->model());
        QAbstractItemModel *m = list->model();
        const QModelIndex root = list->rootIndex();
        QTRY_VERIFY(m->rowCount(root) > 0);
        const QModelIndex first = m->index(0, 3, root);
        shownDate = m->data(first).toString();
        expectedDate = expected.toString(QFileInfo(dialog->directory().filePath(m->index(0, 0, root).data().toString()))
                                             .lastModified(),
                                         QLocale::ShortFormat);
        dialog->reject();
    });
    FileDialog::getOpenFileName(nullptr, QStringLiteral("caption"), TestEnv::buildDir(), QStringLiteral("*"));
    QVERIFY(!shownDate.isEmpty());
    QCOMPARE(shownDate, expectedDate);
}

int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstQtTexts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_qttexts.moc"
