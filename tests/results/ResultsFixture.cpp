/*
 * Gives tests a database of their own to fill and query. setUp() copies the shipped file and
 * attaches the global dtmdFireBird to the copy, and tearDown() deletes that object. The SQL
 * helpers all go through its connection, so they work only between those two calls.
 */
#include "ResultsFixture.h"

#include "db/FbQuery.h"
#include "unitCrypt.h"
#include "unitFireBird.h"

#include <QFile>
#include <QUuid>
#include <QtTest>

namespace ResultsFixture {

// Made on first use and kept until the program ends, so repeated set-ups share one directory.
TestEnv &env()
{
    static TestEnv e;
    return e;
}

void setUp()
{
    const QString shipped = TestEnv::buildDir() + QStringLiteral("/ostrel.dat");
    const QString path = env().root() + QStringLiteral("/results.dat");
    // QFile::copy() does not overwrite, so the copy left by an earlier set-up has to go first.
    QFile::remove(path);
    QVERIFY2(QFile::copy(shipped, path), qPrintable(QStringLiteral("cannot copy ") + shipped));
    // The copy takes over the permissions of the shipped file, which may be read-only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dtmdFireBird = new TdtmdFireBird;
    dtmdFireBird->Connection.attach(path, QStringLiteral("SYSDBA"), QString(), QStringLiteral("UTF8"));
}

void tearDown()
{
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
}

void exec(const QString &sql)
{
    FbQuery q(dtmdFireBird->Connection);
    q.execute(sql);
}

QList<QVariantList> rows(const QString &sql)
{
    QList<QVariantList> out;
    FbQuery q(dtmdFireBird->Connection);
    for (q.execute(sql); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).value();
        out << row;
    }
    return out;
}

// No row gives an invalid QVariant.
QVariant scalar(const QString &sql)
{
    const QList<QVariantList> r = rows(sql);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

void clearResults()
{
    // Results go first, as they refer to members by memberid.
    exec(QStringLiteral("delete from tsresult"));
    exec(QStringLiteral("delete from tsmember"));
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString uuid(const QString &id)
{
    // Returns an SQL expression to be put into a statement's text, not a value to bind.
    return QStringLiteral("char_to_uuid('%1')").arg(id);
}

void addMember(const QString &id, const QString &lastName, const QString &firstName)
{
    FbQuery q(dtmdFireBird->Connection);
    q.setSql(QStringLiteral("insert into tsmember (id, lastname, firstname, middlename) values (char_to_uuid(:id), :l, :f, 'M')"));
    q.setParam(QStringLiteral("id"), id);
    q.setParam(QStringLiteral("l"), lastName);
    q.setParam(QStringLiteral("f"), firstName);
    q.execute();
}

void addResult(const Result &r)
{
    FbQuery q(dtmdFireBird->Connection);
    q.setSql(QStringLiteral(
        "insert into tsresult (id, memberid, ball1, ball2, ball3, processdate, askcnt1, askcnt2, askcnt3, "
        "answers1, answers2, answers3, keyans1, keyans2, keyans3) values (char_to_uuid(:id), "
        "char_to_uuid(:member), :b1, :b2, :b3, cast(:pd as timestamp), :c1, :c2, :c3, :a1, :a2, :a3, :k1, :k2, :k3)"));
    // The key comes from the member's id, so reading the answers back takes the same id.
    const QString key = KeyTextFromId(r.memberId);
    q.setParam(QStringLiteral("id"), r.id);
    // A result without a member is stored with a null memberid.
    q.setParam(QStringLiteral("member"), r.memberId.isEmpty() ? QVariant() : QVariant(r.memberId));
    q.setParam(QStringLiteral("pd"), r.processDate);
    // Index 0 fills the columns numbered 1: ball[0] goes to :b1, answers[0] to :a1.
    for (int s = 0; s < 3; ++s) {
        const QString n = QString::number(s + 1);
        q.setParam(QStringLiteral("b") + n, r.ball[s]);
        q.setParam(QStringLiteral("c") + n, r.askcnt[s]);
        q.setParam(QStringLiteral("a") + n, EncipherToBlob(key, r.answers[s]));
        q.setParam(QStringLiteral("k") + n, EncipherToBlob(key, r.keys[s]));
    }
    q.execute();
}

} // namespace ResultsFixture
