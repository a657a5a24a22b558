// The readable description format, the ptdmake program and the demo variant built with the
// project.
#include "tests/db/DbTestSupport.h"

#include "PtdDescription.h"
#include "PtdError.h"
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"

#include "audio/Mp3In.h"
#include "db/FbDatabase.h"
#include "db/FbQuery.h"
#include "unitCrypt.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Ends the whole program through qFatal when the file cannot be opened. QVERIFY is no use here: it
// leaves the function with a plain return, which a function returning bytes cannot have.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The byte count is compared as well, so a short write stops the run here and not as a puzzling
// parser failure later. The file is closed when f goes out of scope, so its buffer is flushed
// before the parser or ptdmake opens it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// goodDescription() checks this text field by field, and ptdmakeProgram() feeds it to the program.
// The order of lines matters: an id line belongs to the object above it, a material stays in force
// for the tasks after it until another material line or a new section, and tasks are known by
// their position 0 to 6. A change here has to be carried into the expected lists in
// goodDescription() and the task count 7 in ptdmakeProgram().
const char *const kGood = R"(# a comment line
test: Пробный тест (local)
id: {1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081}
created: 2026-12-01 09:30
opened: f

level: a1
id: 2B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081
variant: 01
section: listening
material: sound @talk.mp3
id: 3B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081
task:
question: Где живёт Айгуль?
a: В Астане
b: В Алматы
key: B
task:
id: 4b2c3d4e-5f60-4718-9a2b-3c4d5e6f7081
question: Кто она?
key: A
section: Grammar
task: 7
question: Первая строка
  вторая строка

    третья строка
a: {\rtf1 raw}
e: пятый
ending: @ending.txt
key: г
task:
question: @question.rtf
key: C

level: B1
variant: 2
section: 3
material: =3b2c3d4e-5f60-4718-9a2b-3c4d5e6f7081
task:
question: Снова запись
key: D
material: text @reading.txt
task:
question: О чём текст?
key: A
material: none
task:
question: Без материала
key: B
)";

} // namespace

// Three ways into the format are tested: parseDescription() called directly, ptdmake run as a
// separate process on a description file, and the finished demo file opened as a database. Qt Test
// runs initTestCase() first and calls a test once per row of its _data function.
class TestPtdDescription : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goodDescription();
    void badDescriptions_data();
    void badDescriptions();
    void ptdmakeProgram_data();
    void ptdmakeProgram();
    void demoVariant();

private:
    // Folder of the files named with @ in the descriptions. It is handed to parseDescription() as
    // the base folder, and in.txt and out.ptd are put there too.
    QString m_dir;
    // Bytes of talk.mp3, kept so that the parsed sound can be compared with them byte for byte.
    QByteArray m_mp3;
};

void TestPtdDescription::initTestCase()
{
    m_dir = dbTestEnv().root() + QStringLiteral("/desc");
    QVERIFY(QDir().mkpath(m_dir));
    m_mp3 = readFile(TestEnv::buildDir() + QStringLiteral("/testdata/tone1s.mp3"));
    writeFile(m_dir + QStringLiteral("/talk.mp3"), m_mp3);
    // The byte-order mark, the CR LF pairs and the blank line at the end all have to vanish on
    // reading: goodDescription() expects the two lines joined by a single \n and nothing after
    // them.
    writeFile(m_dir + QStringLiteral("/reading.txt"), QStringLiteral("\xFEFFЗаголовок\r\nТекст.\r\n\r\n").toUtf8());
    writeFile(m_dir + QStringLiteral("/ending.txt"), QByteArray("The end."));
    // Already RTF, so it must come through unchanged, while the plain ending.txt is turned into
    // RTF; goodDescription() checks both.
    writeFile(m_dir + QStringLiteral("/question.rtf"), QByteArray("{\\rtf1\\ansi {\\b bold} question}"));
}

