#pragma once
#include "richtext/RichParaStyle.h"
#include "richtext/RichPicture.h"
#include "richtext/RichTextStyle.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// One run of an RTF paragraph: text in one look, or one picture.
struct RtfRun
{
    QString text;            // may hold tabs and U+2028 line breaks; never a paragraph break
    RichTextStyle style;
    bool pictureRun = false; // a picture (text empty)
    QImage picture;          // the decoded picture; null where a plain frame stands in
    QSize pictureSize;       // display size in pixels

    bool isPicture() const { return pictureRun; }
};

struct RtfParagraph
{
    RichParaStyle style;
    QList<RtfRun> runs;      // empty for an empty paragraph
    RichTextStyle markStyle; // the text look in force where the paragraph ends
};

// Reads an RTF document into paragraphs of runs. It never fails and never throws on bad
// input: malformed data (unbalanced braces, truncated hex, huge numbers, binary garbage)
// gives whatever could be read, in time linear in the size of the data.
//
// Understood: groups and destinations (font and colour tables read; style sheet, info,
// headers, fields' instructions, \* destinations and the like skipped), \par \pard \plain,
// bold, italic, underline, strike-through, super/subscript, hidden text, fonts and sizes,
// text and background colours, alignment, indents and spacing, \u with \uc fallback
// skipping, \'hh in the document's or the font's code page, \line \tab and the special
// characters, tables (each row one paragraph, cells separated by tabs) and PNG or JPEG
// pictures (decoded within the bounds of RichPicture.h). Anything else is skipped.
//
// What a document can make the view create is bounded: font sizes are rounded to a set of
// about forty from 1 to 72 points, font names are cut to 63 characters, and pictures are
// decoded no larger than they are shown.
class RtfReader
{
public:
    struct Options
    {
        int codePage = 1251;                                  // when the data names none
        QString defaultFamily = QStringLiteral("Times New Roman");  // text with no known font
        // The pictures of the document the text goes into; without it, the read has its own
        // with the default limits.
        RichPictureBudget *pictures = nullptr;
    };

    static QList<RtfParagraph> read(const QByteArray &rtf, const Options &options);
    static QList<RtfParagraph> read(const QByteArray &rtf) { return read(rtf, Options()); }
};
