// The analysis fields of the analysis dataset: each result's answers and keys deciphered and
// its sections recounted.
#include "AnswerLetters.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"

#include <QLocale>

#include <iterator>

namespace {

// count * 100 / total with two decimals, a half rounded up, as "##0.00 %" with the
// system's decimal separator. Integer arithmetic only, so 2 of 3 is 66.67 and 1 of 8 is
// 12.50 exactly. A section without tasks shows 0.00 %.
QString Percentage(qint64 count, qint64 total)
{
    const qint64 hundredths = total > 0 ? (count * 20000 + total) / (2 * total) : 0;
    static const QString point = QLocale::system().decimalPoint();
    // Built from the end in one buffer: " %", two decimals, the separator, the whole part.
    char16_t text[64];
    qsizetype at = std::size(text);
    text[--at] = u'%';
    text[--at] = u' ';
    const qint64 fraction = hundredths % 100;
    text[--at] = char16_t(u'0' + fraction % 10);
    text[--at] = char16_t(u'0' + fraction / 10);
    for (qsizetype k = qMin<qsizetype>(point.size(), 16); k > 0; --k)
        text[--at] = point.at(k - 1).unicode();
    qint64 whole = hundredths / 100; // never negative: count and total are not
    do {
        text[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    return QString(reinterpret_cast<const QChar *>(text + at), std::size(text) - at);
}

// The task count of a section, or its default when the result was stored without one.
int TaskCount(const FbField &f, int fallback)
{
    const QVariant v = f.value();
    return v.isNull() ? fallback : FbField::convert(v, FbFieldKind::Integer, 0, f.name()).toInt();
}

// The fields the handler reads and writes, looked up by name once per opening of a dataset.
struct ProcessFields
{
    quint64 generation = 0;
    FbField *memberId = nullptr;
    FbField *ballAll = nullptr;
    struct Section
    {
        FbField *count, *answers, *keys, *answersDec, *keysDec, *analysis, *ball, *percentage;
    } sections[3] = {};

    void resolve(FbDataSet &ds)
    {
        if (generation == ds.fieldsGeneration())
            return;
        static const char *const names[3][8] = {
            {"ASKCNT1", "ANSWERS1", "KEYANS1", "ANS1DEC", "KEY1DEC", "ANALIZ1", "BALL1", "BALLPRO1"},
            {"ASKCNT2", "ANSWERS2", "KEYANS2", "ANS2DEC", "KEY2DEC", "ANALIZ2", "BALL2", "BALLPRO2"},
            {"ASKCNT3", "ANSWERS3", "KEYANS3", "ANS3DEC", "KEY3DEC", "ANALIZ3", "BALL3", "BALLPRO3"},
        };
        auto field = [&](const char *name) { return &ds.fieldByName(QString::fromLatin1(name)); };
        memberId = field("MEMBERID");
        ballAll = field("BallAll");
        for (int s = 0; s < 3; ++s)
            sections[s] = {field(names[s][0]), field(names[s][1]), field(names[s][2]), field(names[s][3]),
                           field(names[s][4]), field(names[s][5]), field(names[s][6]), field(names[s][7])};
        generation = ds.fieldsGeneration();
    }
};

} // namespace

void TdtmdFireBird::fbtbProcessCalcFields(FbDataSet &ds)
{
    static ProcessFields fields;
    fields.resolve(ds);
    static const int defaults[3] = {15, 20, 15};
    const CipherKey key(KeyTextFromId(fields.memberId->asString()));
    int all = 0;
    for (int s = 0; s < 3; ++s) {
        const ProcessFields::Section &f = fields.sections[s];
        const int taskCount = TaskCount(*f.count, defaults[s]);
        const QString answers = key.decipher(f.answers->asBytes());
        const QString keys = key.decipher(f.keys->asBytes());
        f.answersDec->setValue(answers);
        f.keysDec->setValue(keys);

        // Positions past the end of either string hold a blank, which matches nothing, so
        // only the common length is compared; the analysis text is built no longer than its
        // field holds.
        const int total = qMax(taskCount, 0);
        FbField &analysisField = *f.analysis;
        const qsizetype shown = analysisField.width() > 0 ? qMin(total, analysisField.width()) : total;
        QString analysis(shown, QLatin1Char('0'));
        QChar *marks = analysis.data();
        const QChar *a = answers.constData();
        const QChar *k = keys.constData();
        const qsizetype compared = qMin<qsizetype>(total, qMin(answers.size(), keys.size()));
        int count = 0;
        for (qsizetype i = 0; i < compared; ++i) {
            const int set = AnswerLetterSet(a[i]);
            if (set != 0 && set == AnswerLetterSet(k[i])) {
                ++count;
                if (i < shown)
                    marks[i] = QLatin1Char('1');
            }
        }
        analysisField.setValue(analysis);
        f.ball->setValue(count);
        f.percentage->setValue(Percentage(count, total));
        all += count;
    }
    fields.ballAll->setValue(all);
}