void TestPtdDescription::goodDescription()
{
    const VariantSpec spec = parseDescription(QString::fromUtf8(kGood), m_dir);
    QCOMPARE(spec.testName, QStringLiteral("Пробный тест (local)"));
    // The braces around the id are dropped. The task id checked further down, written in small
    // letters in the text, shows that ids are also put in capitals.
    QCOMPARE(spec.testId, QStringLiteral("1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081"));
    QCOMPARE(spec.created, QDateTime(QDate(2026, 12, 1), QTime(9, 30)));
    QCOMPARE(spec.opened, QStringLiteral("F"));

    QCOMPARE(spec.groups.size(), 2);
    QCOMPARE(spec.groups[0].id, QStringLiteral("2B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081"));
    QCOMPARE(spec.groups[0].levelId, PtdReference::levelId(QStringLiteral("A1")));
    QCOMPARE(spec.groups[1].levelId, PtdReference::levelId(QStringLiteral("B1")));
    // The B1 level has no id line under it, and the parser leaves the id empty. Such gaps are
    // filled later by assignPtdIds().
    QVERIFY(spec.groups[1].id.isEmpty());
    QCOMPARE(spec.groups[0].variants.size(), 1);
    QCOMPARE(spec.groups[0].variants[0].code, QStringLiteral("01"));
    // A variant holds indexes into spec.tasks, which run on through the whole test: the four tasks
    // of variant 01 are 0 to 3, so variant 2 starts at 4.
    QCOMPARE(spec.groups[0].variants[0].tasks, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(spec.groups[1].variants[0].code, QStringLiteral("2"));
    QCOMPARE(spec.groups[1].variants[0].tasks, (QList<int>{4, 5, 6}));

    // Four material lines give two materials. The line with = points back to the recording by its
    // id, and none adds nothing.
    QCOMPARE(spec.materials.size(), 2);
    QCOMPARE(spec.materials[0].contentType, QStringLiteral("sound"));
    QCOMPARE(spec.materials[0].content, m_mp3);
    QCOMPARE(spec.materials[0].id, QStringLiteral("3B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081"));
    QCOMPARE(spec.materials[1].contentType, QStringLiteral("text"));
    QCOMPARE(spec.materials[1].content, plainTextToRtf(QStringLiteral("Заголовок\nТекст.")));

    // Numbers run per section and variant; an explicit number sets where they go on.
    const QList<int> nums = {1, 2, 7, 8, 1, 2, 3};
    // Sections may be given by name or by number: listening is 1, Grammar is 2 and the bare 3 is
    // itself.
    const QList<int> sections = {1, 1, 2, 2, 3, 3, 3};
    // Index into spec.materials for each task, -1 for none. Tasks 2 and 3 have -1 because the
    // Grammar section starts without the recording of the section before it; task 4 is back at 0
    // through the = line.
    const QList<int> materials = {0, 0, -1, -1, 0, 1, -1};
    // The Cyrillic г of task 2 stays as typed; the parser does not turn it into a Latin letter.
    const QStringList keys = {"B", "A", "г", "C", "D", "A", "B"};
    QCOMPARE(spec.tasks.size(), 7);
    for (int i = 0; i < spec.tasks.size(); ++i) {
        QCOMPARE(spec.tasks[i].num, nums[i]);
        QCOMPARE(spec.tasks[i].sectionId, PtdReference::sectionId(sections[i]));
        QCOMPARE(spec.tasks[i].material, materials[i]);
        QCOMPARE(spec.tasks[i].keyAnswer, keys[i]);
    }
    QCOMPARE(spec.tasks[1].id, QStringLiteral("4B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081"));
    QCOMPARE(spec.tasks[0].question, plainTextToRtf(QStringLiteral("Где живёт Айгуль?")));
    QCOMPARE(spec.tasks[0].answerB, plainTextToRtf(QStringLiteral("В Алматы")));
    // Null, not merely empty: an option that was not given must stay apart from one given as an
    // empty text, since the writer stores the first as NULL and the second as an empty value.
    QVERIFY(spec.tasks[0].answerC.isNull());
    QVERIFY(spec.tasks[0].questionEnding.isNull());
    // Indented lines go on with the value above: their indentation is dropped and they are joined
    // with \n. The blank line between the second and the third leaves no empty paragraph.
    QCOMPARE(spec.tasks[2].question, plainTextToRtf(QStringLiteral("Первая строка\nвторая строка\nтретья строка")));
    // A value that starts as RTF is taken over as it stands, not escaped as plain text.
    QCOMPARE(spec.tasks[2].answerA, QByteArray("{\\rtf1 raw}"));
    QCOMPARE(spec.tasks[2].answerE, plainTextToRtf(QStringLiteral("пятый")));
    QCOMPARE(spec.tasks[2].questionEnding, plainTextToRtf(QStringLiteral("The end.")));
    QCOMPARE(spec.tasks[3].question, readFile(m_dir + QStringLiteral("/question.rtf")));

    // A file saved on Windows (byte-order mark, CR LF) reads the same.
    const QString windows = QChar(0xFEFF) + QString::fromUtf8(kGood).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // The carriage returns must be gone from the questions too, above all from the one of three
    // lines, where a leftover \r would end up inside the RTF.
    const VariantSpec w = parseDescription(windows, m_dir);
    QCOMPARE(w.testName, spec.testName);
    QCOMPARE(w.tasks.size(), spec.tasks.size());
    for (int i = 0; i < w.tasks.size(); ++i) {
        QCOMPARE(w.tasks[i].question, spec.tasks[i].question);
        QCOMPARE(w.tasks[i].keyAnswer, spec.tasks[i].keyAnswer);
    }

    // Without an id line the test id comes from the name, the same every time.
    QString unnamed = QString::fromUtf8(kGood);
    // The text has to match the line in kGood exactly. If the two drift apart, nothing is removed
    // and the last check of this test fails, because both ids are then the given one.
    unnamed.remove(QStringLiteral("id: {1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081}\n"));
    const VariantSpec a = parseDescription(unnamed, m_dir), b = parseDescription(unnamed, m_dir);
    QVERIFY(!a.testId.isEmpty());
    QCOMPARE(a.testId, b.testId);
    QVERIFY(a.testId != spec.testId);
}

void TestPtdDescription::badDescriptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("test: T\nlevel: A1\nvariant: 1\nsection: 1\n"); // 4 lines
    const QString task = QStringLiteral("task:\nquestion: Q\nkey: A\n");              // 3 lines

    QTest::newRow("empty") << QString() << 1 << "must start with \"test: NAME\"";
    QTest::newRow("only comments") << "# nothing\n\n" << 1 << "must start with";
    QTest::newRow("level before test") << "\nlevel: A1\ntest: T\n" << 2 << "must start with";
    QTest::newRow("no colon") << head + "task\n" << 5 << "expected \"keyword: value\"";
    QTest::newRow("unknown keyword") << head + "tsak:\n" << 5 << "unknown keyword \"tsak\"";
    QTest::newRow("second test") << head + task + "test: U\n" << 8 << "only one test";
    QTest::newRow("test without name") << "test:\n" << 1 << "needs a name";
    QTest::newRow("unknown level") << "test: T\nlevel: Z9\n" << 2 << "unknown level \"Z9\" (A1, A2, B1, B2, C1";
    QTest::newRow("variant before level") << "test: T\nvariant: 1\n" << 2 << "needs a level first";
    QTest::newRow("variant without code") << "test: T\nlevel: A1\nvariant:\n" << 3 << "needs a code";
    QTest::newRow("unknown section") << "test: T\nlevel: A1\nvariant: 1\nsection: writing\n" << 4 << "unknown section \"writing\"";
    QTest::newRow("task before variant") << "test: T\nlevel: A1\nsection: 1\ntask:\n" << 4 << "needs a variant first";
    QTest::newRow("task before section") << "test: T\nlevel: A1\nvariant: 1\ntask:\n" << 4 << "needs a section first";
    QTest::newRow("task number not a number") << head + "task: 3a\n" << 5 << "whole number, not \"3a\"";
    QTest::newRow("option outside a task") << head + "a: x\n" << 5 << "\"a\" belongs to a task";
    QTest::newRow("option twice") << head + "task:\nquestion: Q\nb: x\nb: y\n" << 8 << "has \"b\" twice";
    QTest::newRow("task without key") << head + "task:\nquestion: Q\ntask:\nquestion: R\nkey: A\n" << 5 << "has no key answer";
    QTest::newRow("task without question at the end") << head + task + "task:\nkey: A\n" << 8 << "has no question";
    QTest::newRow("empty key") << head + "task:\nquestion: Q\nkey:\n" << 7 << "key answer is empty";
    QTest::newRow("variant without task") << head + "variant: 2\n" + task << 3 << "variant has no task";
    QTest::newRow("last variant without task") << head + task + "variant: 2\n" << 8 << "variant has no task";
    QTest::newRow("level without variant") << "test: T\nlevel: A1\nlevel: B1\n" << 2 << "level has no variant";
    QTest::newRow("test without level") << "test: T\nopened: T\n" << 1 << "no level";
    QTest::newRow("bad id") << head + "task:\nid: 12345\n" << 6 << "\"12345\" is no id";
    QTest::newRow("id after a section") << head + "id: 1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081\n" << 5 << "needs an object above it";
    QTest::newRow("id twice") << "test: T\nid: 1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081\nid: 2B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081\n"
                              << 3 << "id is given twice";
    QTest::newRow("same task id twice") << head + "task:\nid: 1B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081\nquestion: Q\nkey: A\n"
                                                  "task:\nid: {1b2c3d4e-5f60-4718-9a2b-3c4d5e6f7081}\n"
                                        << 10 << "used twice";
    QTest::newRow("bad date") << "test: T\ncreated: 01.12.2026\n" << 2 << "no date";
    QTest::newRow("created twice") << "test: T\ncreated: 2026-12-01\ncreated: 2026-12-02\n" << 3 << "given twice";
    QTest::newRow("opened not T or F") << "test: T\nopened: yes\n" << 2 << "T or F, not \"yes\"";
    QTest::newRow("unknown material kind") << head + "material: video @a.mp4\n" << 5 << "\"text\" or \"sound\", not \"video\"";
    QTest::newRow("material without content") << head + "material: text\n" << 5 << "needs its content";
    QTest::newRow("sound without file") << head + "material: sound beep\n" << 5 << "needs a file";
    QTest::newRow("missing sound file") << head + "material: sound @nosuch.mp3\n" << 5 << "cannot read";
    QTest::newRow("missing text file") << head + "task:\nquestion: @nosuch.txt\nkey: A\n" << 6 << "cannot read";
    QTest::newRow("unknown material id") << head + "material: =5B2C3D4E-5F60-4718-9A2B-3C4D5E6F7081\n" << 5 << "no earlier material";
    QTest::newRow("continuation with nothing above") << "test: T\n  more\n" << 2 << "indented line";
    QTest::newRow("continuation of a key") << head + "task:\nquestion: Q\nkey: A\n  B\n" << 8 << "indented line";
    QTest::newRow("continuation of a file") << head + "task:\nquestion: @q.txt\n  more\n" << 7 << "only a plain text";
}

