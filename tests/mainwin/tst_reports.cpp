// The journal's reports on the main window over a real program database: which results each
// button takes, the template it loads, the journal afterwards, a missing template, and the
// shipped templates' documents read back from their PDF export.
#include "MainWindowFixture.h"
#include "MsgBox.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "report/ReportPreview.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QtTest>

using namespace fixture;

namespace {

// The shared journal results (insertJournalResults).
const QStringList kIds{R1, R2, R3, R4, R5};

// The helpers below all read through this dataset, so each call sees the journal as its last
// reload left it.
FbDataSet *journal()
{
    return dtmdFireBird->fbdsTestResult;
}

// An id outside kIds gives indexOf's -1 and so the name "R0", which equals no expected name: a
// stray row fails the comparison instead of passing unseen.
QString nameOf(const QString &id)
{
    return QStringLiteral("R%1").arg(kIds.indexOf(id) + 1);
}

// Keeps the dataset's own order, so a test that compares the whole list checks the journal's
// sorting as well as its contents.
QStringList rows()
{
    QStringList out;
    for (int r = 0; r < journal()->recordCount(); ++r)
        out << nameOf(journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("RESULTID"))).toString());
    return out;
}

// The names come in journal order, not in the order they were ticked. With the journal at R4, R3,
// R5, R2, R1, ticking R1 and then R3 still reads back as R3, R1.
QStringList ticked()
{
    QStringList out;
    const int tick = journal()->fieldIndex(QStringLiteral("BOOLEAN_IS_VICTIM"));
    for (int r = 0; r < journal()->recordCount(); ++r)
        if (journal()->valueAt(r, tick).toBool())
            out << rows().at(r);
    return out;
}

// Ticks through the grid model with the check state role, the way the grid's own check box does. A
// QVERIFY that fails in here leaves only this helper: the failure is recorded, but the calling
// test runs on.
void tick(const QStringList &names)
{
    DataSetModel *m = formUserData->resultGridModel();
    const int c = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    const QStringList all = rows();
    for (const QString &n : names)
        QVERIFY(m->setData(m->index(all.indexOf(n), c), Qt::Checked, Qt::CheckStateRole));
}

// The name must be among the rows the journal shows now, because an unknown one passes indexOf's
// -1 on as the row. After a filter, call it again: the row numbers have changed.
void makeCurrent(const QString &name)
{
    journal()->setRow(rows().indexOf(name));
}

// What a preview was shown with.
struct Shown
{
    // Stays 0 when the button refuses or the template fails, since the hook runs only for a
    // preview that is shown.
    int previews = 0;
    QString templateName;
    QStringList results;  // the dataset's rows, as R1..R5 where it has result ids
    int pages = 0;
    QString pdf;          // exported through the preview, when asked
};

// Presses a report button as the user does.
void press(const QString &name)
{
    // Nothing happens when no button has that name, and click() has no effect on a disabled
    // button. Either case shows only in what the test checks afterwards.
    if (auto *b = formUserData->findChild<QAbstractButton *>(name))
        b->click();
}

} // namespace

