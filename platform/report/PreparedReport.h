#pragma once
#include "ReportTemplate.h"

#include <QVector>

class QPainter;

// A report as rendered: every page with its objects placed in page millimetres and every
// expression already turned into text. Printing, the preview and the exports all draw it.
struct PreparedItem
{
    ReportObjectKind kind = ReportObjectKind::Text;
    QRectF rect;
    QString text;
    ReportFont font;
    int align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = true;
    QString frame;
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;
    QImage picture;
    // The text is a number of the report's own making (a field holding a number, a count,
    // a sum, a page or row number). Every other text came from somewhere else, a person's
    // name for one, and is kept as text whatever it looks like.
    bool number = false;
};

struct PreparedPage
{
    QVector<PreparedItem> items;
};

struct PreparedReport
{
    QSizeF pageSize{210, 297}; // as the page lies, millimetres
    bool landscape = false;
    QMarginsF margins{10, 10, 10, 10}; // the template's page margins, millimetres
    QVector<PreparedPage> pages;

    bool isEmpty() const { return pages.isEmpty(); }
};

// Space kept between a text and the sides of its box, millimetres.
constexpr double kTextInsetX = 1.0;
constexpr double kTextInsetY = 0.5;

// Draws one page with its top left corner at origin, pxPerMm device pixels to the millimetre.
// Texts are laid out at one print resolution whatever the device and the zoom, then scaled:
// a line breaks in the same place on the screen, on paper and in the PDF.
void DrawPreparedPage(QPainter &p, const PreparedPage &page, double pxPerMm, QPointF origin = QPointF());

// The height in millimetres that a text needs in a box of the given width.
double MeasureTextHeight(const QString &text, const ReportFont &font, double widthMm, bool wrap);
// The box, in millimetres, that a text needs at the given width: the width is more than
// widthMm when a word (or an unwrapped line) is longer than the box is wide.
QSizeF MeasureTextSize(const QString &text, const ReportFont &font, double widthMm, bool wrap);
// The advance of a text on one line, millimetres.
double MeasureTextWidth(const QString &text, const ReportFont &font);
// Where the lines of a text object lie on its page, millimetres: its box less the insets,
// narrowed to the lines' height at the object's vertical alignment, as they are drawn.
QRectF TextLinesRect(const PreparedItem &item);
