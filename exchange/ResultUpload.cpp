/*
 * Builds the record of one result and posts it to ServerIP and ServerPort. ResultUploadBody puts
 * the caller's ten values before the columns it reads from the database, CheckedBody words the
 * reason when the record is refused, and the sending functions post only a body that is not empty.
 * ProcessRowBody takes the ten values from a row of a data set, deciphering the answers and keys
 * first. Each path runs its query on the shared dtmdFireBird->DataSet, so whatever was open there
 * is closed.
 */
#include "ResultUpload.h"

#include "HttpPost.h"
#include "Notices.h"
#include "ResultRecord.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QScopeGuard>
#include <QStringList>

namespace {

// The result's examinee and test, one column per record key after the sitting's ten.
QString ResultColumnsSql(const QString &ResultId)
{
    // The column names become the record's keys, so each converted id needs its alias. The outer
    // join keeps a result whose member row is missing; the member's columns are then NULL and are
    // sent as empty texts.
    static const char *const kLines[] = {
        "select ",
        "  uuid_to_char(tsresult.memberid) as memberid,",
        "  uuid_to_char(tsresult.testid) as testid,",
        "  uuid_to_char(tsresult.maketid) as maketid,",
        "  tsresult.maketnum,",
        "  uuid_to_char(tsresult.levelid) as levelid,",
        "  tsresult.processdate,",
        "  tsmember.iin,",
        "  tsmember.lastname,",
        "  tsmember.firstname,",
        "  tsmember.middlename,",
        "  tsmember.passwd,",
        "  uuid_to_char(tsmember.categoryid) as categoryid,",
        "  uuid_to_char(tsmember.regionid) as regionid",
        "from tsresult",
        "  left outer join tsmember on (tsresult.memberid = tsmember.id)",
        "where",
    };
    QStringList lines;
    for (const char *l : kLines)
        lines << QString::fromLatin1(l);
    // The id goes between apostrophes: any apostrophe in it is doubled.
    QString id = ResultId;
    // An id such as a'b goes in as a''b and so stays inside the literal.
    id.replace(QLatin1Char('\''), QStringLiteral("''"));
    lines << QStringLiteral("  tsresult.id = char_to_uuid('") + id + QStringLiteral("')");
    return lines.join(QStringLiteral("\r\n"));
}

// A column's value in the record: a time as "yyyy-mm-dd hh:nn:ss", NULL as the empty text,
// anything else as its text.
QString RecordValue(FbField &f)
{
    if (f.isNull())
        return QString();
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    switch (f.kind()) {
    case FbFieldKind::Timestamp:
        return f.asDateTime().toString(pattern);
    case FbFieldKind::Date:
        // A date without a time gets the first moment of its day, normally 00:00:00, so both kinds
        // arrive in the same form.
        return f.asDate().startOfDay().toString(pattern);
    default:
        return f.asString();
    }
}

} // namespace

QByteArray ResultUploadBody(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                            const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2,
                            int Ball3, QString *error)
{
    const QStringList &keys = ResultRecord::Keys();
    ResultRecord::Fields fields;
    // Must stay in the order of the first ten keys, as the loop below joins the two by index.
    const QString given[] = {ResultId, Ans1, Ans2, Ans3, Keys1, Keys2, Keys3,
                             QString::number(Ball1), QString::number(Ball2), QString::number(Ball3)};
    for (int i = 0; i < 10; ++i)
        fields.append({keys.at(i), given[i]});

    FbDataSet *ds = dtmdFireBird->DataSet;
    // The data set is shared and may still be open with another query; it is closed before its SQL
    // is replaced.
    if (ds->isOpen())
        ds->close();
    ds->setSelectSql(ResultColumnsSql(ResultId));
    ds->setUpdateSql(QString());
    ds->open();
    // Closed on the way out, also when reading a value fails.
    const auto closer = qScopeGuard([ds] { ds->close(); });
    for (int c = 0; c < ds->fieldCount(); ++c) {
        FbField &f = ds->field(c);
        // If no row has this id, the record still carries every column's key, with an empty value,
        // after the ten given values.
        fields.append({f.name(), ds->isEmpty() ? QString() : RecordValue(f)});
    }
    return ResultRecord::Write(fields, error);
}

namespace {

// The record of one result, or empty with the reason why it is not sent.
QByteArray CheckedBody(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                       const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2,
                       int Ball3, QString *error)
{
    QString reason;
    // The ten given fields are always present, so an empty body can only mean that Write refused a
    // value. The reason goes into a local text first, because `error` may be null and the message
    // is to name the result as well.
    const QByteArray body =
        ResultUploadBody(ResultId, Ans1, Ans2, Ans3, Keys1, Keys2, Keys3, Ball1, Ball2, Ball3, &reason);
    // A line break in a value would forge further keys at the receiver.
    if (body.isEmpty() && error)
        *error = Notices::Text("ResultNotSent").arg(ResultId, reason);
    return body;
}

} // namespace

bool SendResult(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2, int Ball3,
                QString *error)
{
    // The shared data set is closed again before the post starts, so calls served on the GUI
    // thread during the wait can use it.
    const QByteArray body = CheckedBody(ResultId, Ans1, Ans2, Ans3, Keys1, Keys2, Keys3, Ball1, Ball2, Ball3, error);
    // An empty body ends the expression before Post, and the reason from CheckedBody stays in
    // `error`.
    return !body.isEmpty() && HttpPost::Post(ServerIP, ServerPort, body, error);
}

bool SendResultInBackground(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                            const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2,
                            int Ball3, QString *error)
{
    const QByteArray body = CheckedBody(ResultId, Ans1, Ans2, Ans3, Keys1, Keys2, Keys3, Ball1, Ball2, Ball3, error);
    // True means only that the post has been started; a later failure is not reported to the
    // caller.
    return !body.isEmpty() && HttpPost::PostInBackground(ServerIP, ServerPort, body, error);
}

QByteArray ProcessRowBody(FbDataSet &process, QString *error)
{
    // The key comes from the MEMBERID of the same row, so `process` must stand on the row to be
    // sent.
    const CipherKey key(KeyTextFromId(process.fieldByName(QStringLiteral("MEMBERID")).asString()));
    // The columns are read as bytes because they hold enciphered data, which decoding as text
    // could alter.
    auto text = [&](const char *blob) { return key.decipher(process.fieldByName(QString::fromLatin1(blob)).asBytes()); };
    auto ball = [&](const char *field) { return process.fieldByName(QString::fromLatin1(field)).asInteger(); };
    // Everything needed from `process` is read here as arguments, before ResultUploadBody runs its
    // own query. The three scores are stored as plain numbers and need no key.
    return CheckedBody(process.fieldByName(QStringLiteral("ID")).asString(), text("ANSWERS1"), text("ANSWERS2"),
                       text("ANSWERS3"), text("KEYANS1"), text("KEYANS2"), text("KEYANS3"), ball("BALL1"),
                       ball("BALL2"), ball("BALL3"), error);
}

bool SendProcessRow(FbDataSet &process, QString *error)
{
    const QByteArray body = ProcessRowBody(process, error);
    // Waits for the reply, so true means the server answered this row's record with status 200.
    return !body.isEmpty() && HttpPost::Post(ServerIP, ServerPort, body, error);
}
