/*
 * Builds small test databases with the content tables of the program's schema and fills them with
 * sample rows. makeFile creates a file, runs the statements from contentTableDdl, then the
 * caller's, and detaches. sampleRows supplies such statements for one test, with ids that depend
 * on a tag letter, and scalar and tableCounts read results back. The recording travels as an
 * "@sound" line that is not SQL, so a list from sampleRows has to go through run.
 */
#include "VariantFixture.h"

#include "tests/support/TestEnv.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbSqlText.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QFile>
#include <QRegularExpression>

namespace VariantFixture {

namespace {
// The order here is the order of the DDL and of the counts in tableCounts.
const QStringList kTables = {QStringLiteral("TBTEST"),         QStringLiteral("TBMAKETINGROUP"),
                             QStringLiteral("TBMAKET"),        QStringLiteral("TBTESTTASK"),
                             QStringLiteral("TBTESTMATERIAL"), QStringLiteral("TBMAKETOFTASK")};
// sampleRows refers to these two ids but adds no rows for them.
const QString kLevelA1 = QStringLiteral("E2726EDE-C17C-4121-B0CA-9B319E63C7F4");
const QString kListening = QStringLiteral("60BE480E-79EF-4B96-9CDC-3EAFFB4D4150");
} // namespace

// Gives an SQL expression, not a value, so it goes into a statement without quotes around it.
QString uuid(const QString &id)
{
    return QStringLiteral("char_to_uuid('%1')").arg(id);
}

QStringList contentTableDdl()
{
    QFile f(QStringLiteral(OSTREL_SQL_DIR "/01_schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw FbError(QStringLiteral("Cannot read the schema script"));
    const QStringList statements = FbSqlText::splitStatements(QString::fromUtf8(f.readAll()));
    QStringList ddl;
    for (const QString &t : kTables) {
        // The bracket after the name keeps TBMAKET from matching TBMAKETINGROUP or TBMAKETOFTASK,
        // and TBTEST from matching TBTESTTASK.
        const QRegularExpression re(QStringLiteral("^\\s*CREATE TABLE %1\\s*\\(").arg(t), QRegularExpression::CaseInsensitiveOption);
        for (const QString &s : statements)
            if (re.match(s).hasMatch())
                ddl << s;
    }
    // The count is off when a table is not found, for example after its statement in the script
    // was renamed.
    if (ddl.size() != kTables.size())
        throw FbError(QStringLiteral("The schema script lacks a content table"));
    return ddl;
}

void copyProgramDatabase(const QString &path)
{
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(path);
    if (!QFile::copy(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"), path))
        throw FbError(QStringLiteral("Cannot copy the shipped database"));
    // The copy takes over the permissions of its source, which may be read-only; the owner needs
    // to write to it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void run(FbDatabase &db, const QStringList &sql)
{
    for (const QString &s : sql) {
        FbQuery q(db);
        if (s.startsWith(QLatin1String("@sound "))) {
            // "@sound ID SIZE": the material's content becomes a recording of SIZE bytes.
            const QStringList parts = s.split(QLatin1Char(' '));
            // An update, so the material's row must exist by now; without it nothing is stored and
            // no error is raised here.
            q.setSql(QStringLiteral("update tbtestmaterial set content = :C where id = %1").arg(uuid(parts[1])));
            q.setParam(QStringLiteral("C"), soundData(parts[2].toInt()));
            q.execute();
            continue;
        }
        q.execute(s);
    }
}

void makeFile(const QString &path, const QStringList &sql, int pageSize)
{
    FbDatabase db;
    db.create(path, pageSize, QStringLiteral("UTF8"));
    run(db, contentTableDdl());
    run(db, sql);
    db.detach();
}

// A query without rows gives an invalid QVariant. The value is taken out before the query is
// closed.
QVariant scalar(FbDatabase &db, const QString &sql)
{
    FbQuery q(db);
    q.execute(sql);
    const QVariant v = q.eof() ? QVariant() : q.field(0).value();
    q.close();
    return v;
}

// For a file with the sample rows of one tag:
// "TBTEST=1;TBMAKETINGROUP=1;TBMAKET=1;TBTESTTASK=3;TBTESTMATERIAL=1;TBMAKETOFTASK=3".
QString tableCounts(FbDatabase &db)
{
    QStringList parts;
    for (const QString &t : kTables)
        parts << t + QLatin1Char('=') + scalar(db, QStringLiteral("select count(*) from ") + t).toString();
    return parts.join(QLatin1Char(';'));
}

// The tag must be a hexadecimal digit, or char_to_uuid refuses the text. Different tags give
// different ids, so several sample tests fit in one database.
QString sampleTestId(char tag)
{
    return QStringLiteral("%1AAAAAAA-0000-4000-8000-000000000001").arg(QLatin1Char(tag));
}

// n has to be a single digit, as the last group has 11 zeros before it: tag A and 2 give
// ADDDDDDD-0000-4000-8000-000000000002.
QString sampleTaskId(char tag, int n)
{
    return QStringLiteral("%1DDDDDDD-0000-4000-8000-00000000000%2").arg(QLatin1Char(tag)).arg(n);
}

bool writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\n" + body);
    f.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// The bytes depend only on position, so a test can make them again to compare. Adding i / 251
// breaks the cycle of 256: byte 0 is 0 and byte 256 is 1, so blocks lost or exchanged show up.
QByteArray soundData(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 131 + i / 251) & 0xFF);
    return b;
}

QStringList sampleRows(char tag, int soundBytes)
{
    const QString group = QStringLiteral("%1BBBBBBB-0000-4000-8000-000000000001").arg(QLatin1Char(tag));
    const QString variant = QStringLiteral("%1CCCCCCC-0000-4000-8000-000000000001").arg(QLatin1Char(tag));
    const QString material = QStringLiteral("%1EEEEEEE-0000-4000-8000-000000000001").arg(QLatin1Char(tag));
    QStringList s;
    // The tripled quotes store the group id in braces with a single quote on either side, as part
    // of the text.
    s << QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (%1, 'Тест %2', "
                        "'2026-11-30 10:20:30', 'T', '''{%3}''')")
             .arg(uuid(sampleTestId(tag)), QString(QLatin1Char(tag)), group);
    s << QStringLiteral("insert into tbmaketingroup (id, levelid) values (%1, %2)").arg(uuid(group), uuid(kLevelA1));
    s << QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (%1, '1', %2)").arg(uuid(variant), uuid(group));
    // Tasks 1 and 2 share the recording and task 3 has none, so both cases are covered. Each task
    // is also linked to the one variant.
    for (int n = 1; n <= 3; ++n) {
        s << QStringLiteral("insert into tbtesttask (id, num, keyanswer, question, groupid, testmaterialid) values "
                            "(%1, %2, x'F069', x'7B5C727466317D', %3, %4)")
                 .arg(uuid(sampleTaskId(tag, n)), QString::number(n), uuid(kListening),
                      n == 3 ? QStringLiteral("null") : uuid(material));
        s << QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (%1, %2)").arg(uuid(variant), uuid(sampleTaskId(tag, n)));
    }
    // The recording goes in as a parameter: too long for a literal.
    s << QStringLiteral("insert into tbtestmaterial (id, contenttype) values (%1, 'sound')").arg(uuid(material));
    // Has to follow the insert of the material, because run turns it into an update of that row.
    s << QStringLiteral("@sound %1 %2").arg(material).arg(soundBytes);
    return s;
}

} // namespace VariantFixture
