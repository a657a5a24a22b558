/*
 * Each function wraps its settings in an edit of one style part and hands it to
 * Worksheet::applyStyle for the block. The edits hold their values by reference, so they must run
 * before the function returns.
 */
#include "XlsxFormat.h"
#include "XlsxXml.h"

namespace xlsx {

namespace {
QString argb(quint32 rgb)
{
    // Padding to six digits keeps leading zeros: 0x0A0B0C gives "FF0A0B0C". Bits above the colour
    // are masked off, so alpha is always FF.
    return QStringLiteral("FF%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}
} // namespace

void setFont(Worksheet &ws, const Block &b, const QString &name, double size, bool bold, bool italic)
{
    ws.applyStyle(b, Styles::Part::Font, [&](pugi::xml_node f) {
        edit::fontFlag(f, "b", bold);
        edit::fontFlag(f, "i", italic);
        if (size > 0)
            edit::fontValue(f, "sz", numberText(size));
        if (!name.isEmpty()) {
            edit::fontValue(f, "name", name);
            // A scheme entry ties the font to the theme, which could override the name just set.
            f.remove_child("scheme");
        }
    });
}

void setGrid(Worksheet &ws, const Block &b, const QString &style, quint32 rgb)
{
    const QString colour = argb(rgb);
    ws.applyStyle(b, Styles::Part::Border, [&](pugi::xml_node border) {
        for (const char *edge : {"left", "right", "top", "bottom"})
            edit::borderEdge(border, edge, style, &colour);
    });
}

void setAlignment(Worksheet &ws, const Block &b, const QString &horizontal, const QString &vertical, bool wrap)
{
    ws.applyStyle(b, Styles::Part::Format, [&](pugi::xml_node xf) {
        if (!horizontal.isEmpty())
            edit::alignment(xf, "horizontal", horizontal);
        if (!vertical.isEmpty())
            edit::alignment(xf, "vertical", vertical);
        // Unlike the two directions, wrapText is passed on every time, empty when wrap is false.
        edit::alignment(xf, "wrapText", wrap ? QStringLiteral("1") : QString());
    });
}

void setFill(Worksheet &ws, const Block &b, quint32 rgb)
{
    const QString colour = argb(rgb);
    ws.applyStyle(b, Styles::Part::Fill, [&](pugi::xml_node f) { edit::solidFill(f, &colour); });
}

} // namespace xlsx