// Each test calls start(), arranges ticks and the current row, presses a report button, then
// compares what the show hook left in m_shown and which messages were shown. The program and its
// database content are built again for each data row, so no row depends on another.
class TestReports : public QObject
{
    Q_OBJECT
public:
    explicit TestReports(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void selection_data();
    void selection();
    void analysisCardFollowsLanguage_data();
    void analysisCardFollowsLanguage();
    void journalAfterwards_data();
    void journalAfterwards();
    void missingTemplate_data();
    void missingTemplate();
    void templateNotFittingItsData();
    void documentsAsText_data();
    void documentsAsText();

private:
    void start();
    // Borrowed from main(), where it is declared before this object and so outlives it.
    TestEnv &m_env;
    std::unique_ptr<Program> m_program;
    // Filled by the hook while the button's click is still running, and emptied by the next
    // start().
    Shown m_shown;
    // Empty means that no export is made. start() does not reset it, so a test that sets it clears
    // it right after the press.
    QString m_exportPdf;
};

void TestReports::initTestCase()
{
    SettingsInitialization();
}

void TestReports::cleanup()
{
    // The hook captures this object and reads formUserData, so it is taken out before the program
    // it looks into is destroyed.
    ReportPreview::setShowHook(nullptr);
    m_program.reset();
}

// Signs in as administrator over five stored results and their answers, then presses SpeedButton3.
// Messages from the start are dropped at the end, so that a test counts only those its own press
// caused.
void TestReports::start()
{
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    insertTests();
    insertMembers();
    insertJournalResults();
    // R3 and R4 are saved with kPetrov, the others with kIvanov, and documentsAsText counts on
    // this split. The first answer string is 14 letters and a blank, 15 places in all, which the
    // analysis card shows as fourteen 1s and a final 0.
    for (const QString &id : kIds)
        SaveAnswers(id, QStringLiteral("ABCDABCDABCDAB "), QStringLiteral("ABCDABCDABCDABCDABCD"), QStringLiteral("DCBADCBADCBADCB"),
                    QStringLiteral("ABCDABCDABCDABC"), QStringLiteral("ABCDABCDABCDABCDABCD"), QStringLiteral("ABCDABCDABCDABC"),
                    id == R3 || id == R4 ? kPetrov : kIvanov);
    m_program->activate(Login::Administrator);
    formUserData->ui()->SpeedButton3->click();
    MsgBox::clearShown();

    m_shown = Shown();
    // Everything is copied here, during the preview, because most report buttons re-apply the
    // journal afterwards and the dataset and report may no longer hold what was previewed.
    ReportPreview::setShowHook([this](ReportPreview &p) {
        ++m_shown.previews;
        m_shown.templateName = QFileInfo(formUserData->frxReport1.fileName()).fileName();
        m_shown.pages = p.pageCount();
        FbDataSet *ds = formUserData->frxDBDataset1.dataSet();
        // The reports bind different queries: the id is looked for as RESULTID, then as ID, and
        // where neither field exists the rows are told apart by USERNAME.
        int idField = ds->fieldIndex(QStringLiteral("RESULTID"));
        if (idField < 0)
            idField = ds->fieldIndex(QStringLiteral("ID"));
        const int nameField = ds->fieldIndex(QStringLiteral("USERNAME"));
        // Rows are appended, so a second preview within one test would lengthen the list instead
        // of replacing it.
        for (int r = 0; r < ds->recordCount(); ++r)
            m_shown.results << (idField >= 0 ? nameOf(ds->valueAt(r, idField).toString()) : ds->valueAt(r, nameField).toString());
        // The export goes through the preview being shown, so the PDF read back later has the
        // pages the user would see.
        if (!m_exportPdf.isEmpty()) {
            p.exportTo(ReportPreview::Format::Pdf, m_exportPdf);
            m_shown.pdf = m_exportPdf;
        }
    });
}

// Three cases for each of four buttons. The lists of buttons, templates and expected rows run in
// parallel by index, so a new button needs an entry in each of them.
void TestReports::selection_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("results"); // empty: refused with ResultSelectedEmptyAcptd
    const QStringList buttons{QStringLiteral("sButton8"), QStringLiteral("sButton4"), QStringLiteral("sSpeedButton1"),
                              QStringLiteral("sButton5")};
    // Two buttons share DataUser.fr3. This test presses no language button, so the analysis card
    // is expected from the Kazakh template.
    const QStringList templates{QStringLiteral("Results.fr3"), QStringLiteral("DataUser.fr3"), QStringLiteral("DataUser.fr3"),
                                QStringLiteral("Karta_kaz.fr3")};
    // The certificate query has no result id: its rows show the examinee's name.
    const QStringList petrov{QStringLiteral("R3"), QStringLiteral("Петров Сидор"), QStringLiteral("Петров Сидор"), QStringLiteral("R3")};
    const QStringList ivanov{QStringLiteral("R2"), QStringLiteral("Иванов Пётр"), QStringLiteral("Иванов Пётр"), QStringLiteral("R2")};
    for (int i = 0; i < buttons.size(); ++i) {
        const QByteArray b = buttons[i].toLatin1();
        // R3 and R1 are ticked while R4 is current, yet only R3 is expected: R1 drops out of the
        // report, and the current row counts for nothing once there are ticks.
        QTest::newRow(b + ": accepted and unreportable ticked") << buttons[i] << QStringList{QStringLiteral("R3"), QStringLiteral("R1")}
                                                                 << QStringLiteral("R4") << templates[i] << QStringList{petrov[i]};
        // Without ticks the current row takes their place, here R2 alone.
        QTest::newRow(b + ": no tick, current local") << buttons[i] << QStringList() << QStringLiteral("R2") << templates[i]
                                                      << QStringList{ivanov[i]};
        // The same fallback with R5 as the current row must be refused, hence the empty template
        // name and the empty result list.
        QTest::newRow(b + ": no tick, current accepted not local") << buttons[i] << QStringList() << QStringLiteral("R5")
                                                                   << QString() << QStringList();
    }
}

