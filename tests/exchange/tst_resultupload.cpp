// SendResult over a copy of the program database, posting to a stub main computer: the
// record built from a stored result, the refusal of line breaks, and the analysis rows that
// the journal's send button posts.
#include "ResultRecord.h"
#include "ResultUpload.h"
#include "StubServer.h"
#include "tests/results/ResultsFixture.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QApplication>
#include <QtTest>

using namespace ResultsFixture;

namespace {

const QString kResult = QStringLiteral("0B1E2D3C-4A59-4687-9A1B-2C3D4E5F6071");
const QString kMember = QStringLiteral("7A6B5C4D-3E2F-4A1B-8C9D-0E1F2A3B4C5D");
const QString kTest = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString kMaket = QStringLiteral("22222222-3333-4444-8555-666666666666");
const QString kLevel = QStringLiteral("33333333-4444-4555-8666-777777777777");
const QString kCategory = QStringLiteral("44444444-5555-4666-8777-888888888888");
const QString kRegion = QStringLiteral("55555555-6666-4777-8888-999999999999");

// Makes an SQL text literal by doubling the quotes inside it: O'Neil becomes 'O''Neil'.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void insertMember(const QString &lastName)
{
    // The first name has blanks on both sides, which must survive the journey, and the two nulls
    // have to arrive as empty values.
    exec(QStringLiteral("insert into tsmember (id, iin, lastname, firstname, middlename, passwd, categoryid, regionid) "
                        "values (%1, '870512300123', %2, ' Асан ', null, null, %3, %4)")
             .arg(uuid(kMember), quoted(lastName), uuid(kCategory), uuid(kRegion)));
}

// The examinee's id may belong to nobody: the row for a missing examinee stores the result without
// a member.
void insertResult(const QString &memberId)
{
    // The time has milliseconds, 09:05:07.345, while the record is expected to carry whole seconds
    // only, 09:05:07.
    exec(QStringLiteral("insert into tsresult (id, memberid, testid, maketid, maketnum, levelid, ball1, ball2, ball3, "
                        "processdate, askcnt1, askcnt2, askcnt3) values (%1, %2, %3, %4, 'Қазтест (B1) - 7', %5, "
                        "2, 0, 1, '2015-05-12 09:05:07.345', 4, 0, 2)")
             .arg(uuid(kResult), uuid(memberId), uuid(kTest), uuid(kMaket), uuid(kLevel)));
}

// Joining puts CR LF between the lines only, so the last line gets its own.
QByteArray lines(const QStringList &l)
{
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

class TestResultUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void recordOfStoredResult_data();
    void recordOfStoredResult();
    void lineBreakNeverPosted_data();
    void lineBreakNeverPosted();
    void analysisRowTravelsInFull();

private:
    std::unique_ptr<StubServer> m_stub;
};

void TestResultUpload::initTestCase()
{
    setUp();
}

void TestResultUpload::cleanupTestCase()
{
    tearDown();
}

void TestResultUpload::init()
{
    // Runs before each data row. Results of the row before are cleared away, and a new stub starts
    // its counts at zero, so body(0) is the post of the current row.
    clearResults();
    m_stub = std::make_unique<StubServer>();
    ServerIP = QStringLiteral("127.0.0.1");
    // SendResult() gets no address from its caller; the settings lead it to the stub. The stub has
    // to exist first, as its port is read from it.
    ServerPort = m_stub->port();
}

void TestResultUpload::recordOfStoredResult_data()
{
    QTest::addColumn<bool>("withExaminee");
    QTest::addColumn<QByteArray>("expected");
    // The sixteen lines that do not depend on the examinee. The rows below add seven more, and the
    // order counts, since the whole body is compared.
    const QStringList sitting{QStringLiteral("RESID=") + kResult, "ANSWERS1=A B ", "ANSWERS2=", "ANSWERS3=CD",
                              "KEYANS1=ABCD", "KEYANS2=", "KEYANS3=Cd", "BALL1=2", "BALL2=0", "BALL3=1",
                              QStringLiteral("MEMBERID=") + kMember, QStringLiteral("TESTID=") + kTest,
                              QStringLiteral("MAKETID=") + kMaket, "MAKETNUM=Қазтест (B1) - 7",
                              QStringLiteral("LEVELID=") + kLevel, "PROCESSDATE=2015-05-12 09:05:07"};
    QTest::newRow("examinee stored")
        << true
        << lines(sitting + QStringList{"IIN=870512300123", "LASTNAME=Әлиев", "FIRSTNAME= Асан ", "MIDDLENAME=",
                                       "PASSWD=", QStringLiteral("CATEGORYID=") + kCategory,
                                       QStringLiteral("REGIONID=") + kRegion});
    // The MEMBERID of the sitting is still sent. The other examinee lines stay in the record with
    // empty values and are not left out.
    QTest::newRow("examinee missing: empty values")
        << false
        << lines(sitting + QStringList{"IIN=", "LASTNAME=", "FIRSTNAME=", "MIDDLENAME=", "PASSWD=", "CATEGORYID=",
                                       "REGIONID="});
}

void TestResultUpload::recordOfStoredResult()
{
    QFETCH(bool, withExaminee);
    QFETCH(QByteArray, expected);
    if (withExaminee)
        insertMember(QStringLiteral("Әлиев"));
    insertResult(kMember);
    QString error;
    // Answers, keys and scores come from the arguments, the rest of the record from the database.
    // The null texts for the second section must turn into "ANSWERS2=" and "KEYANS2=".
    QVERIFY2(SendResult(kResult, QStringLiteral("A B "), QString(), QStringLiteral("CD"), QStringLiteral("ABCD"),
                        QString(), QStringLiteral("Cd"), 2, 0, 1, &error),
             qPrintable(error));
    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(m_stub->body(0), expected);
    // The data set is shared, so a send has to leave it closed. The refusal test asks the same of
    // the failing path.
    QVERIFY(!dtmdFireBird->DataSet->isOpen());
}

void TestResultUpload::lineBreakNeverPosted_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("key");
    // The two rows bring the break in by different ways: one through an argument, the other
    // through the stored examinee.
    QTest::newRow("LF in an answer string") << "A\nBALL1=9" << "Әлиев" << "ANSWERS1";
    QTest::newRow("CR in a stored name") << "A" << "Әлиев\rBALL1=9" << "LASTNAME";
}

