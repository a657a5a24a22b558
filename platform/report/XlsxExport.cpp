// Spreadsheet output of a prepared report: the texts of every page laid on one grid of
// cells. The grid's column and row edges are the edges of the texts, lines and frames, so a
// table of the report becomes a table of cells and a frame runs along cell edges; a text
// spanning several grid cells is merged over them. Text frames, lines and frames become cell
// borders; a line that cannot be one (it crosses a merged text, or is slanted) is drawn as a
// shape over the cells. Fonts, fills and alignment are kept; pages follow one another with a
// page break before each, and the sheet takes the report's margins, its title as the sheet
// name and in the page header, and the page numbers in the page footer.
#include "ReportExport.h"

#include "xlsx/XlsxDrawing.h"
#include "xlsx/XlsxText.h"
#include "xlsx/XlsxWorkbook.h"
#include "xlsx/XlsxXml.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Sorted edges, those closer than a millimetre taken as one.
QVector<double> edges(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    QVector<double> out;
    for (double x : v)
        if (out.isEmpty() || x - out.last() >= 1.0)
            out.push_back(x);
    return out;
}

// The interval [edge i, edge i+1) a position falls in.
int slot(const QVector<double> &e, double x)
{
    const auto it = std::upper_bound(e.begin(), e.end(), x + 0.5);
    return std::max(0, int(it - e.begin()) - 1);
}

// The edge nearest to a position.
int nearest(const QVector<double> &e, double x)
{
    const auto it = std::lower_bound(e.begin(), e.end(), x);
    int i = int(it - e.begin());
    if (i == e.size() || (i > 0 && x - e[i - 1] < e[i] - x))
        --i;
    return std::max(0, i);
}

QString argb(const QColor &c)
{
    return QStringLiteral("FF%1%2%3").arg(c.red(), 2, 16, QLatin1Char('0')).arg(c.green(), 2, 16, QLatin1Char('0')).arg(c.blue(), 2, 16, QLatin1Char('0')).toUpper();
}

// Only texts go on the grid, and of them only those that show something in a cell.
bool onGrid(const PreparedItem &it)
{
    return it.kind == ReportObjectKind::Text && (!it.text.isEmpty() || !it.frame.isEmpty() || it.fill.isValid());
}

// Lines along a page's axes and frames: their edges become edges of the grid too.
bool isStraight(const PreparedItem &it)
{
    return (it.kind == ReportObjectKind::Line && (it.rect.width() < 0.01 || it.rect.height() < 0.01))
           || it.kind == ReportObjectKind::Rect;
}

bool isNumber(const QString &text, double &value)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    value = text.toDouble();
    return true;
}

constexpr double kBottomSlackMm = 2.0;

bool overlap(const xlsx::Block &a, const xlsx::Block &b)
{
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

// The cells of a text whose box reaches into that of a text before it (boxes of a template
// may overlap where they show nothing): the block is cut back on the side where the other
// lies, so that neither merge undoes the other.
xlsx::Block clear(xlsx::Block b, const QVector<xlsx::Block> &placed)
{
    for (const xlsx::Block &x : placed) {
        if (!overlap(b, x))
            continue;
        xlsx::Block cut = b;
        if (x.col1 > b.col1)
            cut.col2 = x.col1 - 1;
        else if (x.col2 < b.col2)
            cut.col1 = x.col2 + 1;
        else if (x.row1 > b.row1)
            cut.row2 = x.row1 - 1;
        else if (x.row2 < b.row2)
            cut.row1 = x.row2 + 1;
        if (cut.col1 <= cut.col2 && cut.row1 <= cut.row2 && !overlap(cut, x))
            b = cut;
    }
    return b;
}

// The cell border that a line of the report's width looks like.
QString borderStyle(double widthMm)
{
    return widthMm < 0.4 ? QStringLiteral("thin") : widthMm < 0.7 ? QStringLiteral("medium") : QStringLiteral("thick");
}

// The workbook's default font: that of the reports, which is installed wherever they are
// shown, so that the spreadsheet program measures the columns as they are meant.
const QString kSheetFont = QStringLiteral("DejaVu Sans");
constexpr double kSheetFontSize = 10;

// The unit of column widths, in millimetres: the width of a digit of the default font, as
// designed (measured finely and without hinting, as the spreadsheet program measures it).
// Widths in this unit print the grid at the report's size, unscaled.
double widthUnitMm()
{
    static const double mm = [] {
        constexpr int dpi = 1200;
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(dpi / 0.0254));
        device.setDotsPerMeterY(qRound(dpi / 0.0254));
        QFont font(kSheetFont);
        font.setPointSizeF(kSheetFontSize);
        font.setHintingPreference(QFont::PreferNoHinting);
        return QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('0')) * 25.4 / dpi;
    }();
    return mm;
}

