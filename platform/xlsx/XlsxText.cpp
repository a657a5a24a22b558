#include "XlsxText.h"

#include <QRegularExpression>
#include <QStringList>

namespace xlsx {

namespace {

// Blanks, control and format characters (a tab, a line break, a zero-width space): the
// program skips them around an entry.
bool isFiller(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

QString trimmedEntry(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && isFiller(s[from]))
        ++from;
    while (to > from && isFiller(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

bool isBoolean(const QString &t)
{
    static const QStringList words = {QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("ИСТИНА"),
                                      QStringLiteral("ЛОЖЬ"), QStringLiteral("АҚИҚАТ"), QStringLiteral("ЖАЛҒАН")};
    return words.contains(t.toUpper());
}

// "#N/A", "#DIV/0!", "#ИМЯ?" and the like.
bool isErrorValue(const QString &t)
{
    if (!t.startsWith(QLatin1Char('#')) || t.size() < 3 || t.size() > 16)
        return false;
    const QString u = t.toUpper();
    return u.endsWith(QLatin1Char('!')) || u.endsWith(QLatin1Char('?')) || u == QLatin1String("#N/A")
           || u == QStringLiteral("#Н/Д") || u == QLatin1String("#GETTING_DATA");
}

// A number as the program reads typed input: blanks and apostrophes as digit grouping, a
// decimal point or comma, an exponent, a percent sign, a currency before or after, a sign
// or parentheses for a negative amount.
bool isNumber(const QString &t)
{
    QString s;
    s.reserve(t.size());
    for (QChar c : t)
        if (!c.isSpace() && c != QLatin1Char('\''))
            s += c;
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')')))
        s = s.mid(1, s.size() - 2);
    static const QRegularExpression currency(
        QStringLiteral("^[+-]?[$€£¥₸₽¤]|[$€£¥₸₽¤]$|(р|руб|тг)\\.?$"), QRegularExpression::CaseInsensitiveOption);
    s.remove(currency);
    static const QRegularExpression number(QStringLiteral("^[+-]?[$€£¥₸₽¤]?(\\d[\\d.,]*|[.,]\\d+)([eE][+-]?\\d+)?%?$"));
    return number.match(s).hasMatch();
}

bool isTime(const QString &t)
{
    static const QRegularExpression time(
        QStringLiteral("^\\d{1,4}:\\d{1,2}(:\\d{1,2}([.,]\\d+)?)?(\\s*[AaPp]\\.?([Mm]\\.?)?)?$"));
    return time.match(t).hasMatch();
}

// A month's name, whole or cut to three letters or more, in English, Russian (also in the
// form "5 мая") or Kazakh.
bool isMonth(QString token)
{
    static const QStringList names = QStringLiteral(
        "january february march april may june july august september october november december "
        "январь февраль март апрель май июнь июль август сентябрь октябрь ноябрь декабрь "
        "января февраля марта апреля мая июня июля августа сентября октября ноября декабря "
        "қаңтар ақпан наурыз сәуір мамыр маусым шілде тамыз қыркүйек қазан қараша желтоқсан")
                                         .split(QLatin1Char(' '));
    if (token.endsWith(QLatin1Char('.')))
        token.chop(1);
    token = token.toLower();
    if (token.size() < 3)
        return false;
    for (const QString &n : names)
        if (n.startsWith(token))
            return true;
    return false;
}

// A date: two or three parts, each digits or (once) a month's name; parts of digits alone
// are joined by "." "/" or "-" ("12.05.2015", "2015-05-12", "1/2"), a month's name may
// also stand between blanks or commas ("5 мая 2015", "May 5, 2015").
bool isDate(const QString &t)
{
    static const QRegularExpression separators(QStringLiteral("[\\s./,\\-]+"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    QString body = t;
    if (body.endsWith(QLatin1Char('.')))
        body.chop(1);
    const QStringList parts = body.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int months = 0, numbers = 0;
    for (const QString &p : parts) {
        if (digits.match(p).hasMatch())
            ++numbers;
        else if (isMonth(p))
            ++months;
        else
            return false;
    }
    if (numbers == 0 || months > 1)
        return false;
    if (months == 0) {
        static const QRegularExpression numeric(QStringLiteral("^\\d{1,4}([./-]\\d{1,4}){1,2}$"));
        return numeric.match(body).hasMatch();
    }
    return true;
}

} // namespace

bool readsAsEntry(const QString &text)
{
    const QString t = trimmedEntry(text);
    if (t.isEmpty())
        return false;
    static const QString leading = QStringLiteral("=+-@'");
    if (leading.contains(t.front()))
        return true;
    if (isBoolean(t) || isErrorValue(t) || isNumber(t) || isTime(t) || isDate(t))
        return true;
    // A date followed by a time.
    static const QRegularExpression lastBlank(QStringLiteral("\\s+(?=\\S+(\\s*[AaPp]\\.?([Mm]\\.?)?)?$)"));
    const QRegularExpressionMatch m = lastBlank.match(t);
    return m.hasMatch() && isDate(t.left(m.capturedStart())) && isTime(t.mid(m.capturedEnd()));
}

QString sheetNameFrom(const QString &wanted, const QString &fallback)
{
    QString s = wanted;
    for (QChar &c : s)
        if (QStringLiteral("[]:*?/\\").contains(c) || isFiller(c))
            c = QLatin1Char(' ');
    auto tidy = [](QString v) {
        v = v.simplified();
        while (v.startsWith(QLatin1Char('\'')) || v.endsWith(QLatin1Char('\''))) {
            if (v.startsWith(QLatin1Char('\'')))
                v.remove(0, 1);
            if (v.endsWith(QLatin1Char('\'')))
                v.chop(1);
            v = v.trimmed();
        }
        return v;
    };
    s = tidy(s);
    if (s.size() > 31) {
        // Cut between words where a word is cut, unless that leaves little of the name.
        const qsizetype blank = s.lastIndexOf(QLatin1Char(' '), 31);
        s.truncate(blank >= 12 ? blank : 31);
        if (s.back().isHighSurrogate())
            s.chop(1);
        s = tidy(s);
    }
    return s.isEmpty() ? fallback : s;
}

QString headerFooterText(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return s;
}

} // namespace xlsx
