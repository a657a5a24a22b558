#pragma once
// The style sheet of a workbook (xl/styles.xml). A cell's look is a cell format (an "xf")
// that points to a font, a fill, a border and a number format. Changing one property of
// a cell derives a new format from the cell's own: the pointed-to entry is copied, edited,
// and the copy found among the existing entries or appended, so formats are shared and the
// entries of the file already there are never changed.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <pugixml.hpp>

namespace xlsx {

class Styles
{
public:
    enum class Part { Format, Font, Fill, Border };
    using Edit = std::function<void(pugi::xml_node)>;

    // Reads a style sheet; an empty text makes the minimal one a new workbook has.
    void load(const QByteArray &data);
    QByteArray save() const { return m_data; }
    bool isModified() const { return m_modified; }
    QByteArray write();

    // The format index derived from `xf` with the edit applied to the given part (for
    // Format: the cell format itself, e.g. its <alignment>).
    int derive(int xf, Part part, const Edit &edit);
    // The entry of a part behind a cell format (an empty node when there is none).
    pugi::xml_node entry(int xf, Part part) const;

    // The workbook's default font (the first one, that of the Normal style and of every cell
    // without a font of its own), changed in place: for a workbook being made. Its digit
    // width is the unit of the column widths.
    void setDefaultFont(const QString &name, double size);

    // The id of a number format code, adding a custom one when needed.
    int numberFormatId(const QString &code);
    QString numberFormatCode(int id) const;

private:
    pugi::xml_node collection(Part part) const;
    int findOrAppend(pugi::xml_node collection, pugi::xml_node item);

    pugi::xml_document m_doc;
    QByteArray m_data;
    bool m_modified = false;
    QHash<QString, QHash<QString, int>> m_index; // collection name -> serialized item -> index
};

// Edits of the parts (for Styles::derive).
namespace edit {
// Font: child elements in the schema's order.
void fontFlag(pugi::xml_node font, const char *name, bool on);   // b, i, strike
void fontValue(pugi::xml_node font, const char *name, const QString &val); // sz, name, u
void fontColor(pugi::xml_node font, const QString *argb);       // nullptr: automatic
// Fill: solid colour, or no fill with nullptr.
void solidFill(pugi::xml_node fill, const QString *argb);
// Border edge "left", "right", "top", "bottom": style ("thin", ... empty for none) and colour.
void borderEdge(pugi::xml_node border, const char *edge, const QString &style, const QString *argb);
// The <alignment> of a cell format: attribute set, or removed with an empty value.
void alignment(pugi::xml_node xf, const char *attr, const QString &value);
} // namespace edit

} // namespace xlsx
