/*
 * Turns a variant spec held in memory into a new database file. The spec is checked and the table
 * definitions are picked from the program's schema before the file is created; then come the
 * tables, the rows and the caller's closing statements. Rows are written from a copy of the spec
 * in which missing ids have been filled in, since the rows refer to each other by id while the
 * spec uses list indexes. A failure after creation removes the file again.
 */
#include "PtdWriter.h"

#include "PtdError.h"
#include "PtdSql.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbScript.h"
#include "db/FbSqlText.h"
#include "unitCrypt.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace {

// Namespace of the name-based ids made for objects without an id.
const QUuid kIdNamespace(QStringLiteral("{6d1b7c52-3e0a-4f5e-9b1d-2c8e4a7f0b93}"));

QString idText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// A missing id is a name-based GUID made from the test id and the object's place, so the same test
// id and place give the same id on each run. The second variant of the first group has the place
// "variant/0/1"; moving it in the list changes its id. A given id is only trimmed and put in
// capitals.
void fillId(QString &id, const QUuid &test, const QString &place)
{
    if (id.trimmed().isEmpty())
        id = idText(QUuid::createUuidV5(test, place));
    else
        id = id.trimmed().toUpper();
}

bool isIdText(const QString &id)
{
    static const QRegularExpression re(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return re.match(id).hasMatch();
}

// Checks an id that is given (empty ones are filled later) and that it is unique in its table.
void checkId(const QString &id, const QString &what, QSet<QString> &seen)
{
    if (id.trimmed().isEmpty())
        return;
    // Compared in capitals, so one GUID written in two cases counts as used twice.
    const QString key = id.trimmed().toUpper();
    if (!isIdText(key))
        throw PtdError(0, QStringLiteral("%1: \"%2\" is no id (a GUID text without braces)").arg(what, id));
    if (seen.contains(key))
        throw PtdError(0, QStringLiteral("%1: the id %2 is used twice").arg(what, key));
    seen.insert(key);
}

// A blob value: a null array is SQL NULL.
QVariant blob(const QByteArray &bytes)
{
    return bytes.isNull() ? QVariant() : QVariant(bytes);
}

QVariant optionalId(const QString &id)
{
    return id.trimmed().isEmpty() ? QVariant() : QVariant(id.trimmed().toUpper());
}

} // namespace

QStringList ptdTableNames()
{
    return {QStringLiteral("TBTEST"), QStringLiteral("TBMAKETINGROUP"), QStringLiteral("TBMAKET"),
            QStringLiteral("TBTESTTASK"), QStringLiteral("TBTESTMATERIAL"), QStringLiteral("TBMAKETOFTASK")};
}

// Returns the CREATE TABLE statements in the order of ptdTableNames(), whatever their order in the
// schema script. Other statements of the schema are left out.
QStringList ptdTableDdl()
{
    const QStringList statements = FbSqlText::splitStatements(QString::fromUtf8(ptdSchemaSql()));
    QStringList ddl;
    for (const QString &table : ptdTableNames()) {
        // The bracket required after the name keeps TBMAKET from matching TBMAKETINGROUP or
        // TBMAKETOFTASK, which begin with the same letters.
        const QRegularExpression head(
            QStringLiteral("^\\s*CREATE\\s+TABLE\\s+%1\\s*\\(").arg(table),
            QRegularExpression::CaseInsensitiveOption);
        QString found;
        for (const QString &s : statements) {
            if (head.match(s).hasMatch()) {
                found = s.trimmed();
                break;
            }
        }
        if (found.isEmpty())
            throw PtdError(0, QStringLiteral("the program's schema has no table %1").arg(table));
        ddl << found;
    }
    return ddl;
}

// The test id has to be settled first, because the other missing ids are derived from it. When it
// is missing too it is random, and then the derived ids differ from run to run. A test id that is
// no GUID would parse to the null QUuid and give different tests the same derived ids, so
// checkPtdSpec comes before this.
void assignPtdIds(VariantSpec &spec)
{
    if (spec.testId.trimmed().isEmpty())
        spec.testId = idText(QUuid::createUuid());
    else
        spec.testId = spec.testId.trimmed().toUpper();
    const QUuid test(spec.testId);
    for (int g = 0; g < spec.groups.size(); ++g) {
        PtdVariantGroup &group = spec.groups[g];
        fillId(group.id, test, QStringLiteral("group/%1").arg(g));
        for (int v = 0; v < group.variants.size(); ++v)
            fillId(group.variants[v].id, test, QStringLiteral("variant/%1/%2").arg(g).arg(v));
    }
    for (int t = 0; t < spec.tasks.size(); ++t)
        fillId(spec.tasks[t].id, test, QStringLiteral("task/%1").arg(t));
    for (int m = 0; m < spec.materials.size(); ++m)
        fillId(spec.materials[m].id, test, QStringLiteral("material/%1").arg(m));
}

