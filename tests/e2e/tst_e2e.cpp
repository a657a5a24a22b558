// The workstation from end to end through its real windows, as a user drives it: an examinee
// logs in over a fresh data folder, imports a variant file, sits the test twice and reads the
// journal; the administrator later sees both results and closes the test, after which an
// examinee can no longer start it.
#include "Application.h"
#include "DocumentViewer.h"
#include "FileDialog.h"
#include "IniFile.h"
#include "mainwin/MainWindowFixture.h"
#include "Messages.h"
#include "MsExcel.h"
#include "MsgBox.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RadioGroup.h"
#include "RtfText.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "db/FbDatabase.h"
#include "db/FbDataSet.h"
#include "db/FbQuery.h"
#include "report/ReportPreview.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "testing/unitSplashMain.h"
#include "ui_formMain.h"
#include "ui_formSplashMain.h"
#include "ui_formUserData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace fixture;

namespace {

const QString kTestId = QStringLiteral("5E2E0000-1C2D-4E5F-8A1B-2C3D4E5F6A01");
const QString kLastName = QStringLiteral("Жумабаева");
const QString kFirstName = QStringLiteral("Алия");
const QString kDemoTestId = QStringLiteral("7D3E5A10-2C4B-4F61-9E8A-5B1C0D2E3F40");
const QString kPassword = QStringLiteral("qelvo584");

// Answers of one sitting per section, one letter per task in number order; a blank leaves
// the task unanswered.
struct Plan
{
    QString answers[MaxSections];
};

// Listening: two tasks on a one-second recording (keys A, B); lexicon and grammar: two tasks
// without material (C, D); reading: two tasks on a text (B, A).
VariantSpec variantSpec()
{
    VariantSpec spec;
    spec.testId = kTestId;
    spec.testName = QStringLiteral("Проверочный тест");
    PtdMaterial sound;
    sound.contentType = QStringLiteral("sound");
    QFile tone(TestEnv::buildDir() + QStringLiteral("/testdata/tone1s.mp3"));
    if (tone.open(QIODevice::ReadOnly))
        sound.content = tone.readAll();
    PtdMaterial text;
    text.content = plainTextToRtf(QStringLiteral("Текст для чтения."));
    spec.materials = {sound, text};
    auto task = [](int section, int num, int material, const QString &key) {
        PtdTask t;
        t.num = num;
        t.sectionId = PtdReference::sectionId(section);
        t.material = material;
        t.keyAnswer = key;
        t.question = plainTextToRtf(QStringLiteral("Вопрос %1.%2").arg(section).arg(num));
        t.answerA = plainTextToRtf(QStringLiteral("один"));
        t.answerB = plainTextToRtf(QStringLiteral("два"));
        t.answerC = plainTextToRtf(QStringLiteral("три"));
        t.answerD = plainTextToRtf(QStringLiteral("четыре"));
        return t;
    };
    spec.tasks = {task(1, 1, 0, QStringLiteral("A")), task(1, 2, 0, QStringLiteral("B")),
                  task(2, 1, -1, QStringLiteral("C")), task(2, 2, -1, QStringLiteral("D")),
                  task(3, 1, 1, QStringLiteral("B")), task(3, 2, 1, QStringLiteral("A"))};
    PtdVariantGroup a1;
    a1.levelId = PtdReference::levelId(QStringLiteral("A1"));
    a1.variants = {PtdVariant{QString(), QStringLiteral("1"), {0, 1, 2, 3, 4, 5}}};
    spec.groups = {a1};
    assignPtdIds(spec);
    return spec;
}

QString Pct(const char *text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

QStringList shownTexts()
{
    QStringList texts;
    for (const MsgBox::Record &r : MsgBox::shown())
        texts << r.text;
    return texts;
}

QStringList column(FbDataSet *ds, const QString &name)
{
    QStringList values;
    for (int r = 0; r < ds->recordCount(); ++r)
        values << ds->valueAt(r, ds->fieldIndex(name)).toString();
    return values;
}

QString caption(QTableView *grid, const QString &field)
{
    auto *model = static_cast<DataSetModel *>(grid->model());
    return model->headerData(model->columnOf(field), Qt::Horizontal).toString();
}

QString langText(const QString &lang, const QString &key, const QString &section = QStringLiteral("GlobalTranslate"))
{
    return IniFile(TestEnv::buildDir() + QLatin1Char('/') + lang + QStringLiteral(".lng")).readString(section, key, QString());
}

void clickRowOf(QTableView *grid, FbDataSet *ds, const QString &field, const QString &value)
{
    const int row = column(ds, field).indexOf(value);
    QVERIFY2(row >= 0, qPrintable(value));
    int col = 0;
    while (col < grid->model()->columnCount() && grid->isColumnHidden(col))
        ++col;
    const QModelIndex cell = grid->model()->index(row, col);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCOMPARE(ds->row(), row);
}

QString scalar(const QString &sql)
{
    FbQuery q(dtmdFireBird->Connection);
    q.execute(sql);
    return q.eof() ? QString() : q.field(0).value().toString();
}

QPair<int, int> onScreen() { return {CurrentSection, Section(CurrentSection).CurrentTaskGroup}; }

// Picks the plan's answers for the tasks on screen with clicks on the radio buttons.
void answerOnScreen(const Plan &plan)
{
    const TTaskGroup &group = Section(CurrentSection).group(Section(CurrentSection).CurrentTaskGroup);
    for (int t = 1; t <= group.TaskCount; ++t) {
        const QString &planned = plan.answers[CurrentSection - 1];
        const int n = group.task(t).Number - 1;
        const QChar letter = n >= 0 && n < planned.size() ? planned[n] : QChar(u' ');
        if (letter == u' ')
            continue;
        auto *rg = formMain->findChild<RadioGroup *>(QStringLiteral("sRadioGroup%1").arg(t));
        QVERIFY(rg && rg->isVisible());
        QRadioButton *b = rg->button(letter.unicode() - u'A');
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
        QCOMPARE(group.task(t).Answer, letter.unicode() - u'A');
    }
}

// A program run whose login and test windows are driven by the test through their controls.
class Run : public Program
{
public:
    using Program::Program;
    std::function<void()> login;    // fills and confirms the login window
    std::function<void()> sitting;  // works through the test window
    int testWindowShown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (watched == formSplashMain) {
            QTimer::singleShot(0, formSplashMain, [this] {
                if (login)
                    login();
                // Whatever failed above, the modal window does not stay open.
                if (formSplashMain->isVisible())
                    formSplashMain->reject();
            });
        } else if (watched == formMain) {
            ++testWindowShown;
            QTimer::singleShot(0, formMain, [this] {
                if (sitting)
                    sitting();
                if (formMain->isVisible()) {
                    MsgBox::setAutoAnswer(true);
                    formMain->close();
                }
            });
        }
        return false;
    }
};

// Types the text key by key, also letters that have no key code of their own.
void typeText(QWidget *w, const QString &text)
{
    w->setFocus();
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void loginExaminee(const QString &lastName, const QString &firstName)
{
    Ui::formSplashMain *u = formSplashMain->ui();
    u->ComboBox5->setCurrentIndex(0);
    typeText(u->Edit5, lastName);
    typeText(u->Edit6, firstName);
    u->ComboBox1->setCurrentIndex(2);
    u->ComboBox2->setCurrentIndex(4);
    QTest::mouseClick(u->Button3, Qt::LeftButton);
}

void loginAdministrator()
{
    Ui::formSplashMain *u = formSplashMain->ui();
    u->ComboBox5->setCurrentIndex(1);
    QTest::keyClicks(u->Edit1, kPassword);
    QTest::mouseClick(u->Button3, Qt::LeftButton);
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
public:
    explicit TestEndToEnd(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void examineeSittings();
    void administratorClosesTest();
    void administratorExcelStatement();
    void administratorReports();
    void administratorExchangesResultsFiles();

private:
    std::unique_ptr<Run> start(std::function<void()> login);
    // One sitting from the tests page: the variant selected, started, answered and finished.
    // With `firstCancel` the end is first declined and the sitting goes on.
    void sit(Run &run, const Plan &plan, int answered, bool firstCancel = false);
    // The journal row of the result and its analysis against the plan.
    void checkResult(const QString &resultId, const Plan &plan);

    TestEnv &m_env;
    VariantSpec m_spec;
    QString m_variantFile;
    QString m_dataDir;
    QStringList m_errors;
    QStringList m_resultIds;
    QString m_memberId;
};

void TestEndToEnd::initTestCase()
{
    SettingsInitialization();
    CurrentLanguage = QStringLiteral("Russian");
    Application::setErrorHandler([this](const QString &text) { m_errors << text; });
    QVERIFY(QFile::exists(TestEnv::buildDir() + QStringLiteral("/ostrel.dat")));
    m_spec = variantSpec();
    QVERIFY(!m_spec.materials[0].content.isEmpty());
    m_variantFile = m_env.root() + QStringLiteral("/e2e.ptd");
    writePtd(m_spec, m_variantFile);
}

std::unique_ptr<Run> TestEndToEnd::start(std::function<void()> login)
{
    auto run = std::make_unique<Run>(m_env);
    if (m_dataDir.isEmpty())
        m_dataDir = DataDir;
    else
        DataDir = m_dataDir;   // a later start over the same data folder
    run->login = std::move(login);
    const bool fresh = QDir(m_dataDir).entryList(QDir::Files).isEmpty();
    run->activate(Login::Cancel);
    // The first start over an empty data folder puts the working database there.
    if (fresh)
        [&] { QCOMPARE(QDir(m_dataDir).entryList({QStringLiteral("*.dat")}, QDir::Files).size(), 1); }();
    return run;
}

void TestEndToEnd::sit(Run &run, const Plan &plan, int answered, bool firstCancel)
{
    Ui::formUserData *u = formUserData->ui();
    const QString maketId = m_spec.groups[0].variants[0].id;
    clickRowOf(u->sDBGrid1, dtmdFireBird->fbdsTestList, QStringLiteral("MAKETID"), maketId);

    bool finished = false;
    run.sitting = [&] {
        Ui::formMain *w = formMain->ui();
        // The window speaks the program's language and names the examinee.
        const QString window = QStringLiteral("formMain");
        QCOMPARE(w->sBitBtn3->text(), langText(CurrentLanguage, QStringLiteral("sBitBtn3"), window));
        QVERIFY2(formMain->windowTitle().startsWith(langText(CurrentLanguage, window, window)), qPrintable(formMain->windowTitle()));
        QVERIFY2(formMain->windowTitle().contains(kLastName), qPrintable(formMain->windowTitle()));
        // The recording plays first; the navigation waits for its end.
        QCOMPARE(onScreen(), qMakePair(1, 1));
        QVERIFY(formMain->audioPlaying());
        QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);
        QCOMPARE(onScreen(), qMakePair(1, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!formMain->audioPlaying(), 15000);

        answerOnScreen(plan);
        QTest::mouseClick(w->sBitBtn2, Qt::LeftButton);   // ">>"
        QCOMPARE(CurrentSection, 2);
        answerOnScreen(plan);
        // The reading section through its list.
        QListWidget *reading = w->sListBox4;
        QTest::mouseClick(reading->viewport(), Qt::LeftButton, {}, reading->visualItemRect(reading->item(0)).center());
        QCOMPARE(onScreen(), qMakePair(3, 1));
        answerOnScreen(plan);
        QTest::mouseClick(w->sBitBtn1, Qt::LeftButton);   // "<<"
        QCOMPARE(CurrentSection, 2);
        answerOnScreen(plan);
        // Esc steps back once more and leaves the window open.
        const QPair<int, int> back = Section(2).CurrentTaskGroup > 1 ? qMakePair(2, Section(2).CurrentTaskGroup - 1)
                                                                     : qMakePair(1, Section(1).TaskGroupsCount);
        QTest::keyClick(formMain, Qt::Key_Escape);
        QCOMPARE(onScreen(), back);
        QVERIFY(formMain->isVisible());
        answerOnScreen(plan);
        QCOMPARE(AnsweredCount, answered);

        if (firstCancel) {
            const QString stored = scalar(QStringLiteral("select count(*) from tsresult"));
            MsgBox::setNextAnswer(QMessageBox::Cancel);
            QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
            QVERIFY(formMain->isVisible());
            QVERIFY(formMain->Timer2->isActive());
            QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")), stored);
            QCOMPARE(AnsweredCount, answered);
        }
        MsgBox::clearShown();
        if (UnansweredCount > 0)
            MsgBox::setNextAnswer(QMessageBox::Ok);   // yes, end it with tasks unanswered
        QTest::mouseClick(w->sBitBtn3, Qt::LeftButton);
        QVERIFY(!formMain->isVisible());
        finished = true;
    };
    const int shownBefore = run.testWindowShown;
    QTest::mouseClick(u->sButton1, Qt::LeftButton);
    QCOMPARE(run.testWindowShown, shownBefore + 1);
    QVERIFY(finished);
    run.sitting = nullptr;

    const QString levelName = scalar(QStringLiteral("select %1 from tblevel where code = 'A1'")
                                         .arg(CurrentLanguage == QLatin1String("Kazakh") ? QStringLiteral("namekaz")
                                                                                         : QStringLiteral("namerus")));
    QVERIFY(!levelName.isEmpty());
    const QString resultText = Messages::BreakLines(Messages::Format(QStringLiteral("TestResult"),
                                                {kLastName, kFirstName, levelName, answered, 6}));
    // Unanswered tasks are pointed out before the end, and the end then shows the result.
    QCOMPARE(shownTexts().contains(Messages::BreakLines(Messages::Text(QStringLiteral("TestWantEnding")))), answered < 6);
    QVERIFY2(shownTexts().contains(resultText), qPrintable(resultText + QStringLiteral(" || ") + shownTexts().join(QStringLiteral(" | "))));
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshResultList);
    const QString id = formMain->storedResultId();
    QVERIFY(!id.isEmpty());
    QVERIFY(!m_resultIds.contains(id));
    m_resultIds << id;
    // The certificate data of the sitting is open on its result.
    FbDataSet *cert = dtmdFireBird->DataSet;
    QCOMPARE(cert->recordCount(), 1);
    QCOMPARE(cert->fieldByName(QStringLiteral("sumballnum")).asInteger(),
             scalar(QStringLiteral("select ball1 + ball2 + ball3 from tsresult where id = char_to_uuid('%1')").arg(id)).toInt());
}

void TestEndToEnd::checkResult(const QString &resultId, const Plan &plan)
{
    static const char *const keys[MaxSections] = {"AB", "CD", "BA"};
    FbDataSet *journal = dtmdFireBird->fbdsTestResult;
    const int row = column(journal, QStringLiteral("RESULTID")).indexOf(resultId);
    QVERIFY(row >= 0);
    journal->setRow(row);

    OpenProcessData(QLatin1Char('\'') + resultId + QLatin1Char('\''));
    FbDataSet *ds = dtmdFireBird->fbtbProcess;
    QCOMPARE(ds->recordCount(), 1);
    int total = 0;
    for (int s = 0; s < MaxSections; ++s) {
        const QString n = QString::number(s + 1);
        QString analysis;
        int score = 0;
        for (int t = 0; t < 2; ++t) {
            const bool right = plan.answers[s][t] == QLatin1Char(keys[s][t]);
            analysis += right ? u'1' : u'0';
            score += right;
        }
        total += score;
        QCOMPARE(journal->valueAt(row, journal->fieldIndex(QStringLiteral("BALL") + n)).toInt(), score);
        QCOMPARE(ds->fieldByName(QStringLiteral("KEY%1DEC").arg(n)).asString(), QString::fromLatin1(keys[s]));
        QCOMPARE(ds->fieldByName(QStringLiteral("ANS%1DEC").arg(n)).asString().trimmed(), plan.answers[s].trimmed());
        QCOMPARE(ds->fieldByName(QStringLiteral("ANALIZ") + n).asString(), analysis);
        QCOMPARE(ds->fieldByName(QStringLiteral("BALL") + n).asInteger(), score);
        QCOMPARE(ds->fieldByName(QStringLiteral("BALLPRO") + n).asString(),
                 score == 0 ? Pct("0.00 %") : score == 1 ? Pct("50.00 %") : Pct("100.00 %"));
    }
    QCOMPARE(journal->valueAt(row, journal->fieldIndex(QStringLiteral("BALLALL"))).toInt(), total);
}

void TestEndToEnd::examineeSittings()
{
    auto run = start([] { loginExaminee(kLastName, kFirstName); });
    Ui::formUserData *u = formUserData->ui();
    QVERIFY(formUserData->isVisible());
    QVERIFY(!CurrentMemberId.isEmpty());
    m_memberId = CurrentMemberId;
    const QString member = QStringLiteral(" from tsmember where id = char_to_uuid('%1')").arg(m_memberId);
    QCOMPARE(scalar(QStringLiteral("select lastname") + member), kLastName);
    QVERIFY(!scalar(QStringLiteral("select uuid_to_char(regionid)") + member).isEmpty());
    QVERIFY(!scalar(QStringLiteral("select uuid_to_char(categoryid)") + member).isEmpty());
    QVERIFY(u->sPanel3->isHidden());   // the examinee's view
    QVERIFY(!u->sButton1->isEnabled()); // nothing to start yet

    // The variant file through the import button.
    FileDialog::setNextFileName(m_variantFile);
    QTest::mouseClick(u->sButton3, Qt::LeftButton);
    const QString maketId = m_spec.groups[0].variants[0].id;
    QCOMPARE(column(dtmdFireBird->fbdsTestList, QStringLiteral("MAKETID")), QStringList{maketId});
    QVERIFY(u->sButton1->isEnabled());
    // The same file again is refused and adds nothing.
    MsgBox::clearShown();
    FileDialog::setNextFileName(m_variantFile);
    QTest::mouseClick(u->sButton3, Qt::LeftButton);
    QCOMPARE(shownTexts(), QStringList{Messages::Text(QStringLiteral("AlreadyImported"))});
    QCOMPARE(column(dtmdFireBird->fbdsTestList, QStringLiteral("MAKETID")), QStringList{maketId});
    QCOMPARE(scalar(QStringLiteral("select count(*) from tbtesttask")), QStringLiteral("6"));

    // First sitting: listening one right and one wrong, grammar one right and one left out,
    // reading both right.
    const Plan first{{QStringLiteral("AC"), QStringLiteral("C "), QStringLiteral("BA")}};
    sit(*run, first, 5);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID")), QStringList{m_resultIds[0]});
    checkResult(m_resultIds[0], first);

    // The language changes mid-way: the grids take the new captions and keep their rows.
    for (const auto &[button, lang] : {std::pair{u->btbtLangKz, QStringLiteral("Kazakh")},
                                       std::pair{u->btbtLangRu, QStringLiteral("Russian")},
                                       std::pair{u->btbtLangKz, QStringLiteral("Kazakh")}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(CurrentLanguage, lang);
        QCOMPARE(caption(u->sDBGrid1, QStringLiteral("TESTNAME")), langText(lang, QStringLiteral("dgb1_TESTNAME")));
        QCOMPARE(caption(u->sDBGrid2, QStringLiteral("LASTNAME")), langText(lang, QStringLiteral("dgb2_LASTNAME")));
        QCOMPARE(column(dtmdFireBird->fbdsTestList, QStringLiteral("MAKETID")), QStringList{maketId});
        QCOMPARE(column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID")), QStringList{m_resultIds[0]});
        QCOMPARE(u->sDBGrid2->model()->rowCount(), 1);
    }

    // Second sitting, in Kazakh: listening both right, grammar both wrong, reading left out.
    u->sPageControl1->setCurrentWidget(u->tbshTestList);
    const Plan second{{QStringLiteral("AB"), QStringLiteral("DC"), QStringLiteral("  ")}};
    sit(*run, second, 4, true);
    if (QTest::currentTestFailed())
        return;
    QStringList ids = column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID"));
    QCOMPARE(ids.size(), 2);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()), QSet<QString>(m_resultIds.begin(), m_resultIds.end()));
    QCOMPARE(u->sDBGrid2->model()->rowCount(), 2);
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")), QStringLiteral("2"));
    checkResult(m_resultIds[1], second);
    checkResult(m_resultIds[0], first);
    QCOMPARE(m_errors, QStringList());

    u->btnExit->click();
}

void TestEndToEnd::administratorClosesTest()
{
    QCOMPARE(m_resultIds.size(), 2);
    const QString maketId = m_spec.groups[0].variants[0].id;
    {
        auto run = start(loginAdministrator);
        Ui::formUserData *u = formUserData->ui();
        QVERIFY(CurrentMemberId.isEmpty());
        QVERIFY(!u->sPanel3->isHidden());
        QStringList ids = column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID"));
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()), QSet<QString>(m_resultIds.begin(), m_resultIds.end()));
        QCOMPARE(ids.size(), 2);

        // The language of the last run holds; a switch re-captions the journal and keeps its rows.
        QCOMPARE(CurrentLanguage, QStringLiteral("Kazakh"));
        QCOMPARE(caption(u->sDBGrid2, QStringLiteral("LASTNAME")), langText(CurrentLanguage, QStringLiteral("dgb2_LASTNAME")));
        QTest::mouseClick(u->btbtLangRu, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(caption(u->sDBGrid2, QStringLiteral("LASTNAME")), langText(QStringLiteral("Russian"), QStringLiteral("dgb2_LASTNAME")));
        QCOMPARE(u->sDBGrid2->model()->rowCount(), 2);

        // The date filter: today holds both results, yesterday none, and the whole journal again.
        const QDate today = QDate::currentDate();
        struct Filter
        {
            QDate from, to;
            QPushButton *button;
            int rows;
        };
        for (const Filter &f : {Filter{today, today, u->sButton9, 2}, Filter{today.addDays(-1), today.addDays(-1), u->sButton9, 0},
                                Filter{today.addDays(-1), today.addDays(-1), u->sButton10, 2}}) {
            u->sDateEdit1->setDate(f.from);
            u->sDateEdit2->setDate(f.to);
            QTest::mouseClick(f.button, Qt::LeftButton);
            QCOMPARE(dtmdFireBird->fbdsTestResult->recordCount(), f.rows);
            QCOMPARE(u->sDBGrid2->model()->rowCount(), f.rows);
        }

        u->sPageControl1->setCurrentWidget(u->tbshTestList);
        clickRowOf(u->sDBGrid1, dtmdFireBird->fbdsTestList, QStringLiteral("MAKETID"), maketId);
        QCOMPARE(column(dtmdFireBird->fbdsTestList, QStringLiteral("OPENID")), QStringList{QStringLiteral("T")});
        QTest::mouseClick(u->btnChangeTestState, Qt::LeftButton);
        QCOMPARE(column(dtmdFireBird->fbdsTestList, QStringLiteral("OPENID")), QStringList{QStringLiteral("F")});

        // The shipped demo variant joins the list; the closed test stays closed.
        const QString demo = m_env.root() + QStringLiteral("/demo.ptd");
        QVERIFY(QFile::copy(TestEnv::buildDir() + QStringLiteral("/samples/demo.ptd"), demo));
        FileDialog::setNextFileName(demo);
        QTest::mouseClick(u->sButton3, Qt::LeftButton);
        const QStringList testIds = column(dtmdFireBird->fbdsTestList, QStringLiteral("TESTID"));
        QCOMPARE(QSet<QString>(testIds.begin(), testIds.end()), (QSet<QString>{kTestId, kDemoTestId}));
        FbDataSet *list = dtmdFireBird->fbdsTestList;
        QCOMPARE(list->valueAt(column(list, QStringLiteral("TESTID")).indexOf(kTestId), list->fieldIndex(QStringLiteral("OPENID"))).toString(),
                 QStringLiteral("F"));
        u->btnExit->click();
    }

    // The examinee's next start of the closed test is refused. The language is chosen on the
    // login window this time, and the main window follows it.
    auto run = start([] {
        QTest::mouseClick(formSplashMain->ui()->btbtLangKz, Qt::LeftButton);
        QCoreApplication::processEvents();
        loginExaminee(kLastName, kFirstName);
    });
    Ui::formUserData *u = formUserData->ui();
    QCOMPARE(CurrentLanguage, QStringLiteral("Kazakh"));
    QCOMPARE(caption(u->sDBGrid1, QStringLiteral("TESTNAME")), langText(CurrentLanguage, QStringLiteral("dgb1_TESTNAME")));
    QCOMPARE(caption(u->sDBGrid2, QStringLiteral("LASTNAME")), langText(CurrentLanguage, QStringLiteral("dgb2_LASTNAME")));
    QCOMPARE(CurrentMemberId, m_memberId);
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsmember")), QStringLiteral("1"));
    clickRowOf(u->sDBGrid1, dtmdFireBird->fbdsTestList, QStringLiteral("MAKETID"), maketId);
    MsgBox::clearShown();
    QTest::mouseClick(u->sButton1, Qt::LeftButton);
    QCOMPARE(shownTexts(), QStringList{Messages::Text(QStringLiteral("CanNotLoadClosed"))});
    QCOMPARE(int(MsgBox::shown().first().icon), int(MsgBox::Icon::Information));
    QCOMPARE(run->testWindowShown, 0);
    QCOMPARE(column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID")).size(), 2);

    // The demo is open: started, and ended at once while its recording still plays.
    clickRowOf(u->sDBGrid1, dtmdFireBird->fbdsTestList, QStringLiteral("TESTID"), kDemoTestId);
    int total = 0;
    bool ended = false;
    run->sitting = [&] {
        QVERIFY(formMain->audioPlaying());
        total = UnansweredCount;
        MsgBox::clearShown();
        MsgBox::setNextAnswer(QMessageBox::Ok);
        QTest::mouseClick(formMain->ui()->sBitBtn3, Qt::LeftButton);
        QVERIFY(!formMain->isVisible());
        QVERIFY(!formMain->audioPlaying());
        ended = true;
    };
    QTest::mouseClick(u->sButton1, Qt::LeftButton);
    QVERIFY(ended);
    QVERIFY(total > 0);
    const QString levelName = scalar(QStringLiteral("select namekaz from tblevel where code = 'A2'"));
    QVERIFY(shownTexts().contains(Messages::BreakLines(Messages::Format(QStringLiteral("TestResult"), {kLastName, kFirstName, levelName, 0, total}))));
    const QString id = formMain->storedResultId();
    QCOMPARE(scalar(QStringLiteral("select ball1 + ball2 + ball3 from tsresult where id = char_to_uuid('%1')").arg(id)), QStringLiteral("0"));
    QCOMPARE(column(dtmdFireBird->fbdsTestResult, QStringLiteral("RESULTID")).size(), 3);
    QCOMPARE(m_errors, QStringList());
    u->btnExit->click();
    run.reset();

    // Another examinee sees the tests but none of the first one's results.
    run = start([] { loginExaminee(QStringLiteral("Petrov"), QStringLiteral("Ivan")); });
    QVERIFY(!CurrentMemberId.isEmpty());
    QVERIFY(CurrentMemberId != m_memberId);
    QCOMPARE(dtmdFireBird->fbdsTestList->recordCount(), 2);
    QCOMPARE(dtmdFireBird->fbdsTestResult->recordCount(), 0);
    QCOMPARE(formUserData->ui()->sDBGrid2->model()->rowCount(), 0);
    QCOMPARE(m_errors, QStringList());
}

// The administrator's Excel statement of the journal: only the local demo result is
// reportable. With OSTREL_KEEP_ARTIFACTS naming a folder, the filled statement is copied there.
void TestEndToEnd::administratorExcelStatement()
{
    auto run = start(loginAdministrator);
    Ui::formUserData *u = formUserData->ui();
    FbDataSet *ds = dtmdFireBird->fbdsTestResult;
    QCOMPARE(ds->recordCount(), 3);
    QTest::mouseClick(u->SpeedButton3, Qt::LeftButton);
    clickTitle(u->sDBGrid2, QStringLiteral("BOOLEAN_IS_VICTIM")); // all ticked
    DocumentViewer::setCapture(true);
    DocumentViewer::clearOpened();
    MsgBox::clearShown();
    QTest::mouseClick(u->btnVedExcel, Qt::LeftButton);
    QCOMPARE(shownTexts(), QStringList());
    const QString statement = DataDir + QStringLiteral("Results_last.xlsx");
    QCOMPARE(DocumentViewer::opened(), QStringList{statement});
    QCOMPARE(ds->recordCount(), 3);
    TExcelBooks check(false);
    QVERIFY(check.Open(statement, true, QString(), QString()));
    QCOMPARE(check.SheetCellGetValue(2, 1), QStringLiteral("1"));
    QCOMPARE(check.SheetCellGetValue(2, 2), kLastName);
    QCOMPARE(check.SheetCellGetValue(3, 1), QString());

    const QString keep = qEnvironmentVariable("OSTREL_KEEP_ARTIFACTS");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::remove(QDir(keep).filePath(QStringLiteral("Results_last.xlsx")));
        QVERIFY(QFile::copy(statement, QDir(keep).filePath(QStringLiteral("Results_last.xlsx"))));
    }
    QCOMPARE(m_errors, QStringList());
    u->btnExit->click();
}

// The reports of the sittings, exported through the preview's own PDF export. With
// OSTREL_KEEP_ARTIFACTS naming a folder the documents are kept there for outside checks,
// each also as a workbook.
void TestEndToEnd::administratorReports()
{
    QCOMPARE(m_resultIds.size(), 2);
    auto run = start(loginAdministrator);
    Ui::formUserData *u = formUserData->ui();
    u->SpeedButton3->click();
    // The first sitting comes back accepted, as an answers file would set it; the demo
    // sitting is local; the second sitting is neither and stays out of every report.
    fixture::run(QStringLiteral("update tsresult set acptd = 1 where id = char_to_uuid('%1')").arg(m_resultIds[0]));
    u->sButton10->click();
    QCOMPARE(dtmdFireBird->fbdsTestResult->recordCount(), 3);

    const QString keep = qEnvironmentVariable("OSTREL_KEEP_ARTIFACTS");
    QTemporaryDir scratch;
    const QString folder = keep.isEmpty() ? scratch.path() : keep;
    QVERIFY(QDir().mkpath(folder));
    QString exportName;
    int previews = 0;
    QStringList captions;
    ReportPreview::setShowHook([&](ReportPreview &p) {
        ++previews;
        captions << p.windowTitle() + QLatin1Char('/') + CurrentLanguage;
        p.exportTo(ReportPreview::Format::Pdf, QDir(folder).filePath(exportName));
        // The workbook export too, kept beside the PDF for a look in a spreadsheet program.
        if (!keep.isEmpty())
            p.exportTo(ReportPreview::Format::Xlsx, QDir(folder).filePath(QFileInfo(exportName).completeBaseName() + QStringLiteral(".xlsx")));
    });
    auto report = [&](QPushButton *button, const QString &name) -> QStringList {
        // Every row ticked by its check box.
        QAbstractItemModel *m = u->sDBGrid2->model();
        const int tick = dtmdFireBird->fbdsTestResult->fieldIndex(QStringLiteral("BOOLEAN_IS_VICTIM"));
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, tick), Qt::Checked, Qt::CheckStateRole);
        exportName = name;
        MsgBox::clearShown();
        QTest::mouseClick(button, Qt::LeftButton);
        if (!shownTexts().isEmpty())
            return shownTexts();
        return PdfPages(QDir(folder).filePath(name));
    };

    const QStringList statement = report(u->sButton8, QStringLiteral("statement.pdf"));
    QCOMPARE(statement.size(), 1);
    QCOMPARE(statement[0].count(kLastName), 2);  // the accepted and the local sitting
    const QStringList certificate = report(u->sButton4, QStringLiteral("certificate.pdf"));
    QCOMPARE(certificate.size(), 2);             // one certificate per page
    for (const QString &page : certificate)
        QVERIFY2(page.contains(kLastName + QLatin1Char(' ') + kFirstName) && page.contains(QStringLiteral("АНЫҚТАМА")), qPrintable(page));

    QTest::mouseClick(u->btbtLangKz, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QStringList kazakh = report(u->sButton5, QStringLiteral("analysis-kaz.pdf"));
    QCOMPARE(kazakh.size(), 2);
    QVERIFY2(kazakh[0].contains(QStringLiteral("ТЕСТ НӘТИЖЕЛЕРІН ТАЛДАУ КАРТАСЫ")) && kazakh[0].contains(QStringLiteral("Тыңдалым")), qPrintable(kazakh[0]));
    QTest::mouseClick(u->btbtLangRu, Qt::LeftButton);
    QCoreApplication::processEvents();
    const QStringList russian = report(u->sButton5, QStringLiteral("analysis-rus.pdf"));
    QCOMPARE(russian.size(), 2);
    QVERIFY2(russian[0].contains(QStringLiteral("КАРТА АНАЛИЗА РЕЗУЛЬТАТОВ ТЕСТИРОВАНИЯ")) && russian[0].contains(QStringLiteral("Аудирование")), qPrintable(russian[0]));
    QCOMPARE(previews, 4);
    // Each document is titled in the interface language of its moment, in the window and in
    // its PDF.
    const QStringList files = {QStringLiteral("statement.pdf"), QStringLiteral("certificate.pdf"),
                               QStringLiteral("analysis-kaz.pdf"), QStringLiteral("analysis-rus.pdf")};
    const QString kazakhTitles[] = {QStringLiteral("Тестілеу нәтижелерінің тізімдемесі"), QStringLiteral("Тестілеу нәтижелері туралы анықтама"),
                                    QStringLiteral("Тест нәтижелерін талдау картасы"), QStringLiteral("Тест нәтижелерін талдау картасы")};
    const QString russianTitles[] = {QStringLiteral("Ведомость результатов тестирования"), QStringLiteral("Справка о результатах тестирования"),
                                     QStringLiteral("Карта анализа результатов тестирования"),
                                     QStringLiteral("Карта анализа результатов тестирования")};
    QCOMPARE(captions.size(), 4);
    QVERIFY2(captions[2].endsWith(QLatin1String("/Kazakh")) && captions[3].endsWith(QLatin1String("/Russian")), qPrintable(captions.join(QLatin1Char(' '))));
    for (int i = 0; i < files.size(); ++i) {
        const QString title = captions[i].endsWith(QLatin1String("/Kazakh")) ? kazakhTitles[i] : russianTitles[i];
        QCOMPARE(captions[i].section(QLatin1Char('/'), 0, 0), title);
        QCOMPARE(PdfTitle(QDir(folder).filePath(files[i])), title);
    }
    // Each report ends with the journal as before, every tick cleared.
    QCOMPARE(dtmdFireBird->fbdsTestResult->recordCount(), 3);
    ReportPreview::setShowHook(nullptr);
    QCOMPARE(m_errors, QStringList());
    u->btnExit->click();
}

