#pragma once
#include <QColor>
#include <QString>
#include <QTextCharFormat>

// One text style of a rich-text style sheet: the look of a run of text.
struct RichTextStyle
{
    enum class VAlign { Normal, Super, Sub };

    QString name;
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    VAlign vAlign = VAlign::Normal;
    QColor color;        // invalid: the control's own text colour
    QColor backColor;    // invalid: no background
    // A standard style stays in the sheet even when no item uses it.
    bool standard = false;

    // Same look: every field but the name and the standard flag.
    bool sameLook(const RichTextStyle &o) const;
    QTextCharFormat charFormat() const;
};