// Throws at the first inconsistency and changes nothing. Each table has its own set of seen ids,
// so a test and a task may share an id but two tasks may not. In the messages groups and variants
// count from 1, tasks and materials from 0 like the indexes in the spec: "variant 2 of variant
// group 1" is groups[0].variants[1].
void checkPtdSpec(const VariantSpec &spec)
{
    QSet<QString> tests, groups, variants, tasks, materials;
    checkId(spec.testId, QStringLiteral("test"), tests);
    for (int g = 0; g < spec.groups.size(); ++g) {
        const PtdVariantGroup &group = spec.groups[g];
        const QString where = QStringLiteral("variant group %1").arg(g + 1);
        checkId(group.id, where, groups);
        // Only the form of the id is tested, not whether such a level exists; an empty one is
        // accepted and stored as NULL.
        if (!group.levelId.trimmed().isEmpty() && !isIdText(group.levelId.trimmed()))
            throw PtdError(0, QStringLiteral("%1: \"%2\" is no level id").arg(where, group.levelId));
        for (int v = 0; v < group.variants.size(); ++v) {
            const PtdVariant &variant = group.variants[v];
            const QString vwhere = QStringLiteral("variant %1 of %2").arg(v + 1).arg(where);
            checkId(variant.id, vwhere, variants);
            // Started anew for each variant: several variants may share a task, but one variant
            // may name it only once.
            QSet<int> used;
            for (int t : variant.tasks) {
                if (t < 0 || t >= spec.tasks.size())
                    throw PtdError(0, QStringLiteral("%1: there is no task %2").arg(vwhere).arg(t));
                if (used.contains(t))
                    throw PtdError(0, QStringLiteral("%1: task %2 is named twice").arg(vwhere).arg(t));
                used.insert(t);
            }
        }
    }
    for (int t = 0; t < spec.tasks.size(); ++t) {
        const PtdTask &task = spec.tasks[t];
        const QString where = QStringLiteral("task %1").arg(t);
        checkId(task.id, where, tasks);
        // With two materials the values -1, 0 and 1 pass, and 2 throws.
        if (task.material < -1 || task.material >= spec.materials.size())
            throw PtdError(0, QStringLiteral("%1: there is no material %2").arg(where).arg(task.material));
        if (!task.sectionId.trimmed().isEmpty() && !isIdText(task.sectionId.trimmed()))
            throw PtdError(0, QStringLiteral("%1: \"%2\" is no section id").arg(where, task.sectionId));
    }
    for (int m = 0; m < spec.materials.size(); ++m)
        checkId(spec.materials[m].id, QStringLiteral("material %1").arg(m), materials);
}

// Call it after assignPtdIds, as a group still without an id would appear as '{}'. A text set in
// the spec is returned unchanged, even an empty one.
QString ptdMaketInGroupIds(const VariantSpec &spec)
{
    if (spec.maketInGroupIds)
        return *spec.maketInGroupIds;
    QStringList ids;
    for (const PtdVariantGroup &group : spec.groups)
        ids << QStringLiteral("'{%1}'").arg(group.id.trimmed().toUpper());
    return ids.join(QStringLiteral(", "));
}

