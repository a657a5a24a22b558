// Variant files written from a spec and read back with plain SQL and with the statements the
// program loads variants with.
#include "tests/db/DbTestSupport.h"

#include "PtdError.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"

#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "richtext/RtfReader.h"
#include "unitCrypt.h"

#include <QFile>

namespace {

using Rows = QList<QVariantList>;

// Copies the whole result into memory, so the rows outlive the query and can be used after the
// database is detached, as tablesMatchTheProgramDatabase() does.
Rows select(FbDatabase &db, const QString &sql)
{
    FbQuery q(db);
    Rows rows;
    for (q.execute(sql); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).value();
        rows << row;
    }
    return rows;
}

// First column of the first row. Without a row the result is an invalid QVariant, which toInt()
// turns into 0, so a check for a positive count still fails as it should.
QVariant one(FbDatabase &db, const QString &sql)
{
    const Rows rows = select(db, sql);
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

// A failed read ends the program, since sampleSpec() calls this from outside a test function,
// where a failed QVERIFY could not stop the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

QString keyOf(const QByteArray &blob, const QString &taskId)
{
    // As the test window deciphers it: the id trimmed and in capitals gives the key text.
    return DecipherBlob(KeyTextFromId(taskId.trimmed().toUpper()), blob);
}

// Fixed, because the ids that assignPtdIds() makes up depend on the test id. With the same test id
// two specs get the same ids, so one written to a file can be compared with another kept in
// memory.
const QString kTestId = QStringLiteral("4A6F1C2E-8B3D-4E5F-9A1B-2C3D4E5F6A7B");

// Two levels; at A1 two variants, at B1 one. Variant A1/1 has a sound material shared by
// two listening tasks, a grammar task without material and a reading task on a text.
VariantSpec sampleSpec()
{
    VariantSpec spec;
    spec.testId = kTestId;
    // The apostrophes would break an SQL statement put together by pasting the name in, and the
    // Cyrillic letters would show up a wrong character set.
    spec.testName = QStringLiteral("Проверка 'кавычек' (local)");
    spec.created = QDateTime(QDate(2026, 11, 30), QTime(8, 15, 0));
    spec.opened = QStringLiteral("F");

    PtdMaterial sound;
    sound.contentType = QStringLiteral("sound");
    sound.content = readFile(TestEnv::buildDir() + QStringLiteral("/testdata/tone1s.mp3"));
    PtdMaterial text;
    text.contentType = QStringLiteral("text");
    text.content = plainTextToRtf(QStringLiteral("Текст для чтения.\nВторой абзац."));
    spec.materials = {sound, text};

    // section is the number 1 to 3, material an index into spec.materials with -1 for none. Fields
    // not set here, such as answerC, stay null and are expected as NULL in the file.
    auto task = [](int num, int section, int material, const QString &key) {
        PtdTask t;
        t.num = num;
        t.sectionId = PtdReference::sectionId(section);
        t.material = material;
        t.keyAnswer = key;
        t.question = plainTextToRtf(QStringLiteral("Вопрос %1?").arg(num));
        t.answerA = plainTextToRtf(QStringLiteral("да"));
        t.answerB = plainTextToRtf(QStringLiteral("нет"));
        return t;
    };
    // The keys cover a Latin A, a Cyrillic В, a small c, a letter with text after it and an empty
    // key. The positions 0 to 5 in this list are what the variants below refer to.
    spec.tasks = {task(1, 1, 0, QStringLiteral("A")), task(2, 1, 0, QStringLiteral("В")),
                  task(1, 2, -1, QStringLiteral("c")), task(1, 3, 1, QStringLiteral("D) ответ")),
                  task(1, 1, -1, QStringLiteral("B")), task(1, 2, -1, QString())};
    spec.tasks[2].answerE = plainTextToRtf(QStringLiteral("пятый"));
    // Empty but not null, unlike answerC of the same task. contentRoundTrips() checks that the
    // file keeps the two apart.
    spec.tasks[2].questionEnding = QByteArray("");

    PtdVariantGroup a1;
    a1.levelId = PtdReference::levelId(QStringLiteral("A1"));
    a1.variants = {PtdVariant{QString(), QStringLiteral("1"), {0, 1, 2, 3}},
                   PtdVariant{QString(), QStringLiteral("2"), {4}}};
    PtdVariantGroup b1;
    b1.levelId = PtdReference::levelId(QStringLiteral("B1"));
    // Task 0 belongs to this variant and to A1/1, so the six tasks give 4 + 1 + 2 = 7 links.
    b1.variants = {PtdVariant{QString(), QStringLiteral("1"), {5, 0}}};
    spec.groups = {a1, b1};
    return spec;
}

} // namespace

