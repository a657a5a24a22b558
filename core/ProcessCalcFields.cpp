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
    const QString fraction = QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return QString::number(hundredths / 100) + QLocale::system().decimalPoint() + fraction + QStringLiteral(" %");
}

// The task count of a section, or its default when the result was stored without one.
int TaskCount(FbDataSet &ds, const QString &field, int fallback)
{
    FbField &f = ds.fieldByName(field);
    return f.isNull() ? fallback : f.asInteger();
}

} // namespace

void TdtmdFireBird::fbtbProcessCalcFields(FbDataSet &ds)
{
    const int counts[3] = {TaskCount(ds, QStringLiteral("ASKCNT1"), 15), TaskCount(ds, QStringLiteral("ASKCNT2"), 20),
                           TaskCount(ds, QStringLiteral("ASKCNT3"), 15)};
    const QString key = KeyTextFromId(ds.fieldByName(QStringLiteral("MEMBERID")).asString());
    int all = 0;
    for (int s = 0; s < 3; ++s) {
        const QString n = QString::number(s + 1);
        const QString answers = DecipherBlob(key, ds.fieldByName(QStringLiteral("ANSWERS") + n).asBytes());
        const QString keys = DecipherBlob(key, ds.fieldByName(QStringLiteral("KEYANS") + n).asBytes());
        ds.fieldByName(QStringLiteral("ANS%1DEC").arg(n)).setValue(answers);
        ds.fieldByName(QStringLiteral("KEY%1DEC").arg(n)).setValue(keys);

        // Positions past the end of either string hold a blank, which matches nothing, so
        // only the common length is compared; the analysis text is built no longer than its
        // field holds.
        const int total = qMax(counts[s], 0);
        FbField &analysisField = ds.fieldByName(QStringLiteral("ANALIZ") + n);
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
        ds.fieldByName(QStringLiteral("BALL") + n).setValue(count);
        ds.fieldByName(QStringLiteral("BALLPRO") + n).setValue(Percentage(count, total));
        all += count;
    }
    ds.fieldByName(QStringLiteral("BallAll")).setValue(all);
}
