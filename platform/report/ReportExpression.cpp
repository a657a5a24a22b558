/*
 * Splits the text of a report object into literal parts and bracket expressions, without working
 * out any value. ParseReportText walks the source once, gathers plain characters and hands the
 * inside of each bracket to parseExpression. That tries the fixed names, then an aggregate, then a
 * plain field reference, and reports an error when none fits.
 */
#include "ReportExpression.h"

#include <QRegularExpression>

namespace {

// A quoted field name may hold anything but a quote, spaces included; an unquoted one is limited
// to Latin letters, digits and underscores. The expression is left untouched when nothing matches.
bool parseFieldRef(const QString &ref, ReportExpr &e)
{
    static const QRegularExpression re(QStringLiteral(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\.\s*(?:"([^"]+)"|([A-Za-z_][A-Za-z0-9_]*))\s*$)re"));
    const QRegularExpressionMatch m = re.match(ref);
    if (!m.hasMatch())
        return false;
    e.dataSet = m.captured(1);
    // Only one of the two groups can match: 2 is the quoted name, 3 the plain one.
    e.field = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    return true;
}

bool parseExpression(const QString &source, ReportExpr &e, QString &error)
{
    const QString s = source.trimmed();
    struct Named { const char *name; ReportExpr::Kind kind; };
    static const Named named[] = {{"Page#", ReportExpr::Page}, {"TotalPages#", ReportExpr::TotalPages},
                                  {"Line#", ReportExpr::Line}, {"Date", ReportExpr::Date}};
    for (const Named &n : named) {
        if (s.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            e.kind = n.kind;
            return true;
        }
    }
    static const QRegularExpression agg(QStringLiteral(R"(^(SUM|AVG|MIN|MAX|COUNT)\s*\((.*)\)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = agg.match(s); m.hasMatch()) {
        const QString fn = m.captured(1).toUpper();
        e.kind = fn == QLatin1String("SUM")   ? ReportExpr::Sum
                 : fn == QLatin1String("AVG") ? ReportExpr::Avg
                 : fn == QLatin1String("MIN") ? ReportExpr::Min
                 : fn == QLatin1String("MAX") ? ReportExpr::Max
                                              : ReportExpr::Count;
        // COUNT() may go without a field and leaves dataSet and field empty; SUM() and the others
        // are refused.
        if (e.kind == ReportExpr::Count && m.captured(2).trimmed().isEmpty())
            return true;
        if (!parseFieldRef(m.captured(2), e)) {
            error = QStringLiteral("not a field in \"%1\"").arg(s);
            return false;
        }
        return true;
    }
    if (parseFieldRef(s, e)) {
        e.kind = ReportExpr::Field;
        return true;
    }
    error = QStringLiteral("unknown expression \"[%1]\"").arg(s);
    return false;
}

} // namespace

bool ParseReportText(const QString &source, ReportText &out, QString &error)
{
    // After a failure the list still holds the parts read before the error.
    out.parts.clear();
    QString literal;
    auto flush = [&] {
        // Nothing is stored between two adjoining expressions, so no empty literal appears.
        if (!literal.isEmpty())
            out.parts.push_back(ReportExpr{ReportExpr::Literal, literal, {}, {}});
        literal.clear();
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            continue;
        }
        // "[[Page#]" becomes the literal "[Page#]", since a "]" outside an expression is an
        // ordinary character.
        if (i + 1 < source.size() && source.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // The first "]" closes the expression, even inside a quoted field name.
        const qsizetype close = source.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            error = QStringLiteral("unclosed \"[\" in \"%1\"").arg(source);
            return false;
        }
        ReportExpr e;
        if (!parseExpression(source.mid(i + 1, close - i - 1), e, error))
            return false;
        // The literal before the bracket goes in first, which keeps the parts in reading order.
        flush();
        out.parts.push_back(e);
        i = close;
    }
    flush();
    return true;
}
