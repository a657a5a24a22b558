// The address check of the result exchange's POST: what may stand in the settings as the
// main computer's address before anything goes to the network.
#include "HttpPost.h"

#include "Notices.h"

#include <QRegularExpression>
#include <QStringList>

namespace HttpPost {

namespace {

bool IsIpv4(const QString &text)
{
    static const QRegularExpression kQuad(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = kQuad.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

bool IsBracketedIpv6(const QString &text)
{
    // Hex groups and colons, an IPv4 tail allowed; at least two colons. Zone ids are not taken.
    static const QRegularExpression kV6(QStringLiteral("^\\[([0-9A-Fa-f:.]+)\\]$"));
    const QRegularExpressionMatch m = kV6.match(text);
    if (!m.hasMatch())
        return false;
    const QString inner = m.captured(1);
    if (inner.count(QLatin1Char(':')) < 2 || inner.count(QStringLiteral(":::")) > 0 ||
        inner.count(QStringLiteral("::")) > 1)
        return false;
    const QStringList groups = inner.split(QLatin1Char(':'));
    int words = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString &g = groups[i];
        if (g.contains(QLatin1Char('.'))) {
            if (i != groups.size() - 1 || !IsIpv4(g))
                return false;
            words += 2;
        } else if (g.size() > 4) {
            return false;
        } else if (!g.isEmpty()) {
            ++words;
        }
    }
    const bool compressed = inner.contains(QStringLiteral("::"));
    return compressed ? words < 8 : words == 8;
}

bool IsHostName(const QString &text)
{
    // Letters, digits, hyphens and underscores in dot-separated labels of 1 to 63
    // characters, no label starting or ending with a hyphen.
    static const QRegularExpression kLabel(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$"));
    if (text.size() > 253)
        return false;
    const QStringList labels = text.split(QLatin1Char('.'));
    for (const QString &l : labels)
        if (!kLabel.match(l).hasMatch())
            return false;
    return true;
}

} // namespace

bool CheckHost(const QString &typed, QString &host, QString *error)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        host = QStringLiteral("localhost");
        return true;
    }
    static const QRegularExpression kDigitsAndDots(QStringLiteral("^[0-9.]+$"));
    const bool ok = text.startsWith(QLatin1Char('[')) ? IsBracketedIpv6(text)
                    : kDigitsAndDots.match(text).hasMatch() ? IsIpv4(text)
                                                            : IsHostName(text);
    if (!ok) {
        if (error)
            *error = Notices::Text("HostInvalid").arg(text);
        return false;
    }
    host = text;
    return true;
}

} // namespace HttpPost
