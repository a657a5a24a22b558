// The end of a test: the confirmation, every way of closing, the one store of a sitting,
// the result message and the certificate data.
#include "TestWinFixture.h"

#include "Application.h"
#include "Messages.h"
#include "MsgBox.h"
#include "RadioGroup.h"
#include "audio/AudioOut.h"
#include "db/FbQuery.h"
#include "testing/TestModel.h"
#include "testing/unitMain.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"

#include <QFile>
#include <QScopeGuard>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// The two faults differ in what they leave behind: BeforeRow leaves no row and no id, so the whole
// store has to be repeated; AfterRow leaves both, so only the completion is still due.
enum class StoreFault { None, BeforeRow, AfterRow };

// Stands in for the result storage: records what it was given, writes the result row and
// can fail before or after writing it.
struct FakeStorage
{
    int stores = 0;
    int completes = 0;
    QStringList certificates;
    StoreFault fault = StoreFault::None;
    bool certificateFails = false;
    QString answers[3], keys[3];
    int scores[3] = {0, 0, 0};
    QString completedId;

    void install()
    {
        // Passes three callbacks: store a result, complete one already stored, and open the
        // certificate data. They capture this, so the object must stay at its address for as long
        // as the window may call them.
        formMain->setEndingHooks(
            [this](const SectionScore (&s)[MaxSections], QString &id) {
                // Counted before the fault is raised, so a failed attempt counts too.
                ++stores;
                for (int i = 0; i < 3; ++i) {
                    answers[i] = s[i].answers;
                    keys[i] = s[i].keys;
                    scores[i] = s[i].score;
                }
                const StoreFault f = fault;
                // Cleared before throwing, so a fault strikes once and the retry goes through.
                fault = StoreFault::None;
                if (f == StoreFault::BeforeRow)
                    throw std::runtime_error("connection lost");
                // The id is handed back through the reference before the insert, so the window
                // still has it when the AfterRow fault is thrown.
                id = TestWinFixture::newId();
                FbQuery q(dtmdFireBird->Connection);
                q.execute(QStringLiteral("insert into tsresult (id, memberid, maketid, processdate) values "
                                         "(char_to_uuid('%1'), char_to_uuid('%2'), char_to_uuid('%3'), current_timestamp)")
                              .arg(id, CurrentMemberId, CurMaketId));
                if (f == StoreFault::AfterRow)
                    throw std::runtime_error("blob write failed");
            },
            [this](const QString &id, const SectionScore (&)[MaxSections]) {
                ++completes;
                completedId = id;
            },
            [this](const QString &expr) {
                if (certificateFails) {
                    // Fails once, like fault. The failed call adds nothing to certificates, so
                    // that list holds successful calls only.
                    certificateFails = false;
                    throw std::runtime_error("certificate query failed");
                }
                certificates << expr;
            });
    }
};

RadioGroup *answerGroup(int t) { return formMain->findChild<RadioGroup *>(QStringLiteral("sRadioGroup%1").arg(t)); }

bool shownWithCaption(const QString &captionKey)
{
    // The check for an empty caption keeps a caption key without a text from matching boxes that
    // have no caption.
    for (const MsgBox::Record &r : MsgBox::shown())
        if (r.caption == Messages::Text(captionKey) && !r.caption.isEmpty())
            return true;
    return false;
}

// Result messages: the question icon under the TestEnd caption.
int resultMessages()
{
    int n = 0;
    for (const MsgBox::Record &r : MsgBox::shown())
        if (r.caption == Messages::Text(QStringLiteral("TestEnd")) && r.icon == MsgBox::Icon::Question)
            ++n;
    return n;
}

// Compares whole texts, so it suits messages without placeholders; a formatted message would
// differ from its template.
int countShown(const QString &textKey)
{
    int n = 0;
    for (const MsgBox::Record &r : MsgBox::shown())
        if (r.text == Messages::Text(textKey))
            ++n;
    return n;
}

