#include "FbSqlText.h"

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Copies a quoted run starting at s[i] (the opening quote) to out; returns the index after it.
// A doubled quote inside is read as a closing quote followed by an opening one, which copies
// the same text.
int copyQuoted(const QString &s, int i, QString &out)
{
    const QChar q = s[i];
    int j = s.indexOf(q, i + 1);
    j = (j < 0) ? int(s.size()) : j + 1;
    out += QStringView(s).mid(i, j - i);
    return j;
}

// Skips a comment starting at s[i]; returns the index after it, or -1 when s[i] opens none.
int skipComment(const QString &s, int i)
{
    if (s[i] == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
        const int j = s.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? int(s.size()) : j; // the line break stays
    }
    if (s[i] == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
        const int j = s.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? int(s.size()) : j + 2;
    }
    return -1;
}

} // namespace

FbSqlText::Params FbSqlText::parseParams(const QString &sql)
{
    Params p;
    p.sql.reserve(sql.size());
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = copyQuoted(sql, i, p.sql);
        } else if (const int e = skipComment(sql, i); e >= 0) {
            p.sql += QStringView(sql).mid(i, e - i); // comments stay in the statement sent
            i = e;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            int j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            p.positions.append(sql.mid(i + 1, j - i - 1).toUpper());
            p.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            p.positions.append(QString());
            p.sql += c;
            ++i;
        } else {
            p.sql += c;
            ++i;
        }
    }
    return p;
}

QStringList FbSqlText::splitStatements(const QString &script)
{
    QStringList out;
    QString cur;
    auto finish = [&] {
        const QString t = cur.trimmed();
        if (!t.isEmpty())
            out.append(t);
        cur.clear();
    };
    int i = 0;
    while (i < script.size()) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = copyQuoted(script, i, cur);
        } else if (const int e = skipComment(script, i); e >= 0) {
            cur += QLatin1Char(' ');
            i = e;
        } else if (c == QLatin1Char(';')) {
            finish();
            ++i;
        } else {
            cur += c;
            ++i;
        }
    }
    finish();
    return out;
}
