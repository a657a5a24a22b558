// The analysis fields of the analysis dataset: each result's answers and keys deciphered and
// its sections recounted.
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"

#include <QLocale>

namespace {

// count * 100 / total with two decimals, a half rounded up, as "##0.00 %" with the
// system's decimal separator. Integer arithmetic only, so 2 of 3 is 66.67 and 1 of 8 is
// 12.50 exactly. A section without tasks shows 0.00 %.
QString Percentage(qint64 count, qint64 total)
{
    const qint64 hundredths = total > 0 ? (count * 20000 + total) / (2 * total) : 0;
    static const QString point = QLocale::system().decimalPoint();
    const qint64 fraction = hundredths % 100;
    return QString::number(hundredths / 100) + point + QLatin1Char(char('0' + fraction / 10)) +
           QLatin1Char(char('0' + fraction % 10)) + QStringLiteral(" %");
}

// The task count of a section, or its default when the result was stored without one.
int TaskCount(FbDataSet &ds, const QString &field, int fallback)
{
    FbField &f = ds.fieldByName(field);
    return f.isNull() ? fallback : f.asInteger();
}

// The field names of the three sections.
struct SectionFields
{
    QString answers, keys, answersDec, keysDec, analysis, ball, percentage;
};

const SectionFields &Section(int s)
{
    static const SectionFields fields[3] = {
        {"ANSWERS1", "KEYANS1", "ANS1DEC", "KEY1DEC", "ANALIZ1", "BALL1", "BALLPRO1"},
        {"ANSWERS2", "KEYANS2", "ANS2DEC", "KEY2DEC", "ANALIZ2", "BALL2", "BALLPRO2"},
        {"ANSWERS3", "KEYANS3", "ANS3DEC", "KEY3DEC", "ANALIZ3", "BALL3", "BALLPRO3"},
    };
    return fields[s];
}

} // namespace

void TdtmdFireBird::fbtbProcessCalcFields(FbDataSet &ds)
{
    const int counts[3] = {TaskCount(ds, QStringLiteral("ASKCNT1"), 15), TaskCount(ds, QStringLiteral("ASKCNT2"), 20),
                           TaskCount(ds, QStringLiteral("ASKCNT3"), 15)};
    const QString key = KeyTextFromId(ds.fieldByName(QStringLiteral("MEMBERID")).asString());
    int all = 0;
    for (int s = 0; s < 3; ++s) {
        const SectionFields &f = Section(s);
        const QString answers = DecipherBlob(key, ds.fieldByName(f.answers).asBytes());
        const QString keys = DecipherBlob(key, ds.fieldByName(f.keys).asBytes());
        ds.fieldByName(f.answersDec).setValue(answers);
        ds.fieldByName(f.keysDec).setValue(keys);

        // Positions past the end of either string hold a blank, which matches nothing, so
        // only the common length is compared; the analysis text is built no longer than its
        // field holds.
        const int total = qMax(counts[s], 0);
        FbField &analysisField = ds.fieldByName(f.analysis);
        const int shown = analysisField.width() > 0 ? qMin(total, analysisField.width()) : total;
        QString analysis(shown, QLatin1Char('0'));
        const qsizetype compared = qMin<qsizetype>(total, qMin(answers.size(), keys.size()));
        int count = 0;
        for (qsizetype i = 0; i < compared; ++i) {
            if (SameAnswerLetter(answers.at(i), keys.at(i))) {
                ++count;
                if (i < shown)
                    analysis[i] = QLatin1Char('1');
            }
        }
        analysisField.setValue(analysis);
        ds.fieldByName(f.ball).setValue(count);
        ds.fieldByName(f.percentage).setValue(Percentage(count, total));
        all += count;
    }
    ds.fieldByName(QStringLiteral("BallAll")).setValue(all);
}
