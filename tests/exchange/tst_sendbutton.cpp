// The main window's side of sending results, over a real program database and a stub main
// computer: the connection page's settings and check button, the journal's send button with
// its progress window, and the post right after a test, which never holds the examinee.
#include "GuiCall.h"
#include "HttpPost.h"
#include "Notices.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"
#include "Messages.h"
#include "MsgBox.h"
#include "ResultRecord.h"
#include "StubServer.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "platform/Browser.h"
#include "support/TestEnv.h"
#include "tests/mainwin/MainWindowFixture.h"
#include "tests/mainwin/TextVariant.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "ui_formMain.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace fixture;
using Answer = StubServer::Answer;
// The test columns hold whole lists of answers, one for each post in turn, so the list type itself
// has to be registered.
Q_DECLARE_METATYPE(QList<StubServer::Answer>)

namespace {

FbDataSet *journal()
{
    return dtmdFireBird->fbdsTestResult;
}

// The result ids in the order of the journal. Comparing two such lists shows both that the same
// rows are there and that their order was kept.
QStringList rows()
{
    QStringList out;
    for (int r = 0; r < journal()->recordCount(); ++r)
        out << journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("RESULTID"))).toString();
    return out;
}

// BOOLEAN_IS_VICTIM is the column behind the check boxes. The ticks are counted in the data set
// and not in the grid, so the count shows what the sending code would find.
int tickCount()
{
    int n = 0;
    for (int r = 0; r < journal()->recordCount(); ++r)
        n += journal()->valueAt(r, journal()->fieldIndex(QStringLiteral("BOOLEAN_IS_VICTIM"))).toBool() ? 1 : 0;
    return n;
}

// Ticks every row as the user does, by a click on its check box.
void tickAll()
{
    DataSetModel *m = formUserData->resultGridModel();
    const int c = m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"));
    // The model is told of each tick as a view would do it. A failing QVERIFY leaves only this
    // helper, and the calling test goes on.
    for (int r = 0; r < m->rowCount(); ++r)
        QVERIFY(m->setData(m->index(r, c), Qt::Checked, Qt::CheckStateRole));
}

// Builds the expected message from the number of ticked rows, the number sent and the address in
// the settings, so it has to be called while ServerIP still holds the address used for the run.
QString summary(int ticked, int sent)
{
    return Messages::BreakLines(
        Messages::Format(QStringLiteral("ResultsSend"), {QString::number(ticked), QString::number(sent), ServerIP}));
}

// A test of one task per section, every material a text.
VariantSpec smallTest()
{
    return textVariant({QStringLiteral("Sending test"), QStringLiteral("Текст."), QStringLiteral("Вопрос %1"),
                        QStringLiteral("вариант")}, 1);
}

