/*
 * Builds the XML text of a drawing part as shapes are added. addLine() and addRect() both go
 * through add(), which appends one finished anchor to m_anchors and raises m_count, and xml()
 * wraps what has gathered in the root element. Shapes keep the order of the calls, and xml()
 * changes nothing, so it can be called between additions.
 */
#include "XlsxDrawing.h"

namespace xlsx {

namespace {

QByteArray marker(const char *name, const CellPoint &p)
{
    return QByteArray("<xdr:") + name + "><xdr:col>" + QByteArray::number(p.col) + "</xdr:col><xdr:colOff>"
           + QByteArray::number(p.colOffset) + "</xdr:colOff><xdr:row>" + QByteArray::number(p.row) + "</xdr:row><xdr:rowOff>"
           + QByteArray::number(p.rowOffset) + "</xdr:rowOff></xdr:" + name + '>';
}

QByteArray rgb(const QColor &c)
{
    return c.name(QColor::HexRgb).mid(1).toUpper().toLatin1(); // "#rrggbb" without its "#"
}

} // namespace

void Drawing::addLine(const CellPoint &from, const CellPoint &to, qint64 width, const QColor &color)
{
    add("line", QStringLiteral("Line %1").arg(m_count + 1), from, to, width, color, QColor());
}

void Drawing::addRect(const CellPoint &from, const CellPoint &to, qint64 width, const QColor &color, const QColor &fill)
{
    add("rect", QStringLiteral("Rectangle %1").arg(m_count + 1), from, to, width, color, fill);
}

void Drawing::add(const char *geometry, const QString &name, const CellPoint &from, const CellPoint &to, qint64 width,
                  const QColor &color, const QColor &fill)
{
    // Raised before the id is written, so ids start at 2 and never repeat within the drawing. The
    // name goes into its attribute unescaped and must hold no XML special characters.
    ++m_count;
    m_anchors += "<xdr:twoCellAnchor>" + marker("from", from) + marker("to", to)
                 + "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + QByteArray::number(m_count + 1)
                 + "\" name=\"" + name.toUtf8() + "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
                 + "<a:prstGeom prst=\"" + geometry + "\"><a:avLst/></a:prstGeom>"
                 + (fill.isValid() ? "<a:solidFill><a:srgbClr val=\"" + rgb(fill) + "\"/></a:solidFill>" : QByteArray("<a:noFill/>"))
                 + "<a:ln w=\"" + QByteArray::number(width) + "\"><a:solidFill><a:srgbClr val=\"" + rgb(color)
                 + "\"/></a:solidFill></a:ln></xdr:spPr></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
}

QByteArray Drawing::xml() const
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
                      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)")
           + m_anchors + "</xdr:wsDr>";
}

} // namespace xlsx
