// The test model: assembly from a variant's rows, numbering, group lines, key letters,
// capacities and the scoring of a section.
#include "TestWinFixture.h"

#include "Application.h"
#include "MsgBox.h"
#include "PieGauge.h"
#include "testing/TestModel.h"
#include "audio/AudioOut.h"
#include "testing/unitMain.h"
#include "unitCrypt.h"

#include <QListWidget>
#include <QtTest>

namespace {

// Returns the group lines of a section as the window shows them. The list box number is one above
// the section number, so section 1 reads sListBox2; section must be 1 to 3.
QStringList listLines(int section)
{
    static const char *const names[] = {"sListBox2", "sListBox3", "sListBox4"};
    auto *list = formMain->findChild<QListWidget *>(QLatin1String(names[section - 1]));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void showTest()
{
    TestWinFixture::instance().loadVariant();
    // Runs the window's show handler directly, without show(). The variant's lists must have been
    // loaded first.
    formMain->FormShow();
}

// Builds a group from key texts, taking the first character of each and a blank for an empty one,
// as in {"", "A"} to blank and A. task() counts from 1 and the list from 0, hence keys[t - 1].
TTaskGroup groupOf(const QStringList &keys)
{
    TTaskGroup g;
    g.TaskCount = int(keys.size());
    for (int t = 1; t <= g.TaskCount; ++t)
        g.task(t).KeyLetter = keys[t - 1].isEmpty() ? QChar(u' ') : keys[t - 1].at(0);
    return g;
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TstTestModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestWinFixture::instance().init(); }
    void cleanupTestCase() { TestWinFixture::instance().cleanup(); }
    void init() { TestWinFixture::instance().newVariant(); }
    void cleanup()
    {
        // Stops timers that a test may have left running, so that no tick falls into the next one.
        formMain->Timer1->stop();
        formMain->Timer2->stop();
    }

    void assembly_data();
    void assembly();
    void keyLetters();
    void keyTextFromTrimmedUpperCaseId_data();
    void keyTextFromTrimmedUpperCaseId();
    void materialIdsIgnoreBracesOnly_data();
    void materialIdsIgnoreBracesOnly();
    void capacities();
    void secondTestStartsAfresh();
    void score_data();
    void score();
};

// Each task: section, material label ("" none) in task-number order.
void TstTestModel::assembly_data()
{
    QTest::addColumn<QStringList>("tasks");   // "section:label"
    QTest::addColumn<QStringList>("lines1");
    QTest::addColumn<QStringList>("lines2");
    QTest::addColumn<QStringList>("lines3");
    QTest::addColumn<QList<int>>("counts");

    // Tasks 1 and 3 share M and form the first group; task 2 has no material and forms the second.
    // Numbers follow the groups and not the rows, so the third row becomes number 2 and the second
    // row number 3.
    QTest::newRow("material, none, same material") << QStringList{"1:M", "1:", "1:M"} << QStringList{" 1, 2", " 3"}
                                                   << QStringList{} << QStringList{} << QList<int>{3, 0, 0};
    // Having no material is not a shared material: such tasks are not joined, and each gets a line
    // of its own.
    QTest::newRow("two tasks without material") << QStringList{"1:", "1:"} << QStringList{" 1", " 2"} << QStringList{}
                                                << QStringList{} << QList<int>{2, 0, 0};
    // Groups do not reach across sections. M appears in three sections and makes a group in each,
    // and the numbers start again from 1.
    QTest::newRow("one material in two sections") << QStringList{"1:M", "1:N", "2:M", "3:M"} << QStringList{" 1", " 2"}
                                                  << QStringList{" 1"} << QStringList{" 1"} << QList<int>{2, 1, 1};
    // Sections are the variant's section rows in code order: without a row for the second
    // code, the third code's tasks become the second section and the third stays empty.
    QTest::newRow("two section rows") << QStringList{"1:", "3:K", "3:K"} << QStringList{" 1"} << QStringList{" 1, 2"}
                                      << QStringList{} << QList<int>{1, 2, 0};
    QStringList thirty;
    QString line;
    for (int i = 1; i <= 30; ++i)
        thirty << QStringLiteral("2:M");
    // Each step adds a comma, a blank and a number; mid(1) below drops the first comma and leaves
    // " 1, 2" and so on up to 24, the form of a group line.
    for (int i = 1; i <= 24; ++i)
        line += QStringLiteral(", %1").arg(i);
    // A group takes 24 tasks, so the last six are dropped and no second group is opened. The tasks
    // are of section 2 but appear in the first list, because the variant has no row for the first
    // code.
    QTest::newRow("30 tasks of one material") << thirty << QStringList{line.mid(1)} << QStringList{} << QStringList{}
                                              << QList<int>{24, 0, 0};
}

void TstTestModel::assembly()
{
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, lines1);
    QFETCH(QStringList, lines2);
    QFETCH(QStringList, lines3);
    QFETCH(QList<int>, counts);
    TestWinFixture &f = TestWinFixture::instance();
    // Maps a label to the id of its material, so tasks with the same label share one row.
    QHash<QString, QString> materials;
    int num = 0;
    for (const QString &t : tasks) {
        // "1:M" splits into section 1 and label M; "1:" gives an empty label, which is never put
        // into the map, so the task is added without a material.
        const int section = t.section(u':', 0, 0).toInt();
        const QString label = t.section(u':', 1);
        if (!label.isEmpty() && !materials.contains(label))
            materials[label] = f.addMaterial(QStringLiteral("text"), TestWinFixture::rtf(QStringLiteral("Material ") + label));
        // num runs on over all sections, so the numbers stored differ from those the model gives
        // out within a section.
        f.addTask(section, ++num, materials.value(label), QStringLiteral("A"));
    }
    // Makes the start message the first box in the list that is checked below.
    MsgBox::clearShown();
    showTest();