// The administrator ticks every result of the journal, writes them to a results file, and
// reads back the answers file that comes from processing it elsewhere (a copy of the results
// file with acceptance flags set). With OSTREL_KEEP_ARTIFACTS naming a folder, the two files
// and the ticked result ids (results.ids) are kept there for checks outside the program.
void TestEndToEnd::administratorExchangesResultsFiles()
{
    auto run = start(loginAdministrator);
    Ui::formUserData *u = formUserData->ui();
    QTest::mouseClick(u->SpeedButton3, Qt::LeftButton); // the journal page
    FbDataSet *journal = dtmdFireBird->fbdsTestResult;
    const QStringList ids = column(journal, QStringLiteral("RESULTID"));
    QCOMPARE(ids.size(), 3);
    auto ticked = [journal] {
        int n = 0;
        for (int r = 0; r < journal->recordCount(); ++r)
            n += journal->valueAt(r, journal->fieldIndex(QStringLiteral("BOOLEAN_IS_VICTIM"))).toBool() ? 1 : 0;
        return n;
    };

    // A click on the tick column's title ticks every row.
    clickTitle(u->sDBGrid2, QStringLiteral("BOOLEAN_IS_VICTIM"));
    QCOMPARE(ticked(), 3);

    const QString dir = m_env.root() + QStringLiteral("/exchange");
    QVERIFY(QDir().mkpath(dir));
    const QString results = dir + QStringLiteral("/results.vmr");
    FileDialog::setNextFileName(dir + QStringLiteral("/results")); // typed without its extension
    QTest::mouseClick(u->SpeedButton11, Qt::LeftButton);
    QCOMPARE(m_errors, QStringList());
    QVERIFY(QFile::exists(results));
    QCOMPARE(ticked(), 0);

    // Processed elsewhere: every result accepted but the first.
    const QString answers = dir + QStringLiteral("/answers.vma");
    QVERIFY(QFile::copy(results, answers));
    {
        FbDatabase file;
        file.attach(answers);
        FbQuery q(file);
        q.execute(QStringLiteral("select count(*) from tsresult"));
        QCOMPARE(q.field(0).asInteger(), 3);
        q.execute(QStringLiteral("select count(distinct memberid) from tsresult"));
        QCOMPARE(q.field(0).asInteger(), 1);
        q.execute(QStringLiteral("update tsresult set acptd = iif(id = char_to_uuid('%1'), 0, 1)").arg(ids[0]));
    }
    FileDialog::setNextFileName(answers);
    QTest::mouseClick(u->SpeedButton12, Qt::LeftButton);
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(column(journal, QStringLiteral("RESULTID")), ids);
    QCOMPARE(column(journal, QStringLiteral("ACPTD")), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));

    const QString keep = qEnvironmentVariable("OSTREL_KEEP_ARTIFACTS");
    if (!keep.isEmpty()) {
        QVERIFY(QDir().mkpath(keep));
        for (const QString &name : {QStringLiteral("results.vmr"), QStringLiteral("answers.vma")}) {
            QFile::remove(keep + QLatin1Char('/') + name);
            QVERIFY(QFile::copy(dir + QLatin1Char('/') + name, keep + QLatin1Char('/') + name));
        }
        QFile list(keep + QStringLiteral("/results.ids"));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write((ids.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    u->btnExit->click();
}

int main(int argc, char **argv)
{
    TestEnv env;
    Application app(argc, argv);
    TestEndToEnd t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_e2e.moc"
