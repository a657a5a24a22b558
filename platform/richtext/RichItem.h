#pragma once
#include <QImage>
#include <QSize>
#include <QString>

// One item of a rich-text document: a run of text in one text style, or a picture.
// Items follow each other in paragraphs; the first item of a paragraph has paraStart set,
// and every item of a paragraph carries the paragraph's style number. An empty paragraph
// is one empty text item.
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

    bool isText() const { return kind == Kind::Text; }
    // Characters the item takes in the text document.
    int length() const { return isText() ? int(text.size()) : 1; }
};