void TestReports::selection()
{
    QFETCH(QString, button);
    QFETCH(QStringList, ticks);
    QFETCH(QString, current);
    QFETCH(QString, templateName);
    QFETCH(QStringList, results);
    start();
    tick(ticks);
    makeCurrent(current);
    formUserData->findChild<QAbstractButton *>(button)->setVisible(true);
    press(button);
    // An empty expected list stands for a refusal: no preview and exactly one message, with the
    // journal untouched.
    if (results.isEmpty()) {
        QCOMPARE(m_shown.previews, 0);
        QCOMPARE(MsgBox::shown().size(), 1);
        QCOMPARE(MsgBox::shown().first().text, GlobalTexts.value(QStringLiteral("ResultSelectedEmptyAcptd")));
        QCOMPARE(MsgBox::shown().first().icon, MsgBox::Icon::Information);
        // Nothing else happens: the journal keeps its rows and ticks.
        QCOMPARE(rows().size(), 5);
        QCOMPARE(ticked(), ticks);
        return;
    }
    QVERIFY(MsgBox::shown().isEmpty());
    QCOMPARE(m_shown.previews, 1);
    QCOMPARE(m_shown.templateName, templateName);
    QCOMPARE(m_shown.results, results);
    QVERIFY(m_shown.pages >= 1);
}

// The heading is looked for in the exported text, so a template with the right file name but the
// wrong language would still fail.
void TestReports::analysisCardFollowsLanguage_data()
{
    QTest::addColumn<QString>("languageButton");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Russian") << QStringLiteral("btbtLangRu") << QStringLiteral("Karta_rus.fr3") << QStringLiteral("КАРТА АНАЛИЗА");
    QTest::newRow("Kazakh") << QStringLiteral("btbtLangKz") << QStringLiteral("Karta_kaz.fr3") << QStringLiteral("ТАЛДАУ КАРТАСЫ");
}

void TestReports::analysisCardFollowsLanguage()
{
    QFETCH(QString, languageButton);
    QFETCH(QString, templateName);
    QFETCH(QString, heading);
    start();
    // Through the other language first, so that the switch itself picks the template.
    press(languageButton == QLatin1String("btbtLangRu") ? QStringLiteral("btbtLangKz") : QStringLiteral("btbtLangRu"));
    // Lets whatever the language switch has posted to the event loop run before the next press.
    QCoreApplication::processEvents();
    press(languageButton);
    QCoreApplication::processEvents();
    tick({QStringLiteral("R5")});
    QTemporaryDir dir;
    m_exportPdf = dir.filePath(QStringLiteral("card.pdf"));
    press(QStringLiteral("sButton5"));
    // Cleared before the first check, since a failing check returns at once and would leave the
    // path set for the tests that follow.
    m_exportPdf.clear();
    QCOMPARE(m_shown.templateName, templateName);
    const QStringList pages = PdfPages(dir.filePath(QStringLiteral("card.pdf")));
    // Also guards pages[0] below: an export without pages stops here.
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(heading), qPrintable(pages[0]));
}

void TestReports::journalAfterwards_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QStringList>("ticksAfter");
    // Journal order without a filter. The one-day filter leaves out R4 and R1 and keeps the other
    // three in the same order.
    const QStringList all{QStringLiteral("R4"), QStringLiteral("R3"), QStringLiteral("R5"), QStringLiteral("R2"), QStringLiteral("R1")};
    const QStringList day{QStringLiteral("R3"), QStringLiteral("R5"), QStringLiteral("R2")};
    // These three buttons re-apply the journal after the report, so the rows come back in order,
    // the filter still holds and no tick is left.
    for (const char *b : {"sButton8", "sButton4", "sButton5"}) {
        QTest::newRow(QByteArray(b) + ", filter applied") << QString::fromLatin1(b) << true << day << QStringList();
        QTest::newRow(QByteArray(b) + ", no filter") << QString::fromLatin1(b) << false << all << QStringList();
    }
    // The certificate of a local result leaves the journal as it was, its tick included.
    QTest::newRow("sSpeedButton1, filter applied") << QStringLiteral("sSpeedButton1") << true << day << QStringList{QStringLiteral("R2")};
    QTest::newRow("sSpeedButton1, no filter") << QStringLiteral("sSpeedButton1") << false << all << QStringList{QStringLiteral("R2")};
}