void TestResultUpload::lineBreakNeverPosted()
{
    QFETCH(QString, answers);
    QFETCH(QString, lastName);
    QFETCH(QString, key);
    insertMember(lastName);
    insertResult(kMember);
    QString error;
    QVERIFY(!SendResult(kResult, answers, QString(), QString(), QStringLiteral("A"), QString(), QString(), 1, 0, 0,
                        &error));
    // The message has to name both the field and the result, as the user may be sending many
    // results at a time.
    QVERIFY2(error.contains(key) && error.contains(kResult), qPrintable(error));
    // Leaves time for a connection that should not come; without the wait, a late one would be
    // missed.
    QTest::qWait(50);
    QCOMPARE(m_stub->connections(), 0);
    QVERIFY(!dtmdFireBird->DataSet->isOpen());
}

void TestResultUpload::analysisRowTravelsInFull()
{
    // Longer than the analysis fields hold: the blobs are read in full for the post.
    Result r;
    r.memberId = kMember;
    r.askcnt[0] = 300;
    // The last of the 300 answers is a blank, so 299 of them match the key of 300 letters B. That
    // is the score expected below, and the blank has to arrive with the rest.
    r.answers[0] = QString(299, QLatin1Char('B')) + QLatin1Char(' ');
    r.keys[0] = QString(300, QLatin1Char('B'));
    // The posted answer keeps the Cyrillic letter, while the recount takes it for the Latin A of
    // the key; hence ANSWERS2 unchanged and BALL2 equal to 1.
    r.answers[1] = QStringLiteral("а");   // a Cyrillic look-alike, recounted as the analysis does
    r.keys[1] = QStringLiteral("A");
    addMember(kMember, QStringLiteral("Петров"));
    addResult(r);

    // The argument goes in as a quoted SQL literal, not as the bare id.
    OpenProcessData(quoted(r.id));
    FbDataSet *process = dtmdFireBird->fbtbProcess;
    // SendProcessRow() is given only the data set, so the row to be sent is the one it stands on.
    process->first();
    QString error;
    QVERIFY2(SendProcessRow(*process, &error), qPrintable(error));
    const ResultRecord::Reader record(m_stub->body(0));
    QCOMPARE(record.Value(QStringLiteral("RESID")), r.id);
    QCOMPARE(record.Value(QStringLiteral("ANSWERS1")), r.answers[0]);
    QCOMPARE(record.Value(QStringLiteral("KEYANS1")), r.keys[0]);
    QCOMPARE(record.Value(QStringLiteral("ANSWERS2")), r.answers[1]);
    // The fixture was given no scores here: both values come from comparing the answers with the
    // keys.
    QCOMPARE(record.Value(QStringLiteral("BALL1")), QStringLiteral("299"));
    QCOMPARE(record.Value(QStringLiteral("BALL2")), QStringLiteral("1"));
    QCOMPARE(record.Value(QStringLiteral("LASTNAME")), QStringLiteral("Петров"));
    process->close();
}

int main(int argc, char **argv)
{
    // Called for its effect, before the application object is created.
    env();
    QApplication app(argc, argv);
    TestResultUpload t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_resultupload.moc"
