// The Excel statement from the results journal: the reportable results written under the
// template's headings into Results_last.xlsx in the data folder, read back by openpyxl, and
// the messages when the template is missing or nothing opens the statement.
#include "DocumentViewer.h"
#include "MsExcel.h"
#include "MsgBox.h"
#include "PythonCheck.h"
#include "admin/unitUserData.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "mainwin/MainWindowFixture.h"
#include "support/TestEnv.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace fixture;

namespace {

FbDataSet *journal() { return dtmdFireBird->fbdsTestResult; }

int rowOf(const QString &id)
{
    for (int r = 0; r < journal()->recordCount(); ++r)
        if (journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("RESULTID"))).toString() == id)
            return r;
    return -1;
}

QString field(const QString &id, const char *name)
{
    return journal()->valueAt(rowOf(id), journal()->fieldIndex(QString::fromLatin1(name))).toString();
}

void tick(const QStringList &ids)
{
    DataSetModel *m = formUserData->resultGridModel();
    const int c = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    for (const QString &id : ids)
        QVERIFY(m->setData(m->index(rowOf(id), c), Qt::Checked, Qt::CheckStateRole));
}

QJsonObject sheetOf(const QJsonObject &book)
{
    return book.value(book.value(QStringLiteral("sheets")).toArray().first().toString()).toObject();
}

QJsonObject cellsOf(const QJsonObject &book)
{
    return sheetOf(book).value(QStringLiteral("cells")).toObject();
}