// A line of the report along one of the sheet's axes, in sheet millimetres (pages stacked).
struct Segment
{
    bool horizontal = true;
    double at = 0, from = 0, to = 0;
    double width = 0.2;
    QColor color;
    bool insideAfter = true; // which side the line belongs to: below/right, or above/left
};

class SheetLayout
{
public:
    SheetLayout(xlsx::Worksheet &ws, QVector<double> cols, QVector<double> rows) : m_ws(ws), m_cols(std::move(cols)), m_rows(std::move(rows)) {}

    const QVector<double> &cols() const { return m_cols; }
    const QVector<double> &rows() const { return m_rows; }
    int colCount() const { return std::max(0, int(m_cols.size()) - 1); }
    int rowCount() const { return std::max(0, int(m_rows.size()) - 1); }
    void addMerged(const xlsx::Block &b) { m_merged.push_back(b); }

    // A line as a border of the cells on one side of it; false when no cells can carry it.
    bool border(const Segment &s)
    {
        const QVector<double> &along = s.horizontal ? m_cols : m_rows;
        const QVector<double> &across = s.horizontal ? m_rows : m_cols;
        if (along.size() < 2 || across.size() < 2)
            return false;
        const int e = nearest(across, s.at);
        const int a1 = nearest(along, s.from) + 1, a2 = nearest(along, s.to);
        if (a2 < a1 || std::abs(across[e] - s.at) > 1.0)
            return false;
        // A text that spans the line hides it: no cell edge lies there.
        for (const xlsx::Block &b : m_merged) {
            const auto [b1, b2, c1, c2] = span(b, s.horizontal);
            if (b1 <= a2 && b2 >= a1 && c1 <= e && c2 >= e + 1)
                return false;
        }
        for (bool after : {s.insideAfter, !s.insideAfter}) {
            const int cell = after ? e + 1 : e;
            if (cell < 1 || cell > (s.horizontal ? rowCount() : colCount()))
                continue;
            // A merged text on that side takes the border only along its whole side.
            bool whole = true;
            for (const xlsx::Block &b : m_merged) {
                const auto [b1, b2, c1, c2] = span(b, s.horizontal);
                if (b1 <= a2 && b2 >= a1 && c1 <= cell && c2 >= cell && (b1 < a1 || b2 > a2))
                    whole = false;
            }
            if (!whole)
                continue;
            const xlsx::Block cells = s.horizontal ? xlsx::Block{cell, a1, cell, a2} : xlsx::Block{a1, cell, a2, cell};
            const char *edge = s.horizontal ? (after ? "top" : "bottom") : (after ? "left" : "right");
            const QString style = borderStyle(s.width), color = argb(s.color);
            m_ws.applyStyle(cells, xlsx::Styles::Part::Border,
                            [&](pugi::xml_node f) { xlsx::edit::borderEdge(f, edge, style, &color); });
            return true;
        }
        return false;
    }

    // A point of the sheet (millimetres) as a cell corner and the offset into that cell.
    xlsx::CellPoint point(double x, double y) const
    {
        xlsx::CellPoint p;
        place(m_cols, x, p.col, p.colOffset, [this](int c) { return columnEmu(c); });
        place(m_rows, y, p.row, p.rowOffset, [this](int r) { return rowEmu(r); });
        return p;
    }

private:
    // A block's first and last cell along a line and across it.
    static std::array<int, 4> span(const xlsx::Block &b, bool horizontal)
    {
        return horizontal ? std::array{b.col1, b.col2, b.row1, b.row2} : std::array{b.row1, b.row2, b.col1, b.col2};
    }