// Two tasks of one material in section 1 (keys A and b) and one in section 2 (key C);
// the window shown.
void startTest()
{
    TestWinFixture &f = TestWinFixture::instance();
    const QString m = f.addMaterial(QStringLiteral("text"), TestWinFixture::rtf(QStringLiteral("M")));
    f.addTask(1, 1, m, QStringLiteral("A"));
    f.addTask(1, 2, m, QStringLiteral("b"));
    f.addTask(2, 1, QString(), QStringLiteral("C"));
    f.loadVariant();
    formMain->show();
    // Drops the boxes shown while the test was starting, so later checks see those of the ending
    // alone.
    MsgBox::clearShown();
}

// Answers the three tasks of startTest(). Buttons 0 to 3 stand for A to D, and the radio groups
// are numbered within the task group on screen, so after sBitBtn2Click() moves on, group 1 belongs
// to the task of section 2. Two of the three answers score.
void answerAll()
{
    answerGroup(1)->button(0)->click();   // A: scores
    answerGroup(2)->button(1)->click();   // B against the key b: does not
    formMain->sBitBtn2Click();
    answerGroup(1)->button(2)->click();   // C: scores
}

} // namespace

// All the tests share one window and one database. init() gives each test a new variant and a
// fresh fake storage; cleanup() brings the window to rest, since QtTest runs it after a failed
// test too.
class TstTestEnding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestWinFixture::instance().init();
        formMain->resize(947, 751);
    }
    void cleanupTestCase() { TestWinFixture::instance().cleanup(); }
    void init()
    {
        TestWinFixture::instance().newVariant();
        TestWinFixture::instance().errors.clear();
        // Set again here because timeRunsOutWhileAsking() turns it off and could fail before
        // turning it back on.
        MsgBox::setAutoAnswer(true);
        // The assignment resets counters and faults in place, so the hooks capture the member and
        // not a temporary. They are installed anew for each test because
        // realStoreAfterFailedJournalReload() removes them.
        store = FakeStorage();
        store.install();
    }
    void cleanup()
    {
        formMain->DSAudioOut1->Stop();
        // hide() sends no close event, so a test left open by a failure is put away without going
        // through the ending.
        formMain->hide();
        formMain->Timer1->stop();
        formMain->Timer2->stop();
    }

    void allAnsweredFinishes();
    void unansweredAsksFirst_data();
    void unansweredAsksFirst();
    void testTimeRunsOut();
    void timeRunsOutWhileAsking();
    void audioStoppedBeforeScoring();
    void failedStoreIsRetriedOnce_data();
    void failedStoreIsRetriedOnce();
    void failedCertificateRetriesOnlyItself();
    void closeWithoutATest();
    void realStoreAfterFailedJournalReload();

private:
    FakeStorage store;
};

void TstTestEnding::allAnsweredFinishes()
{
    startTest();
    answerAll();
    formMain->findChild<QPushButton *>(QStringLiteral("sBitBtn3"))->click();

    QVERIFY(!formMain->isVisible());
    QVERIFY(!shownWithCaption(QStringLiteral("TestNoEnd")));
    QCOMPARE(store.stores, 1);
    // Answers are recorded as capital letters while a key keeps the case it was stored in. B
    // against b does not match, so section 1 scores 1 of 2.
    QCOMPARE(store.answers[0], QStringLiteral("AB"));
    QCOMPARE(store.keys[0], QStringLiteral("Ab"));
    QCOMPARE(store.scores[0], 1);
    QCOMPARE(store.answers[1], QStringLiteral("C"));
    QCOMPARE(store.scores[1], 1);
    // The variant has no tasks for a third section, which gives empty strings and a score of 0.
    QCOMPARE(store.answers[2], QString());
    QCOMPARE(store.keys[2], QString());
    QCOMPARE(store.scores[2], 0);
    QVERIFY(!formMain->Timer1->isActive());
    QVERIFY(!formMain->Timer2->isActive());
    // The message names the examinee, the level and the counts of the whole test.
    const QString expected = Messages::BreakLines(
        Messages::Format(QStringLiteral("TestResult"), {QStringLiteral("Abaeva"), QStringLiteral("Dana"), QStringLiteral("B1"), 3, 3}));
    QCOMPARE(MsgBox::shown().last().text, expected);
    // The certificate query receives a ready SQL expression around the id that the store step
    // handed back.
    QCOMPARE(store.certificates, QStringList{QStringLiteral("char_to_uuid('") + formMain->storedResultId() + QStringLiteral("')")});
    QCOMPARE(TestWinFixture::instance().errors, QStringList());
}