QString text(const QJsonObject &cells, const QString &ref)
{
    const QJsonValue v = cells.value(ref).toObject().value(QStringLiteral("value"));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

// Examinees of the given last and first names, each with a local result (newest first, so
// the journal lists them in this order); the journal is read again. Returns the result ids.
QStringList insertNamed(const QList<std::pair<QString, QString>> &names)
{
    QStringList ids;
    for (int i = 0; i < names.size(); ++i) {
        const QString member = QStringLiteral("66666666-0000-4000-8000-1000000000%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString result = QStringLiteral("77777777-0000-4000-8000-1000000000%1").arg(i, 2, 10, QLatin1Char('0'));
        QString last = names[i].first, first = names[i].second;
        last.replace(QLatin1Char('\''), QStringLiteral("''"));
        first.replace(QLatin1Char('\''), QStringLiteral("''"));
        run(QStringLiteral("insert into tsmember (id, lastname, firstname) values (char_to_uuid('%1'), '%2', '%3')").arg(member, last, first));
        insertResult(result, member, QDateTime(QDate(2015, 6, 1), QTime(12, 0).addSecs(-60 * i)), true, 0);
        ids << result;
    }
    formUserData->ui()->sButton10->click();
    return ids;
}

// Keeps a copy of the working file under the given name in OSTREL_KEEP_ARTIFACTS, if set.
void keepArtifact(const QString &file, const QString &name)
{
    const QString keep = qEnvironmentVariable("OSTREL_KEEP_ARTIFACTS");
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    QFile::remove(QDir(keep).filePath(name));
    QFile::copy(file, QDir(keep).filePath(name));
}

} // namespace

class TestExcelStatement : public QObject
{
    Q_OBJECT
public:
    explicit TestExcelStatement(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void filledStatement();
    void namesStayText();
    void longNamesWrap();
    void secondStatementReplacesTheFirst();
    void nothingReportable();
    void missingTemplate();
    void nothingOpensTheStatement();
    void openerOutcome_data();
    void openerOutcome();

private:
    QString workFile() const { return DataDir + QStringLiteral("Results_last.xlsx"); }
    TestEnv &m_env;
    std::unique_ptr<Program> m_program;
};

void TestExcelStatement::initTestCase()
{
    SettingsInitialization();
}

void TestExcelStatement::init()
{
    DocumentViewer::setCapture(true, true);
    DocumentViewer::clearOpened();
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    insertTests();
    insertMembers();
    insertJournalResults();
    m_program->activate(Login::Administrator);
    formUserData->ui()->SpeedButton3->click();
    MsgBox::clearShown();
}

void TestExcelStatement::cleanup()
{
    m_program.reset();
    DocumentViewer::setOpener(QString());
}

void TestExcelStatement::filledStatement()
{
    formUserData->btbtLangRuClick(); // Russian interface: the Kazakh columns all the same
    QCOMPARE(CurrentLanguage, QStringLiteral("Russian"));
    tick({R4, R3, R5, R2});
    struct Row { QString last, first, level, ball1, pro1, all, band; };
    QList<Row> want;
    for (const QString &id : {R3, R5, R2}) // journal order; R4 is neither accepted nor local
        want << Row{field(id, "LASTNAME"), field(id, "FIRSTNAME"), field(id, "LEVELNAMEKAZ"), field(id, "BALL1"),
                    field(id, "BALLPRO1"), field(id, "BALLALL"), field(id, "RECOMENDKAZ")};
    QVERIFY(!want.first().level.isEmpty());
    QVERIFY(field(R3, "LEVELNAMEKAZ") != field(R3, "LEVELNAMERUS"));

    formUserData->ui()->btnVedExcel->click();

    QVERIFY2(MsgBox::shown().isEmpty(), MsgBox::shown().isEmpty() ? "" : qPrintable(MsgBox::shown().last().text));
    QCOMPARE(DocumentViewer::opened(), QStringList{workFile()});
    const QJsonObject book = pycheck::readBack(workFile());
    const QJsonObject cells = cellsOf(book);
    for (int i = 0; i < want.size(); ++i) {
        const QString r = QString::number(i + 2);
        QCOMPARE(text(cells, QStringLiteral("A") + r), QString::number(i + 1));
        QCOMPARE(text(cells, QStringLiteral("B") + r), want[i].last);
        QCOMPARE(text(cells, QStringLiteral("C") + r), want[i].first);
        QCOMPARE(text(cells, QStringLiteral("D") + r), want[i].level);
        QCOMPARE(text(cells, QStringLiteral("E") + r), want[i].ball1);
        QCOMPARE(text(cells, QStringLiteral("K") + r), want[i].all);
        QCOMPARE(text(cells, QStringLiteral("L") + r), want[i].band);
        QCOMPARE(cells.value(QStringLiteral("L") + r).toObject().value(QStringLiteral("bottom")).toString(), QStringLiteral("thin"));
    }
    QVERIFY(!cells.contains(QStringLiteral("A5")));
    // Row 1 is the template's own.
    const QJsonObject templ = cellsOf(pycheck::readBack(AppDir + QStringLiteral("Results.xlsx")));
    for (const QString &col : {"A", "B", "D", "F", "L"})
        QCOMPARE(cells.value(col + QStringLiteral("1")), templ.value(col + QStringLiteral("1")));
    QCOMPARE(sheetOf(book).value(QStringLiteral("titleRows")).toString(), QStringLiteral("$1:$1"));
    QCOMPARE(sheetOf(book).value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));

    // Scores and percentages are numbers, the percentages shown as such.
    const QJsonObject f2 = cells.value(QStringLiteral("F2")).toObject();
    QCOMPARE(f2.value(QStringLiteral("dataType")).toString(), QStringLiteral("n"));
    QCOMPARE(f2.value(QStringLiteral("numberFormat")).toString(), QStringLiteral("0.00%"));
    QCOMPARE(QString::number(f2.value(QStringLiteral("value")).toDouble() * 100, 'f', 2) + QLatin1Char('%'), want[0].pro1);
    for (const char *ref : {"A2", "E2", "K2"})
        QCOMPARE(cells.value(QLatin1String(ref)).toObject().value(QStringLiteral("dataType")).toString(), QStringLiteral("n"));
    // The total says what the printed statement says; the page header has a title and the date.
    QCOMPARE(text(cells, QStringLiteral("K1")), QStringLiteral("Барлығы\nВсего"));
    const QJsonArray header = sheetOf(book).value(QStringLiteral("header")).toArray();
    QVERIFY(header.at(1).toString().contains(QStringLiteral("Ведомость результатов тестирования")));
    QVERIFY(header.at(2).toString().contains(QStringLiteral("&D")));

    // The journal went back to all results, without ticks; the template is untouched.
    QCOMPARE(journal()->recordCount(), 5);
    QCOMPARE(templ.size(), 12);
    QVERIFY(formUserData->ExcelBooks());
}

// Names come from people and from foreign files; in the statement each stays the text it
// is, never a formula, a link, a number, a date or a Boolean. Ordinary long names are whole
// in their cells.
void TestExcelStatement::namesStayText()
{
    const QStringList names = {QStringLiteral("=1+"), QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), QStringLiteral("+7 701"),
                               QStringLiteral("-1"), QStringLiteral("@SUM(A1)"), QStringLiteral("007"), QStringLiteral("1,5"),
                               QStringLiteral("'quoted"), QStringLiteral("12.05.2015"), QStringLiteral("TRUE"),
                               QStringLiteral("1E5"), QStringLiteral("Нұрмұхамбетова-Сейітқазиева"),
                               QStringLiteral("Константинопольская")};
    QList<std::pair<QString, QString>> people;
    for (int i = 0; i < names.size(); ++i)
        people.push_back({names[i], i % 2 ? names[i] : QStringLiteral("Александра")});
    tick(insertNamed(people));
    formUserData->ui()->btnVedExcel->click();
    QVERIFY2(MsgBox::shown().isEmpty(), MsgBox::shown().isEmpty() ? "" : qPrintable(MsgBox::shown().last().text));

    const QJsonObject book = pycheck::readBack(workFile());
    const QJsonObject cells = cellsOf(book);
    QStringList written;
    for (int r = 2; r < 2 + names.size(); ++r) {
        const QJsonObject b = cells.value(QStringLiteral("B%1").arg(r)).toObject();
        QCOMPARE(b.value(QStringLiteral("dataType")).toString(), QStringLiteral("s"));
        written << b.value(QStringLiteral("value")).toString();
        // Every name carries the typed-text mark, whatever it looks like.
        QVERIFY(b.value(QStringLiteral("quotePrefix")).toBool());
        const QJsonObject c = cells.value(QStringLiteral("C%1").arg(r)).toObject();
        QCOMPARE(c.value(QStringLiteral("dataType")).toString(), QStringLiteral("s"));
        QVERIFY(names.contains(c.value(QStringLiteral("value")).toString()) || c.value(QStringLiteral("value")).toString() == QStringLiteral("Александра"));
    }
    written.sort();
    QStringList want = names;
    want.sort();
    QCOMPARE(written, want);

    keepArtifact(workFile(), QStringLiteral("names.xlsx"));
}

