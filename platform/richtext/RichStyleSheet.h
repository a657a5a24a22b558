#pragma once
#include "richtext/RichParaStyle.h"
#include "richtext/RichTextStyle.h"

#include <QList>
#include <QVector>

// The style sheet of one rich-text control: its text styles and paragraph styles, numbered
// from 0, and the code page in which it reads 8-bit RTF text that names no other.
// Style 0 of each kind is the default ("Normal text", "Paragraph Style"); the styles given
// at construction are standard and survive removeUnused.
class RichStyleSheet
{
public:
    // Text style 0 "Normal text" in the given font; paragraph style 0 "Paragraph Style",
    // left-aligned; code page 1251.
    explicit RichStyleSheet(const QString &family = QStringLiteral("Arial"), double pointSize = 10,
                            bool bold = false);

    int textStyleCount() const { return int(m_text.size()); }
    int paraStyleCount() const { return int(m_para.size()); }
    // Both throw std::out_of_range for a number that is not in the sheet.
    const RichTextStyle &textStyle(int no) const;
    const RichParaStyle &paraStyle(int no) const;

    // Number of a style with the same look, adding the style when there is none.
    int findOrAddTextStyle(const RichTextStyle &s);
    int findOrAddParaStyle(const RichParaStyle &s);
    // Always appends; returns the new style's number.
    int addTextStyle(const RichTextStyle &s);
    int addParaStyle(const RichParaStyle &s);

    // Removes every style that is neither standard nor marked used, keeping the order of the
    // rest. Each map gets, per old number, the new number (-1 for a removed style).
    void removeUnused(const QVector<bool> &textUsed, const QVector<bool> &paraUsed,
                      QVector<int> &textMap, QVector<int> &paraMap);

    int codePage() const { return m_codePage; }
    void setCodePage(int cp) { m_codePage = cp; }

private:
    QList<RichTextStyle> m_text;
    QList<RichParaStyle> m_para;
    int m_codePage = 1251;
};