void TstTestEnding::unansweredAsksFirst_data()
{
    QTest::addColumn<bool>("finishButton");
    QTest::newRow("finish button") << true;
    QTest::newRow("close box") << false;
}

void TstTestEnding::unansweredAsksFirst()
{
    QFETCH(bool, finishButton);
    startTest();
    answerGroup(1)->button(0)->click();
    const auto closeIt = [&] {
        if (finishButton)
            formMain->sBitBtn3Click();
        else
            formMain->close();
    };
    // Applies to the next box in place of the automatic answer. Cancel must leave the sitting as
    // it was: window open, both timers running, nothing stored.
    MsgBox::setNextAnswer(QMessageBox::Cancel);
    closeIt();
    QVERIFY(shownWithCaption(QStringLiteral("TestNoEnd")));
    QVERIFY(formMain->isVisible());
    QVERIFY(formMain->Timer2->isActive());
    QVERIFY(formMain->Timer1->isActive());
    QCOMPARE(store.stores, 0);

    // Without this the check after the second attempt would be met by the question from the first.
    MsgBox::clearShown();
    MsgBox::setNextAnswer(QMessageBox::Ok);
    closeIt();
    QVERIFY(shownWithCaption(QStringLiteral("TestNoEnd")));
    QVERIFY(!formMain->isVisible());
    QCOMPARE(store.stores, 1);
    // An unanswered task holds its place with a blank: section 1 has two tasks and gives "A ",
    // section 2 has one and gives " ".
    QCOMPARE(store.answers[0], QStringLiteral("A "));
    QCOMPARE(store.answers[1], QStringLiteral(" "));
}

void TstTestEnding::testTimeRunsOut()
{
    startTest();
    TestWinFixture &f = TestWinFixture::instance();
    // Three tasks at 60 s plus 600 s make 780 s. The first tick comes at 778.5 s and must not end
    // the test; the second comes at exactly 780 s and must.
    f.now += (3 * 60 + 600) * 1000 - 1500;
    formMain->Timer2Timer();
    QVERIFY(formMain->isVisible());
    f.now += 1500;
    formMain->Timer2Timer();
    QVERIFY(!formMain->isVisible());
    QCOMPARE(countShown(QStringLiteral("TimeEnd")), 1);
    // Tasks are still unanswered, but once the time is up there is no question whether to finish.
    QVERIFY(!shownWithCaption(QStringLiteral("TestNoEnd")));
    QCOMPARE(store.stores, 1);
    QCOMPARE(f.resultCount() > 0, true);
}

void TstTestEnding::timeRunsOutWhileAsking()
{
    startTest();
    TestWinFixture &f = TestWinFixture::instance();
    // With automatic answers off, the question really opens and close() waits in the box's own
    // event loop, where the timer below fires.
    MsgBox::setAutoAnswer(false);
    bool boxWasOpen = false;
    QTimer::singleShot(100, formMain, [&] {
        boxWasOpen = QApplication::activeModalWidget() != nullptr;
        // Must come before the tick, or the boxes that it brings up would wait for a user.
        MsgBox::setAutoAnswer(true);   // the boxes that follow
        f.now += 780 * 1000;
        formMain->Timer2Timer();
    });
    formMain->close();   // the question stays open until the time runs out
    QVERIFY(boxWasOpen);
    QVERIFY(!formMain->isVisible());
    QCOMPARE(countShown(QStringLiteral("TimeEnd")), 1);
    // The time runs out while close() is still waiting for its answer, so two endings are under
    // way at once; the sitting must still be stored once.
    QCOMPARE(store.stores, 1);
    QVERIFY(!formMain->Timer2->isActive());
}

