#pragma once
// The lines a page draws — the borders of its texts, its line objects and the outlines of its
// frames — as stretches to be drawn once each. Cells of a table share their edges; drawn
// once per cell, a shared edge lies twice on the page, and readers that place the copies a
// hair apart show a doubled line.
#include "PreparedReport.h"

struct PageEdge
{
    QPointF from, to; // millimetres on the page
    double width = 0.2;
    QColor color = Qt::black;
};

// Every line of the page once. Lengths are compared in steps of `grain` millimetres (the
// output's own unit), so pieces that the output would put at one place count as one.
// Collinear horizontal or vertical pieces that overlap or touch become one stretch; where
// pieces of different weight overlap, the heaviest (of those, the one drawn last) is kept,
// as it is what shows on the page. An end of a stretch that no other continues reaches half
// the line's width further, as the square ends of the drawn lines do. Slanted lines come as
// they are.
QVector<PageEdge> PageEdges(const PreparedPage &page, double grain);
