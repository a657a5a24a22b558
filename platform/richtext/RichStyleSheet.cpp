#include "richtext/RichStyleSheet.h"

#include <stdexcept>

RichStyleSheet::RichStyleSheet(const QString &family, double pointSize, bool bold)
{
    RichTextStyle t;
    t.name = QStringLiteral("Normal text");
    t.family = family;
    t.pointSize = pointSize;
    t.bold = bold;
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
    for (int i = 0; i < m_text.size(); ++i)
        if (m_text.at(i).sameLook(s))
            return i;
    return addTextStyle(s);
}

int RichStyleSheet::findOrAddParaStyle(const RichParaStyle &s)
{
    for (int i = 0; i < m_para.size(); ++i)
        if (m_para.at(i).sameLook(s))
            return i;
    return addParaStyle(s);
}

int RichStyleSheet::addTextStyle(const RichTextStyle &s)
{
    m_text.append(s);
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
    map.fill(-1, list.size());
    QList<Style> kept;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).standard || (i < used.size() && used.at(i))) {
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