void TestPtdDescription::badDescriptions()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, message);
    // A text that parses without an error reaches QFAIL. The catch takes PtdError alone, so an
    // exception of another type is not mistaken for a pass.
    try {
        parseDescription(text, m_dir);
        QFAIL("no error");
    } catch (const PtdError &e) {
        // message() is the bare reason and line() the number; text() puts the two together. The
        // rows give a part of the message, so its wording may change around that part.
        QVERIFY2(e.message().contains(message), qPrintable(e.text()));
        QCOMPARE(e.line(), line);
        QVERIFY(e.text().startsWith(QStringLiteral("line %1: ").arg(line)));
    }
}

void TestPtdDescription::ptdmakeProgram_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrPart");
    QTest::newRow("good") << QByteArray(kGood) << 0 << QString();
    QTest::newRow("bad line") << QByteArray("test: T\nlevel: A1\nvariant: 1\nsection: 9\n") << 1
                              << "in.txt: line 4: unknown section";
}

// The program writes the file only when the whole description is good, and leaves an
// earlier file alone otherwise.
void TestPtdDescription::ptdmakeProgram()
{
    QFETCH(QByteArray, description);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrPart);
    writeFile(m_dir + QStringLiteral("/in.txt"), description);
    const QString out = m_dir + QStringLiteral("/out.ptd");
    QFile::remove(out);
    // Both rows start from an out.ptd that holds the three bytes old: the bad row must find them
    // again, and the good row must replace them with a database.
    writeFile(out, "old");
    QProcess p;
    // The program runs in the parent folder of m_dir, so @talk.mp3 and the other files are found
    // only if names are resolved from the description's own folder and not from the working
    // directory.
    p.setWorkingDirectory(dbTestEnv().root());
    p.start(TestEnv::buildDir() + QStringLiteral("/ptdmake"), {m_dir + QStringLiteral("/in.txt"), out});
    // Also false when ptdmake could not be started, for instance because it has not been built.
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(err));
    QVERIFY2(err.contains(stderrPart), qPrintable(err));
    // Checked before the two outcomes part, since neither may leave the .writing file beside the
    // target.
    QVERIFY(!QFile::exists(out + QStringLiteral(".writing")));
    if (exitCode != 0) {
        QCOMPARE(readFile(out), QByteArray("old"));
        return;
    }
    // The bytes old are no database, so a successful query shows that the file was replaced. The
    // count is that of the tasks in kGood.
    FbDatabase db;
    db.attach(out);
    FbQuery q(db);
    q.execute(QStringLiteral("select count(*) from tbtesttask"));
    QCOMPARE(q.field(0).asInteger(), 7);
}

