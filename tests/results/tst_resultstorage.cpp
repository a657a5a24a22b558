// Storing a test just taken and a result received from another workstation.
#include "ResultsFixture.h"

#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QApplication>
#include <QtTest>

using namespace ResultsFixture;

namespace {

// A section of n tasks: answers and keys cycling through the letters (with blanks among
// the answers), so that every position is checked when read back.
QString Letters(int n, const QString &alphabet)
{
    QString s;
    // The step of 7 shares no factor with alphabet lengths 4 and 5, so the text runs through every
    // letter before repeating, and n shifts the starting point. For n = 30 and "ABCD " the
    // positions are 0, 2, 4, 1, 3, which gives "AC BD" over and over. The alphabet must not be
    // empty, as its size is the divisor.
    for (int i = 0; i < n; ++i)
        s += alphabet.at((i * 7 + n) % alphabet.size());
    return s;
}

// The 23 values of a received record, in the order StoreReceivedResult takes them.
struct Received
{
    // Scores, date and ids are all kept as text, the form in which they are handed over. This lets
    // the tests pass values that no number or date could hold.
    QString ResultId, MemberId, TestId;
    QString Ans[3], Keys[3], Ball[3];
    QString MaketId, MaketNum, LevelId, ProcessDate, IIN, LastName, FirstName, MiddleName, Passwd, CategoryId, RegionId;

    void store() const
    {
        // All 23 arguments have the same type, so the compiler does not notice two that are
        // swapped. The order here has to follow the function's parameters exactly.
        StoreReceivedResult(ResultId, MemberId, TestId, Ans[0], Ans[1], Ans[2], Keys[0], Keys[1], Keys[2], Ball[0],
                            Ball[1], Ball[2], MaketId, MaketNum, LevelId, ProcessDate, IIN, LastName, FirstName,
                            MiddleName, Passwd, CategoryId, RegionId);
    }
};

// A record that is accepted as it stands; the tests change single fields of it. Ids are new on
// each call, so two records never share an examinee or a result unless one is copied from the
// other.
Received ValidRecord()
{
    Received r;
    r.ResultId = newId();
    r.MemberId = newId();
    r.TestId = newId();
    // The lengths 5, 4 and 1 are the same for answers and keys and become the task counts, which
    // also limit the scores. Four letters of the first section match while its score is given as
    // 3, and 3 is what the tests expect to find stored: the received score is kept and not counted
    // again.
    r.Ans[0] = QStringLiteral("AB CD");
    r.Ans[1] = QStringLiteral("DDDD");
    r.Ans[2] = QStringLiteral("A");
    r.Keys[0] = QStringLiteral("ABCCD");
    r.Keys[1] = QStringLiteral("DCBA");
    r.Keys[2] = QStringLiteral("A");
    r.Ball[0] = QStringLiteral("3");
    r.Ball[1] = QStringLiteral("1");
    r.Ball[2] = QStringLiteral("1");
    r.MaketId = newId();
    r.MaketNum = QStringLiteral("Тест - 3");
    r.LevelId = newId();
    r.ProcessDate = QStringLiteral("2024-05-06 07:08:09");
    r.IIN = QStringLiteral("900101300123");
    r.LastName = QStringLiteral("Сейтқали");
    r.FirstName = QStringLiteral("Айгерім");
    r.MiddleName = QStringLiteral("Болатқызы");
    r.Passwd = QStringLiteral("pw");
    r.CategoryId = newId();
    r.RegionId = newId();
    return r;
}

// Everything stored in the two tables, as one comparable list.
QList<QVariantList> StoredRows()
{
    // Both selects are ordered by id, so two calls without a change in between give equal lists.
    // The answer and key blobs are compared in their enciphered form.
    return rows(QStringLiteral("select uuid_to_char(id), lastname, firstname, iin from tsmember order by 1")) +
           rows(QStringLiteral("select uuid_to_char(id), uuid_to_char(memberid), maketnum, ball1, ball2, ball3, "
                               "processdate, askcnt1, answers1, keyans1 from tsresult order by 1"));
}

QString Deciphered(const QString &column, const QString &resultId, const QString &memberId)
{
    // The column name goes straight into the SQL, so it has to be one of the six blob columns. The
    // key is made from the examinee's id, which means the text comes back right only with the id
    // it was enciphered for.
    const QByteArray blob =
        scalar(QStringLiteral("select %1 from tsresult where id = %2").arg(column, uuid(resultId))).toByteArray();
    return DecipherBlob(KeyTextFromId(memberId), blob);
}

} // namespace

