#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

class FbDataSet;

// The test held in memory while the test window runs: three sections, each a list of task
// groups, each group one shared material (or none) with the tasks that refer to it.
// Capacities are fixed: tasks beyond them are left out of the test.
constexpr int MaxSections = 3;
constexpr int MaxGroupsPerSection = 150;
constexpr int MaxTasksPerGroup = 24;
constexpr int SecondsPerTask = 60;
constexpr int ExtraTestSeconds = 600;

struct TTaskItem
{
    int Number = 0;          // shown to the examinee: 1, 2, ... within a section
    QString Id;              // the task's id text (at most 38 characters)
    int Answer = -1;         // -1 none, 0..3 for A..D
    QChar KeyLetter = u' ';  // first character of the deciphered key answer, space when empty
};

struct TTaskGroup
{
    QString MaterialId;      // empty for a group without material (at most 38 characters)
    QString Kind;            // "text", "sound" or empty (at most 5 characters)
    int TaskCount = 0;
    int TimeMax = SecondsPerTask;  // recommended seconds: 60 per task once assembled
    int TimeSpent = 0;       // whole seconds counted on the group clock
    qint64 SpentMs = 0;      // the same in milliseconds (TimeSpent is its whole seconds)
    bool AudioPlayed = true; // the group clock may run: no recording, or it has played
    TTaskItem Tasks[MaxTasksPerGroup];

    TTaskItem &task(int t) { return Tasks[t - 1]; }           // 1-based
    const TTaskItem &task(int t) const { return Tasks[t - 1]; }
    bool complete() const;
};

struct TTaskBigGroups
{
    TTaskGroup TaskGroups[MaxGroupsPerSection];
    int TaskGroupsCount = 0;
    int CurrentTaskGroup = 1;  // 1-based index of the group on screen

    TTaskGroup &group(int g) { return TaskGroups[g - 1]; }     // 1-based
    const TTaskGroup &group(int g) const { return TaskGroups[g - 1]; }
    bool hasGroup(int g) const { return g >= 1 && g <= TaskGroupsCount; }
    // Tasks of the section: the number of its last task, 0 when empty.
    int taskCount() const;
};

// The model: Sections[0..2] are sections 1..3 (listening, lexicon and grammar, reading).
extern TTaskBigGroups Sections[MaxSections];
extern int CurrentSection;
extern int AnsweredCount;
extern int UnansweredCount;

// Section s, 1-based.
TTaskBigGroups &Section(int s);

bool FindGroupByMaterial(const TTaskBigGroups &section, const QString &materialId, int &groupIndex);
void AddTask(TTaskBigGroups &section, const QString &taskId, const QString &keyAnswer, int groupIndex);
// Opens a new last group; returns false (and opens nothing) when the section is full.
bool AddTaskGroup(TTaskBigGroups &section, const QString &materialId, const QString &contentType);

// The key answer of a task row: the blob deciphered with the key text of the task's id
// (trimmed, in capitals).
QString DecipherKeyAnswer(const QString &taskId, const QByteArray &blob);

// Empties the three sections and reads them from the group rows and the task rows of the
// chosen variant (the tasks of a section in task-number order).
void ReadSections(FbDataSet &groups, FbDataSet &tasks);
// Numbers the tasks of every section, sets every answer to none and every group's
// recommended time; gives per section the lines of its group list (" 1, 2, 3").
void NumberSections(QStringList lines[MaxSections]);
// Recounts AnsweredCount and UnansweredCount over all sections.
void RecountAnswers();

// The answer string, key string and score of a section: one character per task in number
// order; a task scores when it is answered and its answer letter is its key letter.
struct SectionScore
{
    QString answers;
    QString keys;
    int score = 0;
};
SectionScore ScoreSection(const TTaskBigGroups &section);
