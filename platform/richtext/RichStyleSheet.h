#pragma once
#include "richtext/RichParaStyle.h"
#include "richtext/RichTextStyle.h"

#include <QList>
#include <QVector>

// The style sheet of one rich-text control: its text styles and paragraph styles, numbered
// from 0, and the code page in which it reads 8-bit RTF text that names no other.
// Style 0 of each kind is the default ("Normal text", "Paragraph Style"); the styles given
// at construction are standard and survive removeUnused.
//
// The styles a document brings (findOrAdd...) are bounded, so that a document never makes the
// text layout create more than a few dozen fonts: at most MaxTextStyles text styles in at most
// MaxFamilies font families, and MaxParaStyles paragraph styles. Past a bound, a style of a
// new family takes style 0's family, and a style that would be one too many is given the
// nearest style the sheet has.
class RichStyleSheet
{
public:
    static constexpr int MaxTextStyles = 64;
    static constexpr int MaxParaStyles = 64;
    static constexpr int MaxFamilies = 8;

    // Text style 0 "Normal text" in the given font; paragraph style 0 "Paragraph Style",
    // left-aligned; code page 1251.
    explicit RichStyleSheet(const QString &family = QStringLiteral("Arial"), double pointSize = 10,
                            bool bold = false);

    int textStyleCount() const { return int(m_text.size()); }
    int paraStyleCount() const { return int(m_para.size()); }
    // Both throw std::out_of_range for a number that is not in the sheet.
    const RichTextStyle &textStyle(int no) const;
    const RichParaStyle &paraStyle(int no) const;

    // Number of a style with the same look, adding the style when there is none and the
    // sheet has room, the nearest style otherwise.
    int findOrAddTextStyle(const RichTextStyle &s);
    int findOrAddParaStyle(const RichParaStyle &s);
    // Always appends, whatever the bounds; returns the new style's number.
    int addTextStyle(const RichTextStyle &s);
    int addParaStyle(const RichParaStyle &s);

    // Removes every style that is neither standard nor marked used, keeping the order of the
    // rest. Each map gets, per old number, the new number (-1 for a removed style).
    void removeUnused(const QVector<bool> &textUsed, const QVector<bool> &paraUsed,
                      QVector<int> &textMap, QVector<int> &paraMap);

    int codePage() const { return m_codePage; }
    void setCodePage(int cp) { m_codePage = cp; }

    // Distinct font families of the text styles (case ignored).
    int familyCount() const;

private:
    QList<RichTextStyle> m_text;
    QList<RichParaStyle> m_para;
    int m_codePage = 1251;
};
