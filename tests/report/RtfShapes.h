#pragma once
// Reading back the RTF export in tests: its drawing shapes page by page, and the straight
// lines among them.
#include <QByteArray>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>
#include <algorithm>

namespace rtfread {

// A drawing shape of an RTF file: its type, box in millimetres, whether it is filled, and the
// text of its text box (a non-breaking space as U+00A0).
struct RtfShape
{
    int type = 0;
    QRectF box;
    bool filled = false;
    QString text;
    // Text boxes: where the text is anchored (0 top, 1 middle, 2 bottom) and the insets above
    // and below it (mm). Lines: their width (mm).
    int anchor = -1;
    double insetTop = 0, insetBottom = 0;
    double lineWidth = 0;
};

// The group that starts at the brace at `from`, braces included.
inline QByteArray group(const QByteArray &rtf, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}' && --depth == 0) {
            return rtf.mid(from, i - from + 1);
        }
    }
    return rtf.mid(from);
}

inline QString plainText(const QByteArray &rtf)
{
    QString out;
    static const QRegularExpression token(QStringLiteral("\\\\(~|u(-?\\d+)\\?|[a-z]+-?\\d* ?|[{}\\\\])|([{}])|([^\\\\{}]+)"));
    for (auto it = token.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(4).isEmpty())
            out += m.captured(4);
        else if (m.captured(1).trimmed() == QLatin1String("line"))
            out += QLatin1Char('\n');
        else if (m.captured(1) == QLatin1String("~"))
            out += QChar(0xa0);
        else if (!m.captured(2).isEmpty())
            out += QChar(ushort(m.captured(2).toShort()));
        else if (m.captured(1).size() == 1 && QStringLiteral("{}\\").contains(m.captured(1)))
            out += m.captured(1);
    }
    return out;
}

// The shapes of an RTF file page by page, and whether anything outside them is positioned on
// its own (a frame that a word processor would move aside or merge with its neighbour).
inline QVector<QVector<RtfShape>> rtfShapes(const QByteArray &rtf, int &framesOutside)
{
    QVector<QVector<RtfShape>> pages(1);
    QByteArray rest = rtf;
    const QRegularExpression corners(QStringLiteral("\\\\shpleft(-?\\d+)\\\\shptop(-?\\d+)\\\\shpright(-?\\d+)\\\\shpbottom(-?\\d+)"));
    const QRegularExpression type(QStringLiteral("\\{\\\\sn shapeType\\}\\{\\\\sv (\\d+)\\}"));
    const auto mm = [](const QString &twips) { return twips.toDouble() * 25.4 / 1440; };
    QByteArray outside;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype shp = rtf.indexOf("{\\shp{", pos);
        const qsizetype page = rtf.indexOf("\\page", pos);
        if (page >= 0 && (shp < 0 || page < shp)) {
            outside += rtf.mid(pos, page - pos);
            pages.push_back({});
            pos = page + 5;
            continue;
        }
        if (shp < 0)
            break;
        outside += rtf.mid(pos, shp - pos);
        const QByteArray whole = group(rtf, shp);
        pos = shp + whole.size();
        const QByteArray inst = group(whole, whole.indexOf("{\\*\\shpinst"));
        const QString text = QString::fromLatin1(inst);
        RtfShape s;
        const QRegularExpressionMatch c = corners.match(text);
        s.box = QRectF(QPointF(mm(c.captured(1)), mm(c.captured(2))), QPointF(mm(c.captured(3)), mm(c.captured(4))));
        s.type = type.match(text).captured(1).toInt();
        s.filled = inst.contains("{\\sp{\\sn fFilled}{\\sv 1}}");
        const auto number = [&inst](const char *name) {
            const QRegularExpression p(QStringLiteral("\\{\\\\sp\\{\\\\sn %1\\}\\{\\\\sv (-?\\d+)\\}\\}").arg(QLatin1String(name)));
            const QRegularExpressionMatch m = p.match(QString::fromLatin1(inst));
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        s.anchor = int(number("anchorText"));
        s.insetTop = number("dyTextTop") / 36000;
        s.insetBottom = number("dyTextBottom") / 36000;
        s.lineWidth = number("lineWidth") / 36000;
        const qsizetype txt = inst.indexOf("{\\shptxt");
        if (txt >= 0)
            s.text = plainText(group(inst, txt).mid(8)).trimmed();
        pages.last().push_back(s);
    }
    framesOutside = int(outside.count("\\posx"));
    return pages;
}


// A horizontal or vertical line shape: the line it lies on (y or x) and its span, mm.
struct Stretch
{
    bool horizontal = true;
    double at = 0, from = 0, to = 0, width = 0;
};

inline QVector<Stretch> stretches(const QVector<RtfShape> &shapes)
{
    QVector<Stretch> out;
    for (const RtfShape &s : shapes) {
        if (s.type != 20)
            continue;
        const bool h = s.box.height() < 0.01;
        if (!h && s.box.width() >= 0.01)
            continue; // slanted
        out.push_back(h ? Stretch{true, s.box.top(), s.box.left(), s.box.right(), s.lineWidth}
                        : Stretch{false, s.box.left(), s.box.top(), s.box.bottom(), s.lineWidth});
    }
    return out;
}

// Lines drawn on top of one another: collinear stretches sharing more than a touch.
inline QStringList drawnTwice(const QVector<Stretch> &all)
{
    QStringList out;
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j) {
            const Stretch &a = all[i], &b = all[j];
            if (a.horizontal == b.horizontal && qAbs(a.at - b.at) < 0.05 && std::min(a.to, b.to) - std::max(a.from, b.from) > 0.05)
                out << QStringLiteral("%1 at %2: %3-%4 and %5-%6")
                           .arg(a.horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                           .arg(a.at, 0, 'f', 2).arg(a.from, 0, 'f', 2).arg(a.to, 0, 'f', 2).arg(b.from, 0, 'f', 2).arg(b.to, 0, 'f', 2);
        }
    return out;
}

// Whether the stretches cover the line from `from` to `to` at `at` whole.
inline bool covered(const QVector<Stretch> &all, bool horizontal, double at, double from, double to)
{
    QVector<std::pair<double, double>> spans;
    for (const Stretch &s : all)
        if (s.horizontal == horizontal && qAbs(s.at - at) < 0.05)
            spans.push_back({s.from, s.to});
    std::sort(spans.begin(), spans.end());
    double reached = from + 0.05;
    for (const auto &[a, b] : spans)
        if (a <= reached)
            reached = std::max(reached, b);
    return reached >= to - 0.05;
}

} // namespace rtfread