// The tests call SaveResult or StoreReceivedResult and then read the tables by plain SQL,
// deciphering the blobs themselves. Two hooks stand in for reloading the journal and posting a
// result; they write each call into the lists below, so a test can check what was triggered as
// well as what was stored. The lists and the global settings are reset by init before every data
// row.
class TstResultStorage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void saveResult_data();
    void saveResult();
    void sendAfterTest_data();
    void sendAfterTest();
    void saveAnswersNeedsItsRow();

    void receivedTwiceKeepsOneRowEach();
    void receivedValuesStoredUnchanged();
    void receivedLowerCaseIdsDecipherLater();
    void receivedRecordRefused_data();
    void receivedRecordRefused();
    void receivedResultIsAtomic();

private:
    // One entry per call: the three journal arguments joined by "|", the id of each result sent,
    // and its answers, keys and scores in one text.
    QStringList m_journalCalls;
    QStringList m_sent;
    QStringList m_sentValues;
};

void TstResultStorage::initTestCase()
{
    setUp();
    // The hooks are set after setUp and hold a pointer to this object, so they must not outlive
    // it. Three empty arguments, an unfiltered journal, are recorded as "||".
    LoadTestResultListHook = [this](const QString &a, const QString &b, const QString &c) {
        m_journalCalls << QStringList{a, b, c}.join(QLatin1Char('|'));
    };
    SendResultHook = [this](const QString &id, const QString &a1, const QString &a2, const QString &a3,
                            const QString &k1, const QString &k2, const QString &k3, int b1, int b2, int b3) {
        m_sent << id;
        m_sentValues << QStringList{a1, a2, a3, k1, k2, k3}.join(QLatin1Char('|')) +
                            QStringLiteral("|%1|%2|%3").arg(b1).arg(b2).arg(b3);
        return false; // a failed post changes nothing
    };
}

void TstResultStorage::cleanupTestCase()
{
    // The hooks are removed before the database is detached, so nothing done during tearDown can
    // reach the recording lists.
    LoadTestResultListHook = nullptr;
    SendResultHook = nullptr;
    tearDown();
}

void TstResultStorage::init()
{
    clearResults();
    m_journalCalls.clear();
    m_sent.clear();
    m_sentValues.clear();
    SendResults = false;
    // Deliberately a different order from the one expected after saving; otherwise the check that
    // storing a result switches the journal to newest first would prove nothing.
    ResultListOrder = QStringLiteral("order by lastname");
    // SaveResult takes the test, variant, level and name from these globals and not as arguments.
    // New ids for each row make sure that a stored value comes from the current run.
    CurTestId = newId();
    CurMaketId = newId();
    CurLevelId = newId();
    CurTestName = QStringLiteral("Қазтест - 1");
}

