#pragma once
// The shapes drawn over a sheet's cells (DrawingML, xl/drawings/drawingN.xml): lines and
// rectangles, each held at two cell corners (a column or row and an offset into it), so
// that it moves and grows with the cells under it. Workbook::setDrawing puts the part in.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtGlobal>

namespace xlsx {

// EMU (English metric units) per point and per millimetre.
constexpr qint64 kEmuPerPoint = 12700;
constexpr double kEmuPerMm = 36000.0;

// A point of the sheet: a 0-based column and row and the offset into each, in EMU.
struct CellPoint
{
    int col = 0;
    qint64 colOffset = 0;
    int row = 0;
    qint64 rowOffset = 0;
};

class Drawing
{
public:
    // A straight line from `from` to `to`; width in EMU.
    void addLine(const CellPoint &from, const CellPoint &to, qint64 width, const QColor &color);
    // A rectangle between two corners; an invalid fill leaves it hollow.
    void addRect(const CellPoint &from, const CellPoint &to, qint64 width, const QColor &color, const QColor &fill);

    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    QByteArray xml() const;

private:
    void add(const char *geometry, const QString &name, const CellPoint &from, const CellPoint &to, qint64 width,
             const QColor &color, const QColor &fill);
    QByteArray m_anchors;
    int m_count = 0;
};

} // namespace xlsx