// Ticks nothing itself. R2 is only made current, so a tick found on it afterwards was set by the
// press.
void TestReports::journalAfterwards()
{
    QFETCH(QString, button);
    QFETCH(bool, filtered);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QStringList, ticksAfter);
    start();
    Ui::formUserData *u = formUserData->ui();
    if (filtered) {
        // The same day at both ends limits the range to 12 May 2015, and sButton9 applies it.
        u->sDateEdit1->setDate(QDate(2015, 5, 12));
        u->sDateEdit2->setDate(QDate(2015, 5, 12));
        u->sButton9->click();
    }
    // Done after the filter, because the row number depends on it: R2 is row 3 of the full journal
    // and row 2 of the filtered one, counted from 0.
    makeCurrent(QStringLiteral("R2"));
    press(button);
    QCOMPARE(m_shown.previews, 1);
    QCOMPARE(rows(), rowsAfter);
    QCOMPARE(ticked(), ticksAfter);
}

// A file name ending in "*" marks a template that exists but cannot be read as one; without the
// star the file is absent.
void TestReports::missingTemplate_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("reapplied");
    QTest::newRow("statement") << QStringLiteral("sButton8") << QStringLiteral("Results.fr3") << true;
    QTest::newRow("certificate") << QStringLiteral("sButton4") << QStringLiteral("DataUser.fr3") << true;
    QTest::newRow("certificate of a local result") << QStringLiteral("sSpeedButton1") << QStringLiteral("DataUser.fr3") << false;
    QTest::newRow("analysis card") << QStringLiteral("sButton5") << QStringLiteral("Karta_kaz.fr3") << true;
    QTest::newRow("unreadable statement") << QStringLiteral("sButton8") << QStringLiteral("Results.fr3*") << true;
}

void TestReports::missingTemplate()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(bool, reapplied);
    start();
    const bool broken = file.endsWith(QLatin1Char('*'));
    // The star is only a mark in the test data and is cut off before the name is used as a path:
    // "Results.fr3*" becomes "Results.fr3".
    file.chop(broken ? 1 : 0);
    QFile::remove(AppDir + file);
    if (broken) {
        // The file object ends with this block, which closes it and puts the text on disk before
        // the button is pressed.
        QFile f(AppDir + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a template");
    }
    tick({QStringLiteral("R3"), QStringLiteral("R1")});
    makeCurrent(QStringLiteral("R2"));
    press(button);
    QCOMPARE(m_shown.previews, 0);
    QCOMPARE(MsgBox::shown().size(), 1);
    QVERIFY2(MsgBox::shown().first().text.contains(QDir::toNativeSeparators(AppDir + file)), qPrintable(MsgBox::shown().first().text));
    QCOMPARE(MsgBox::shown().first().caption, GlobalTexts.value(QStringLiteral("Attention")));
    // A broken file is told apart from a missing one by the reason.
    QCOMPARE(MsgBox::shown().first().text.contains(QStringLiteral("line 1: not a report template")), broken);
    // The journal is re-applied as after any report (the ticks cleared), except after the
    // certificate of a local result.
    QCOMPARE(rows().size(), 5);
    // Listed in journal order, as ticked() returns it, where R3 stands before R1.
    const QStringList kept{QStringLiteral("R3"), QStringLiteral("R1")};
    QCOMPARE(ticked(), reapplied ? QStringList() : kept);
}