// The scores are passed in, not worked out from the letters, so they need not fit the texts; the
// test checks that they are stored as given.
void TstResultStorage::saveResult_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("testName");
    QTest::addColumn<QStringList>("texts"); // three answer strings, then three key strings
    QTest::addColumn<QList<int>>("balls");

    const QString answerLetters = QStringLiteral("ABCD ");
    const QString keyLetters = QStringLiteral("ABCD");
    QTest::newRow("30, 70 and 50 tasks")
        << false << QStringLiteral("Қазтест - 1")
        << QStringList{Letters(30, answerLetters), Letters(70, answerLetters), Letters(50, answerLetters),
                       Letters(30, keyLetters), Letters(70, keyLetters), Letters(50, keyLetters)}
        << QList<int>{12, 40, 50};
    // A section without tasks must still be stored, with a task count of 0 and blobs of length 0.
    QTest::newRow("empty section") << false << QStringLiteral("T") << QStringList{"AB", "C", "", "AB", "D", ""}
                                   << QList<int>{2, 0, 0};
    // Single and doubled apostrophes must both come back exactly as they were, neither ending the
    // SQL text nor being merged.
    QTest::newRow("name with apostrophes") << false << QStringLiteral("O'Neil's ''test'' - 2")
                                           << QStringList{"A", "B", "C", "A", "B", "C"} << QList<int>{1, 1, 1};
    // The keys are Cyrillic letters that look like Latin ones. They have to come back as the same
    // characters, not turned into their Latin twins.
    QTest::newRow("Cyrillic key letters") << false << QStringLiteral("Т") << QStringList{"AB", "  ", "D", "АВ", "СД", "Д"}
                                          << QList<int>{0, 0, 0};
    // The administrator has no examinee id, so the result is stored with a NULL memberid.
    QTest::newRow("administrator") << true << QStringLiteral("T (local) - 1") << QStringList{"A", "B", "C", "A", "C", "C"}
                                   << QList<int>{1, 0, 1};
}

void TstResultStorage::saveResult()
{
    QFETCH(bool, admin);
    QFETCH(QString, testName);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, balls);
    CurrentMemberId = admin ? QString() : newId();
    if (!admin)
        addMember(CurrentMemberId, QStringLiteral("L"));
    CurTestName = testName;

    // The id is an output argument. The starting text makes it visible if SaveResult returns
    // without setting it.
    QString id = QStringLiteral("unchanged");
    SaveResult(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], balls[0], balls[1], balls[2], id);

    QCOMPARE(id.size(), 36);
    QCOMPARE(id, id.toUpper());
    // The test addresses these columns by position: scores from 5, task counts from 8, the date at
    // 11 and the six blob lengths from 12.
    const QList<QVariantList> stored = rows(QStringLiteral(
        "select uuid_to_char(memberid), uuid_to_char(testid), uuid_to_char(maketid), uuid_to_char(levelid), maketnum, "
        "ball1, ball2, ball3, askcnt1, askcnt2, askcnt3, processdate, octet_length(answers1), octet_length(answers2), "
        "octet_length(answers3), octet_length(keyans1), octet_length(keyans2), octet_length(keyans3) "
        "from tsresult where id = %1").arg(uuid(id)));
    QCOMPARE(stored.size(), 1);
    const QVariantList &r = stored.first();
    QCOMPARE(r[0].isNull(), admin);
    if (!admin)
        QCOMPARE(r[0].toString(), CurrentMemberId);
    QCOMPARE(r[1].toString(), CurTestId);
    QCOMPARE(r[2].toString(), CurMaketId);
    QCOMPARE(r[3].toString(), CurLevelId);
    QCOMPARE(r[4].toString(), testName);
    for (int s = 0; s < 3; ++s) {
        QCOMPARE(r[5 + s].toInt(), balls[s]);
        // The task count of a section is the length of its key text, so unanswered tasks are
        // included.
        QCOMPARE(r[8 + s].toInt(), int(texts[3 + s].size()));
    }
    // The date is set while saving, so it can only be compared roughly with the present time; an
    // hour leaves room for a slow run and still catches a wrong day.
    QVERIFY(qAbs(r[11].toDateTime().secsTo(QDateTime::currentDateTime())) < 3600);
    static const char *const columns[6] = {"answers1", "answers2", "answers3", "keyans1", "keyans2", "keyans3"};
    for (int i = 0; i < 6; ++i) {
        // Each character takes two bytes, and enciphering adds none: 30 tasks give a blob of 60
        // bytes.
        QCOMPARE(r[12 + i].toInt(), 2 * int(texts[i].size()));
        QCOMPARE(Deciphered(QString::fromLatin1(columns[i]), id, CurrentMemberId), texts[i]);
    }
    // A non-empty text is never stored in plain.
    if (!texts[3].isEmpty())
        QVERIFY(scalar(QStringLiteral("select keyans1 from tsresult where id = %1").arg(uuid(id))).toByteArray() !=
                TextToBlob(texts[3]));

    // Saving reloads the journal exactly once and without any filter, after which the newest
    // result is on top.
    QCOMPARE(m_journalCalls, QStringList{QStringLiteral("||")});
    QCOMPARE(ResultListOrder, QStringLiteral("order by processdate desc"));
}

