// Spreadsheet output of a prepared report: the texts of every page laid on one grid of
// cells. The grid's column and row edges are the edges of the texts, so a table of the
// report becomes a table of cells; a text spanning several grid cells is merged over them.
// Frames become cell borders; fonts, fills and alignment are kept; pages follow one
// another with a page break between them.
#include "ReportExport.h"

#include "xlsx/XlsxWorkbook.h"
#include "xlsx/XlsxXml.h"

#include <QRegularExpression>
#include <algorithm>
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

QString argb(const QColor &c)
{
    return QStringLiteral("FF%1%2%3").arg(c.red(), 2, 16, QLatin1Char('0')).arg(c.green(), 2, 16, QLatin1Char('0')).arg(c.blue(), 2, 16, QLatin1Char('0')).toUpper();
}

// Only texts go on the grid, and of them only those that show something in a cell.
bool onGrid(const PreparedItem &it)
{
    return it.kind == ReportObjectKind::Text && (!it.text.isEmpty() || !it.frame.isEmpty() || it.fill.isValid());
}

bool isNumber(const QString &text, double &value)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    value = text.toDouble();
    return true;
}

// A text that a spreadsheet program would not keep as it stands when typed into the cell (a
// formula, a number, a percentage, a leading apostrophe): its cell is marked as typed text,
// so editing it there keeps it text.
bool readsAsEntry(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?[0-9]+([.,][0-9]*)?\\s*%?\\s*$"));
    const QChar c = text.front();
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@')
           || c == QLatin1Char('\'') || number.match(text).hasMatch();
}

} // namespace

void ReportExport::Xlsx(const PreparedReport &report, const QString &fileName)
{
    const double pageHeight = report.pageSize.height();
    QVector<double> xs, ys;
    // Where each page's first text begins: the page break goes there, so every printed page
    // starts with its own first line, as the first page does.
    QVector<double> pageStarts(report.pages.size());
    for (int p = 0; p < report.pages.size(); ++p) {
        pageStarts[p] = (p + 1) * pageHeight;
        for (const PreparedItem &it : report.pages[p].items) {
            if (!onGrid(it))
                continue;
            xs << it.rect.left() << it.rect.right();
            ys << it.rect.top() + p * pageHeight << it.rect.bottom() + p * pageHeight;
            pageStarts[p] = std::min(pageStarts[p], it.rect.top() + p * pageHeight);
        }
    }
    const QVector<double> cols = edges(xs);
    const QVector<double> rows = edges(ys);

    try {
        auto book = xlsx::Workbook::create();
        xlsx::Worksheet &ws = book->sheet(0);
        // Excel's column unit is about the width of a digit, some 1.9 mm in its default font.
        for (int c = 0; c + 1 < cols.size(); ++c)
            ws.setColumnWidth(c + 1, c + 1, std::max(0.5, (cols[c + 1] - cols[c]) / 1.9));
        for (int r = 0; r + 1 < rows.size(); ++r)
            ws.setRowHeight(r + 1, r + 1, std::max(1.0, (rows[r + 1] - rows[r]) * 72.0 / 25.4));

        for (int p = 0; p < report.pages.size(); ++p) {
            for (const PreparedItem &it : report.pages[p].items) {
                if (!onGrid(it))
                    continue;
                xlsx::Block b;
                b.col1 = slot(cols, it.rect.left()) + 1;
                b.col2 = std::max(b.col1, slot(cols, it.rect.right()));
                b.row1 = slot(rows, it.rect.top() + p * pageHeight) + 1;
                b.row2 = std::max(b.row1, slot(rows, it.rect.bottom() + p * pageHeight));
                // Only the report's own numbers become numbers; names, codes and other texts
                // stay text, however they read.
                double number = 0;
                bool typedText = false;
                if (it.number && isNumber(it.text, number)) {
                    ws.setNumber(b.row1, b.col1, number);
                } else if (!it.text.isEmpty()) {
                    ws.setText(b.row1, b.col1, it.text);
                    typedText = readsAsEntry(it.text);
                }
                if (b.rows() > 1 || b.cols() > 1)
                    ws.merge(b);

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
                    ws.applyStyle(b, xlsx::Styles::Part::Border, [&it](pugi::xml_node f) {
                        for (const auto &[side, edge] : {std::pair{'l', "left"}, std::pair{'r', "right"}, std::pair{'t', "top"},
                                                         std::pair{'b', "bottom"}})
                            if (it.frame.contains(QLatin1Char(side)))
                                xlsx::edit::borderEdge(f, edge, QStringLiteral("thin"), nullptr);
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
                ws.addPageBreak(true, slot(rows, pageStarts[p]) + 1);
        }
        ws.setPageSetup("orientation", report.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        // Printed, the grid is scaled to the paper's width (the cell widths come from the
        // report's millimetres, which the spreadsheet's column unit only approximates); the
        // pages break where the report's pages do.
        if (std::abs(std::min(report.pageSize.width(), report.pageSize.height()) - 210) < 1
            && std::abs(std::max(report.pageSize.width(), report.pageSize.height()) - 297) < 1)
            ws.setPageSetup("paperSize", QStringLiteral("9")); // A4
        ws.setPageSetup("fitToWidth", QStringLiteral("1"));
        ws.setPageSetup("fitToHeight", QStringLiteral("0"));
        ws.setFitToPage(true);
        book->save(fileName);
    } catch (const xlsx::Error &e) {
        throw ReportError::inFile(fileName, e.message());
    }
}
