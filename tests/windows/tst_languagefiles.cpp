// The shipped language files: the message-text section holds exactly the 65 keys, every
// text keeps the format specifiers and line-break marks of its built-in text, and the texts
// that are formatted format in both languages without falling back to the built-in text.
#include "IniFile.h"
#include "Messages.h"
#include "resources/BuiltinTexts.h"
#include "tests/support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtTest>

namespace {

const QStringList kLanguages = {QStringLiteral("Kazakh"), QStringLiteral("Russian")};

QString languageFile(const QString &lang)
{
    return TestEnv::buildDir() + QLatin1Char('/') + lang + QStringLiteral(".lng");
}

QStringList builtinKeys()
{
    QStringList keys;
    for (const BuiltinText &t : kBuiltinTexts)
        keys << QString::fromUtf8(t.key);
    return keys;
}

// The format specifiers of a text in order (%s, %d, %0:s ...) and its "\r\n" marks.
QStringList specifiers(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%(\\d+:)?-?\\d*(\\.\\d+)?[a-zA-Z%]"));
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

} // namespace

class TstLanguageFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fileIsUtf8_data();
    void fileIsUtf8();
    void globalKeys_data();
    void globalKeys();
    void textsKeepSpecifiersAndBreaks_data();
    void textsKeepSpecifiersAndBreaks();
    void formattedTexts_data();
    void formattedTexts();
};

void TstLanguageFiles::initTestCase()
{
    LangInitialization();
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    formLang = new TformLang;
    QCOMPARE(GlobalTexts.count(), 65);
}

void TstLanguageFiles::cleanupTestCase()
{
    delete formLang;
    formLang = nullptr;
    LangFinalization();
}

void TstLanguageFiles::fileIsUtf8_data()
{
    QTest::addColumn<QString>("lang");
    for (const QString &l : kLanguages)
        QTest::newRow(qPrintable(l)) << l;
}

void TstLanguageFiles::fileIsUtf8()
{
    QFETCH(QString, lang);
    QFile f(languageFile(lang));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QByteArray data = f.readAll();
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(data);
    QVERIFY(!dec.hasError());
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    QVERIFY(!data.contains('\r'));   // plain LF lines; "\r\n" in texts is written out as four characters
}

void TstLanguageFiles::globalKeys_data()
{
    fileIsUtf8_data();
}

// Exactly the 65 built-in keys, each once: a key outside them would be ignored, a missing
// one would keep the previous language's text.
void TstLanguageFiles::globalKeys()
{
    QFETCH(QString, lang);
    const IniFile ini(languageFile(lang));
    QVERIFY(ini.exists());
    const auto entries = ini.readSection(QStringLiteral("GlobalTranslate"));
    QStringList keys;
    for (const auto &e : entries) {
        QVERIFY2(builtinKeys().contains(e.first), qPrintable(QStringLiteral("unknown key ") + e.first));
        QVERIFY2(!keys.contains(e.first, Qt::CaseInsensitive), qPrintable(QStringLiteral("key twice: ") + e.first));
        QVERIFY2(!e.second.trimmed().isEmpty(), qPrintable(QStringLiteral("empty text: ") + e.first));
        keys << e.first;
    }
    QCOMPARE(keys.size(), 65);
}

void TstLanguageFiles::textsKeepSpecifiersAndBreaks_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    for (const QString &l : kLanguages)
        for (const QString &k : builtinKeys())
            QTest::addRow("%s/%s", qPrintable(l), qPrintable(k)) << l << k;
}

void TstLanguageFiles::textsKeepSpecifiersAndBreaks()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    const IniFile ini(languageFile(lang));
    const QString text = ini.readString(QStringLiteral("GlobalTranslate"), key, QString());
    const QString builtin = Messages::BuiltinText(key);
    QCOMPARE(specifiers(text), specifiers(builtin));
    QCOMPARE(text.count(QStringLiteral("\\r\\n")), builtin.count(QStringLiteral("\\r\\n")));
    // Only the marks are line breaks: no stray backslash sequences.
    QCOMPARE(text.count(QLatin1Char('\\')), 2 * text.count(QStringLiteral("\\r\\n")));
}

void TstLanguageFiles::formattedTexts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QStringList>("mustContain");
    for (const QString &l : kLanguages) {
        QTest::addRow("%s/TestResult", qPrintable(l))
            << l << QStringLiteral("TestResult")
            << QVariantList{QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("B1 (Орта)"), 70, 140}
            << QStringList{QStringLiteral("Иванов Иван"), QStringLiteral("B1 (Орта)"), QStringLiteral("70"),
                           QStringLiteral("140")};
        QTest::addRow("%s/BeginInfo", qPrintable(l))
            << l << QStringLiteral("BeginInfo") << QVariantList{130, 30, 60, 40}
            << QStringList{QStringLiteral("130"), QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("40")};
        QTest::addRow("%s/ResultsSend", qPrintable(l))
            << l << QStringLiteral("ResultsSend")
            << QVariantList{QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("192.168.1.13")}
            << QStringList{QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("192.168.1.13")};
    }
}

void TstLanguageFiles::formattedTexts()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QVariantList, args);
    QFETCH(QStringList, mustContain);
    SetLanguage(lang);
    const QString text = GlobalTexts.value(key);
    // The file's own text formats: no fall-back to the built-in text is needed.
    QString direct;
    QVERIFY(Messages::PascalFormat(text, args, direct));
    const QString shown = Messages::Format(key, args);
    QCOMPARE(shown, direct);
    QVERIFY(!shown.contains(QLatin1Char('%')));
    int from = 0;
    for (const QString &piece : mustContain) {
        const int at = shown.indexOf(piece, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing or out of order: ") + piece + QStringLiteral(" in ") + shown));
        from = at + int(piece.size());
    }
    // The Kazakh text is its own, not the Russian built-in one.
    QString builtin;
    QVERIFY(Messages::PascalFormat(Messages::BuiltinText(key), args, builtin));
    if (lang == QLatin1String("Kazakh"))
        QVERIFY(shown != builtin);
}

int main(int argc, char *argv[])
{
    TestEnv env;
    QApplication app(argc, argv);
    TstLanguageFiles t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_languagefiles.moc"