void TstResultStorage::sendAfterTest_data()
{
    QTest::addColumn<bool>("sendResults");
    QTest::newRow("sending on") << true;
    QTest::newRow("sending off") << false;
}

void TstResultStorage::sendAfterTest()
{
    QFETCH(bool, sendResults);
    SendResults = sendResults;
    // No examinee row is added for this id, so the test also shows that saving does not require
    // one.
    CurrentMemberId = newId();
    QString id;
    SaveResult(QStringLiteral("A"), QStringLiteral("B "), QString(), QStringLiteral("A"), QStringLiteral("CB"), QString(),
               1, 0, 0, id);
    // The id sent must be the one SaveResult handed back, so that both sides know the result by
    // the same id; with sending off the hook is not called at all.
    QCOMPARE(m_sent, sendResults ? QStringList{id} : QStringList());
    // The post takes the sitting's own answers, keys and scores.
    QCOMPARE(m_sentValues, sendResults ? QStringList{QStringLiteral("A|B ||A|CB||1|0|0")} : QStringList());
    // A failed post leaves the stored result in place.
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult where id = %1").arg(uuid(id))).toInt(), 1);
}

void TstResultStorage::saveAnswersNeedsItsRow()
{
    const QString id = newId();
    // SaveAnswers only fills the blobs of a result that exists. For an unknown id it has to throw,
    // since returning quietly would lose the answers, and it must not create a row either.
    QVERIFY_THROWS_EXCEPTION(std::exception, SaveAnswers(id, QStringLiteral("A"), QString(), QString(),
                                                         QStringLiteral("A"), QString(), QString(), newId()));
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")).toInt(), 0);
}

// Receiving the same ids again is an update of both tables. One value of each kind is changed, a
// name, a score, an enciphered text and the date, to show that the second record replaces the
// first in full.
void TstResultStorage::receivedTwiceKeepsOneRowEach()
{
    Received r = ValidRecord();
    r.store();
    r.LastName = QStringLiteral("Жаңа");
    r.Ball[0] = QStringLiteral("4");
    r.Ans[0] = QStringLiteral("ABCCA");
    r.ProcessDate = QStringLiteral("2024-05-07 00:00:00");
    r.store();

    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsmember")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select lastname from tsmember")).toString(), QStringLiteral("Жаңа"));
    const QVariantList row = rows(QStringLiteral("select ball1, processdate from tsresult")).first();
    QCOMPARE(row[0].toInt(), 4);
    QCOMPARE(row[1].toDateTime(), QDateTime(QDate(2024, 5, 7), QTime(0, 0)));
    QCOMPARE(Deciphered(QStringLiteral("answers1"), r.ResultId, r.MemberId), QStringLiteral("ABCCA"));
    // Each of the two calls reloads the journal once, the update just like the first insert.
    QCOMPARE(m_journalCalls, (QStringList{QStringLiteral("||"), QStringLiteral("||")}));
    QCOMPARE(ResultListOrder, QStringLiteral("order by processdate desc"));
}

