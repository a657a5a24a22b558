/*
 * Makes a result record for the server tests and reads stored results back from the database as
 * the same kind of field-to-text map, so that what was sent can be compared with what was kept.
 * Body() passes the map through the ResultRecord writer. StoredResults() opens the database file
 * itself, without the server, and deciphers the answer texts with a key derived from each row's
 * member id. No state is kept between calls, so a test must hold on to the map it posted in order
 * to compare.
 */
#include "ReceivedRecord.h"

#include "ResultRecord.h"
#include "db/FbDatabase.h"
#include "db/FbQuery.h"
#include "unitCrypt.h"

#include <QDateTime>
#include <QUuid>

namespace received {

namespace {
QString NewId()
{
    // QUuid writes lower-case digits. Upper case keeps a sent id equal, as text and as a map key,
    // to the stored id that StoredResults() returns.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

QMap<QString, QString> ValidRecord()
{
    // Each answer text is as long as its key, 6, 4 and 2 characters, because a blank holds the
    // place of a task: "AB CD " stands against "ABCCDA".
    return {
        {QStringLiteral("RESID"), NewId()},
        {QStringLiteral("ANSWERS1"), QStringLiteral("AB CD ")},
        {QStringLiteral("ANSWERS2"), QStringLiteral("DDDD")},
        {QStringLiteral("ANSWERS3"), QStringLiteral(" A")},
        {QStringLiteral("KEYANS1"), QStringLiteral("ABCCDA")},
        {QStringLiteral("KEYANS2"), QStringLiteral("DCBA")},
        {QStringLiteral("KEYANS3"), QStringLiteral("BA")},
        {QStringLiteral("BALL1"), QStringLiteral("3")},
        {QStringLiteral("BALL2"), QStringLiteral("1")},
        {QStringLiteral("BALL3"), QStringLiteral("1")},
        {QStringLiteral("MEMBERID"), NewId()},
        {QStringLiteral("TESTID"), NewId()},
        {QStringLiteral("MAKETID"), NewId()},
        {QStringLiteral("MAKETNUM"), QStringLiteral("Сертификаттық тест - 3")},
        {QStringLiteral("LEVELID"), NewId()},
        {QStringLiteral("PROCESSDATE"), QStringLiteral("2024-05-06 07:08:09")},
        {QStringLiteral("IIN"), QStringLiteral("900101300123")},
        {QStringLiteral("LASTNAME"), QStringLiteral("Сейтқали")},
        {QStringLiteral("FIRSTNAME"), QStringLiteral("Айгерім")},
        {QStringLiteral("MIDDLENAME"), QStringLiteral("Болатқызы")},
        {QStringLiteral("PASSWD"), QStringLiteral("pw")},
        {QStringLiteral("CATEGORYID"), NewId()},
        {QStringLiteral("REGIONID"), NewId()},
    };
}

QByteArray Body(const QMap<QString, QString> &record, bool lfOnly)
{
    // The lines follow the order of ResultRecord::Keys(), not the alphabetical order of the map. A
    // key absent from the map is written with an empty value, and a map entry outside Keys() is
    // dropped.
    ResultRecord::Fields fields;
    for (const QString &key : ResultRecord::Keys())
        fields.append({key, record.value(key)});
    QByteArray body = ResultRecord::Write(fields);
    if (lfOnly)
        body.replace("\r\n", "\n");
    return body;
}

QMap<QString, QMap<QString, QString>> StoredResults(const QString &databasePath)
{
    FbDatabase db;
    db.attach(databasePath);
    FbQuery q(db);
    // The left join keeps a result that has no member row; its member columns are then NULL and
    // come out as empty text.
    q.execute(QStringLiteral(
        "select uuid_to_char(r.id), uuid_to_char(r.memberid), uuid_to_char(r.testid), uuid_to_char(r.maketid), "
        "r.maketnum, uuid_to_char(r.levelid), r.ball1, r.ball2, r.ball3, r.processdate, m.iin, m.lastname, "
        "m.firstname, m.middlename, m.passwd, uuid_to_char(m.categoryid), uuid_to_char(m.regionid), "
        "r.answers1, r.answers2, r.answers3, r.keyans1, r.keyans2, r.keyans3, r.askcnt1, r.askcnt2, r.askcnt3 "
        "from tsresult r left join tsmember m on m.id = r.memberid"));
    // The names go by position with the select list: columns 0 to 16 are plain values, 17 to 22
    // the ciphered texts, 23 to 25 the task counts. A column added to the query shifts these
    // offsets.
    static const char *const kColumns[17] = {"RESID", "MEMBERID", "TESTID", "MAKETID", "MAKETNUM", "LEVELID",
                                             "BALL1", "BALL2", "BALL3", "PROCESSDATE", "IIN", "LASTNAME",
                                             "FIRSTNAME", "MIDDLENAME", "PASSWD", "CATEGORYID", "REGIONID"};
    static const char *const kTexts[6] = {"ANSWERS1", "ANSWERS2", "ANSWERS3", "KEYANS1", "KEYANS2", "KEYANS3"};
    QMap<QString, QMap<QString, QString>> out;
    for (; !q.eof(); q.next()) {
        QMap<QString, QString> r;
        for (int i = 0; i < 17; ++i) {
            const QVariant v = q.field(i).value();
            r[QLatin1String(kColumns[i])] = v.typeId() == QMetaType::QDateTime
                                                ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                : v.toString();
        }
        // The key comes from the result's own MEMBERID, so the loop above has to fill that field
        // first.
        const QString key = KeyTextFromId(r.value(QStringLiteral("MEMBERID")));
        for (int i = 0; i < 6; ++i)
            r[QLatin1String(kTexts[i])] = DecipherBlob(key, q.field(17 + i).value().toByteArray());
        // Task counts are the key lengths the sender had.
        for (int i = 0; i < 3; ++i)
            r[QStringLiteral("ASKCNT%1").arg(i + 1)] = q.field(23 + i).value().toString();
        out.insert(r.value(QStringLiteral("RESID")), r);
    }
    // Each record also carries ASKCNT1 to ASKCNT3, 26 entries against the 23 of ValidRecord(), so
    // compare field by field and not map with map.
    return out;
}

} // namespace received
