#pragma once
// Small helpers over pugixml for the parts of a workbook: parsing and writing a part,
// children kept in the order the schema requires, cell references and colours.
#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <pugixml.hpp>

namespace xlsx {

// Parses a part (its declaration and the blanks of text elements kept). Throws Error.
void parsePart(pugi::xml_document &doc, const QByteArray &data, const QString &name);
// The part as written back (UTF-8, no added formatting).
QByteArray writePart(const pugi::xml_document &doc);
// A new document with the standard declaration.
void newPart(pugi::xml_document &doc);

// The child `name` of `parent`, inserted when missing so that the children stay in the
// order of `order` (children not in the list keep their places).
pugi::xml_node orderedChild(pugi::xml_node parent, const char *name, std::initializer_list<const char *> order);

inline QString text(const pugi::char_t *s) { return QString::fromUtf8(s); }
inline QByteArray utf8(const QString &s) { return s.toUtf8(); }
void setAttr(pugi::xml_node n, const char *name, const QString &value);
void setAttr(pugi::xml_node n, const char *name, double value);

// Cell texts as the file holds them: a character that XML cannot carry (a control character,
// U+FFFE, U+FFFF) is written "_xHHHH_", and a text that itself reads "_xHHHH_" has its "_"
// written "_x005F_", so that every text comes back exactly as it was put.
QString escapeCellText(const QString &s);
QString unescapeCellText(const QString &s);

// "A", "B", ... "AA" for 1, 2, ... 27; and back (0 for a text that is not a column).
QString columnName(int col);
int columnNumber(const QString &letters);
QString cellName(int row, int col);
// "B3" to row 3, column 2; false for anything else ("$" marks are allowed).
bool parseCellName(const QString &ref, int &row, int &col);
// A number written the shortest way that reads back the same.
QString numberText(double v);

// Colours: a BGR colour value (as the automation interface gives it) to "FFRRGGBB", and back.
QString argbFromBgr(quint32 bgr);
quint32 bgrFromArgb(const QString &argb);

} // namespace xlsx