// Names as long as the database holds (66 characters), Kazakh and Russian, with and without
// a place to break, wrap onto more lines of their cells at the sheet's own font size: their
// rows grow to the lines, and rows of ordinary names keep the one-line height.
void TestExcelStatement::longNamesWrap()
{
    const QString kazLast = QStringLiteral("Нұрмұхамбетова-Сейітқазиева-Әбдіқалықова-Жұмабайқызы-Ғабдуллақызыы");
    const QString kazFirst = QStringLiteral("Әлия-Сәуле Гүлназ Айгерім Мөлдір Гүлжанат Ақмарал Құралай Шұғыла Ә");
    const QString rusLast = QStringLiteral("Константинопольская-Преображенская-Ростиславская-Воскресенская-Ким");
    const QString rusFirst = QStringLiteral("Александра Владимировна Екатерина Анастасия Елизавета Маргарита Ив");
    const QString unbroken = QStringLiteral("ӘбдіқалықоваНұрмұхамбетоваСейітқазиеваЖұмабайқызыҒабдуллақызыҚайра");
    for (const QString &n : {kazLast, kazFirst, rusLast, rusFirst, unbroken})
        QCOMPARE(n.size(), 66);
    struct Person { QString last, first; bool longName; };
    const QList<Person> people = {{kazLast, kazFirst, true},
                                  {QStringLiteral("Жумабаева"), QStringLiteral("Алия"), false},
                                  {rusLast, rusFirst, true},
                                  {unbroken, QStringLiteral("Әлия"), true},
                                  {QStringLiteral("Иванова"), rusFirst, true},
                                  {QStringLiteral("Петров"), QStringLiteral("Сидор"), false}};
    QList<std::pair<QString, QString>> names;
    for (const Person &p : people)
        names.push_back({p.last, p.first});
    tick(insertNamed(names));
    formUserData->ui()->btnVedExcel->click();
    QVERIFY2(MsgBox::shown().isEmpty(), MsgBox::shown().isEmpty() ? "" : qPrintable(MsgBox::shown().last().text));
    keepArtifact(workFile(), QStringLiteral("long-names.xlsx"));

    const QJsonObject book = pycheck::readBack(workFile());
    const QJsonObject cells = cellsOf(book);
    const QJsonObject rows = sheetOf(book).value(QStringLiteral("rows")).toObject();
    for (int i = 0; i < people.size(); ++i) {
        const QString r = QString::number(i + 2);
        QCOMPARE(text(cells, QStringLiteral("B") + r), people[i].last);
        QCOMPARE(text(cells, QStringLiteral("C") + r), people[i].first);
        // Names, level and band wrap at the sheet's font size; nothing shrinks them.
        for (const char *col : {"B", "C", "D", "L"}) {
            const QJsonObject c = cells.value(QLatin1String(col) + r).toObject();
            QVERIFY2(c.value(QStringLiteral("wrap")).toBool(), col);
            QVERIFY2(!c.value(QStringLiteral("shrink")).toBool(), col);
            QCOMPARE(c.value(QStringLiteral("size")).toDouble(), 11.0);
        }
        const QJsonObject row = rows.value(r).toObject();
        if (people[i].longName) {
            // At least three lines of an 11-point font: 66 letters do not go in fewer at
            // these column widths. Not marked as set by hand, so an edit sizes it anew.
            QVERIFY2(row.value(QStringLiteral("height")).toDouble() >= 3 * 11, qPrintable(r));
            QVERIFY2(row.value(QStringLiteral("height")).toDouble() <= 409, qPrintable(r));
            QVERIFY2(!row.value(QStringLiteral("customHeight")).toBool(), qPrintable(r));
        } else {
            QVERIFY2(row.isEmpty(), qPrintable(r)); // the spreadsheet's own one-line height
        }
    }
}