void TstResultStorage::receivedValuesStoredUnchanged()
{
    Received r = ValidRecord();
    r.LastName = QStringLiteral("О'Нил");
    r.FirstName = QStringLiteral("'");
    r.MiddleName = QStringLiteral("a''b");
    r.IIN = QStringLiteral("1'2");
    // Text that would end a literal and start a new statement must arrive in the column as
    // ordinary characters.
    r.Passwd = QStringLiteral("p'); delete from tsmember; --");
    r.MaketNum = QStringLiteral("Test's - 1");
    // Category and region are optional: an empty text and one of blanks only are both stored as
    // NULL, whereas the examinee's and the result's own ids are refused in that case.
    r.CategoryId = QString();
    r.RegionId = QStringLiteral("   ");
    r.store();

    const QVariantList m = rows(QStringLiteral("select lastname, firstname, middlename, iin, passwd, categoryid, regionid "
                                               "from tsmember where id = %1").arg(uuid(r.MemberId))).value(0);
    QCOMPARE(m.size(), 7);
    QCOMPARE(m[0].toString(), r.LastName);
    QCOMPARE(m[1].toString(), r.FirstName);
    QCOMPARE(m[2].toString(), r.MiddleName);
    QCOMPARE(m[3].toString(), r.IIN);
    QCOMPARE(m[4].toString(), r.Passwd);
    QVERIFY(m[5].isNull());
    QVERIFY(m[6].isNull());
    const QVariantList t = rows(QStringLiteral("select maketnum, uuid_to_char(testid), uuid_to_char(levelid), "
                                               "askcnt1, askcnt2, askcnt3, ball1, ball2, ball3 from tsresult")).value(0);
    QCOMPARE(t.size(), 9);
    QCOMPARE(t[0].toString(), r.MaketNum);
    QCOMPARE(t[1].toString(), r.TestId);
    QCOMPARE(t[2].toString(), r.LevelId);
    // The record carries no task counts; they follow from the length of the texts, 5, 4 and 1.
    QCOMPARE((QVariantList{t[3].toInt(), t[4].toInt(), t[5].toInt()}), (QVariantList{5, 4, 1}));
    QCOMPARE((QVariantList{t[6].toInt(), t[7].toInt(), t[8].toInt()}), (QVariantList{3, 1, 1}));
    for (int s = 0; s < 3; ++s) {
        QCOMPARE(Deciphered(QStringLiteral("answers%1").arg(s + 1), r.ResultId, r.MemberId), r.Ans[s]);
        QCOMPARE(Deciphered(QStringLiteral("keyans%1").arg(s + 1), r.ResultId, r.MemberId), r.Keys[s]);
    }
}

// Ids arrive as text; the engine gives them back in upper case, and the key text is taken
// from that form when the answers are read again, so a lower-case id must encipher alike.
void TstResultStorage::receivedLowerCaseIdsDecipherLater()
{
    Received r = ValidRecord();
    // Lower-case ids name the same rows, as the engine stores them in binary form. The key text is
    // made from characters, though, so there the case would make a difference.
    r.ResultId = r.ResultId.toLower();
    r.MemberId = r.MemberId.toLower();
    r.store();
    const QString storedMember = scalar(QStringLiteral("select uuid_to_char(memberid) from tsresult")).toString();
    QCOMPARE(storedMember, r.MemberId.toUpper());
    // Deciphers with the id as read from the database, the way a later reader gets it, and not
    // with the lower-case text that was received.
    QCOMPARE(Deciphered(QStringLiteral("keyans1"), r.ResultId.toUpper(), storedMember), r.Keys[0]);
}