// One sample file is written in initTestCase() and then read by the tests that check its content.
// Tests that need other content or extra statements write files of their own, so the shared one
// stays as it was.
class TestPtdWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsAndIds();
    void keysDecipherWithTheTaskId();
    void contentRoundTrips();
    void programStatementsLoadTheVariant();
    void tablesMatchTheProgramDatabase();
    void idsAreStable();
    void badSpecs_data();
    void badSpecs();
    void finalSqlAndFailures();
    void rtfFragmentsReadBack_data();
    void rtfFragmentsReadBack();

private:
    VariantSpec m_spec;   // with its ids assigned
    // Also serves finalSqlAndFailures() as the existing file that writePtd() must refuse to
    // replace.
    QString m_path;
    // Attached once and shared by the tests. It is a pointer because the file does not exist yet
    // when the test object is built.
    std::unique_ptr<FbDatabase> m_db;
};

void TestPtdWriter::initTestCase()
{
    m_spec = sampleSpec();
    assignPtdIds(m_spec);
    m_path = newDbPath(QStringLiteral("sample.ptd"));
    // The writer gets a fresh spec without these ids and has to assign them itself. They match
    // those in m_spec because both start from kTestId; otherwise the lookups by id in the tests
    // would find nothing.
    writePtd(sampleSpec(), m_path);
    m_db = std::make_unique<FbDatabase>();
    m_db->attach(m_path);
}

void TestPtdWriter::rowsAndIds()
{
    FbDatabase &db = *m_db;
    QCOMPARE(one(db, "select count(*) from tbtest").toInt(), 1);
    QCOMPARE(one(db, "select count(*) from tbmaketingroup").toInt(), 2);
    QCOMPARE(one(db, "select count(*) from tbmaket").toInt(), 3);
    QCOMPARE(one(db, "select count(*) from tbtesttask").toInt(), 6);
    QCOMPARE(one(db, "select count(*) from tbtestmaterial").toInt(), 2);
    QCOMPARE(one(db, "select count(*) from tbmaketoftask").toInt(), 7);

    const Rows test = select(db, "select uuid_to_char(id), name, dateofcreate, opened, maketingroupids, "
                                 "octet_length(id) from tbtest");
    QCOMPARE(test[0][0].toString(), kTestId);
    QCOMPARE(test[0][1].toString(), m_spec.testName);
    QCOMPARE(test[0][2].toDateTime(), m_spec.created);
    QCOMPARE(test[0][3].toString(), QStringLiteral("F"));
    // The column holds the group ids as quoted, braced text parted by commas.
    // programStatementsLoadTheVariant() puts this text into an SQL in (...) list once the braces
    // are off, so the quotes belong to the value.
    QCOMPARE(test[0][4].toString(), QStringLiteral("'{%1}', '{%2}'").arg(m_spec.groups[0].id, m_spec.groups[1].id));
    // Sixteen raw bytes, not the 36 characters of the written form.
    QCOMPARE(test[0][5].toInt(), 16);

    // Every variant with its group's level and its tasks, by id.
    const Rows links = select(db,
        "select uuid_to_char(m.id), m.code, uuid_to_char(g.levelid), uuid_to_char(t.id), t.num "
        "from tbmaket m join tbmaketingroup g on g.id = m.MAKETGROUPID "
        "join tbmaketoftask mt on mt.maketid = m.id join tbtesttask t on t.id = mt.testtaskid");
    // The query has no order by, so both sides are gathered as sets of joined lines. The seven
    // links give seven different lines: task 0 occurs twice, but with two variant ids.
    QSet<QString> got, want;
    for (const QVariantList &r : links)
        got << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()}.join('|');
    for (const PtdVariantGroup &g : m_spec.groups)
        for (const PtdVariant &v : g.variants)
            for (int t : v.tasks)
                want << QStringList{v.id, v.code, g.levelId, m_spec.tasks[t].id, QString::number(m_spec.tasks[t].num)}.join('|');
    QCOMPARE(got, want);

    // Materials and sections by id; a task without material has NULL there.
    const Rows tasks = select(db, "select uuid_to_char(id), uuid_to_char(groupid), uuid_to_char(testmaterialid) "
                                  "from tbtesttask");
    QCOMPARE(tasks.size(), m_spec.tasks.size());
    for (const QVariantList &r : tasks) {
        // The rows come in no set order, so the expected task is found by its id.
        const auto it = std::find_if(m_spec.tasks.begin(), m_spec.tasks.end(),
                                     [&](const PtdTask &t) { return t.id == r[0].toString(); });
        QVERIFY(it != m_spec.tasks.end());
        QCOMPARE(r[1].toString(), it->sectionId);
        if (it->material < 0)
            QVERIFY(r[2].isNull());
        else
            QCOMPARE(r[2].toString(), m_spec.materials[it->material].id);
    }
}