    QCOMPARE(listLines(1), lines1);
    QCOMPARE(listLines(2), lines2);
    QCOMPARE(listLines(3), lines3);
    const int total = counts[0] + counts[1] + counts[2];
    for (int s = 1; s <= 3; ++s)
        QCOMPARE(Section(s).taskCount(), counts[s - 1]);
    // The time for the whole test is 60 s per task plus 600 s, so three tasks give 780.
    QCOMPARE(formMain->findChild<PieGauge *>(QStringLiteral("sGauge2"))->maximum(), total * 60 + 600);
    QCOMPARE(AnsweredCount, 0);
    QCOMPARE(UnansweredCount, total);
    // The start message names the total first, then the sections.
    QVERIFY(!MsgBox::shown().isEmpty());
    QVERIFY2(MsgBox::shown().first().text.contains(QString::number(total)), qPrintable(MsgBox::shown().first().text));
    // Numbers run 1.. within each section in group order; every group has 60 s per task.
    for (int s = 1; s <= 3; ++s) {
        // Starts again for each section but not for each group: groups of 2 and 1 tasks carry the
        // numbers 1, 2 and 3.
        int n = 0;
        for (int g = 1; g <= Section(s).TaskGroupsCount; ++g) {
            QCOMPARE(Section(s).group(g).TimeMax, 60 * Section(s).group(g).TaskCount);
            for (int t = 1; t <= Section(s).group(g).TaskCount; ++t)
                QCOMPARE(Section(s).group(g).task(t).Number, ++n);
        }
    }
}

void TstTestModel::keyLetters()
{
    TestWinFixture &f = TestWinFixture::instance();
    const QString sound = f.addMaterial(QStringLiteral("sound"), QByteArray("x"));
    f.addTask(1, 1, QString(), QStringLiteral("Bravo"));
    f.addTask(1, 2, QString(), QString());
    f.addTask(1, 3, QString(), QStringLiteral("c"));
    f.addTask(1, 4, QString(), QStringLiteral("\u0410"));
    f.addTask(2, 1, sound, QStringLiteral("D"));
    MsgBox::setNextAnswer(QMessageBox::Ok);
    // Keep the recording from playing: the model alone is under test here.
    f.loadVariant();
    formMain->FormShow();
    formMain->DSAudioOut1->Stop();
    // The four tasks have no material, so each is the first task of its own group.
    const QString letters = QString(Section(1).group(1).task(1).KeyLetter) + Section(1).group(2).task(1).KeyLetter
        + Section(1).group(3).task(1).KeyLetter + Section(1).group(4).task(1).KeyLetter;
    // Only the first character of a key is kept, with its case and alphabet: Bravo gives B, an
    // empty key a blank, c stays small and the Cyrillic letter stays Cyrillic.
    QCOMPARE(letters, QStringLiteral("B c\u0410"));
    QCOMPARE(Section(2).group(1).Kind, QStringLiteral("sound"));
    QVERIFY(!Section(2).group(1).AudioPlayed);
    // The flag starts as true for a group with nothing to play, and as false for a sound group
    // that has not been heard.
    QVERIFY(Section(1).group(1).AudioPlayed);
    QVERIFY(Section(1).group(1).MaterialId.isEmpty());
    QVERIFY(Section(1).group(1).Kind.isEmpty());
}

