#pragma once
#include <QString>
#include <QTextBlockFormat>

// One paragraph style of a rich-text style sheet. Indents and spacing are in points.
struct RichParaStyle
{
    QString name;
    Qt::Alignment alignment = Qt::AlignLeft;
    double leftIndent = 0;
    double rightIndent = 0;
    double firstIndent = 0;    // first line, relative to the left indent (negative: hanging)
    double spaceBefore = 0;
    double spaceAfter = 0;
    // A standard style stays in the sheet even when no item uses it.
    bool standard = false;

    bool sameLook(const RichParaStyle &o) const;
    QTextBlockFormat blockFormat() const;
};