void TestPtdWriter::keysDecipherWithTheTaskId()
{
    const Rows rows = select(*m_db, "select uuid_to_char(id), keyanswer from tbtesttask");
    for (const QVariantList &r : rows) {
        const QString id = r[0].toString();
        const auto it = std::find_if(m_spec.tasks.begin(), m_spec.tasks.end(),
                                     [&](const PtdTask &t) { return t.id == id; });
        QVERIFY(it != m_spec.tasks.end());
        const QByteArray blob = r[1].toByteArray();
        // Two bytes for each character, and the cipher keeps the length: D) ответ has 8 characters
        // and takes 16 bytes, the empty key takes none.
        QCOMPARE(blob.size(), it->keyAnswer.size() * 2);
        QCOMPARE(keyOf(blob, id), it->keyAnswer);
        // Read in lower case with blanks, as a dataset might give it, the id still fits.
        QCOMPARE(keyOf(blob, QLatin1Char(' ') + id.toLower()), it->keyAnswer);
        // An empty key has nothing to encipher and would equal its plain text, so it is left out.
        if (!it->keyAnswer.isEmpty())
            QVERIFY(BlobToText(blob) != it->keyAnswer); // really enciphered
    }
}

void TestPtdWriter::contentRoundTrips()
{
    FbDatabase &db = *m_db;
    const Rows materials = select(db, "select uuid_to_char(id), contenttype, content from tbtestmaterial");
    QCOMPARE(materials.size(), 2);
    for (const QVariantList &r : materials) {
        const auto it = std::find_if(m_spec.materials.begin(), m_spec.materials.end(),
                                     [&](const PtdMaterial &m) { return m.id == r[0].toString(); });
        QVERIFY(it != m_spec.materials.end());
        QCOMPARE(r[1].toString(), it->contentType);
        QCOMPARE(r[2].toByteArray(), it->content); // the MP3 byte for byte
    }
    // Task 2 has a fifth option, an empty ending and no answer C, so one row shows a given, an
    // empty and a missing value.
    const QString grammar = m_spec.tasks[2].id;
    const Rows t = select(db, QStringLiteral("select question, answera, answerc, answere, questionending, "
                                             "questionending is null, answerc is null from tbtesttask "
                                             "where id = char_to_uuid('%1')").arg(grammar));
    QCOMPARE(t[0][0].toByteArray(), m_spec.tasks[2].question);
    QCOMPARE(t[0][1].toByteArray(), m_spec.tasks[2].answerA);
    QCOMPARE(t[0][3].toByteArray(), m_spec.tasks[2].answerE);
    QCOMPARE(t[0][5].toBool(), false); // empty, not NULL
    QCOMPARE(t[0][6].toBool(), true);  // never given: NULL
}

