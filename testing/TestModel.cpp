/*
 * Builds the test in the global Sections from two datasets, then numbers, counts and scores it.
 * ReadSections sorts the task rows into groups through FindGroupByMaterial, AddTaskGroup and
 * AddTask. NumberSections has to run next, since new tasks carry number 0 and taskCount relies on
 * the numbers. RecountAnswers must be called again after an answer changes, while ScoreSection
 * works from the answers directly and needs no counters.
 */
#include "TestModel.h"

#include "db/FbDataSet.h"
#include "unitCrypt.h"

TTaskBigGroups Sections[MaxSections];
int CurrentSection = 1;
int AnsweredCount = 0;
int UnansweredCount = 0;

namespace {

constexpr int MaxIdLength = 38;
// "sound" just fits; a smaller limit would cut it and break the comparisons made with Kind.
constexpr int MaxKindLength = 5;

// Lets "{X}" and "X" count as the same id; letter case still matters.
QString withoutBraces(QString s)
{
    s.remove(u'{');
    s.remove(u'}');
    return s;
}

} // namespace

// A group with no tasks counts as complete.
bool TTaskGroup::complete() const
{
    for (int t = 1; t <= TaskCount; ++t)
        if (task(t).Answer < 0)
            return false;
    return true;
}

int TTaskBigGroups::taskCount() const
{
    if (TaskGroupsCount <= 0)
        return 0;
    // Numbers run through the whole section, so the last one is the count: groups of 2 and 3 tasks
    // end at 5. Before NumberSections it is 0.
    const TTaskGroup &last = group(TaskGroupsCount);
    return last.TaskCount > 0 ? last.task(last.TaskCount).Number : 0;
}

TTaskBigGroups &Section(int s) { return Sections[s - 1]; }

// The first match wins; groupIndex is left untouched when nothing matches.
bool FindGroupByMaterial(const TTaskBigGroups &section, const QString &materialId, int &groupIndex)
{
    const QString wanted = withoutBraces(materialId);
    for (int g = 1; g <= section.TaskGroupsCount; ++g) {
        if (withoutBraces(section.group(g).MaterialId) == wanted) {
            groupIndex = g;
            return true;
        }
    }
    return false;
}

void AddTask(TTaskBigGroups &section, const QString &taskId, const QString &keyAnswer, int groupIndex)
{
    TTaskGroup &g = section.group(groupIndex);
    // A 25th task of a group is dropped without any signal to the caller.
    if (g.TaskCount >= MaxTasksPerGroup)
        return;
    ++g.TaskCount;
    TTaskItem &t = g.task(g.TaskCount);
    t.Id = taskId.left(MaxIdLength);
    // The added space guarantees a first character: an empty key gives a space, "B" gives B.
    t.KeyLetter = (keyAnswer + u' ').at(0);
    t.Number = 0;
    t.Answer = -1;
}

bool AddTaskGroup(TTaskBigGroups &section, const QString &materialId, const QString &contentType)
{
    if (section.TaskGroupsCount >= MaxGroupsPerSection)
        return false;
    // The slot may hold a group of an earlier test, so its fields are all set again; old tasks are
    // hidden by the zero count and overwritten by AddTask.
    ++section.TaskGroupsCount;
    TTaskGroup &g = section.group(section.TaskGroupsCount);
    g.TaskCount = 0;
    g.TimeSpent = 0;
    g.SpentMs = 0;
    g.AudioPlayed = contentType != QLatin1String("sound");
    g.MaterialId = materialId.left(MaxIdLength);
    g.Kind = contentType.left(MaxKindLength);
    g.TimeMax = SecondsPerTask;
    return true;
}

QString DecipherKeyAnswer(const QString &taskId, const QByteArray &blob)
{
    QString key = BlobToText(blob);
    // A key answer that cannot be deciphered stays as read.
    CryptString(KeyTextFromId(taskId.trimmed().toUpper()), key, key, false);
    return key;
}

