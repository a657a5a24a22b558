/*
 * Edits a style sheet as a pugixml tree in which entries refer to each other by position. A
 * derived format is made on copies in scratch documents: first the font, fill or border is edited
 * and looked up or appended, then the cell format pointing to it goes the same way. A text index
 * for each collection makes the lookup quick and must be dropped when an entry is changed in
 * place. Edits live in the tree until write() turns it into bytes; save() returns the bytes of the
 * last load or write.
 */
#include "XlsxStyles.h"
#include "XlsxPackage.h"
#include "XlsxXml.h"

#include <sstream>

namespace xlsx {

namespace {

// Format 0 points to font 0, fill 0 and border 0, so each of these must exist. Spreadsheet
// programs reserve the first two fills for "none" and "gray125", so both are present and the first
// fill added gets index 2.
const char kMinimalStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// These lists give the order of child elements for orderedChild. The schema fixes the sequence
// under styleSheet, so a collection that is missing cannot simply be added at the end.
const std::initializer_list<const char *> kStyleSheetOrder = {
    "numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
const std::initializer_list<const char *> kFontOrder = {
    "b", "i", "strike", "condense", "extend", "outline", "shadow", "u", "vertAlign", "sz", "color", "name", "family", "charset", "scheme"};
const std::initializer_list<const char *> kBorderOrder = {
    "start", "left", "end", "right", "top", "bottom", "diagonal", "vertical", "horizontal"};
const std::initializer_list<const char *> kXfOrder = {"alignment", "protection", "extLst"};

// Raw output has no indentation, so entries with the same content give the same text, which serves
// as the key in m_index. Attribute order counts: two entries that differ only in it are kept as
// separate ones.
std::string serialize(pugi::xml_node n)
{
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

// Built-in number formats that have a code of their own.
const struct { int id; const char *code; } kBuiltinFormats[] = {
    {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
    {11, "0.00E+00"}, {14, "mm-dd-yy"}, {20, "h:mm"}, {21, "h:mm:ss"}, {22, "m/d/yy h:mm"}, {49, "@"},
};

} // namespace

void Styles::load(const QByteArray &data)
{
    m_data = data.isEmpty() ? QByteArray(kMinimalStyles) : data;
    parsePart(m_doc, m_data, QStringLiteral("xl/styles.xml"));
    if (!m_doc.child("styleSheet"))
        throw Error(QStringLiteral("The part xl/styles.xml is not a style sheet"));
    // The minimal sheet exists in no file yet, so it counts as modified from the start.
    m_modified = data.isEmpty();
    // The positions held here belong to the document that was loaded before.
    m_index.clear();
}

QByteArray Styles::write()
{
    m_data = writePart(m_doc);
    m_modified = false;
    return m_data;
}

pugi::xml_node Styles::collection(Part part) const
{
    const pugi::xml_node sheet = m_doc.child("styleSheet");
    switch (part) {
    case Part::Format: return sheet.child("cellXfs");
    case Part::Font: return sheet.child("fonts");
    case Part::Fill: return sheet.child("fills");
    case Part::Border: return sheet.child("borders");
    }
    return {};
}

// Finds entries by counting, as the file gives them no ids. With xf 3 whose fontId is 2, the
// result for Font is the third <font>. A missing id attribute reads as 0, the first entry; an
// index that is negative or past the end gives an empty node.
pugi::xml_node Styles::entry(int xf, Part part) const
{
    pugi::xml_node format;
    int i = 0;
    for (pugi::xml_node n : collection(Part::Format).children("xf"))
        if (i++ == xf) {
            format = n;
            break;
        }
    if (part == Part::Format || !format)
        return format;
    const char *attr = part == Part::Font ? "fontId" : part == Part::Fill ? "fillId" : "borderId";
    const char *item = part == Part::Font ? "font" : part == Part::Fill ? "fill" : "border";
    const int id = format.attribute(attr).as_int();
    i = 0;
    for (pugi::xml_node n : collection(part).children(item))
        if (i++ == id)
            return n;
    return {};
}

void Styles::setDefaultFont(const QString &name, double size)
{
    pugi::xml_node font = orderedChild(m_doc.child("styleSheet"), "fonts", kStyleSheetOrder).child("font");
    if (!font)
        font = m_doc.child("styleSheet").child("fonts").append_child("font");
    // The scheme ties the font to the workbook's theme, which would win over the name set below;
    // the family describes the old typeface.
    font.remove_child("scheme");
    font.remove_child("family");
    edit::fontValue(font, "sz", QString::number(size));
    edit::fontValue(font, "name", name);
    // The index may still map the old text of this font to its position; a later search for the
    // old font would then return the changed one.
    m_index.remove(QStringLiteral("fonts"));
    m_modified = true;
}

// Returns the position of an entry equal to the item, appending a copy when there is none. The
// index is built on the first use of a collection and extended with each append. If the file holds
// equal entries, say at 0 and 4, the later position, 4, is the one returned.
int Styles::findOrAppend(pugi::xml_node coll, pugi::xml_node item)
{
    const QString key = QString::fromUtf8(coll.name());
    if (!m_index.contains(key)) {
        QHash<QString, int> index;
        int i = 0;
        for (pugi::xml_node n : coll.children(item.name()))
            index.insert(QString::fromStdString(serialize(n)), i++);
        m_index.insert(key, index);
    }
    QHash<QString, int> &index = m_index[key];
    const QString text = QString::fromStdString(serialize(item));
    const auto it = index.constFind(text);
    if (it != index.constEnd())
        return *it;
    // Counted from the elements, not taken from the count attribute, which is optional. The number
    // before the append is also the new position: with 5 entries the copy gets index 5 and count
    // becomes 6.
    int count = 0;
    for (pugi::xml_node n : coll.children(item.name()))
        ++count, (void)n;
    coll.append_copy(item);
    coll.attribute("count") ? coll.attribute("count").set_value(count + 1) : coll.append_attribute("count").set_value(count + 1);
    index.insert(text, count);
    m_modified = true;
    return count;
}

// For example, making the font of format 3 bold copies its font 1, edits the copy and finds or
// appends it, say as font 6. A copy of format 3 then gets fontId 6 and is itself looked up in
// cellXfs, whose index is returned. Repeating the same call gives the same index and adds nothing.
int Styles::derive(int xf, Part part, const Edit &edit)
{
    pugi::xml_node sheet = m_doc.child("styleSheet");
    pugi::xml_document tmp;
    pugi::xml_node source = entry(xf, Part::Format);
    // When xf has no entry, an empty format is used, and the loop below points it to entry 0 of
    // everything.
    pugi::xml_node format = source ? tmp.append_copy(source) : tmp.append_child("xf");
    for (const char *a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
        if (!format.attribute(a))
            format.append_attribute(a) = 0;
    if (part == Part::Format) {
        edit(format);
    } else {
        const char *attr = part == Part::Font ? "fontId" : part == Part::Fill ? "fillId" : "borderId";
        const char *apply = part == Part::Font ? "applyFont" : part == Part::Fill ? "applyFill" : "applyBorder";
        const char *itemName = part == Part::Font ? "font" : part == Part::Fill ? "fill" : "border";
        const char *collName = part == Part::Font ? "fonts" : part == Part::Fill ? "fills" : "borders";
        pugi::xml_node coll = orderedChild(sheet, collName, kStyleSheetOrder);
        pugi::xml_document itemDoc;
        pugi::xml_node old = entry(xf, part);
        pugi::xml_node item = old ? itemDoc.append_copy(old) : itemDoc.append_child(itemName);
        edit(item);
        format.attribute(attr).set_value(findOrAppend(coll, item));
        // The flag tells the program that the format's own font, fill or border counts rather than
        // that of its named style.
        setAttr(format, apply, QStringLiteral("1"));
    }
    return findOrAppend(orderedChild(sheet, "cellXfs", kStyleSheetOrder), format);
}

// Built-in codes come first, then the custom ones in the sheet, so a code already present is not
// added twice. The caller still has to put the id into a cell format.
int Styles::numberFormatId(const QString &code)
{
    for (const auto &b : kBuiltinFormats)
        if (code == QLatin1String(b.code))
            return b.id;
    pugi::xml_node sheet = m_doc.child("styleSheet");
    pugi::xml_node fmts = orderedChild(sheet, "numFmts", kStyleSheetOrder);
    // Ids below 164 are reserved for built-in formats. A new id is one above the highest in use:
    // with 164 and 170 present it is 171, and gaps are not filled.
    int next = 164;
    for (pugi::xml_node n : fmts.children("numFmt")) {
        if (text(n.attribute("formatCode").value()) == code)
            return n.attribute("numFmtId").as_int();
        next = qMax(next, n.attribute("numFmtId").as_int() + 1);
    }
    pugi::xml_node n = fmts.append_child("numFmt");
    n.append_attribute("numFmtId") = next;
    setAttr(n, "formatCode", code);
    int count = 0;
    for (pugi::xml_node c : fmts.children("numFmt"))
        ++count, (void)c;
    setAttr(fmts, "count", QString::number(count));
    m_modified = true;
    return next;
}

QString Styles::numberFormatCode(int id) const
{
    for (const auto &b : kBuiltinFormats)
        if (b.id == id)
            return QString::fromLatin1(b.code);
    for (pugi::xml_node n : m_doc.child("styleSheet").child("numFmts").children("numFmt"))
        if (n.attribute("numFmtId").as_int() == id)
            return text(n.attribute("formatCode").value());
    // An id found neither in the table nor in the sheet is shown as General.
    return QStringLiteral("General");
}

namespace edit {

void fontFlag(pugi::xml_node font, const char *name, bool on)
{
    // The element without "val" means on, so removing the attribute also turns a val="0" into on.
    // Off is the absence of the element.
    if (on)
        orderedChild(font, name, kFontOrder).remove_attribute("val");
    else
        font.remove_child(name);
}

void fontValue(pugi::xml_node font, const char *name, const QString &val)
{
    if (val.isEmpty()) {
        font.remove_child(name);
        return;
    }
    setAttr(orderedChild(font, name, kFontOrder), "val", val);
}

void fontColor(pugi::xml_node font, const QString *argb)
{
    // Removing the old element also drops its theme, tint or indexed attributes, which would
    // otherwise stand beside the new colour.
    font.remove_child("color");
    pugi::xml_node c = orderedChild(font, "color", kFontOrder);
    if (argb)
        setAttr(c, "rgb", *argb);
    else
        c.append_attribute("auto") = 1;
}

void solidFill(pugi::xml_node fill, const QString *argb)
{
    // Whatever was there goes first, a gradient as well, since a fill holds a single pattern or
    // gradient.
    while (fill.first_child())
        fill.remove_child(fill.first_child());
    pugi::xml_node p = fill.append_child("patternFill");
    if (!argb) {
        p.append_attribute("patternType") = "none";
        return;
    }
    p.append_attribute("patternType") = "solid";
    // In a solid pattern the foreground colour is the one that paints the cell.
    setAttr(p.append_child("fgColor"), "rgb", *argb);
    p.append_child("bgColor").append_attribute("indexed") = 64;
}

void borderEdge(pugi::xml_node border, const char *edge, const QString &style, const QString *argb)
{
    // Every edge element is present in a border entry, in the schema's order.
    for (const char *e : {"left", "right", "top", "bottom", "diagonal"})
        orderedChild(border, e, kBorderOrder);
    // For the five names in the loop above the edge exists by now. Its old style and colour are
    // cleared first, so an empty style leaves a bare element, which draws no line.
    pugi::xml_node n = border.child(edge);
    n.remove_attribute("style");
    while (n.first_child())
        n.remove_child(n.first_child());
    if (style.isEmpty())
        return;
    setAttr(n, "style", style);
    if (argb)
        setAttr(n.append_child("color"), "rgb", *argb);
    else
        n.append_child("color").append_attribute("auto") = 1;
}

// Works on the cell format itself, so it belongs in a derive call with Part::Format.
void alignment(pugi::xml_node xf, const char *attr, const QString &value)
{
    pugi::xml_node a = orderedChild(xf, "alignment", kXfOrder);
    if (value.isEmpty())
        a.remove_attribute(attr);
    else
        setAttr(a, attr, value);
    // An element left without attributes is removed, so that clearing the last one gives the same
    // text as a format that never had an alignment element.
    if (!a.first_attribute())
        xf.remove_child(a);
    setAttr(xf, "applyAlignment", QStringLiteral("1"));
}

} // namespace edit

} // namespace xlsx