void TstTestModel::keyTextFromTrimmedUpperCaseId_data()
{
    QTest::addColumn<QString>("givenId");
    const QString id = QStringLiteral("1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D");
    QTest::newRow("as stored") << id;
    QTest::newRow("lower case") << id.toLower();
    QTest::newRow("blanks around") << QStringLiteral("  ") + id + QStringLiteral(" ");
}

void TstTestModel::keyTextFromTrimmedUpperCaseId()
{
    QFETCH(QString, givenId);
    const QString id = QStringLiteral("1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D");
    // Enciphered under the plain id and deciphered below under the given one, so "C" comes back
    // only if blanks and letter case do not change the key.
    const QByteArray blob = EncipherToBlob(KeyTextFromId(id), QStringLiteral("C"));
    QCOMPARE(DecipherKeyAnswer(givenId, blob), QStringLiteral("C"));
    // A task without a key has an empty blob, which must give an empty text and not an error.
    QCOMPARE(DecipherKeyAnswer(givenId, QByteArray()), QString());
}

void TstTestModel::materialIdsIgnoreBracesOnly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("found");
    QTest::newRow("same") << "AB-1" << "AB-1" << true;
    QTest::newRow("braces on the stored one") << "{AB-1}" << "AB-1" << true;
    QTest::newRow("braces on the sought one") << "AB-1" << "{AB-1}" << true;
    QTest::newRow("letter case counts") << "AB-1" << "ab-1" << false;
    QTest::newRow("other id") << "AB-1" << "AB-2" << false;
}

void TstTestModel::materialIdsIgnoreBracesOnly()
{
    QFETCH(QString, stored);
    QFETCH(QString, sought);
    QFETCH(bool, found);
    TTaskBigGroups section;
    // A group without a material goes in first, so the search has to pass over it and the match is
    // group 2, counted from 1.
    QVERIFY(AddTaskGroup(section, QString(), QString()));
    QVERIFY(AddTaskGroup(section, stored, QStringLiteral("text")));
    int g = 0;
    QCOMPARE(FindGroupByMaterial(section, sought, g), found);
    // The index is checked only for a match; its value after a failed search is left open.
    if (found)
        QCOMPARE(g, 2);
}

void TstTestModel::capacities()
{
    static TTaskBigGroups section;   // large: kept off the stack
    // A static object keeps its contents between calls, so the count is set before groups are
    // added.
    section.TaskGroupsCount = 0;
    for (int g = 1; g <= MaxGroupsPerSection; ++g)
        QVERIFY(AddTaskGroup(section, QStringLiteral("M%1").arg(g), QStringLiteral("text")));
    // A full section refuses the group by returning false and keeps its count.
    QVERIFY(!AddTaskGroup(section, QStringLiteral("M151"), QStringLiteral("text")));
    QCOMPARE(section.TaskGroupsCount, MaxGroupsPerSection);
    for (int t = 1; t <= 30; ++t)
        AddTask(section, QStringLiteral("T%1").arg(t), QStringLiteral("A"), 1);
    // Tasks beyond the capacity are ignored without an error: of the 30 added the first 24 stay,
    // the last of them T24.
    QCOMPARE(section.group(1).TaskCount, MaxTasksPerGroup);
    QCOMPARE(section.group(1).task(24).Id, QStringLiteral("T24"));
    // Fields are cut to their width; the sound rule reads the whole content type.
    QVERIFY(AddTaskGroup(section = TTaskBigGroups(), QString(40, u'X'), QStringLiteral("sounds")));
    // The id given has 40 characters and is cut to 38.
    QCOMPARE(section.group(1).MaterialId.size(), 38);
    QCOMPARE(section.group(1).Kind, QStringLiteral("sound"));
    // The stored kind was cut from "sounds" to "sound", yet the group does not count as a
    // recording. A rule that read the cut field would give false here.
    QVERIFY(section.group(1).AudioPlayed);
}