void TestExcelStatement::secondStatementReplacesTheFirst()
{
    tick({R3, R5});
    formUserData->ui()->btnVedExcel->click();
    TExcelBooks *first = formUserData->ExcelBooks();
    QVERIFY(first);
    QVERIFY(cellsOf(pycheck::readBack(workFile())).contains(QStringLiteral("A3")));

    tick({R5});
    formUserData->ui()->btnVedExcel->click();
    const QJsonObject cells = cellsOf(pycheck::readBack(workFile()));
    QCOMPARE(text(cells, QStringLiteral("B2")), field(R5, "LASTNAME"));
    QVERIFY(!cells.contains(QStringLiteral("A3")));
    QCOMPARE(DocumentViewer::opened().size(), 2);
}

void TestExcelStatement::nothingReportable()
{
    tick({R4, R1}); // neither accepted nor local, and the current row is not local
    journal()->setRow(rowOf(R4));
    formUserData->ui()->btnVedExcel->click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().first().text, GlobalTexts.value(QStringLiteral("ResultSelectedEmptyAcptd")));
    QVERIFY(!QFileInfo::exists(workFile()));
    QVERIFY(!formUserData->ExcelBooks());
}

void TestExcelStatement::missingTemplate()
{
    QVERIFY(QFile::remove(AppDir + QStringLiteral("Results.xlsx")));
    tick({R3});
    formUserData->ui()->btnVedExcel->click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QVERIFY(MsgBox::shown().first().text.contains(AppDir + QStringLiteral("Results.xlsx")));
    QVERIFY(DocumentViewer::opened().isEmpty());
    QCOMPARE(journal()->recordCount(), 5); // re-applied as usual
}

void TestExcelStatement::nothingOpensTheStatement()
{
    DocumentViewer::setCapture(true, false);
    tick({R3});
    formUserData->ui()->btnVedExcel->click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QVERIFY(MsgBox::shown().first().text.contains(workFile()));
    // The statement is on disk, filled, for the user to open by hand.
    QCOMPARE(text(cellsOf(pycheck::readBack(workFile())), QStringLiteral("B2")), field(R3, "LASTNAME"));
    QCOMPARE(journal()->recordCount(), 5);
}

// The desktop's opener runs on its own and answers by its exit status after the statement
// has returned; a failure within the watch is said, naming the file, and nothing else is.
void TestExcelStatement::openerOutcome_data()
{
    QTest::addColumn<QString>("script");   // the opener's body; "$1" is the file; empty: none at all
    QTest::addColumn<int>("watchMs");
    QTest::addColumn<bool>("said");
    QTest::newRow("no program for the file") << QStringLiteral("exit 3") << 0 << true;
    QTest::newRow("the program failed") << QStringLiteral("exit 4") << 0 << true;
    QTest::newRow("killed") << QStringLiteral("kill -9 $$") << 0 << true;
    QTest::newRow("opened") << QStringLiteral("exit 0") << 0 << false;
    QTest::newRow("the program ends later, failing") << QStringLiteral("sleep 1; exit 1") << 300 << false;
    QTest::newRow("no opener on this computer") << QString() << 0 << true;
}

void TestExcelStatement::openerOutcome()
{
    QFETCH(QString, script);
    QFETCH(int, watchMs);
    QFETCH(bool, said);
    const QString dir = m_env.root() + QStringLiteral("/opener-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    QVERIFY(QDir().mkpath(dir));
    const QString marker = dir + QStringLiteral("/asked");
    QString opener = dir + QStringLiteral("/no-such-opener");
    if (!script.isEmpty()) {
        opener = dir + QStringLiteral("/opener");
        QFile f(opener);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n").arg(marker, script).toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    DocumentViewer::setCapture(false);
    DocumentViewer::setOpener(opener, watchMs);
    tick({R3});
    formUserData->ui()->btnVedExcel->click();
    QCOMPARE(journal()->recordCount(), 5);   // the statement has returned and re-applied the journal
    if (!script.isEmpty()) {
        const auto asked = [&marker] {
            QFile f(marker);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_COMPARE(asked(), QFileInfo(workFile()).absoluteFilePath());
    }
    if (said) {
        QTRY_COMPARE(MsgBox::shown().size(), 1);
        QVERIFY(MsgBox::shown().first().text.contains(workFile()));
    } else {
        // Long enough for the opener to have ended and its end to have been handled.
        QTest::qWait(watchMs + 1500);
        QVERIFY2(MsgBox::shown().isEmpty(), qPrintable(MsgBox::shown().isEmpty() ? QString() : MsgBox::shown().first().text));
    }
}

int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TestExcelStatement t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_excelstatement.moc"