QProgressDialog *progressWindow()
{
    // Found by its object name, because the caption depends on the language. A window that still
    // exists but is hidden counts as gone.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == QLatin1String("SendProgress") && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestSendButton : public QObject
{
    Q_OBJECT
public:
    // The environment is only referred to; it belongs to main() and has to outlive this object, as
    // each start() builds a program on it.
    explicit TestSendButton(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void connectionPage();
    void sendTicked_data();
    void sendTicked();
    void nothingTicked();
    void sendAfterTest_data();
    void sendAfterTest();
    void sendToOwnServer();
    void sendRunCancelled_data();
    void sendRunCancelled();
    void resultMessageAtOnce();

private:
    void start(Login login);
    TestEnv &m_env;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<StubServer> m_stub;
    bool m_withTest = false;   // the next start has a test with tasks to sit
};

void TestSendButton::initTestCase()
{
    SettingsInitialization();
    GuiCall::install();
    // Addresses to be opened are recorded instead of shown, which is what connectionPage() reads
    // back.
    Browser::setCapture(true);
}

void TestSendButton::cleanup()
{
    // The program goes first, so that it can start no more posts. Those still waiting are then
    // broken off without a moment's grace, and the stub they talk to goes last. A post left over
    // would be counted by BackgroundPosts() in the next test.
    m_program.reset();
    HttpPost::FinishBackgroundPosts(0);
    m_stub.reset();
}

// A program run with five results (R2 local, R3 and R5 accepted) and the main computer's
// address typed on the connection page.
void TestSendButton::start(Login login)
{
    m_stub = std::make_unique<StubServer>();
    // Every start begins with sending switched off; connectionPage() relies on this when its first
    // click is to switch it on.
    SendResults = false;
    m_program = std::make_unique<Program>(m_env);
    // The connection has to be open before the rows can be inserted, and the rows have to be there
    // before activate() lets the user in.
    m_program->connect();
    insertTests();
    insertMembers();
    insertJournalResults();
    if (m_withTest)
        insertPtdRows(smallTest(), dtmdFireBird->Connection);
    // The flag holds for one start only, so the next test gets the plain data again.
    m_withTest = false;
    m_program->activate(login);
    Ui::formUserData *u = formUserData->ui();
    // The address goes in through the form and not straight into the settings, so the tests use
    // the values that the page itself passes on.
    u->sEdit2->setText(QStringLiteral("127.0.0.1"));
    u->sSpinEdit2->setValue(m_stub->port());
    u->SpeedButton3->click();
    // Messages shown while starting are dropped, because the tests count the boxes and look at the
    // first one.
    MsgBox::clearShown();
}

void TestSendButton::connectionPage()
{
    start(Login::Examinee);
    Ui::formUserData *u = formUserData->ui();
    u->SpeedButton4->setVisible(true);
    u->SpeedButton4->click();
    QCOMPARE(u->sPageControl1->currentWidget(), u->tbshConnection);

    // Every change reaches the settings at once; the address as typed.
    QTest::mouseClick(u->sCheckBox1, Qt::LeftButton);
    QVERIFY(SendResults);
    QTest::mouseClick(u->sCheckBox1, Qt::LeftButton);
    QVERIFY(!SendResults);
    // Selecting all makes the typed text replace the address that start() entered.
    u->sEdit2->selectAll();
    QTest::keyClicks(u->sEdit2, QStringLiteral(" 10.0.0.5 "));
    // The setting keeps the blanks. They are taken off only where the address is used, as the page
    // opened below shows.
    QCOMPARE(ServerIP, QStringLiteral(" 10.0.0.5 "));
    u->sSpinEdit2->setValue(8080);
    QCOMPARE(ServerPort, quint16(8080));

    // The check button opens the main computer's page, the address trimmed.
    Browser::clearOpened();
    u->sButton6->click();
    QCOMPARE(Browser::opened(), QList<QUrl>{QUrl(QStringLiteral("http://10.0.0.5:8080"))});
}

void TestSendButton::sendTicked_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QList<StubServer::Answer>>("answers");
    // The requests that reach the stub and the results that count as sent differ by the one that
    // failed: in the second row three arrive and two are sent.
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("reason");
    // With no answers set, the stub accepts every post.
    QTest::newRow("all taken") << false << QList<Answer>{} << 5 << 5 << "";
    QTest::newRow("third closed: the rest not tried")
        << false << QList<Answer>{Answer::Ok, Answer::Ok, Answer::Close} << 3 << 2 << "PostClosed";
    QTest::newRow("status 504 is a failure") << false << QList<Answer>{Answer::Status504} << 1 << 0 << "PostStatus";
    // Three of the five results fall on the chosen day, so only they can be ticked and sent.
    QTest::newRow("filtered journal stays filtered") << true << QList<Answer>{} << 3 << 3 << "";
}

void TestSendButton::sendTicked()
{
    QFETCH(bool, filtered);
    QFETCH(QList<StubServer::Answer>, answers);
    QFETCH(int, requests);
    QFETCH(int, sent);
    QFETCH(QString, reason);
    start(Login::Administrator);
    Ui::formUserData *u = formUserData->ui();
    if (filtered) {
        // Both ends of the period are the same day, and the button puts the filter to work. This
        // comes before the rows are noted, so that the list holds only what the filter lets
        // through.
        u->sDateEdit1->setDate(QDate(2015, 5, 12));
        u->sDateEdit2->setDate(QDate(2015, 5, 12));
        u->sButton9->click();
    }
    const QStringList before = rows();
    tickAll();
    const int ticked = int(before.size());
    m_stub->setAnswers(answers);
    // Created after the filter has been applied, so that it counts only the reading that follows
    // the sending.
    QSignalSpy reloads(journal(), &FbDataSet::afterOpen);

    // The click returns when the run is over and its message has been answered, so the checks
    // below need no waiting.
    u->bttnSendResult->click();

    QCOMPARE(m_stub->requests().size(), requests);
    // Each posted id has to be one of the rows shown. With the filter on, this also proves that no
    // hidden result was sent.
    for (int i = 0; i < requests; ++i)
        QVERIFY(before.contains(ResultRecord::Reader(m_stub->body(i)).Value(QStringLiteral("RESID"))));
    QCOMPARE(MsgBox::shown().size(), 1);
    const MsgBox::Record box = MsgBox::shown().first();
    QCOMPARE(box.caption, GlobalTexts.value(QStringLiteral("Attention")));
    QCOMPARE(box.icon, MsgBox::Icon::Information);
    // A full success shows the counts alone; otherwise the reason of the first failure follows
    // after an empty line.
    if (reason.isEmpty()) {
        QCOMPARE(box.text, summary(ticked, sent));
    } else {
        QString why = Notices::Text(reason.toLatin1().constData())
                          .arg(QStringLiteral("127.0.0.1:") + QString::number(m_stub->port()));
        // PostStatus has a second place marker, for the status, which is filled in after the
        // address.
        if (reason == QLatin1String("PostStatus"))
            why = why.arg(504);
        QCOMPARE(box.text, summary(ticked, sent) + QStringLiteral("\n\n") + why);
    }
    QVERIFY(box.text.contains(QStringLiteral("127.0.0.1")));

    // The journal read again under the same filter, without ticks.
    QCOMPARE(reloads.size(), 1);
    QCOMPARE(rows(), before);
    QCOMPARE(tickCount(), 0);
    // The group box notes in its Tag whether the filter is on; reading the journal again must not
    // reset it.
    QCOMPARE(u->sGroupBox1->property("Tag").toInt(), filtered ? 1 : 0);
    QVERIFY(!dtmdFireBird->fbtbProcess->isOpen());
    // No wait cursor may be left behind, also on the paths where the run stopped early.
    QVERIFY(!QApplication::overrideCursor());
}

void TestSendButton::nothingTicked()
{
    start(Login::Administrator);
    // With nothing ticked the click ends in a message, and the journal is not read again.
    QSignalSpy reloads(journal(), &FbDataSet::afterOpen);
    formUserData->ui()->bttnSendResult->click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().first().text, Messages::Text(QStringLiteral("ResultNotSelected")));
    QCOMPARE(reloads.size(), 0);
    QTest::qWait(50);
    QCOMPARE(m_stub->connections(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TestSendButton::sendAfterTest_data()
{
    QTest::addColumn<bool>("sendResults");
    QTest::newRow("sending on") << true;
    QTest::newRow("sending off: no connection") << false;
}

void TestSendButton::sendAfterTest()
{
    QFETCH(bool, sendResults);
    start(Login::Examinee);
    formUserData->ui()->sCheckBox1->setChecked(sendResults);
    // SaveResult() is not told which test was taken; it finds that in these globals, and the name
    // comes back in the record as MAKETNUM.
    CurTestId = kTestOpen;
    CurMaketId = kMaketOpenA1;
    CurLevelId = kLevelA1;
    CurTestName = QStringLiteral("Open test - 1");
    QString id;
    // The id is an output: the new result gets it on being stored, and the posted RESID must be
    // the same.
    SaveResult(QStringLiteral("AB "), QStringLiteral("C"), QString(), QStringLiteral("AC "), QStringLiteral("C"),
               QString(), 1, 1, 0, id);
    // The post goes on in the background after SaveResult() has returned, so its arrival is waited
    // for.
    if (sendResults)
        QTRY_COMPARE(m_stub->requests().size(), 1);
    // Serves both rows: with sending on, a second connection would show up in this time, and with
    // sending off, the first.
    QTest::qWait(50);
    QCOMPARE(m_stub->connections(), sendResults ? 1 : 0);
    if (sendResults) {
        const ResultRecord::Reader record(m_stub->body(0));
        QCOMPARE(record.Value(QStringLiteral("RESID")), id);
        QCOMPARE(record.Value(QStringLiteral("ANSWERS1")), QStringLiteral("AB "));
        QCOMPARE(record.Value(QStringLiteral("KEYANS1")), QStringLiteral("AC "));
        QCOMPARE(record.Value(QStringLiteral("BALL2")), QStringLiteral("1"));
        QCOMPARE(record.Value(QStringLiteral("MEMBERID")), kIvanov);
        QCOMPARE(record.Value(QStringLiteral("MAKETNUM")), CurTestName);
    }
}

void TestSendButton::sendToOwnServer()
{
    // The administrator's workstation posting to its own server: the server's thread hands
    // the storing to the GUI thread, which the waiting post must let through.
    start(Login::Administrator);
    // The stub stores into the same database that the result came from. Under an id of its own the
    // received copy can be told from the original.
    const QString copy = QStringLiteral("88888888-0000-4000-8000-000000000001");
    m_stub->setOnRequest([copy](const QByteArray &body) {
        // The capture by reference holds only because invoke() returns after the function has run;
        // body and copy live no longer than the handler.
        GuiCall::invoke([&] {
            const ResultRecord::Reader r(body);
            // A key that is missing from the record gives an empty text.
            auto v = [&r](const char *key) { return r.Value(QString::fromLatin1(key)); };
            StoreReceivedResult(copy, v("MEMBERID"), v("TESTID"), v("ANSWERS1"), v("ANSWERS2"), v("ANSWERS3"),
                                v("KEYANS1"), v("KEYANS2"), v("KEYANS3"), v("BALL1"), v("BALL2"), v("BALL3"),
                                v("MAKETID"), v("MAKETNUM"), v("LEVELID"), v("PROCESSDATE"), v("IIN"), v("LASTNAME"),
                                v("FIRSTNAME"), v("MIDDLENAME"), v("PASSWD"), v("CATEGORYID"), v("REGIONID"));
        });
    });
    DataSetModel *m = formUserData->resultGridModel();
    // The grid rows follow the records of the journal, so a position in rows() serves as the row
    // of the model.
    const int row = int(rows().indexOf(R4));
    QVERIFY(m->setData(m->index(row, m->columnOf(QStringLiteral("BOOLEAN_IS_VICTIM"))), Qt::Checked,
                       Qt::CheckStateRole));
    formUserData->ui()->bttnSendResult->click();
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().first().text, summary(1, 1));
    // The copy was stored during the run. It is in the list because the journal is read again
    // after the sending.
    QVERIFY(rows().contains(copy));
}

void TestSendButton::sendRunCancelled_data()
{
    QTest::addColumn<QList<StubServer::Answer>>("answers");
    QTest::addColumn<int>("sent");   // before the unanswered post
    QTest::newRow("first unanswered") << QList<Answer>{Answer::Silent} << 0;
    // The first two posts are taken and the third hangs, so the run must end with two sent and the
    // last two results not tried.
    QTest::newRow("third unanswered") << QList<Answer>{Answer::Ok, Answer::Ok, Answer::Silent} << 2;
}

void TestSendButton::sendRunCancelled()
{
    // A main computer that takes the connection and never answers: the run shows how far it
    // got, and its cancel button ends it at once with the results sent so far counted.
    QFETCH(QList<StubServer::Answer>, answers);
    QFETCH(int, sent);
    start(Login::Administrator);
    const QStringList before = rows();
    tickAll();
    m_stub->setAnswers(answers);

    QString caption, label, cancel;
    // Not started until the button is pressed, so it also serves as the mark that the run has been
    // cancelled.
    QElapsedTimer sinceCancel;
    QTimer watch;
    // Runs in the event loop that the sending keeps going, while the click on the send button has
    // not yet returned.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog *d = progressWindow();
        // Waits for the window and for the unanswered post to arrive: with two sent before it, for
        // the third request. The last condition keeps a later tick from pressing the button twice.
        if (!d || m_stub->requests().size() < sent + 1 || sinceCancel.isValid())
            return;
        caption = d->windowTitle();
        label = d->labelText();
        auto *button = d->findChild<QPushButton *>();
        QVERIFY(button);
        cancel = button->text();
        // Started before the click, so that everything the cancelling takes is measured.
        sinceCancel.start();
        button->click();
    });
    watch.start(20);
    QElapsedTimer run;
    run.start();
    formUserData->ui()->bttnSendResult->click();
    watch.stop();

    // Without this check, a run that ended by itself would be noticed only through the empty
    // captions.
    QVERIFY(sinceCancel.isValid());
    QVERIFY2(sinceCancel.elapsed() < 1000, qPrintable(QString::number(sinceCancel.elapsed())));
    QVERIFY2(run.elapsed() < 5000, qPrintable(QString::number(run.elapsed())));
    QCOMPARE(caption, Notices::Text("SendProgressCaption"));
    QCOMPARE(cancel, Notices::Text("SendProgressCancel"));
    // The text counts what has been sent and not the post under way: "2" and "5" while the third
    // is waiting.
    QCOMPARE(label, Notices::Text("SendProgressText").arg(sent).arg(before.size()).arg(QStringLiteral("127.0.0.1")));
    QVERIFY(!progressWindow());
    QCOMPARE(m_stub->requests().size(), sent + 1);   // the rest not tried
    QCOMPARE(MsgBox::shown().size(), 1);
    // A cancelled run gives the same summary as a failed one, with the cancelling as its reason.
    QCOMPARE(MsgBox::shown().first().text,
             summary(int(before.size()), sent) + QStringLiteral("\n\n") + Notices::Text("SendCancelled"));
    QCOMPARE(tickCount(), 0);
    QVERIFY(!dtmdFireBird->fbtbProcess->isOpen());
    QVERIFY(!QApplication::overrideCursor());
}