void TstTestEnding::audioStoppedBeforeScoring()
{
    TestWinFixture &f = TestWinFixture::instance();
    QFile mp3(TestEnv::buildDir() + QStringLiteral("/testdata/tone1s.mp3"));
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    f.addTask(1, 1, f.addMaterial(QStringLiteral("sound"), mp3.readAll()), QStringLiteral("A"));
    f.loadVariant();
    formMain->show();
    QVERIFY(formMain->audioPlaying());
    formMain->close();
    QVERIFY(!formMain->isVisible());
    QVERIFY(!formMain->audioPlaying());
    // The flag stays false because the recording was stopped and did not play to its end.
    QVERIFY(!Section(1).group(1).AudioPlayed);
    QCOMPARE(store.stores, 1);
    // No end event of the stopped recording arrives later.
    QTest::qWait(1500);
    // qWait() runs the event loop, so an end event still pending would have been delivered by now.
    QVERIFY(!Section(1).group(1).AudioPlayed);
    QVERIFY(!formMain->Timer1->isActive());
}

void TstTestEnding::failedStoreIsRetriedOnce_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("storesAfterRetry");
    QTest::addColumn<int>("completesAfterRetry");
    // The counts cover both closings. Here the first attempt is counted and throws, and the retry
    // stores from the start: 2 stores, 0 completions.
    QTest::newRow("failed before writing the result") << int(StoreFault::BeforeRow) << 2 << 0;
    // The row and its id already exist, so the retry calls the completion instead of a second
    // store: 1 and 1.
    QTest::newRow("failed after writing the result") << int(StoreFault::AfterRow) << 1 << 1;
}

void TstTestEnding::failedStoreIsRetriedOnce()
{
    QFETCH(int, fault);
    QFETCH(int, storesAfterRetry);
    QFETCH(int, completesAfterRetry);
    TestWinFixture &f = TestWinFixture::instance();
    startTest();
    const int before = f.resultCount();
    store.fault = StoreFault(fault);
    formMain->close();   // unanswered: confirmed by the automatic answer
    // The exception reaches the error handler once. The window stays open for another try, with
    // the timers stopped and no result message yet.
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(formMain->isVisible());
    QVERIFY(!formMain->Timer1->isActive());
    QVERIFY(!formMain->Timer2->isActive());
    QVERIFY(resultMessages() == 0);

    MsgBox::clearShown();
    formMain->close();
    // The sitting is already over, so the second close goes straight to the retry without asking
    // about unanswered tasks.
    QVERIFY(!shownWithCaption(QStringLiteral("TestNoEnd")));
    QVERIFY(!formMain->isVisible());
    QCOMPARE(store.stores, storesAfterRetry);
    QCOMPARE(store.completes, completesAfterRetry);
    // One new row in either case: the BeforeRow attempt wrote none, and the AfterRow row is kept
    // and completed.
    QCOMPARE(f.resultCount(), before + 1);
    if (completesAfterRetry)
        QCOMPARE(store.completedId, formMain->storedResultId());
    QCOMPARE(store.certificates.size(), 1);
    QCOMPARE(f.errors.size(), 1);
}

void TstTestEnding::failedCertificateRetriesOnlyItself()
{
    startTest();
    answerAll();
    store.certificateFails = true;
    formMain->sBitBtn3Click();
    QCOMPARE(TestWinFixture::instance().errors.size(), 1);
    QVERIFY(formMain->isVisible());
    // The result message comes before the certificate step, so it has been shown although that
    // step failed.
    QCOMPARE(resultMessages(), 1);
    formMain->sBitBtn3Click();
    QVERIFY(!formMain->isVisible());
    QCOMPARE(store.stores, 1);
    // The list of boxes was not cleared between the clicks, so a count of 1 means the retry did
    // not repeat the message.
    QCOMPARE(resultMessages(), 1);
    QCOMPARE(store.certificates.size(), 1);
}

