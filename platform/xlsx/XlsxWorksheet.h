#pragma once
// One worksheet of a workbook, edited in its own XML so that everything it holds and this
// class does not know (drawings, conditional formats, ...) is written back unchanged.
// Rows and columns are 1-based; a block is (row1, col1, row2, col2), inclusive.
#include "XlsxStyles.h"

#include <QStringList>
#include <QVariant>
#include <map>
#include <pugixml.hpp>

namespace xlsx {

struct Block
{
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    int rows() const { return row2 - row1 + 1; }
    int cols() const { return col2 - col1 + 1; }
    bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
};

class Worksheet
{
public:
    Worksheet(const QByteArray &data, const QString &partName, Styles *styles, const QStringList *sharedStrings);

    QString partName() const { return m_partName; }
    bool isModified() const { return m_modified; }
    QByteArray write();

    // Values: a text (QString), a number (double), a Boolean, or invalid for an empty cell.
    QVariant value(int row, int col) const;
    void setText(int row, int col, const QString &text);
    void setNumber(int row, int col, double number);
    void setBoolean(int row, int col, bool on);
    // A formula without its "=" (calculated by the spreadsheet program when it opens the file).
    void setFormula(int row, int col, const QString &formula);
    // The formula with its "=", or the value as text when the cell holds none.
    QString formula(int row, int col) const;
    void clearContents(const Block &b);
    // Contents and formats.
    void clear(const Block &b);

    // The cell format of a cell (its row's or column's when it has none of its own).
    int styleOf(int row, int col) const;
    // Derives a new format for every cell of the block (cells are made where missing).
    void applyStyle(const Block &b, Styles::Part part, const Styles::Edit &edit);
    Styles &styles() { return *m_styles; }

    // Column widths in character units; rows heights in points.
    void setColumnWidth(int col1, int col2, double width);
    double columnWidth(int col) const;
    // Widths from the longest text of each column.
    void autoFitColumns(int col1, int col2);
    void setRowHeight(int row1, int row2, double height);
    double rowHeight(int row) const;
    void autoFitRows(int row1, int row2);

    void merge(const Block &b);
    void unmerge(const Block &b);
    bool isMerged(const Block &b) const;

    // The smallest block holding every cell in the sheet data; false when there is none.
    bool usedRange(Block &b) const;

    // Page layout, as stored: <pageSetup> attributes, <pageMargins> in inches, <printOptions>
    // flags, header and footer texts by element ("oddHeader", "evenFooter", ...) and part
    // (0 left, 1 centre, 2 right), <headerFooter> flags, fit to pages, manual page breaks.
    void setPageSetup(const char *attr, const QString &value);
    QString pageSetup(const char *attr) const;
    void setMargin(const char *which, double inches);
    double margin(const char *which) const;
    void setPrintOption(const char *attr, bool on);
    void setHeaderFooterPart(const char *element, int part, const QString &text);
    QString headerFooterPart(const char *element, int part) const;
    void setHeaderFooterFlag(const char *attr, bool on);
    void setFitToPage(bool on);
    // Rows: a break above `at`; columns: a break left of `at`.
    void addPageBreak(bool rows, int at);
    int pageBreakCount(bool rows) const;

    // The drawing (shapes over the cells) of the sheet: the id of its relationship in the
    // sheet's relationships part, empty when there is none. Workbook::setDrawing adds one.
    QString drawingRelation() const;
    void setDrawingRelation(const QString &relId);

private:
    pugi::xml_node root() const { return m_doc.child("worksheet"); }
    pugi::xml_node sheetChild(const char *name);
    pugi::xml_node findCell(int row, int col) const;
    pugi::xml_node cell(int row, int col);
    pugi::xml_node rowNode(int row, bool create);
    void resetContent(pugi::xml_node c);
    void touch() { m_modified = true; }
    void indexRows();
    void updateDimension();
    // Merged blocks indexed by their first row, so that merging many blocks one by one (a
    // report of thousands of rows) does not rescan the whole merge list each time.
    using MergeIndex = std::multimap<int, std::pair<Block, pugi::xml_node>>;
    void indexMerges() const;
    // Entries whose rows may overlap rows row1..row2.
    std::pair<MergeIndex::iterator, MergeIndex::iterator> mergesNear(int row1, int row2) const;

    pugi::xml_document m_doc;
    QString m_partName;
    Styles *m_styles;
    const QStringList *m_sharedStrings;
    std::map<int, pugi::xml_node> m_rows;
    bool m_modified = false;
    mutable bool m_mergesIndexed = false;
    mutable MergeIndex m_merges;
    mutable int m_mergeSpan = 1;   // the most rows any merged block spans
    mutable int m_mergeCount = 0;  // <mergeCell> elements, unreadable ones included
};

} // namespace xlsx