// The demo variant shipped in samples/: three sections, 15 to 25 tasks, one recording that
// decodes, one reading text, every task with four options and a key A to D.
void TestPtdDescription::demoVariant()
{
    const QString path = TestEnv::buildDir() + QStringLiteral("/samples/demo.ptd");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    FbDatabase db;
    db.attach(path);
    FbQuery q(db);

    // groupid is the section, so the distinct count gives the number of sections that have tasks.
    q.execute(QStringLiteral("select count(*), count(distinct groupid) from tbtesttask"));
    const int taskCount = q.field(0).asInteger();
    QVERIFY2(taskCount >= 15 && taskCount <= 25, qPrintable(QString::number(taskCount)));
    QCOMPARE(q.field(1).asInteger(), 3);
    // tbmaketoftask links tasks to variants. As many links as tasks is what a single variant
    // naming each of its tasks once gives.
    q.execute(QStringLiteral("select count(*) from tbmaketoftask"));
    QCOMPARE(q.field(0).asInteger(), taskCount);

    int sounds = 0, texts = 0;
    q.setSql(QStringLiteral("select contenttype, content from tbtestmaterial"));
    for (q.execute(); !q.eof(); q.next()) {
        if (q.field(0).asString() == QLatin1String("sound")) {
            ++sounds;
            Mp3In mp3;
            mp3.setData(q.field(1).asBytes());
            QVERIFY2(mp3.TotalTime() >= 5, qPrintable(mp3.lastError()));
        } else {
            QCOMPARE(q.field(0).asString(), QStringLiteral("text"));
            QVERIFY(q.field(1).asBytes().startsWith("{\\rtf1"));
            ++texts;
        }
    }
    QCOMPARE(sounds, 1);
    QVERIFY(texts >= 1);

    // The id is selected as text because the key answer is enciphered with it: KeyTextFromId()
    // makes the key text from the id, and DecipherBlob() needs it to get the letter back.
    q.setSql(QStringLiteral("select uuid_to_char(id), keyanswer, question, answera, answerb, answerc, answerd "
                            "from tbtesttask"));
    QSet<QString> letters;
    for (q.execute(); !q.eof(); q.next()) {
        const QString id = q.field(0).asString();
        const QString key = DecipherBlob(KeyTextFromId(id), q.field(1).asBytes());
        // The length has to be checked too: contains() alone would also accept AB, or a key that
        // came out empty.
        QVERIFY2(key.size() == 1 && QStringLiteral("ABCD").contains(key), qPrintable(id + QLatin1Char(' ') + key));
        letters << key;
        // Columns 2 to 6 are the question and the options A to D.
        for (int i = 2; i <= 6; ++i)
            QVERIFY2(!q.field(i).asBytes().isEmpty(), qPrintable(id));
    }
    QCOMPARE(letters.size(), 4); // the keys are spread over all options
}

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class; without
// it the meta-object code would be missing at link time.
DB_TEST_MAIN(TestPtdDescription)
#include "tst_ptddescription.moc"
