// Qt's own texts in the interface language: the buttons of a message box and the labels of
// the file dialog, as they show on screen, follow every language switch of the language
// routine, in both directions within one run; so do the context menus of the text fields,
// spin boxes and scroll bars, the calendar of a date edit, the dates of the file dialog, and
// the print dialog with the printer properties and page set-up dialogs.
#include "FileDialog.h"
#include "MsgBox.h"
#include "tests/support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QFile>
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
    void printDialogsSpeakTheLanguage_data();
    void printDialogsSpeakTheLanguage();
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

// Latin words of two letters or more with a small letter: English ("Print", "Envelope",
// "mm"). Codes in capitals (A4, JIS B5, PDF, OK) are the same in every language.
QStringList englishWords(const QStringList &texts)
{
    static const QRegularExpression kWord(QStringLiteral("(?<![A-Za-z])(?=[A-Za-z]*[a-z])[A-Za-z]{2,}"));
    QStringList out;
    for (const QString &t : texts)
        if (kWord.match(t.section(QStringLiteral(": "), 1)).hasMatch())
            out << t;
    return out;
}

// Every text of a dialog a person may read, each with the name of its widget: the title,
// labels, buttons, group boxes, tab titles, list entries, units and tips. Hidden widgets are
// read too: what the file printer hides (colour, two-sided printing, job options) shows for
// a printer. Entered values (the file name, numbers) are not texts of the dialog.
QStringList dialogTexts(QWidget *dialog)
{
    QStringList texts{QStringLiteral("title: ") + dialog->windowTitle()};
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        const QString at = w->objectName() + QStringLiteral(": ");
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << at + l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << at + b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            texts << at + g->title();
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << at + t->tabText(i);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << at + c->itemText(i);
        else if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
            texts << at + d->prefix() + d->suffix();
        else if (auto *n = qobject_cast<QSpinBox *>(w))
            texts << at + n->prefix() + n->suffix();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << at + e->placeholderText();
        texts << at + w->toolTip();
    }
    texts.removeIf([](const QString &t) { return t.endsWith(QStringLiteral(": ")); });
    return texts;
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

void TstQtTexts::printDialogsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("print");       // texts the print dialog must show
    QTest::addColumn<QStringList>("properties");  // those of the printer properties
    QTest::addColumn<QStringList>("pageSetup");   // those of the page set-up dialog
    QTest::addColumn<QString>("overwrite");       // the question before a file is overwritten
    const QStringList kkPrint{"title: Басып шығару", ": &Басып шығару", ": Бас тарту", ": &Параметрлер <<",
                              "printerGroup: Принтер", "properties: &Қасиеттері", "lOutput: Шығыс &файлы:",
                              "printers: Файлға басып шығару (PDF)", "tabs: Көшірмелер",
                              "gbPrintRange: Басып шығарылатын беттер", "printRange: Беттер аралығы",
                              "printCurrentPage: Ағымдағы бет", "pageSetCombo: Барлық беттер",
                              "collate: Көшірмелер бойынша топтау", "duplexLong: Ұзын жиегі бойынша түптеу"};
    const QStringList kkProperties{"title: Принтер қасиеттері", "tabs: Бет", "tabs: Қосымша", "portrait: Кітаптық",
                                   "pageSizeCombo: A4", "pageSizeCombo: C5 конверті", "unitCombo: Миллиметр (мм)",
                                   "pageWidth: мм", "topMargin: жоғарғы өріс"};
    const QStringList kkPageSetup{"title: Бет баптаулары", "landscape: Альбомдық", "pageSizeCombo: Леттер / ANSI A"};
    const QString kkOverwrite = QStringLiteral("%1 бұрыннан бар.\nОны қайта жазу керек пе?");
    QTest::newRow("Kazakh") << "Kazakh" << kkPrint << kkProperties << kkPageSetup << kkOverwrite;
    QTest::newRow("Russian") << "Russian"
                             << QStringList{"title: Печать", ": &Печать", ": Отмена", ": &Параметры <<",
                                            "printerGroup: Принтер", "properties: С&войства",
                                            "printers: Печать в файл (PDF)", "tabs: Копии",
                                            "gbPrintRange: Диапазон печати", "pageSetCombo: Все страницы"}
                             << QStringList{"title: Свойства принтера", "tabs: Страница", "portrait: Книжная",
                                            "pageSizeCombo: A4", "pageSizeCombo: Конверт C5",
                                            "pageSizeCombo: Леттер / ANSI A", "pageWidth: мм"}
                             << QStringList{"title: Параметры страницы", "landscape: Альбомная"}
                             << QStringLiteral("%1 уже существует.\nЗаменить его?");
    QTest::newRow("Kazakh again") << "Kazakh" << kkPrint << kkProperties << kkPageSetup << kkOverwrite;
}

void TstQtTexts::printDialogsSpeakTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, print);
    QFETCH(QStringList, properties);
    QFETCH(QStringList, pageSetup);
    QFETCH(QString, overwrite);
    SetLanguage(lang);

    // The file printer, as on a computer without printers; its file exists already.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);

    // The print dialog as the report preview opens it, with its options shown; its printer
    // properties; and the question when the print button would overwrite the file.
    QStringList printTexts, propertiesTexts, question;
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, 3);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    QTimer::singleShot(0, &dialog, [&] {
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::ResetRole)
                b->click();
        printTexts = dialogTexts(&dialog);

        QTimer::singleShot(0, &dialog, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            QVERIFY(shown && shown != &dialog);
            propertiesTexts = dialogTexts(shown);
            qobject_cast<QDialog *>(shown)->reject();
        });
        auto *button = dialog.findChild<QPushButton *>(QStringLiteral("properties"));
        QVERIFY(button && button->isEnabled());
        button->click();

        QTimer::singleShot(0, &dialog, [&] {
            auto *asked = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(asked);
            question << asked->windowTitle() << asked->text() << asked->button(QMessageBox::Yes)->text()
                     << asked->button(QMessageBox::No)->text();
            asked->button(QMessageBox::No)->click();
        });
        box->button(QDialogButtonBox::Ok)->click();
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));

    QStringList pageSetupTexts;
    QPageSetupDialog setup(&printer);
    QTimer::singleShot(0, &setup, [&] {
        pageSetupTexts = dialogTexts(&setup);
        setup.reject();
    });
    setup.exec();

    const QList<std::tuple<const char *, QStringList, QStringList>> dialogs{
        {"print dialog", printTexts, print},
        {"printer properties", propertiesTexts, properties},
        {"page set-up", pageSetupTexts, pageSetup}};
    for (const auto &[name, shown, expected] : dialogs) {
        QVERIFY2(englishWords(shown).isEmpty(),
                 qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + englishWords(shown).join(QStringLiteral("; "))));
        for (const QString &text : expected)
            QVERIFY2(shown.contains(text), qPrintable(QString::fromLatin1(name) + QStringLiteral(" lacks ") + text));
    }
    const QStringList yesNo = lang == QLatin1String("Kazakh") ? QStringList{"&Иә", "&Жоқ"} : QStringList{"&Да", "&Нет"};
    QCOMPARE(question, QStringList{print.first().section(QStringLiteral(": "), 1)} << overwrite.arg(file) << yesNo);
}

int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstQtTexts t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_qttexts.moc"
