#pragma once
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// One item of a rich-text document: a run of text in one text style, or a picture.
// Items follow each other in paragraphs; the first item of a paragraph has paraStart set,
// and every item of a paragraph carries the paragraph's style number. An empty paragraph
// is one empty text item.
//
// The text document may hold a text item's text with zero-width spaces (U+200B) the view
// inserted to break a long run without a break opportunity (RichView::MaxUnbrokenRun); they are
// not part of the text, which is what the fragment holds.
struct RichItem
{
    enum class Kind { Text, Picture };

    Kind kind = Kind::Text;
    QString text;          // text items: tabs and U+2028 line breaks, never a paragraph break
    int styleNo = 0;       // text style; -1 for a picture
    int paraNo = 0;        // paragraph style
    bool paraStart = false;
    QImage picture;        // picture items
    QSize pictureSize;     // display size in pixels
    QString resourceName;  // the picture's name in the text document
    QList<int> breaks;     // text items: offsets in text, in order, before which the document
                           // holds an inserted U+200B

    bool isText() const { return kind == Kind::Text; }
    // Characters of the item's content, the offsets of the selection operations count them.
    int length() const { return isText() ? int(text.size()) : 1; }
    // Characters the item takes in the text document: its content and the inserted breaks.
    int docLength() const { return isText() ? int(text.size() + breaks.size()) : 1; }
    // A text item's text as the document holds it.
    QString documentText() const
    {
        if (breaks.isEmpty())
            return text;
        QString out;
        out.reserve(docLength());
        qsizetype from = 0;
        for (const int at : breaks) {
            out += QStringView(text).mid(from, at - from);
            out += QChar(0x200B);
            from = at;
        }
        out += QStringView(text).mid(from);
        return out;
    }
};
