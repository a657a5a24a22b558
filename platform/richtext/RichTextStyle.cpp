/*
 * Compares text styles by their look and turns a style into the character format that a Qt text
 * document takes.
 */
#include "richtext/RichTextStyle.h"

#include <QBrush>
#include <QStringList>

bool RichTextStyle::sameLook(const RichTextStyle &o) const
{
    // Family names are compared with case and sizes exactly, so "Arial" and "arial" are two looks
    // here.
    return family == o.family && pointSize == o.pointSize && bold == o.bold && italic == o.italic
        && underline == o.underline && strikeOut == o.strikeOut && vAlign == o.vAlign
        && color == o.color && backColor == o.backColor;
}

QTextCharFormat RichTextStyle::charFormat() const
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(pointSize);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontStrikeOut(strikeOut);
    switch (vAlign) {
    case VAlign::Normal: f.setVerticalAlignment(QTextCharFormat::AlignNormal); break;
    case VAlign::Super: f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); break;
    case VAlign::Sub: f.setVerticalAlignment(QTextCharFormat::AlignSubScript); break;
    }
    // An invalid colour sets no property, which leaves the text to the control's own colour.
    if (color.isValid())
        f.setForeground(QBrush(color));
    if (backColor.isValid())
        f.setBackground(QBrush(backColor));
    return f;
}