    // The width of a column as the spreadsheet program draws it, EMU.
    qint64 columnEmu(int c) const { return qint64(std::llround(m_ws.columnWidth(c + 1) * widthUnitMm() * xlsx::kEmuPerMm)); }
    qint64 rowEmu(int r) const { return qint64(std::llround(m_ws.rowHeight(r + 1) * xlsx::kEmuPerPoint)); }

    template<typename Size>
    static void place(const QVector<double> &e, double v, int &index, qint64 &offset, Size size)
    {
        index = 0;
        offset = 0;
        if (e.size() < 2)
            return;
        const int n = nearest(e, v);
        if (std::abs(e[n] - v) < 0.05 || v <= e.first() || v >= e.last()) {
            index = n;
            return;
        }
        index = slot(e, v - 0.5);
        index = std::min<int>(index, int(e.size()) - 2);
        const double f = std::clamp((v - e[index]) / (e[index + 1] - e[index]), 0.0, 1.0);
        offset = qint64(std::llround(f * size(index)));
    }

    xlsx::Worksheet &m_ws;
    QVector<double> m_cols, m_rows;
    QVector<xlsx::Block> m_merged;
};

} // namespace

void ReportExport::Xlsx(const PreparedReport &report, const QString &fileName, const QString &title)
{
    const double pageHeight = report.pageSize.height();
    QVector<double> xs, ys;
    // Where each page's first text, line or frame begins: the page break goes there, so every
    // printed page starts with its own first line, as the first page does.
    QVector<double> pageStarts(report.pages.size());
    for (int p = 0; p < report.pages.size(); ++p) {
        const double top = p * pageHeight;
        pageStarts[p] = (p + 1) * pageHeight;
        for (const PreparedItem &it : report.pages[p].items) {
            if (!onGrid(it) && !isStraight(it))
                continue;
            xs << it.rect.left() << it.rect.right();
            ys << it.rect.top() + top << it.rect.bottom() + top;
            pageStarts[p] = std::min(pageStarts[p], it.rect.top() + top);
        }
    }

    try {
        auto book = xlsx::Workbook::create();
        xlsx::Worksheet &ws = book->sheet(0);
        ws.styles().setDefaultFont(kSheetFont, kSheetFontSize);
        SheetLayout grid(ws, edges(xs), edges(ys));
        const QVector<double> &cols = grid.cols();
        const QVector<double> &rows = grid.rows();
        for (int c = 0; c + 1 < cols.size(); ++c)
            ws.setColumnWidth(c + 1, c + 1, std::max(0.5, std::round((cols[c + 1] - cols[c]) / widthUnitMm() * 256) / 256));
        // Row heights in whole screen pixels (0.75 pt), as spreadsheet programs keep them; the
        // edges are rounded, not the heights, so that the rows of a page add up to its height.
        auto snapped = [&rows](int i) { return std::round((rows[i] - rows[0]) * 72.0 / 25.4 / 0.75) * 0.75; };
        for (int r = 0; r + 1 < rows.size(); ++r)
            ws.setRowHeight(r + 1, r + 1, std::max(0.75, snapped(r + 1) - snapped(r)));
        // The blank between one page's last line and the next page's first is no row of
        // either page: printed, it would push the page's last lines onto a page of their own.
        // It is left one pixel high (a height of 0 is taken for the default one).
        QVector<int> firstRows(report.pages.size(), 1);
        for (int p = 1; p < report.pages.size(); ++p) {
            firstRows[p] = nearest(rows, pageStarts[p]) + 1;
            if (firstRows[p] > 1 && firstRows[p] > firstRows[p - 1] + 1)
                ws.setRowHeight(firstRows[p] - 1, firstRows[p] - 1, 0.75);
        }

        QVector<Segment> segments;
        xlsx::Drawing drawing;
        for (int p = 0; p < report.pages.size(); ++p) {
            const double top = p * pageHeight;
            QVector<xlsx::Block> pageBlocks;
            for (const PreparedItem &it : report.pages[p].items) {
                const QRectF r = it.rect.translated(0, top);
                if (it.kind == ReportObjectKind::Line) {
                    if (r.height() < 0.01)
                        segments.push_back({true, r.top(), r.left(), r.right(), it.lineWidth, it.color, true});
                    else if (r.width() < 0.01)
                        segments.push_back({false, r.left(), r.top(), r.bottom(), it.lineWidth, it.color, true});
                    else
                        drawing.addLine(grid.point(r.left(), r.top()), grid.point(r.right(), r.bottom()),
                                        qint64(it.lineWidth * xlsx::kEmuPerMm), it.color);
                    continue;
                }
                if (it.kind == ReportObjectKind::Rect) {
                    segments.push_back({true, r.top(), r.left(), r.right(), it.lineWidth, it.color, true});
                    segments.push_back({true, r.bottom(), r.left(), r.right(), it.lineWidth, it.color, false});
                    segments.push_back({false, r.left(), r.top(), r.bottom(), it.lineWidth, it.color, true});
                    segments.push_back({false, r.right(), r.top(), r.bottom(), it.lineWidth, it.color, false});
                    // A filled frame is the background of its cells.
                    if (it.fill.isValid() && cols.size() > 1 && rows.size() > 1) {
                        const int row1 = nearest(rows, r.top()) + 1, col1 = nearest(cols, r.left()) + 1;
                        const xlsx::Block b{row1, col1, std::max(row1, nearest(rows, r.bottom())), std::max(col1, nearest(cols, r.right()))};
                        const QString fill = argb(it.fill);
                        ws.applyStyle(b, xlsx::Styles::Part::Fill, [&fill](pugi::xml_node f) { xlsx::edit::solidFill(f, &fill); });
                    }
                    continue;
                }
                if (!onGrid(it))
                    continue;
                xlsx::Block b;
                b.col1 = slot(cols, r.left()) + 1;
                b.col2 = std::max(b.col1, slot(cols, r.right()));
                b.row1 = slot(rows, r.top()) + 1;
                b.row2 = std::max(b.row1, slot(rows, r.bottom()));
                b = clear(b, pageBlocks);
                pageBlocks.push_back(b);
                // Only the report's own numbers become numbers; names, codes and other texts
                // stay text, however they read.
                double number = 0;
                bool typedText = false;
                if (it.number && isNumber(it.text, number)) {
                    ws.setNumber(b.row1, b.col1, number);
                } else if (!it.text.isEmpty()) {
                    ws.setText(b.row1, b.col1, it.text);
                    typedText = xlsx::readsAsEntry(it.text);
                }
                if (b.rows() > 1 || b.cols() > 1) {
                    ws.merge(b);
                    grid.addMerged(b);
                }

                ws.applyStyle(b, xlsx::Styles::Part::Font, [&it](pugi::xml_node f) {
                    xlsx::edit::fontFlag(f, "b", it.font.bold);
                    xlsx::edit::fontFlag(f, "i", it.font.italic);
                    xlsx::edit::fontValue(f, "sz", QString::number(it.font.size));
                    xlsx::edit::fontValue(f, "name", it.font.family);
                });
                if (it.fill.isValid()) {
                    const QString fill = argb(it.fill);
                    ws.applyStyle(b, xlsx::Styles::Part::Fill, [&fill](pugi::xml_node f) { xlsx::edit::solidFill(f, &fill); });
                }
                if (!it.frame.isEmpty()) {
                    const QString style = borderStyle(it.lineWidth);
                    ws.applyStyle(b, xlsx::Styles::Part::Border, [&it, &style](pugi::xml_node f) {
                        for (const auto &[side, edge] : {std::pair{'l', "left"}, std::pair{'r', "right"}, std::pair{'t', "top"},
                                                         std::pair{'b', "bottom"}})
                            if (it.frame.contains(QLatin1Char(side)))
                                xlsx::edit::borderEdge(f, edge, style, nullptr);
                    });
                }
                ws.applyStyle(b, xlsx::Styles::Part::Format, [&it, typedText](pugi::xml_node xf) {
                    xlsx::edit::alignment(xf, "horizontal", (it.align & Qt::AlignHCenter) ? QStringLiteral("center")
                                                            : (it.align & Qt::AlignRight)  ? QStringLiteral("right")
                                                                                           : QStringLiteral("left"));
                    xlsx::edit::alignment(xf, "vertical", (it.align & Qt::AlignTop)      ? QStringLiteral("top")
                                                          : (it.align & Qt::AlignBottom) ? QStringLiteral("bottom")
                                                                                         : QStringLiteral("center"));
                    xlsx::edit::alignment(xf, "wrapText", it.wrap ? QStringLiteral("1") : QString());
                    if (typedText)
                        xlsx::setAttr(xf, "quotePrefix", QStringLiteral("1"));
                });
            }
            if (p > 0)
                ws.addPageBreak(true, firstRows[p]);
        }
        // Lines and frames after the texts, so that they are not taken for edges inside a
        // merged text; what no cell edge can carry is drawn over the cells.
        for (const Segment &s : segments) {
            if (grid.border(s))
                continue;
            const xlsx::CellPoint a = s.horizontal ? grid.point(s.from, s.at) : grid.point(s.at, s.from);
            const xlsx::CellPoint b = s.horizontal ? grid.point(s.to, s.at) : grid.point(s.at, s.to);
            drawing.addLine(a, b, qint64(s.width * xlsx::kEmuPerMm), s.color);
        }
        if (!drawing.isEmpty())
            book->setDrawing(0, drawing.xml());

        ws.setPageSetup("orientation", report.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // Printed, the grid keeps the report's size (fit to the paper's width only should the
        // spreadsheet program measure its columns wider); the pages break where the report's
        // pages do, inside the report's margins.
        if (std::abs(std::min(report.pageSize.width(), report.pageSize.height()) - 210) < 1
            && std::abs(std::max(report.pageSize.width(), report.pageSize.height()) - 297) < 1)
            ws.setPageSetup("paperSize", QStringLiteral("9")); // A4
        ws.setPageSetup("fitToWidth", QStringLiteral("1"));
        ws.setPageSetup("fitToHeight", QStringLiteral("0"));
        ws.setFitToPage(true);
        const QMarginsF &m = report.margins;
        ws.setMargin("left", m.left() / 25.4);
        ws.setMargin("right", m.right() / 25.4);
        ws.setMargin("top", m.top() / 25.4);
        // A page's lines may reach down to the bottom margin; 2 mm of it are given to them, so
        // that a program that rounds the row heights or takes room for the page header and
        // footer from the page (LibreOffice does) does not move the last line (the report's
        // page footer) onto a page of its own, nor scale the pages down to fit.
        ws.setMargin("bottom", std::max(0.0, m.bottom() - kBottomSlackMm) / 25.4);
        ws.setMargin("header", m.top() / 2 / 25.4);
        ws.setMargin("footer", m.bottom() / 2 / 25.4);
        // The page header names the document; the page footer numbers the printed pages.
        if (!title.trimmed().isEmpty())
            ws.setHeaderFooterPart("oddHeader", 1, xlsx::headerFooterText(title.simplified().left(200)));
        ws.setHeaderFooterPart("oddFooter", 1, QStringLiteral("&P / &N"));
        book->renameSheet(0, xlsx::sheetNameFrom(title, book->sheetName(0)));
        // Only the grid is printed: a line of text that a program draws a little wider than
        // the report and lets run on past the last column does not widen the printed pages.
        if (grid.colCount() > 0 && grid.rowCount() > 0)
            book->setPrintArea(0, QStringLiteral("$A$1:$%1$%2").arg(xlsx::columnName(grid.colCount())).arg(grid.rowCount()));
        book->save(fileName);
    } catch (const xlsx::Error &e) {
        throw ReportError::inFile(fileName, e.message());
    }
}
