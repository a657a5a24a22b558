#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A test variant file described in memory: one test with its variant groups (one per
// level), their variants, the tasks the variants are made of and the shared materials.
// Ids are 36-character GUID texts; an empty id is filled in by assignPtdIds (writePtd does
// that on its own copy). Objects refer to each other by index into the variant's lists.

// A shared material: a text or a recording that several tasks refer to.
struct PtdMaterial
{
    QString id;
    QString contentType = QStringLiteral("text"); // "text" (RTF) or "sound" (MP3)
    QByteArray content;                           // the RTF text or the MP3 bytes
};

// One task. The RTF fragments are stored as they stand; a null QByteArray is stored as
// SQL NULL, an empty non-null one as an empty blob.
struct PtdTask
{
    QString id;
    int num = 0;                 // number within its section (tbtesttask.num)
    QString sectionId;           // the section (tbgroup.id), see PtdReference
    int material = -1;           // index into VariantSpec::materials, -1 for none
    QString keyAnswer;           // plain text; its first character is the key letter
    // When set, stored in place of the enciphered keyAnswer exactly as given (a null
    // QByteArray is SQL NULL): for data that was never enciphered or is broken on purpose.
    std::optional<QByteArray> keyAnswerBlob;
    QByteArray question;
    QByteArray answerA, answerB, answerC, answerD;
    QByteArray answerE;          // a fifth option, stored but never shown
    QByteArray questionEnding;   // shown after the options
};

// One variant: a fixed set of tasks under a code.
struct PtdVariant
{
    QString id;
    QString code;
    QList<int> tasks;            // indexes into VariantSpec::tasks
};

// The variants of one level of the test (a tbmaketingroup row).
struct PtdVariantGroup
{
    QString id;
    QString levelId;             // tblevel.id, see PtdReference
    QList<PtdVariant> variants;
};

struct VariantSpec
{
    QString testId;
    QString testName;            // " (local)" in it marks a trial test
    QDateTime created;           // invalid: the time of writing
    QString opened = QStringLiteral("T");
    // The stored tbtest.maketingroupids text; unset: the group ids, each in braces and
    // apostrophes, joined by ", " ("'{id1}', '{id2}'").
    std::optional<QString> maketInGroupIds;
    QList<PtdVariantGroup> groups;
    QList<PtdTask> tasks;
    QList<PtdMaterial> materials;
};