// Each row spoils one field of a record that is otherwise accepted, so a refusal can only be due
// to that field. A field name used here must also be in the map in receivedRecordRefused, as a
// missing name would give a null pointer.
void TstResultStorage::receivedRecordRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty result id") << "ResultId" << "";
    QTest::newRow("empty examinee id") << "MemberId" << "";
    QTest::newRow("examinee id of blanks") << "MemberId" << "   ";
    // The last group has 8 digits where 12 are needed.
    QTest::newRow("malformed examinee id") << "MemberId" << "12345678-1234-1234-1234-12345678";
    QTest::newRow("id with a quote") << "ResultId" << "00000000-0000-0000-0000-000000000000') --";
    QTest::newRow("malformed test id") << "TestId" << "test";
    QTest::newRow("malformed category id") << "CategoryId" << "x') , null) matching (id); --";
    QTest::newRow("statement as a score") << "Ball1" << "1); drop table tsresult; --";
    QTest::newRow("empty score") << "Ball2" << "";
    QTest::newRow("negative score") << "Ball3" << "-1";
    QTest::newRow("fractional score") << "Ball1" << "1.5";
    // The first section has 5 tasks, so 6 is one more than can be reached; the test itself writes
    // 5 as an allowed score.
    QTest::newRow("score above the tasks") << "Ball1" << "6";
    QTest::newRow("date only") << "ProcessDate" << "2024-05-06";
    QTest::newRow("no such month") << "ProcessDate" << "2024-13-06 07:08:09";
    // 2023 is no leap year, so the form is right but the day does not exist. The date has to be
    // checked as a date and not only by its pattern.
    QTest::newRow("no such day") << "ProcessDate" << "2023-02-29 07:08:09";
    QTest::newRow("no such hour") << "ProcessDate" << "2024-05-06 24:00:00";
    QTest::newRow("other date form") << "ProcessDate" << "06.05.2024 07:08:09";
    QTest::newRow("statement in the date") << "ProcessDate" << "2024-05-06 07:08:09' as TIMESTAMP), 1, 1, 1) --";
}

void TstResultStorage::receivedRecordRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    // A result already stored under the same ids must come through untouched.
    Received good = ValidRecord();
    good.store();
    // Storing the good record has already reloaded the journal once; that entry must go, or the
    // last check would find it.
    m_journalCalls.clear();
    const QList<QVariantList> before = StoredRows();

    // The other changes are all valid and differ from the stored values. If some part were written
    // before the bad field was noticed, the comparison of the rows would show it.
    Received bad = good;
    bad.LastName = QStringLiteral("Changed");
    bad.Ball[0] = QStringLiteral("5");
    bad.Ans[0] = QStringLiteral("ABCCD");
    // The map points into bad, so the line after it changes the record itself. It comes after the
    // valid changes and may replace one of them, for instance the 5 in Ball1 by "6".
    QHash<QString, QString *> fields = {
        {"ResultId", &bad.ResultId}, {"MemberId", &bad.MemberId}, {"TestId", &bad.TestId},
        {"CategoryId", &bad.CategoryId}, {"Ball1", &bad.Ball[0]}, {"Ball2", &bad.Ball[1]},
        {"Ball3", &bad.Ball[2]}, {"ProcessDate", &bad.ProcessDate}};
    *fields.value(field) = value;

    QVERIFY_THROWS_EXCEPTION(std::exception, bad.store());
    QCOMPARE(StoredRows(), before);
    // A refused record must not reload the journal, since nothing has changed.
    QVERIFY(m_journalCalls.isEmpty());
}

// The examinee is written before the result; when the result cannot be written (a variant
// name longer than its column), the examinee must not stay behind either.
void TstResultStorage::receivedResultIsAtomic()
{
    Received r = ValidRecord();
    // All other fields are valid, so the record passes the checks on its form and fails only while
    // it is being written.
    r.MaketNum = QString(200, QLatin1Char('x'));
    QVERIFY_THROWS_EXCEPTION(std::exception, r.store());
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsmember")).toInt(), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from tsresult")).toInt(), 0);

    // A result that is already stored keeps its blobs when an update of it fails.
    Received ok = ValidRecord();
    ok.store();
    Received again = ok;
    again.Ans[0] = QStringLiteral("DDDDD");
    // This time it is the examinee's last name that is too long for its column, in an update of
    // existing rows. The new answers differ from the stored ones, so a blob replaced in spite of
    // the failure would read "DDDDD".
    again.LastName = QString(100, QLatin1Char('y'));
    QVERIFY_THROWS_EXCEPTION(std::exception, again.store());
    QCOMPARE(Deciphered(QStringLiteral("answers1"), ok.ResultId, ok.MemberId), ok.Ans[0]);
}

int main(int argc, char **argv)
{
    // As in the other test program, the temporary folders come before the application object; the
    // exit code is the number of failed tests.
    env();
    QApplication app(argc, argv);
    TstResultStorage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resultstorage.moc"
