// The program's own notices: every one exists in Kazakh and in Russian, both take the same
// arguments, and neither is left in English; the language routine picks the one shown.
#include "Notices.h"
#include "unitSettings.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TstNotices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bothLanguages_data();
    void bothLanguages();
    void followsTheLanguage();
};

namespace {

QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression kArg(QStringLiteral("%[0-9]+"));
    QSet<QString> out;
    for (auto it = kArg.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

// Words in small Latin letters: English left in a text. Names of keys, tables and columns,
// file patterns and product names are written otherwise (TSRESULT, ACPTD, *.vmr, Velmora).
QStringList englishWords(QString text)
{
    static const QRegularExpression kPattern(QStringLiteral("\\*\\.[a-z]+"));
    static const QRegularExpression kWord(QStringLiteral("(?<![A-Za-z])[a-z]{2,}(?![A-Za-z])"));
    text.remove(kPattern);
    QStringList out;
    for (auto it = kWord.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

} // namespace

void TstNotices::bothLanguages_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : Notices::Keys())
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TstNotices::bothLanguages()
{
    QFETCH(QString, key);
    const QByteArray k = key.toLatin1();
    const QString kazakh = Notices::TextIn(k.constData(), QStringLiteral("Kazakh"));
    const QString russian = Notices::TextIn(k.constData(), QStringLiteral("Russian"));
    QVERIFY(!kazakh.isEmpty());
    QVERIFY(!russian.isEmpty());
    QVERIFY(kazakh != russian);
    QCOMPARE(placeholders(kazakh), placeholders(russian));
    static const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    QVERIFY2(kazakh.contains(kCyrillic), qPrintable(kazakh));
    QVERIFY2(russian.contains(kCyrillic), qPrintable(russian));
    QVERIFY2(englishWords(kazakh).isEmpty(), qPrintable(englishWords(kazakh).join(QLatin1Char(' '))));
    QVERIFY2(englishWords(russian).isEmpty(), qPrintable(englishWords(russian).join(QLatin1Char(' '))));
}

void TstNotices::followsTheLanguage()
{
    CurrentLanguage = QStringLiteral("Kazakh");
    QCOMPARE(Notices::Text("SendCancelled"), Notices::TextIn("SendCancelled", QStringLiteral("Kazakh")));
    // Russian for every other language, as the other texts that follow the language.
    for (const char *other : {"Russian", "English", ""}) {
        CurrentLanguage = QString::fromLatin1(other);
        QCOMPARE(Notices::Text("SendCancelled"), Notices::TextIn("SendCancelled", QStringLiteral("Russian")));
    }
    QCOMPARE(Notices::Text("NoSuchKey"), QString());
}

QTEST_GUILESS_MAIN(TstNotices)
#include "tst_notices.moc"