void TestReports::templateNotFittingItsData()
{
    start();
    QFile f(AppDir + QStringLiteral("Results.fr3"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This template is well formed and loads. Only its field name is unknown to the dataset, so
    // the failure comes while the report is being built, not when the file is read.
    f.write(R"(<report><page width="210" height="297"/><band type="MasterData" height="5" dataset="frxDBDataset1">
               <text left="0" top="0" width="50" height="5">[frxDBDataset1."NOSUCHFIELD"]</text></band></report>)");
    // Closed by hand because the object lives to the end of the test; text still in its buffer
    // would be missing when the report reads the file.
    f.close();
    tick({QStringLiteral("R3"), QStringLiteral("R5")});
    // The error reaches the application's handler naming the file and the field, and the
    // journal is back as before the report.
    try {
        // The error raised by the report has to come out through the click to this try block. If
        // it does not, QFAIL ends the test.
        press(QStringLiteral("sButton8"));
        QFAIL("no error");
    } catch (const ReportError &e) {
        QVERIFY2(e.text().contains(QDir::toNativeSeparators(AppDir + QStringLiteral("Results.fr3"))) && e.text().contains(QStringLiteral("NOSUCHFIELD")),
                 qPrintable(e.text()));
    }
    QCOMPARE(m_shown.previews, 0);
    QCOMPARE(rows().size(), 5);
    QCOMPARE(ticked(), QStringList());
}

void TestReports::documentsAsText_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("perPage"); // text each page holds, in order; "|" separates texts of one page
    // The ticked R2, R3 and R5 stand in the journal as R3, R5, R2, so the names must read Petrov,
    // Ivanov, Ivanov.
    QTest::newRow("statement: names in journal order")
        << QStringLiteral("sButton8") << 1
        << QStringList{QStringLiteral("Тестілеу нәтижелерінің тізімдемесі|Петров|Иванов|Иванов|Бет / Страница 1 / 1")};
    QTest::newRow("certificate: one per page")
        << QStringLiteral("sButton4") << 3
        << QStringList{QStringLiteral("АНЫҚТАМА|СПРАВКА|12.05.2015"), QStringLiteral("АНЫҚТАМА|12.05.2015"),
                       QStringLiteral("АНЫҚТАМА|12.05.2015")};
    // Each of the three pages is checked for different texts, so together the rows cover the
    // answers, the section names and the total without repeating them per page.
    QTest::newRow("analysis card: one per page")
        << QStringLiteral("sButton5") << 3
        << QStringList{QStringLiteral("ТЕСТ НӘТИЖЕЛЕРІН ТАЛДАУ КАРТАСЫ|Тыңдалым|ABCDABCDABCDAB|111111111111110"),
                       QStringLiteral("Лексика-грамматика|Оқылым"), QStringLiteral("Жалпы балл")};
}

void TestReports::documentsAsText()
{
    QFETCH(QString, button);
    QFETCH(int, pages);
    QFETCH(QStringList, perPage);
    start();
    tick({QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R5")});
    QTemporaryDir dir;
    m_exportPdf = dir.filePath(QStringLiteral("doc.pdf"));
    press(button);
    m_exportPdf.clear();
    const QStringList text = PdfPages(dir.filePath(QStringLiteral("doc.pdf")));
    // Has to pass before the loop below, which indexes the pages by the position of their expected
    // texts.
    QCOMPARE(text.size(), pages);
    for (int p = 0; p < perPage.size(); ++p) {
        // The search for each text starts where the last one ended, so order and repetition count:
        // the second "Иванов" must be found behind the first, not at the same place.
        qsizetype at = 0;
        for (const QString &piece : perPage[p].split(QLatin1Char('|'))) {
            const qsizetype found = text[p].indexOf(piece, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("page %1 lacks \"%2\" after %3:\n%4").arg(p + 1).arg(piece).arg(at).arg(text[p])));
            at = found + piece.size();
        }
    }
    if (button == QLatin1String("sButton4")) {
        // Each certificate names its own examinee: Petrov's and Ivanov's two.
        QStringList names;
        for (const QString &page : text)
            names << (page.contains(QStringLiteral("Петров Сидор")) ? QStringLiteral("P") : page.contains(QStringLiteral("Иванов Пётр")) ? QStringLiteral("I") : QStringLiteral("?"));
        // Sorted because the order of the certificates is not under test, only that R3 gives one P
        // and R2 and R5 give two I.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("I"), QStringLiteral("I"), QStringLiteral("P")}));
    }
}

int main(int argc, char **argv)
{
    // Declared first and so destroyed last, after the application and the test object that refers
    // to it.
    TestEnv env;
    QApplication app(argc, argv);
    TestReports t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reports.moc"