void TestSendButton::resultMessageAtOnce()
{
    // Sending right after the test to a main computer that never answers: the examinee ends
    // the test and is told the result at once; the post goes on behind and is given up when
    // the program ends.
    m_withTest = true;
    // start() takes up the flag set above and adds the tasks of the small test.
    start(Login::Examinee);
    formUserData->ui()->sCheckBox1->setChecked(true);
    m_stub->setAnswers({Answer::Silent});
    // Stays at -1 if the test window is never shown; then the check below fails instead of passing
    // on a time of zero.
    qint64 ending = -1;
    QStringList texts;
    // Called while the click that begins the test is still being carried out, so the test can be
    // ended from inside it.
    m_program->setOnTestWindowShown([&] {
        MsgBox::clearShown();
        // Both answers have to be queued before the click, since the boxes come up while it is
        // being handled. They are used in the order given: first the question, then the result.
        MsgBox::setNextAnswer(QMessageBox::Ok);   // yes, end the test with tasks unanswered
        MsgBox::setNextAnswer(QMessageBox::Ok);   // the result message
        QElapsedTimer clock;
        clock.start();
        formMain->ui()->sBitBtn3->click();
        // Covers the storing of the result and both messages. If the examinee had to wait for the
        // silent server, the time would show it.
        ending = clock.elapsed();
        for (const MsgBox::Record &r : MsgBox::shown())
            texts << r.caption;
    });
    // The start button takes the test on which the list stands, so the list is moved to the one
    // with tasks.
    QVERIFY(formConnector->dtsrTestList->dataSet()->locate(QStringLiteral("MAKETID"), kTextMaket));
    formUserData->ui()->sButton1->click();

    QVERIFY(ending >= 0);
    QVERIFY2(ending < 2000, qPrintable(QString::number(ending)));
    QVERIFY2(texts.contains(GlobalTexts.value(QStringLiteral("TestEnd"))), qPrintable(texts.join(QStringLiteral(", "))));
    QTRY_COMPARE(m_stub->requests().size(), 1);
    // The post is still waiting although the test is over, which proves that the message did not
    // depend on it.
    QCOMPARE(HttpPost::BackgroundPosts(), 1);
    QElapsedTimer clock;
    clock.start();
    // The post gets 200 ms to end and is then broken off, as when the program closes.
    HttpPost::FinishBackgroundPosts(200);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(HttpPost::BackgroundPosts(), 0);
}

int main(int argc, char **argv)
{
    // The environment is created first and so destroyed last, after the test object that refers to
    // it and after the application.
    TestEnv env;
    QApplication app(argc, argv);
    TestSendButton t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_sendbutton.moc"