void TstTestEnding::closeWithoutATest()
{
    // After a finished sitting a close (the program ending) stores nothing more.
    startTest();
    answerAll();
    formMain->sBitBtn3Click();
    QCOMPARE(store.stores, 1);
    // Qt sends a close event to a hidden widget too, so the ending code is entered again here and
    // must find nothing to store.
    formMain->close();
    QVERIFY(!formMain->isVisible());
    QCOMPARE(store.stores, 1);
}

// The program's own storage and certificate query: the journal reload after the result row
// fails once; the next close reloads it again and leaves one result with the sitting's
// strings and scores, and its certificate data open.
void TstTestEnding::realStoreAfterFailedJournalReload()
{
    TestWinFixture &f = TestWinFixture::instance();
    // Empty hooks take the place of the fake ones from init(), so the program's own functions run.
    formMain->setEndingHooks({}, {}, {});
    int reloads = 0;
    LoadTestResultListHook = [&](const QString &, const QString &, const QString &) {
        if (++reloads == 1)
            throw std::runtime_error("journal grid gone");
    };
    // The hook refers to the local counter, and a failing QVERIFY leaves the function early, so it
    // has to be removed on every way out.
    const auto restore = qScopeGuard([] { LoadTestResultListHook = nullptr; });
    startTest();
    answerAll();
    const int before = f.resultCount();
    formMain->sBitBtn3Click();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(formMain->isVisible());
    // The row was written before the reload failed, and it stays.
    QCOMPARE(f.resultCount(), before + 1);

    formMain->sBitBtn3Click();
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(!formMain->isVisible());
    QCOMPARE(f.resultCount(), before + 1);
    // One failed reload and one repeated by the second click, while the row count above shows that
    // the row was not written again.
    QCOMPARE(reloads, 2);
    const QString id = formMain->storedResultId();
    // The certificate data of the new result are open in the general dataset.
    QVERIFY(dtmdFireBird->DataSet->isOpen());
    QCOMPARE(dtmdFireBird->DataSet->recordCount(), 1);

    FbQuery q(dtmdFireBird->Connection);
    q.setSql(QStringLiteral("select ball1, ball2, ball3, askcnt1, askcnt2, askcnt3, answers1, keyans1 from tsresult "
                            "where id = char_to_uuid('%1')").arg(id));
    q.execute();
    QVERIFY(!q.eof());
    // The ball columns hold the scores by section, here 1, 1 and 0; the askcnt columns hold the
    // numbers of tasks, 2 in the first section and 0 in the third.
    QCOMPARE(q.fieldByName(QStringLiteral("ball1")).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("ball2")).asInteger(), 1);
    QCOMPARE(q.fieldByName(QStringLiteral("ball3")).asInteger(), 0);
    QCOMPARE(q.fieldByName(QStringLiteral("askcnt1")).asInteger(), 2);
    QCOMPARE(q.fieldByName(QStringLiteral("askcnt3")).asInteger(), 0);
    // The strings of a result are enciphered under the member's id, unlike the task keys, which
    // use the id of their task.
    const QString key = KeyTextFromId(CurrentMemberId);
    QCOMPARE(DecipherBlob(key, q.fieldByName(QStringLiteral("answers1")).asBytes()), QStringLiteral("AB"));
    QCOMPARE(DecipherBlob(key, q.fieldByName(QStringLiteral("keyans1")).asBytes()), QStringLiteral("Ab"));
    q.close();
}

// TESTWIN_MAIN creates the fixture before the application object, an order the temporary folders
// depend on.
TESTWIN_MAIN(TstTestEnding)
#include "tst_testending.moc"
