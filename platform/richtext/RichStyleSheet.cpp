/*
 * Keeps the numbered text and paragraph styles of a sheet and holds the styles that documents
 * bring to the sheet's bounds. A lookup first seeks an equal look; a text style may then trade its
 * family for style 0's, and only after that is a style appended or replaced by the nearest one.
 * Numbers are list positions, so they stay good until removeUnused renumbers them, and whoever
 * stores a number must then apply the maps.
 */
#include "richtext/RichStyleSheet.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// How far two looks are apart to a reader: a size twice as large weighs about as much as
// bold against normal plus italic against upright.
double distance(const RichTextStyle &a, const RichTextStyle &b)
{
    // The logarithm makes the ratio count, not the difference: 20 pt against 10 pt gives ln 2 *
    // 20, about 13.9. The floor of 0.5 keeps zero and negative sizes out of the division and the
    // logarithm.
    double d = std::abs(std::log(std::max(a.pointSize, 0.5) / std::max(b.pointSize, 0.5))) * 20;
    if (a.family.compare(b.family, Qt::CaseInsensitive) != 0)
        d += 8;
    if (a.bold != b.bold)
        d += 6;
    if (a.italic != b.italic)
        d += 6;
    if (a.vAlign != b.vAlign)
        d += 6;
    if (a.underline != b.underline)
        d += 3;
    if (a.strikeOut != b.strikeOut)
        d += 3;
    if (a.color != b.color)
        d += 2;
    if (a.backColor != b.backColor)
        d += 2;
    return d;
}

// Points of indent and spacing apart, an alignment counting as 20.
double distance(const RichParaStyle &a, const RichParaStyle &b)
{
    return (a.alignment != b.alignment ? 20 : 0) + std::abs(a.leftIndent - b.leftIndent)
        + std::abs(a.rightIndent - b.rightIndent) + std::abs(a.firstIndent - b.firstIndent)
        + std::abs(a.spaceBefore - b.spaceBefore) + std::abs(a.spaceAfter - b.spaceAfter);
}

template<typename Style>
int nearest(const QList<Style> &list, const Style &s)
{
    int best = 0;
    // Starts at infinity so that the first finite distance is taken; the strict comparison below
    // leaves a tie to the lower number.
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < list.size(); ++i) {
        const double d = distance(list.at(i), s);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

template<typename Style>
int findSame(const QList<Style> &list, const Style &s)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).sameLook(s))
            return i;
    return -1;
}

} // namespace

RichStyleSheet::RichStyleSheet(const QString &family, double pointSize, bool bold)
{
    RichTextStyle t;
    t.name = QStringLiteral("Normal text");
    t.family = family;
    t.pointSize = pointSize;
    t.bold = bold;
    // The flag makes compact() keep this style; being first, it also stays number 0.
    t.standard = true;
    m_text.append(t);

    RichParaStyle p;
    p.name = QStringLiteral("Paragraph Style");
    p.standard = true;
    m_para.append(p);
}

const RichTextStyle &RichStyleSheet::textStyle(int no) const
{
    if (no < 0 || no >= m_text.size())
        throw std::out_of_range("Text style " + std::to_string(no) + " is not in the style sheet");
    return m_text.at(no);
}

const RichParaStyle &RichStyleSheet::paraStyle(int no) const
{
    if (no < 0 || no >= m_para.size())
        throw std::out_of_range("Paragraph style " + std::to_string(no) + " is not in the style sheet");
    return m_para.at(no);
}

int RichStyleSheet::findOrAddTextStyle(const RichTextStyle &s)
{
    int found = findSame(m_text, s);
    if (found >= 0)
        return found;
    // A copy, because the family may be replaced below.
    RichTextStyle style = s;
    const auto sameFamily = [&style](const RichTextStyle &t) { return t.family.compare(style.family, Qt::CaseInsensitive) == 0; };
    if (std::none_of(m_text.cbegin(), m_text.cend(), sameFamily) && familyCount() >= MaxFamilies) {
        style.family = m_text.first().family;
        // With the family replaced, the look may already be in the sheet, so it is sought again
        // before a place is used up.
        found = findSame(m_text, style);
        if (found >= 0)
            return found;
    }
    // Measured with the replaced family, if there was a replacement.
    if (m_text.size() >= MaxTextStyles)
        return nearest(m_text, style);
    return addTextStyle(style);
}

int RichStyleSheet::findOrAddParaStyle(const RichParaStyle &s)
{
    const int found = findSame(m_para, s);
    if (found >= 0)
        return found;
    if (m_para.size() >= MaxParaStyles)
        return nearest(m_para, s);
    return addParaStyle(s);
}

int RichStyleSheet::familyCount() const
{
    // Folded case agrees with the comparison in findOrAddTextStyle: "Arial" and "ARIAL" are one
    // family.
    QSet<QString> families;
    for (const RichTextStyle &t : m_text)
        families.insert(t.family.toCaseFolded());
    return int(families.size());
}

int RichStyleSheet::addTextStyle(const RichTextStyle &s)
{
    m_text.append(s);
    // The style is already in the list, so size() - 1 is its own number: the third style is named
    // "Text style 2".
    if (m_text.last().name.isEmpty())
        m_text.last().name = QStringLiteral("Text style %1").arg(m_text.size() - 1);
    return int(m_text.size()) - 1;
}

int RichStyleSheet::addParaStyle(const RichParaStyle &s)
{
    m_para.append(s);
    if (m_para.last().name.isEmpty())
        m_para.last().name = QStringLiteral("Paragraph style %1").arg(m_para.size() - 1);
    return int(m_para.size()) - 1;
}

namespace {
template<typename Style>
void compact(QList<Style> &list, const QVector<bool> &used, QVector<int> &map)
{
    // Styles past the end of `used` count as unused. With four styles, style 0 standard and only
    // style 2 used, the map becomes 0, -1, 1, -1.
    map.fill(-1, list.size());
    QList<Style> kept;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).standard || (i < used.size() && used.at(i))) {
            // The size before the append is the style's new number.
            map[i] = int(kept.size());
            kept.append(list.at(i));
        }
    }
    list = kept;
}
}

void RichStyleSheet::removeUnused(const QVector<bool> &textUsed, const QVector<bool> &paraUsed,
                                  QVector<int> &textMap, QVector<int> &paraMap)
{
    compact(m_text, textUsed, textMap);
    compact(m_para, paraUsed, paraMap);
}