// Expects the tables to exist in db. The one query object is reused: each setSql starts the next
// table, and the loops set every parameter again for each row, so no value carries over from the
// row before.
void insertPtdRows(const VariantSpec &given, FbDatabase &db)
{
    checkPtdSpec(given);
    VariantSpec spec = given;
    assignPtdIds(spec);

    FbQuery q(db);
    q.setSql(QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) "
                            "values (char_to_uuid(:ID), :NAME, :CREATED, :OPENED, :GROUPS)"));
    q.setParam(QStringLiteral("ID"), spec.testId);
    q.setParam(QStringLiteral("NAME"), spec.testName);
    q.setParam(QStringLiteral("CREATED"),
               spec.created.isValid() ? spec.created : QDateTime::currentDateTime());
    q.setParam(QStringLiteral("OPENED"), spec.opened);
    q.setParam(QStringLiteral("GROUPS"), ptdMaketInGroupIds(spec));
    q.execute();

    q.setSql(QStringLiteral("insert into tbmaketingroup (id, levelid) values (char_to_uuid(:ID), char_to_uuid(:LEVEL))"));
    for (const PtdVariantGroup &group : spec.groups) {
        q.setParam(QStringLiteral("ID"), group.id);
        q.setParam(QStringLiteral("LEVEL"), optionalId(group.levelId));
        q.execute();
    }

    q.setSql(QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (char_to_uuid(:ID), :CODE, char_to_uuid(:GRP))"));
    for (const PtdVariantGroup &group : spec.groups) {
        for (const PtdVariant &variant : group.variants) {
            q.setParam(QStringLiteral("ID"), variant.id);
            q.setParam(QStringLiteral("CODE"), variant.code);
            q.setParam(QStringLiteral("GRP"), group.id);
            q.execute();
        }
    }

    q.setSql(QStringLiteral(
        "insert into tbtesttask (id, num, keyanswer, question, answera, answerb, answerc, answerd, "
        "answere, questionending, groupid, testmaterialid) values (char_to_uuid(:ID), :NUM, :KEYANSWER, "
        ":QUESTION, :A, :B, :C, :D, :E, :ENDING, char_to_uuid(:SECTION), char_to_uuid(:MATERIAL))"));
    // A set keyAnswerBlob wins even when it holds a null array, which is stored as NULL. Otherwise
    // the stored answer depends on the task id, so changing the id of a written task means
    // enciphering its answer again.
    for (const PtdTask &task : spec.tasks) {
        // The program derives the key text from the task id in capitals (assignPtdIds made it so).
        const QVariant key = task.keyAnswerBlob
            ? blob(*task.keyAnswerBlob)
            : QVariant(EncipherToBlob(KeyTextFromId(task.id), task.keyAnswer));
        q.setParam(QStringLiteral("ID"), task.id);
        q.setParam(QStringLiteral("NUM"), task.num);
        q.setParam(QStringLiteral("KEYANSWER"), key);
        q.setParam(QStringLiteral("QUESTION"), blob(task.question));
        q.setParam(QStringLiteral("A"), blob(task.answerA));
        q.setParam(QStringLiteral("B"), blob(task.answerB));
        q.setParam(QStringLiteral("C"), blob(task.answerC));
        q.setParam(QStringLiteral("D"), blob(task.answerD));
        q.setParam(QStringLiteral("E"), blob(task.answerE));
        q.setParam(QStringLiteral("ENDING"), blob(task.questionEnding));
        q.setParam(QStringLiteral("SECTION"), optionalId(task.sectionId));
        // The index becomes the material's id here. The material rows are inserted only after the
        // tasks, so this works only while no foreign key on testmaterialid is enforced at insert.
        q.setParam(QStringLiteral("MATERIAL"),
                   task.material >= 0 ? QVariant(spec.materials[task.material].id) : QVariant());
        q.execute();
    }

    q.setSql(QStringLiteral("insert into tbtestmaterial (id, contenttype, content) values (char_to_uuid(:ID), :KIND, :CONTENT)"));
    for (const PtdMaterial &material : spec.materials) {
        q.setParam(QStringLiteral("ID"), material.id);
        q.setParam(QStringLiteral("KIND"), material.contentType);
        q.setParam(QStringLiteral("CONTENT"), blob(material.content));
        q.execute();
    }

    // One row for each task of each variant: a variant with tasks {0, 2} gives two rows. The order
    // within the list is not stored; only num tells the place of a task.
    q.setSql(QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (char_to_uuid(:VARIANT), char_to_uuid(:TASK))"));
    for (const PtdVariantGroup &group : spec.groups) {
        for (const PtdVariant &variant : group.variants) {
            for (int t : variant.tasks) {
                q.setParam(QStringLiteral("VARIANT"), variant.id);
                q.setParam(QStringLiteral("TASK"), spec.tasks[t].id);
                q.execute();
            }
        }
    }
}

// The spec is checked here as well as in insertPtdRows, so that a bad one fails before a file is
// made.
void writePtd(const VariantSpec &spec, const QString &path, const PtdWriteOptions &options)
{
    checkPtdSpec(spec);
    const QStringList ddl = ptdTableDdl();
    // This must come before the try block: its handler deletes the file at path, which may only be
    // one created here.
    if (QFile::exists(path))
        throw PtdError(0, QStringLiteral("%1 exists already").arg(path));
    FbDatabase db;
    // Stays outside the try block, so a failed creation does not lead to the removal below.
    db.create(path, 16384, QStringLiteral("UTF8"));
    try {
        FbScript tables(db);
        tables.setScript(ddl.join(QStringLiteral(";\n")));
        tables.execute();
        insertPtdRows(spec, db);
        // Run in the given order after all rows are in, so these statements can change or delete
        // what was just written.
        for (const QString &sql : options.finalSql) {
            FbQuery q(db);
            q.execute(sql);
        }
        db.detach();
    } catch (...) {
        // The database is let go before the removal, since an open file cannot be deleted on every
        // platform. The caller then gets the original exception.
        db.detach();
        QFile::remove(path);
        throw;
    }
}