// The variant copied into a program database is found by the tests list and loaded with the
// statements of the test loader.
void TestPtdWriter::programStatementsLoadTheVariant()
{
    const QString dat = newDbPath(QStringLiteral("program.dat"));
    QVERIFY(QFile::copy(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"), dat));
    // QFile::copy() takes over the permissions, so a write-protected original would give a copy
    // that the inserts could not change.
    QFile::setPermissions(dat, QFile::ReadOwner | QFile::WriteOwner);
    FbDatabase db;
    db.attach(dat);
    // m_spec already has its ids, so the rows can be looked up by them in the queries that follow.
    insertPtdRows(m_spec, db);

    const Rows list = select(db, "select TESTID, MAKETID, TESTNAME, OPENID, LEVELCODE from VWTESTLIST");
    // Three rows for the three variants of this one test; the shipped database adds none of its
    // own.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0][0].toString(), kTestId);
    QCOMPARE(list[0][2].toString(), m_spec.testName + QStringLiteral(" - 1"));
    QCOMPARE(list[0][3].toString(), QStringLiteral("F"));
    QCOMPARE(list[0][4].toString(), QStringLiteral("A1"));

    QString groups = one(db, QStringLiteral("select maketingroupids from tbtest where tbtest.id = char_to_uuid('%1')")
                                 .arg(kTestId)).toString();
    // uuid_to_char() gives ids without braces, so '{X}' has to become 'X' before the list is put
    // into the in (...) conditions below. The quotes stay, as the SQL needs them.
    groups.remove('}').remove('{');
    const Rows levels = select(db, QStringLiteral(
        "select uuid_to_char(tblevel.id) as id, tblevel.code from tblevel where tblevel.id in ( "
        "select tbmaketingroup.levelid from tbmaketingroup where uuid_to_char(tbmaketingroup.id) in "
        "(%1)) order by tblevel.code;").arg(groups));
    QCOMPARE(levels.size(), 2);
    QCOMPARE(levels[0][1].toString(), QStringLiteral("A1"));
    // Both conditions count: the groups alone would bring in the B1 variant as well, making three
    // rows where two are expected.
    const Rows makets = select(db, QStringLiteral(
        "select uuid_to_char(id) as id, code from TBMAKET where MAKETGROUPID in (select tbmaketingroup.id "
        "from tbmaketingroup where (uuid_to_char(tbmaketingroup.id) in (%1)) and "
        "(uuid_to_char(tbmaketingroup.levelid) = '%2')) order by code").arg(groups, levels[0][0].toString()));
    QCOMPARE(makets.size(), 2);

    const QString maket = m_spec.groups[0].variants[0].id;
    // The outer join keeps tasks that have no material; with an inner join the grammar task would
    // be missing and three rows would come back, not four.
    const Rows tasks = select(db, QStringLiteral(
        "select uuid_to_char(tbtesttask.id) as id, cast(tbtesttask.num as int) as tasknum, tbtesttask.keyanswer, "
        "uuid_to_char(tbtesttask.groupid) as groupid, tbtestmaterial.contenttype, tbtestmaterial.content, "
        "uuid_to_char(tbtestmaterial.id) as testmaterialid "
        "from tbmaketoftask inner join tbtesttask on (tbmaketoftask.testtaskid = tbtesttask.id) "
        "left outer join tbtestmaterial on (tbtesttask.testmaterialid = tbtestmaterial.id) "
        "where tbmaketoftask.maketid = char_to_uuid('%1') "
        "order by uuid_to_char(tbtesttask.groupid), tasknum").arg(maket));
    QCOMPARE(tasks.size(), 4);
    // First letters of the deciphered keys, so D) ответ is cut to D. The Cyrillic В stays what it
    // is and would not equal a Latin B.
    QStringList keys;
    for (const QVariantList &r : tasks)
        keys << keyOf(r[2].toByteArray(), r[0].toString()).left(1);
    // Sorted by the section id text: listening (60BE..), reading (7514..), grammar (C9D3..).
    QCOMPARE(keys, (QStringList{"A", "В", "D", "c"}));
    QCOMPARE(tasks[0][4].toString(), QStringLiteral("sound"));
    // The last row is the grammar task, for which the outer join found no material.
    QVERIFY(tasks[3][6].isNull());

    // Here the order is that of the section code, not of the id text, so grammar moves from the
    // last place to the second.
    const Rows sections = select(db, QStringLiteral(
        "select uuid_to_char(ID) as ID from TBGROUP inner join (select tbtesttask.groupid from tbtesttask "
        "inner join tbmaketoftask on (tbtesttask.id = tbmaketoftask.testtaskid) "
        "inner join tbmaket on (tbmaketoftask.maketid = tbmaket.id) where tbmaket.id = char_to_uuid('%1') "
        "group by tbtesttask.groupid) temptable on (TBGROUP.id = temptable.groupid) order by TBGROUP.code").arg(maket));
    QCOMPARE(sections.size(), 3);
    QCOMPARE(sections[0][0].toString(), PtdReference::sectionId(1));
    QCOMPARE(sections[2][0].toString(), PtdReference::sectionId(3));
}

// Column by column (name, type, length, character set, position) the file's tables are
// those of the shipped program database, so an import finds every column it copies.
void TestPtdWriter::tablesMatchTheProgramDatabase()
{
    // Each column becomes one line of text. Type and length sit in rdb$fields, reached through the
    // column's field source, and trim takes the padding off the system names. The coalesce calls
    // are needed because joining a NULL with || makes the whole line NULL, which would hide every
    // other property of a column without a character set.
    const QString sql = QStringLiteral(
        "select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) || ' ' || f.rdb$field_type || '/' || "
        "coalesce(f.rdb$field_sub_type, 0) || '/' || f.rdb$field_length || '/' || coalesce(f.rdb$character_set_id, -1) "
        "|| '/' || rf.rdb$field_position from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name in ('TBTEST', 'TBMAKETINGROUP', 'TBMAKET', 'TBTESTTASK', 'TBTESTMATERIAL', 'TBMAKETOFTASK') "
        "order by 1");
    FbDatabase program;
    program.attach(TestEnv::buildDir() + QStringLiteral("/ostrel.dat"));
    const Rows want = select(program, sql);
    program.detach();
    // Two empty results would be equal as well, so this makes sure that the query found the
    // tables.
    QVERIFY(want.size() > 20);
    QCOMPARE(select(*m_db, sql), want);
    // System tables have the flag set, so the count covers what the writer created: the six tables
    // and nothing besides, views included.
    QCOMPARE(one(*m_db, "select count(*) from rdb$relations where rdb$system_flag = 0").toInt(), 6);
}

void TestPtdWriter::idsAreStable()
{
    VariantSpec a = sampleSpec(), b = sampleSpec();
    // An id given by hand is kept but brought to its normal form, with the blanks off and the
    // letters in capitals.
    a.tasks[1].id = QStringLiteral(" 0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d ");
    b.tasks[1].id = a.tasks[1].id;
    assignPtdIds(a);
    assignPtdIds(b);
    QCOMPARE(a.tasks[1].id, QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
    // sampleSpec() sets none of the ids compared from here on, so equal ones in a and b must have
    // been derived, not drawn at random.
    QCOMPARE(a.groups[1].variants[0].id, b.groups[1].variants[0].id);
    QCOMPARE(a.tasks[5].id, b.tasks[5].id);
    QCOMPARE(a.materials[1].id, b.materials[1].id);
    QSet<QString> all{a.testId};
    for (const auto &g : a.groups) {
        all << g.id;
        for (const auto &v : g.variants)
            all << v.id;
    }
    for (const auto &t : a.tasks)
        all << t.id;
    for (const auto &m : a.materials)
        all << m.id;
    // One test, 2 groups, 3 variants, 6 tasks and 2 materials make 14 ids; two equal ones would
    // make the set smaller.
    QCOMPARE(all.size(), 1 + 2 + 3 + 6 + 2);
    // QUuid turns a malformed text into the null id, whose text differs from the input, so the
    // round trip checks both a valid GUID and the form in capitals without braces.
    for (const QString &id : all)
        QVERIFY2(QUuid(id).toString(QUuid::WithoutBraces).toUpper() == id, qPrintable(id));

    VariantSpec fresh1 = sampleSpec(), fresh2 = sampleSpec();
    // Without a test id a new one is made for each spec, and the derived ids change with it, as
    // the task ids show.
    fresh1.testId.clear();
    fresh2.testId.clear();
    assignPtdIds(fresh1);
    assignPtdIds(fresh2);
    QVERIFY(fresh1.testId != fresh2.testId);
    QVERIFY(fresh1.tasks[0].id != fresh2.tasks[0].id);
}

void TestPtdWriter::badSpecs_data()
{
    // Number of the case in badSpecs() that damages the sample spec. A new row needs a case of its
    // own there, or the spec stays good and the row fails with "no error".
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("variant names no task") << 0 << "there is no task 9";
    QTest::newRow("task twice in a variant") << 1 << "named twice";
    QTest::newRow("material index out of range") << 2 << "there is no material 5";
    QTest::newRow("id is no GUID") << 3 << "is no id";
    QTest::newRow("two tasks with one id") << 4 << "used twice";
    QTest::newRow("level id is no GUID") << 5 << "is no level id";
    QTest::newRow("section id is no GUID") << 6 << "is no section id";
}

void TestPtdWriter::badSpecs()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    VariantSpec spec = sampleSpec();
    switch (fault) {
    // The sample has tasks 0 to 5 and materials 0 and 1, so the 9 here and the 5 in case 2 are out
    // of range. This variant already names task 4, so case 1 makes it a duplicate.
    case 0: spec.groups[0].variants[1].tasks << 9; break;
    case 1: spec.groups[0].variants[1].tasks << 4; break;
    case 2: spec.tasks[0].material = 5; break;
    case 3: spec.materials[0].id = QStringLiteral("not-an-id"); break;
    // The id itself is well formed, so the error must come from its being given to two tasks.
    case 4: spec.tasks[0].id = spec.tasks[3].id = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"); break;
    // A level code where its id belongs: the field takes what PtdReference::levelId() returns for
    // B1.
    case 5: spec.groups[1].levelId = QStringLiteral("B1"); break;
    case 6: spec.tasks[2].sectionId = QStringLiteral("reading"); break;
    }
    const QString path = newDbPath(QStringLiteral("bad.ptd"));
    try {
        writePtd(spec, path);
        QFAIL("no error");
    } catch (const PtdError &e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    QVERIFY(!QFile::exists(path)); // checked before anything is written
}

void TestPtdWriter::finalSqlAndFailures()
{
    // Statements for files that differ from the program's tables run on the finished file.
    const QString odd = newDbPath(QStringLiteral("odd.ptd"));
    // The rows are in when these statements run: the new column is NULL in the one test row, and
    // dropping code leaves the three variants in place.
    writePtd(sampleSpec(), odd, {{QStringLiteral("alter table tbtest add extra varchar(10)"),
                                  QStringLiteral("alter table tbmaket drop code")}});
    {
        FbDatabase db;
        db.attach(odd);
        QCOMPARE(one(db, "select count(*) from tbtest where extra is null").toInt(), 1);
        QCOMPARE(one(db, "select count(*) from rdb$relation_fields where rdb$relation_name = 'TBMAKET' "
                         "and rdb$field_name = 'CODE'").toInt(), 0);
        QCOMPARE(one(db, "select count(*) from tbmaket").toInt(), 3);
    }

    // A failing statement leaves no half-made file behind; an existing file is never replaced.
    const QString broken = newDbPath(QStringLiteral("broken.ptd"));
    // The failure comes late, when the file already has its tables and rows, so a nearly complete
    // file has to be removed. The error is the database's FbError, while a refused target gives
    // PtdError.
    QVERIFY_THROWS_EXCEPTION(FbError, writePtd(sampleSpec(), broken, {{QStringLiteral("drop table nosuchtable")}}));
    QVERIFY(!QFile::exists(broken));
    QVERIFY_THROWS_EXCEPTION(PtdError, writePtd(sampleSpec(), m_path));
    QVERIFY(QFile::exists(m_path));

    // A raw key blob is stored as given; a null one is NULL.
    VariantSpec raw = sampleSpec();
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    raw.tasks[0].keyAnswerBlob = QByteArray("B\0", 2);
    // Assigning a null array is not the same as leaving keyAnswerBlob alone. sampleSpec() leaves
    // it alone, and the key is then enciphered from keyAnswer; here that would be the В of task 1,
    // which must not reach the file.
    raw.tasks[1].keyAnswerBlob = QByteArray();
    const QString rawPath = newDbPath(QStringLiteral("raw.ptd"));
    writePtd(raw, rawPath);
    // The writer was given raw without task ids. Assigning them afterwards yields the same ones,
    // again through kTestId, and makes the rows findable.
    assignPtdIds(raw);
    FbDatabase db;
    db.attach(rawPath);
    QCOMPARE(one(db, QStringLiteral("select keyanswer from tbtesttask where id = char_to_uuid('%1')").arg(raw.tasks[0].id))
                 .toByteArray(), QByteArray("B\0", 2));
    QCOMPARE(one(db, QStringLiteral("select keyanswer is null from tbtesttask where id = char_to_uuid('%1')")
                         .arg(raw.tasks[1].id)).toBool(), true);
}

void TestPtdWriter::rtfFragmentsReadBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("cyrillic") << QStringLiteral("Привет, мир! Қазақ тілі.");
    // The backslash, the braces and the \par would be read as RTF syntax if they were not escaped.
    QTest::newRow("rtf specials") << QStringLiteral("a\\b {c} \\par d");
    // The \n\n must give an empty paragraph of its own, so four paragraphs come back.
    QTest::newRow("paragraphs") << QStringLiteral("первый\nвторой\n\nчетвёртый");
    // A blank right after an RTF control word counts as its end and is swallowed, so a leading one
    // is easily lost.
    QTest::newRow("tab and leading blank") << QStringLiteral(" x\ty");
    QTest::newRow("empty") << QString();
}

// A plain text made an RTF fragment reads back as the same paragraphs through our reader.
void TestPtdWriter::rtfFragmentsReadBack()
{
    QFETCH(QString, text);
    const QByteArray rtf = plainTextToRtf(text);
    // The fragment must be 7-bit ASCII, with other letters written as RTF escapes. The cast
    // matters where char is signed: there a byte above 0x7F is negative and would pass the
    // comparison.
    for (char c : rtf)
        QVERIFY(uchar(c) < 0x80);
    const QList<RtfParagraph> paragraphs = RtfReader::read(rtf);
    QStringList got;
    // A paragraph may come back in several runs, so their texts are joined first; where the runs
    // are split does not matter.
    for (const RtfParagraph &p : paragraphs) {
        QString line;
        for (const RtfRun &r : p.runs)
            line += r.text;
        got << line;
    }
    // An empty fragment holds no paragraph at all.
    QCOMPARE(got, text.isEmpty() ? QStringList() : text.split('\n'));
}

DB_TEST_MAIN(TestPtdWriter)
#include "tst_ptdwriter.moc"
