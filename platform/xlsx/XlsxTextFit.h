#pragma once
// How a desktop spreadsheet lays a text out in a cell, estimated: the width of a column in
// pixels, the lines a wrapped text takes in it and the height of a row showing them. The
// spreadsheet draws at 96 dots per inch and measures columns in widths of the widest digit of
// the workbook's first font.
#include <QString>
#include <pugixml.hpp>

namespace xlsx {

struct CellFont
{
    QString name = QStringLiteral("Calibri");
    double size = 11; // points
    bool bold = false;
    bool italic = false;
};

// The font of a <font> entry of the style sheet (defaults for what it leaves out).
CellFont cellFont(pugi::xml_node font);

class TextFit
{
public:
    // defaultFont: the workbook's first font, the unit of its column widths.
    explicit TextFit(const CellFont &defaultFont);

    // The room for text, in pixels, of a column `width` characters wide.
    double textWidth(double width) const;
    // Lines a text takes at that room: broken between words, and inside a word only where
    // the word alone is wider; line breaks in the text start new lines.
    int lines(const QString &text, const CellFont &font, double textWidthPx) const;
    // Height in points of a row showing `lines` lines of the font.
    static double rowHeight(int lines, const CellFont &font);

private:
    double m_digit; // pixels
};

} // namespace xlsx