void TstTestModel::secondTestStartsAfresh()
{
    TestWinFixture &f = TestWinFixture::instance();
    f.addTask(1, 1, QString(), QStringLiteral("A"));
    f.addTask(1, 2, QString(), QStringLiteral("A"));
    showTest();
    Section(1).group(1).task(1).Answer = 2;
    // The answer was set in the model without a click, so the counters have to be brought up to
    // date by hand.
    RecountAnswers();
    f.now += 5000;
    formMain->Timer2Timer();
    QCOMPARE(formMain->findChild<PieGauge *>(QStringLiteral("sGauge2"))->progress(), 5);

    f.newVariant();
    f.addTask(2, 1, QString(), QStringLiteral("B"));
    showTest();
    // The new variant has tasks for the second code alone, so that code becomes section 1 and
    // nothing of the first test's two groups remains.
    QCOMPARE(Section(1).TaskGroupsCount, 1);
    QCOMPARE(Section(1).group(1).task(1).Answer, -1);
    QCOMPARE(Section(2).TaskGroupsCount, 0);
    QCOMPARE(AnsweredCount, 0);
    QCOMPARE(UnansweredCount, 1);
    auto *gauge = formMain->findChild<PieGauge *>(QStringLiteral("sGauge2"));
    // The clock still stands at five seconds, so a progress of 0 shows that the start time was
    // taken anew. The maximum is 1 * 60 + 600 = 660.
    QCOMPARE(gauge->progress(), 0);
    QCOMPARE(gauge->maximum(), 660);
}

// Groups of one section: keys per task, answers per task (-1 none), in group order.
void TstTestModel::score_data()
{
    QTest::addColumn<QList<QStringList>>("keys");
    QTest::addColumn<QList<QList<int>>>("answers");
    QTest::addColumn<QString>("answerString");
    QTest::addColumn<QString>("keyString");
    QTest::addColumn<int>("score");

    // Answers ABC AADD against keys ABCDABCD: places 1, 2, 3, 5 and 8 match. Place 4 is
    // unanswered, and places 6 and 7 differ, which gives 5.
    QTest::newRow("groups of 2, 5 and 1 tasks in number order")
        << QList<QStringList>{{"A", "B"}, {"C", "D", "A", "B", "C"}, {"D"}}
        << QList<QList<int>>{{0, 1}, {2, -1, 0, 0, 3}, {3}} << QStringLiteral("ABC AADD")
        << QStringLiteral("ABCDABCD") << 5;
    // The first place is blank in both strings, so a plain comparison of the letters would count
    // it; an unanswered task must be ruled out first.
    QTest::newRow("unanswered never scores, also against a blank key")
        << QList<QStringList>{{"", "A"}} << QList<QList<int>>{{-1, -1}} << QStringLiteral("  ") << QStringLiteral(" A") << 0;
    QTest::newRow("answer against a blank key") << QList<QStringList>{{""}} << QList<QList<int>>{{0}} << QStringLiteral("A")
                                                << QStringLiteral(" ") << 0;
    // The second key is the Cyrillic letter that looks like a Latin A. The comparison is by
    // character code, so only the third task scores.
    QTest::newRow("lower-case and Cyrillic keys never match")
        << QList<QStringList>{{"a", "\u0410", "A"}} << QList<QList<int>>{{0, 0, 0}} << QStringLiteral("AAA")
        << QStringLiteral("a\u0410A") << 1;
    // With no groups the loops in score() do not run, and an empty section is scored.
    QTest::newRow("empty section") << QList<QStringList>{} << QList<QList<int>>{} << QString() << QString() << 0;
}

void TstTestModel::score()
{
    QFETCH(QList<QStringList>, keys);
    QFETCH(QList<QList<int>>, answers);
    QFETCH(QString, answerString);
    QFETCH(QString, keyString);
    QFETCH(int, score);
    static TTaskBigGroups section;
    // The static object still holds the groups of the previous data row, so it is cleared before
    // it is filled.
    section = TTaskBigGroups();
    int n = 0;
    for (int g = 0; g < keys.size(); ++g) {
        section.TaskGroups[g] = groupOf(keys[g]);
        for (int t = 1; t <= section.TaskGroups[g].TaskCount; ++t) {
            // Numbers run on across the groups: groups of 2, 5 and 1 tasks get 1 to 8, the order
            // in which the expected strings are written.
            section.TaskGroups[g].task(t).Number = ++n;
            section.TaskGroups[g].task(t).Answer = answers[g][t - 1];
        }
        section.TaskGroupsCount = g + 1;
    }
    const SectionScore r = ScoreSection(section);
    QCOMPARE(r.answers, answerString);
    QCOMPARE(r.keys, keyString);
    QCOMPARE(r.score, score);
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
TESTWIN_MAIN(TstTestModel)
#include "tst_testmodel.moc"
