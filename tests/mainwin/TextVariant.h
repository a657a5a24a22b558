#pragma once
// A small test for main-window tests that load a variant straight into the program database:
// tasks in every section, each on one text material except in section 2 (tasks without
// material), key answer A, level A1, one variant holding every task in order.
#include "PtdReference.h"
#include "PtdWriter.h"
#include "RtfText.h"
#include "testing/TestModel.h"

#include <QString>

namespace fixture {

inline const QString kTextMaket = QStringLiteral("44444444-0000-4000-8000-000000000001");
inline const QString kTextTest = QStringLiteral("44444444-0000-4000-8000-000000000002");

// The words of the test: its name, the material's text, the question (%1 stands for the
// section, %2 for the task's number in it) and the text of every answer.
struct TextVariantWords
{
    QString testName;
    QString material;
    QString question;
    QString answer;
};

inline VariantSpec textVariant(const TextVariantWords &words, int tasksPerSection)
{
    VariantSpec spec;
    spec.testId = kTextTest;
    spec.testName = words.testName;
    PtdMaterial text;
    text.content = plainTextToRtf(words.material);
    spec.materials = {text};
    QList<int> all;
    for (int s = 1; s <= MaxSections; ++s)
        for (int n = 1; n <= tasksPerSection; ++n) {
            PtdTask t;
            t.num = n;
            t.sectionId = PtdReference::sectionId(s);
            t.material = s == 2 ? -1 : 0;
            t.keyAnswer = QStringLiteral("A");
            t.question = plainTextToRtf(QString(words.question)
                                            .replace(QLatin1String("%1"), QString::number(s))
                                            .replace(QLatin1String("%2"), QString::number(n)));
            t.answerA = t.answerB = t.answerC = t.answerD = plainTextToRtf(words.answer);
            all << int(spec.tasks.size());
            spec.tasks.append(t);
        }
    PtdVariantGroup group;
    group.levelId = PtdReference::levelId(QStringLiteral("A1"));
    group.variants = {PtdVariant{kTextMaket, QStringLiteral("1"), all}};
    spec.groups = {group};
    assignPtdIds(spec);
    return spec;
}

} // namespace fixture
