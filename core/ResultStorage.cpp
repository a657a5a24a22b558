// Storing results: a test just taken here, and a result received from another workstation.
#include "Notices.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include "db/FbQuery.h"
#include "db/FbTransaction.h"

#include <QDate>
#include <QTime>
#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>

namespace {

QString Quoted(const QString &Text)
{
    return QString(Text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

[[noreturn]] void Refuse(const QString &Text)
{
    throw std::runtime_error(Text.toUtf8().toStdString());
}

// The six texts of a result enciphered with the examinee's key text, as stored. A text that
// cannot be enciphered stops the store: it is never written in plain.
struct AnswerBlobs
{
    QByteArray Values[6];
};

AnswerBlobs EncipherAnswers(const QString &MemberId, const QString (&Texts)[6])
{
    const QString key = KeyTextFromId(MemberId);
    AnswerBlobs blobs;
    for (int i = 0; i < 6; ++i) {
        QString text = Texts[i];
        if (!CryptString(key, text, text, true))
            Refuse(Notices::Text("StoreCipherFailed"));
        blobs.Values[i] = TextToBlob(text);
    }
    return blobs;
}

// Writes the six blobs into the row ResultId, which must exist, within q's transaction.
void WriteAnswerBlobs(FbQuery &q, const QString &ResultId, const AnswerBlobs &Blobs)
{
    q.setSql(QStringLiteral("select 1 from tsresult where id = char_to_uuid(:id)"));
    q.setParam(QStringLiteral("id"), ResultId);
    q.execute();
    const bool exists = !q.eof();
    q.close();
    if (!exists)
        Refuse(Notices::Text("StoreNoResultRow").arg(ResultId));

    static const char *const kColumns[6] = {"answers1", "answers2", "answers3", "keyans1", "keyans2", "keyans3"};
    q.setSql(QStringLiteral("update tsresult set answers1 = :answers1, answers2 = :answers2, \n"
                            " answers3 = :answers3, keyans1 = :keyans1, keyans2 = :keyans2, keyans3 = :keyans3 "
                            "where (id = char_to_uuid(:id));"));
    for (int i = 0; i < 6; ++i)
        q.setParam(QString::fromLatin1(kColumns[i]), Blobs.Values[i]);
    q.setParam(QStringLiteral("id"), ResultId);
    q.execute();
}

// Runs the writes of one store in a single transaction: all of them are committed, or,
// when one fails, none.
template <typename Writes>
void InOneTransaction(Writes &&writes)
{
    TdtmdFireBird *dm = dtmdFireBird;
    if (dm->Query->isOpen())
        dm->Query->close();
    FbTransaction tr(dm->Connection);
    FbQuery q(dm->Connection, &tr);
    q.setAutoCommit(false);
    tr.start();
    writes(q);
    q.close();
    tr.commit(); // on an error the transaction is rolled back when it goes
}

// After every store the journal is back to newest first and shows the whole journal of
// the role.
void ReloadJournal()
{
    ResultListOrder = QStringLiteral("order by processdate desc");
    if (LoadTestResultListHook)
        LoadTestResultListHook(QString(), QString(), QString());
}

// A received id: blank gives the empty text (stored as NULL), a GUID text is given in
// upper case, as the engine gives ids back, so that the key text derived from it is the
// one the analysis derives later. Anything else is refused.
QString ReceivedId(const QString &Value, const char *What, bool Required)
{
    static const QRegularExpression kGuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString id = Value.trimmed();
    if (id.isEmpty() && !Required)
        return QString();
    if (!kGuid.match(id).hasMatch())
        Refuse(Notices::Text("ReceivedBadId").arg(QLatin1String(What)));
    return id.toUpper();
}

// A received score: a decimal integer from 0 to the number of tasks of its section.
int ReceivedScore(const QString &Value, qsizetype Tasks, int Section)
{
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{1,9}$"));
    if (!kDigits.match(Value).hasMatch())
        Refuse(Notices::Text("ReceivedBadScore").arg(Section));
    const int score = Value.toInt();
    if (score > Tasks)
        Refuse(Notices::Text("ReceivedScoreTooHigh").arg(Section));
    return score;
}

// A received time "yyyy-mm-dd hh:nn:ss" that names a real moment.
QString ReceivedTime(const QString &Value)
{
    static const QRegularExpression kShape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    // Date and time are checked apart: a local clock change must not refuse a real time.
    if (!kShape.match(Value).hasMatch() || !QDate::fromString(Value.left(10), QStringLiteral("yyyy-MM-dd")).isValid() ||
        !QTime::fromString(Value.mid(11), QStringLiteral("HH:mm:ss")).isValid())
        Refuse(Notices::Text("ReceivedBadTime"));
    return Value;
}

} // namespace

void SaveResult(const QString &Ans1, const QString &Ans2, const QString &Ans3,
                const QString &Keys1, const QString &Keys2, const QString &Keys3,
                int Ball1, int Ball2, int Ball3, QString &ResultId)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const AnswerBlobs blobs = EncipherAnswers(CurrentMemberId, {Ans1, Ans2, Ans3, Keys1, Keys2, Keys3});
    const QString sep = QStringLiteral(", ");
    const QString insert =
        QStringLiteral("insert into tsresult (id, memberid, testid, maketid, maketnum, levelid, ball1, ball2, ball3, "
                       "processdate, askcnt1, askcnt2, askcnt3) values (") +
        UuidSqlExpr(id) + sep + UuidSqlExpr(CurrentMemberId) + sep + UuidSqlExpr(CurTestId) + sep +
        UuidSqlExpr(CurMaketId) + sep + QLatin1Char('\'') + Quoted(CurTestName) + QLatin1Char('\'') + sep +
        UuidSqlExpr(CurLevelId) + sep + QString::number(Ball1) + sep + QString::number(Ball2) + sep +
        QString::number(Ball3) + sep + QStringLiteral("CURRENT_TIMESTAMP") + sep + QString::number(Keys1.size()) + sep +
        QString::number(Keys2.size()) + sep + QString::number(Keys3.size()) + QStringLiteral(")");
    InOneTransaction([&](FbQuery &q) {
        q.execute(insert);
        WriteAnswerBlobs(q, id, blobs);
    });
    ResultId = id;
    ReloadJournal();
    if (SendResults && SendResultHook)
        // A failed post leaves the stored result as it is.
        SendResultHook(id, Ans1, Ans2, Ans3, Keys1, Keys2, Keys3, Ball1, Ball2, Ball3);
}

void SaveAnswers(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                 const QString &Keys1, const QString &Keys2, const QString &Keys3, const QString &MemberId)
{
    const AnswerBlobs blobs = EncipherAnswers(MemberId, {Ans1, Ans2, Ans3, Keys1, Keys2, Keys3});
    InOneTransaction([&](FbQuery &q) { WriteAnswerBlobs(q, ResultId, blobs); });
}

void StoreReceivedResult(const QString &ResultId, const QString &MemberId, const QString &TestId,
                         const QString &Ans1, const QString &Ans2, const QString &Ans3,
                         const QString &Keys1, const QString &Keys2, const QString &Keys3,
                         const QString &Ball1, const QString &Ball2, const QString &Ball3,
                         const QString &MaketId, const QString &MaketNum, const QString &LevelId,
                         const QString &ProcessDate, const QString &IIN, const QString &LastName,
                         const QString &FirstName, const QString &MiddleName, const QString &Passwd,
                         const QString &CategoryId, const QString &RegionId)
{
    // The record comes from the network: every value is checked before anything is written.
    const QString resultId = ReceivedId(ResultId, "RESID", true);
    const QString memberId = ReceivedId(MemberId, "MEMBERID", true);
    const QString testId = ReceivedId(TestId, "TESTID", false);
    const QString maketId = ReceivedId(MaketId, "MAKETID", false);
    const QString levelId = ReceivedId(LevelId, "LEVELID", false);
    const QString categoryId = ReceivedId(CategoryId, "CATEGORYID", false);
    const QString regionId = ReceivedId(RegionId, "REGIONID", false);
    const int ball1 = ReceivedScore(Ball1, Keys1.size(), 1);
    const int ball2 = ReceivedScore(Ball2, Keys2.size(), 2);
    const int ball3 = ReceivedScore(Ball3, Keys3.size(), 3);
    const QString time = ReceivedTime(ProcessDate);
    const AnswerBlobs blobs = EncipherAnswers(memberId, {Ans1, Ans2, Ans3, Keys1, Keys2, Keys3});

    const QString q1 = QStringLiteral("', '");
    const QString member =
        QStringLiteral("update or insert into tsmember (id, iin,  lastname, firstname, middlename, passwd, categoryid, "
                       "regionid)  values (") +
        UuidSqlExpr(memberId) + QStringLiteral(", '") + Quoted(IIN) + q1 + Quoted(LastName) + q1 + Quoted(FirstName) +
        q1 + Quoted(MiddleName) + q1 + Quoted(Passwd) + QStringLiteral("', ") + UuidSqlExpr(categoryId) +
        QStringLiteral(", ") + UuidSqlExpr(regionId) + QStringLiteral(") matching (id)");
    const QString sep = QStringLiteral(", ");
    const QString result =
        QStringLiteral("update or insert into tsresult (id, memberid, testid, maketid, maketnum, levelid, ball1, ball2, "
                       "ball3, processdate, askcnt1, askcnt2, askcnt3) values (") +
        UuidSqlExpr(resultId) + sep + UuidSqlExpr(memberId) + sep + UuidSqlExpr(testId) + sep + UuidSqlExpr(maketId) +
        QStringLiteral(", '") + Quoted(MaketNum) + QStringLiteral("', ") + UuidSqlExpr(levelId) + sep +
        QString::number(ball1) + sep + QString::number(ball2) + sep + QString::number(ball3) +
        QStringLiteral(", CAST('") + time + QStringLiteral("' as TIMESTAMP), ") + QString::number(Keys1.size()) + sep +
        QString::number(Keys2.size()) + sep + QString::number(Keys3.size()) + QStringLiteral(") matching (id)");

    InOneTransaction([&](FbQuery &q) {
        q.execute(member);
        q.execute(result);
        WriteAnswerBlobs(q, resultId, blobs);
    });
    ReloadJournal();
}