void ReadSections(FbDataSet &groups, FbDataSet &tasks)
{
    for (TTaskBigGroups &s : Sections) {
        s.TaskGroupsCount = 0;
        s.CurrentTaskGroup = 1;
    }
    int filled = 0;
    for (groups.first(); !groups.isEmpty() && !groups.eof() && filled < MaxSections; groups.next()) {
        // Sections are filled by row position, and one without tasks still takes its place. Group
        // rows after the third are ignored.
        TTaskBigGroups &section = Sections[filled++];
        const QString groupId = groups.fieldByName(QStringLiteral("ID")).asString();
        const int idField = tasks.fieldIndex(QStringLiteral("id"));
        const int groupField = tasks.fieldIndex(QStringLiteral("groupid"));
        if (idField < 0 || groupField < 0)
            tasks.fieldByName(idField < 0 ? QStringLiteral("id") : QStringLiteral("groupid")); // throws
        // The rows of this section, in the task dataset's order (task number).
        for (int r = 0; r < tasks.recordCount(); ++r) {
            // Compared without moving the dataset's current row; setRow is needed before the field
            // reads below.
            if (tasks.valueAt(r, groupField).toString() != groupId)
                continue;
            tasks.setRow(r);
            const QString taskId = tasks.field(idField).asString();
            const QString key = DecipherKeyAnswer(taskId, tasks.fieldByName(QStringLiteral("keyanswer")).asBytes());
            FbField &material = tasks.fieldByName(QStringLiteral("testmaterialid"));
            int g = 0;
            // A task without material gets a group of its own, while tasks sharing one are
            // gathered even when not adjacent. Rows with M, none, M give group 1 with the first
            // and third task and group 2 with the second, so the third row is later numbered 2.
            if (material.isNull()) {
                if (!AddTaskGroup(section, QString(), QString()))
                    continue;
                g = section.TaskGroupsCount;
            } else if (!FindGroupByMaterial(section, material.asString(), g)) {
                if (!AddTaskGroup(section, material.asString(),
                                  tasks.fieldByName(QStringLiteral("contenttype")).asString()))
                    continue;
                g = section.TaskGroupsCount;
            }
            AddTask(section, taskId, key, g);
        }
    }
}

// Wipes all answers and spent times, so it belongs before the test starts.
void NumberSections(QStringList lines[MaxSections])
{
    for (int s = 0; s < MaxSections; ++s) {
        TTaskBigGroups &section = Sections[s];
        lines[s].clear();
        int counter = 0;
        for (int g = 1; g <= section.TaskGroupsCount; ++g) {
            TTaskGroup &group = section.group(g);
            QString line;
            for (int t = 1; t <= group.TaskCount; ++t) {
                TTaskItem &task = group.task(t);
                task.Number = ++counter;
                task.Answer = -1;
                line += QStringLiteral(", ") + QString::number(counter);
            }
            // Drops only the leading comma: ", 1, 2" becomes " 1, 2".
            lines[s] << line.mid(1);
            group.TimeMax = SecondsPerTask * group.TaskCount;
            group.TimeSpent = 0;
            group.SpentMs = 0;
        }
    }
}

void RecountAnswers()
{
    AnsweredCount = 0;
    UnansweredCount = 0;
    for (const TTaskBigGroups &section : Sections)
        for (int g = 1; g <= section.TaskGroupsCount; ++g)
            for (int t = 1; t <= section.group(g).TaskCount; ++t)
                ++(section.group(g).task(t).Answer >= 0 ? AnsweredCount : UnansweredCount);
}

SectionScore ScoreSection(const TTaskBigGroups &section)
{
    static const QChar letters[] = {u'A', u'B', u'C', u'D'};
    SectionScore r;
    for (int g = 1; g <= section.TaskGroupsCount; ++g) {
        const TTaskGroup &group = section.group(g);
        for (int t = 1; t <= group.TaskCount; ++t) {
            const TTaskItem &task = group.task(t);
            // The range check also guards the index into letters. Answers 0, -1, 2 with keys A, B,
            // D give "A C", "ABD" and score 1; the blank keeps both strings aligned.
            const bool answered = task.Answer >= 0 && task.Answer <= 3;
            const QChar a = answered ? letters[task.Answer] : QChar(u' ');
            r.answers += a;
            r.keys += task.KeyLetter;
            // An unanswered task never scores, also when its key is blank.
            if (answered && a == task.KeyLetter)
                ++r.score;
        }
    }
    return r;
}
