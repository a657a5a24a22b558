/*
 * Edits one worksheet in place in its parsed XML tree. The constructor parses the part and runs
 * indexRows, after which m_rows maps a row number to its node and rowNode adds new rows to tree
 * and index together. Cell setters get their node from cell(), which makes it if needed, empty it
 * with resetContent and then store the new content. Merged blocks have a second index, built at
 * first use and kept current by merge and unmerge. Edits set the modified flag; write() refreshes
 * the stored dimension, clears the flag and returns the bytes.
 */
#include "XlsxWorksheet.h"
#include "XlsxPackage.h"
#include "XlsxTextFit.h"
#include "XlsxXml.h"

#include <QRegularExpression>
#include <vector>

namespace xlsx {

namespace {

// The child elements of a worksheet in the sequence its schema demands. orderedChild places new
// elements by these lists, as spreadsheet programs may reject a sheet whose elements stand out of
// order.
const std::initializer_list<const char *> kSheetOrder = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate", "customSheetViews", "mergeCells",
    "phoneticPr", "conditionalFormatting", "dataValidations", "hyperlinks", "printOptions", "pageMargins",
    "pageSetup", "headerFooter", "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors",
    "smartTags", "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls",
    "webPublishItems", "tableParts", "extLst"};
const std::initializer_list<const char *> kCellOrder = {"f", "v", "is", "extLst"};
const std::initializer_list<const char *> kSheetPrOrder = {"tabColor", "outlinePr", "pageSetUpPr"};
const std::initializer_list<const char *> kHeaderFooterOrder = {"oddHeader", "oddFooter", "evenHeader",
                                                                "evenFooter", "firstHeader", "firstFooter"};

// The column of a cell from its reference ("AB12" gives 28), read directly: it is asked
// for every cell a lookup passes.
int colOf(pugi::xml_node c)
{
    // A cell without a reference gives 0, which matches no real column; indexRows makes sure
    // beforehand that each cell has one.
    int col = 0;
    for (const char *p = c.attribute("r").value(); *p; ++p) {
        const char ch = *p;
        if (ch >= 'A' && ch <= 'Z')
            col = col * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            col = col * 26 + (ch - 'a' + 1);
        else if (ch != '$')
            break;
    }
    return col;
}

// Reads "B2:D5" as rows 2 to 5 and columns 2 to 4, and a lone "B2" as a block of one cell. On
// false, b may already be partly filled.
bool parseBlock(const QString &ref, Block &b)
{
    const QStringList parts = ref.split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 2)
        return false;
    if (!parseCellName(parts.first(), b.row1, b.col1))
        return false;
    if (parts.size() == 1) {
        b.row2 = b.row1;
        b.col2 = b.col1;
        return true;
    }
    return parseCellName(parts.last(), b.row2, b.col2);
}

// Writes both corners even for a single cell ("B2:B2"), so updateDimension handles that case
// itself.
QString blockName(const Block &b)
{
    return cellName(b.row1, b.col1) + QLatin1Char(':') + cellName(b.row2, b.col2);
}

// A header or footer text "&L...&C...&R..." split into its three parts.
void splitHeader(const QString &s, QString parts[3])
{
    int current = 1; // text before any section code is centred
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == u'L' || n == u'C' || n == u'R') {
                current = n == u'L' ? 0 : n == u'C' ? 1 : 2;
                ++i;
                continue;
            }
            // Other codes are copied as a pair. For "A&&C" this keeps the second "&" from being
            // read together with "C" as the start of the centre section.
            parts[current] += s[i];
            parts[current] += n;
            ++i;
            continue;
        }
        parts[current] += s[i];
    }
}

} // namespace

// The styles and the shared strings stay with the caller and must outlive the worksheet. A null
// sharedStrings is allowed: value() then gives an empty text for shared cells.
Worksheet::Worksheet(const QByteArray &data, const QString &partName, Styles *styles, const QStringList *sharedStrings)
    : m_partName(partName), m_styles(styles), m_sharedStrings(sharedStrings)
{
    parsePart(m_doc, data, partName);
    if (!root())
        throw Error(QStringLiteral("The part %1 is not a worksheet").arg(partName));
    indexRows();
}

// Row and cell references are optional in the format, but the lookups here depend on them, so
// missing ones are filled in from position: a row after row 5 becomes 6, and a cell after C6
// becomes D6. This does not count as a modification.
void Worksheet::indexRows()
{
    m_rows.clear();
    pugi::xml_node data = root().child("sheetData");
    int next = 1;
    for (pugi::xml_node row : data.children("row")) {
        int r = row.attribute("r").as_int();
        if (r <= 0) {
            r = next;
            row.append_attribute("r") = r;
        }
        next = r + 1;
        int nextCol = 1;
        for (pugi::xml_node c : row.children("c")) {
            if (!c.attribute("r"))
                setAttr(c, "r", cellName(r, nextCol));
            nextCol = colOf(c) + 1;
        }
        m_rows[r] = row;
    }
}

pugi::xml_node Worksheet::sheetChild(const char *name)
{
    return orderedChild(root(), name, kSheetOrder);
}

// Gives a null node for a missing row unless create is set. The node handles in m_rows stay valid
// because no method removes a row from the tree.
pugi::xml_node Worksheet::rowNode(int row, bool create)
{
    const auto it = m_rows.find(row);
    if (it != m_rows.end())
        return it->second;
    if (!create)
        return {};
    pugi::xml_node data = sheetChild("sheetData");
    // The first row with a higher number. Inserting before it keeps the rows ascending in the
    // file: with rows 2 and 9 present, row 5 goes before 9.
    const auto after = m_rows.upper_bound(row);
    pugi::xml_node n = after == m_rows.end() ? data.append_child("row") : data.insert_child_before("row", after->second);
    n.append_attribute("r") = row;
    m_rows[row] = n;
    return n;
}

// Scans the cells of the row one by one, so the cost grows with the width of the row.
pugi::xml_node Worksheet::findCell(int row, int col) const
{
    const auto it = m_rows.find(row);
    if (it == m_rows.end())
        return {};
    for (pugi::xml_node c : it->second.children("c"))
        if (colOf(c) == col)
            return c;
    return {};
}

pugi::xml_node Worksheet::cell(int row, int col)
{
    // The limits of the format: the last cell is XFD1048576.
    if (row < 1 || row > 1048576 || col < 1 || col > 16384)
        throw Error(QStringLiteral("There is no cell at row %1, column %2").arg(row).arg(col));
    if (pugi::xml_node c = findCell(row, col))
        return c;
    // Read before the new cell exists. Afterwards styleOf would find that cell, still without a
    // format, and give 0 instead of the format of the row or column.
    const int style = styleOf(row, col);
    pugi::xml_node r = rowNode(row, true);
    r.remove_attribute("spans"); // a hint of the cells' columns, no longer true
    // The first cell to the right of the new one, if there is one. Inserting before it keeps the
    // cells in column order.
    pugi::xml_node before;
    for (pugi::xml_node c : r.children("c"))
        if (colOf(c) > col) {
            before = c;
            break;
        }
    pugi::xml_node c = before ? r.insert_child_before("c", before) : r.append_child("c");
    setAttr(c, "r", cellName(row, col));
    // Format 0 is what a missing attribute means, so it is not written.
    if (style)
        c.append_attribute("s") = style;
    touch();
    return c;
}

// An existing cell decides alone: without an "s" it has format 0, even in a formatted row or
// column. Only for a missing cell does the row count, and then the column.
int Worksheet::styleOf(int row, int col) const
{
    if (pugi::xml_node c = findCell(row, col))
        return c.attribute("s").as_int();
    const auto it = m_rows.find(row);
    if (it != m_rows.end() && it->second.attribute("customFormat").as_bool())
        return it->second.attribute("s").as_int();
    for (pugi::xml_node c : root().child("cols").children("col"))
        if (col >= c.attribute("min").as_int() && col <= c.attribute("max").as_int())
            return c.attribute("style").as_int();
    return 0;
}

// Leaves the format alone. The type must go along with the content: if "s" stayed behind, a new
// number 5 would be read as the shared string at index 5.
void Worksheet::resetContent(pugi::xml_node c)
{
    c.remove_attribute("t");
    for (const char *n : {"f", "v", "is"})
        c.remove_child(n);
}

QVariant Worksheet::value(int row, int col) const
{
    const pugi::xml_node c = findCell(row, col);
    if (!c)
        return {};
    const QString t = text(c.attribute("t").value());
    const QString v = text(c.child("v").text().get());
    if (t == QLatin1String("inlineStr")) {
        QString s;
        const pugi::xml_node is = c.child("is");
        if (is.child("t"))
            s = text(is.child("t").text().get());
        // Formatted text is stored as several runs, whose texts are joined; their fonts are not
        // reported.
        for (pugi::xml_node r : is.children("r"))
            s += text(r.child("t").text().get());
        return unescapeCellText(s);
    }
    // A cell with only a format, or with a formula not calculated yet, has no stored value and
    // counts as empty.
    if (!c.child("v"))
        return {};
    if (t == QLatin1String("s")) {
        // An index outside the list gives an empty text rather than an error.
        const int i = v.toInt();
        return m_sharedStrings && i >= 0 && i < m_sharedStrings->size() ? m_sharedStrings->at(i) : QString();
    }
    // Formula results of type text and error values such as "#N/A" both come back as text.
    if (t == QLatin1String("str") || t == QLatin1String("e"))
        return v;
    if (t == QLatin1String("b"))
        return v == QLatin1String("1");
    bool ok = false;
    // Without a type the content is a number. Whatever does not parse as one, such as a date
    // stored in ISO form, is returned as text.
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(v);
}

// Stores the text inside the cell itself, so the shared string list, which other cells refer to,
// needs no change. An empty text leaves an empty cell that keeps its format.
void Worksheet::setText(int row, int col, const QString &s)
{
    pugi::xml_node c = cell(row, col);
    resetContent(c);
    touch();
    if (s.isEmpty())
        return;
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = orderedChild(c, "is", kCellOrder).append_child("t");
    // XML readers may drop blanks at either end of a text unless they are marked as significant.
    if (s.front().isSpace() || s.back().isSpace())
        t.append_attribute("xml:space") = "preserve";
    t.text().set(escapeCellText(s).toUtf8().constData());
}

// Writes no type attribute, since a value without one is read as a number.
void Worksheet::setNumber(int row, int col, double number)
{
    pugi::xml_node c = cell(row, col);
    resetContent(c);
    orderedChild(c, "v", kCellOrder).text().set(numberText(number).toUtf8().constData());
    touch();
}

void Worksheet::setBoolean(int row, int col, bool on)
{
    pugi::xml_node c = cell(row, col);
    resetContent(c);
    c.append_attribute("t") = "b";
    orderedChild(c, "v", kCellOrder).text().set(on ? "1" : "0");
    touch();
}

// Only the formula is stored. The old result went with resetContent, so value() reports an empty
// cell until a spreadsheet program has calculated and saved the file.
void Worksheet::setFormula(int row, int col, const QString &formula)
{
    pugi::xml_node c = cell(row, col);
    resetContent(c);
    QString f = formula;
    if (f.startsWith(QLatin1Char('=')))
        f.remove(0, 1);
    orderedChild(c, "f", kCellOrder).text().set(f.toUtf8().constData());
    touch();
}

// Numbers and Booleans are written independently of the locale, for example 0.5 and TRUE.
QString Worksheet::formula(int row, int col) const
{
    const pugi::xml_node c = findCell(row, col);
    if (c && c.child("f"))
        return QLatin1Char('=') + text(c.child("f").text().get());
    const QVariant v = value(row, col);
    if (v.metaType().id() == QMetaType::Double)
        return numberText(v.toDouble());
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString();
}

// Visits only stored rows and cells, so a block far larger than the used area costs little and no
// cells are made.
void Worksheet::clearContents(const Block &b)
{
    for (auto it = m_rows.lower_bound(b.row1); it != m_rows.end() && it->first <= b.row2; ++it)
        for (pugi::xml_node c : it->second.children("c"))
            if (b.contains(it->first, colOf(c))) {
                resetContent(c);
                touch();
            }
}

void Worksheet::clear(const Block &b)
{
    for (auto it = m_rows.lower_bound(b.row1); it != m_rows.end() && it->first <= b.row2; ++it) {
        // The cells are gathered first, because removing a node while the loop stands on it would
        // break the iteration. The row elements stay, and with them their heights and the handles
        // in m_rows.
        std::vector<pugi::xml_node> gone;
        for (pugi::xml_node c : it->second.children("c"))
            if (b.contains(it->first, colOf(c)))
                gone.push_back(c);
        for (pugi::xml_node c : gone)
            it->second.remove_child(c);
        if (!gone.empty())
            touch();
    }
}

void Worksheet::applyStyle(const Block &b, Styles::Part part, const Styles::Edit &edit)
{
    // A block of 1000 cells that share two formats calls derive only twice.
    std::map<int, int> derived; // old format -> new format, once per old format
    for (int r = b.row1; r <= b.row2; ++r)
        for (int col = b.col1; col <= b.col2; ++col) {
            // A cell made here starts with the format of its row or column, so the edit builds on
            // what was visible there before.
            pugi::xml_node c = cell(r, col);
            const int old = c.attribute("s").as_int();
            auto it = derived.find(old);
            if (it == derived.end())
                it = derived.emplace(old, m_styles->derive(old, part, edit)).first;
            if (it->second == 0)
                c.remove_attribute("s");
            else
                setAttr(c, "s", QString::number(it->second));
        }
    touch();
}

void Worksheet::setColumnWidth(int col1, int col2, double width)
{
    // The <col> ranges are taken apart per column, changed, and joined again.
    pugi::xml_node cols = sheetChild("cols");
    // One small document per column holds a copy of its <col>, since the originals are removed
    // below. A map, so that the columns come out in ascending order.
    std::map<int, pugi::xml_document> perCol;
    for (pugi::xml_node c : cols.children("col"))
        for (int i = c.attribute("min").as_int(); i <= c.attribute("max").as_int(); ++i)
            perCol[i].append_copy(c);
    // Other attributes of a column, such as its format or hidden state, are kept; only the width
    // changes.
    for (int i = col1; i <= col2; ++i) {
        pugi::xml_node c = perCol[i].first_child();
        if (!c)
            c = perCol[i].append_child("col");
        setAttr(c, "width", width);
        setAttr(c, "customWidth", QStringLiteral("1"));
    }
    while (cols.first_child())
        cols.remove_child(cols.first_child());
    // Compares everything but the range itself. The second loop is needed for attributes that only
    // b has, which the first cannot see.
    auto same = [](pugi::xml_node a, pugi::xml_node b) {
        for (pugi::xml_attribute x : a.attributes()) {
            const QString n = text(x.name());
            if (n != QLatin1String("min") && n != QLatin1String("max") && text(b.attribute(x.name()).value()) != text(x.value()))
                return false;
        }
        for (pugi::xml_attribute x : b.attributes())
            if (!a.attribute(x.name()))
                return false;
        return true;
    };
    pugi::xml_node last;
    int lastCol = -1;
    for (auto &[i, doc] : perCol) {
        pugi::xml_node c = doc.first_child();
        // Joins only direct neighbours. With columns 1 to 5 alike and 3 given a new width, the
        // result is 1-2, 3 and 4-5; a column without an entry also ends a range.
        if (last && lastCol == i - 1 && same(last, c)) {
            setAttr(last, "max", QString::number(i));
        } else {
            last = cols.append_copy(c);
            // min and max lead the attributes, as the schema lists them.
            last.remove_attribute("min");
            last.remove_attribute("max");
            // Prepended in reverse, so that min ends up in front of max.
            last.prepend_attribute("max").set_value(i);
            last.prepend_attribute("min").set_value(i);
        }
        lastCol = i;
    }
    touch();
}

// A <col> may carry only a format, so one without a width falls through to the default of the
// sheet, and then to 8.43.
double Worksheet::columnWidth(int col) const
{
    for (pugi::xml_node c : root().child("cols").children("col"))
        if (col >= c.attribute("min").as_int() && col <= c.attribute("max").as_int() && c.attribute("width"))
            return c.attribute("width").as_double();
    const pugi::xml_node f = root().child("sheetFormatPr");
    return f.attribute("defaultColWidth") ? f.attribute("defaultColWidth").as_double() : 8.43;
}

// Estimates from the character count alone, without measuring fonts or applying number formats. A
// column without any text keeps its width.
void Worksheet::autoFitColumns(int col1, int col2)
{
    for (int col = col1; col <= col2; ++col) {
        int longest = 0;
        for (const auto &[r, row] : m_rows) {
            Q_UNUSED(row);
            const QVariant v = value(r, col);
            if (v.isValid())
                longest = qMax(longest, int(v.metaType().id() == QMetaType::Double ? numberText(v.toDouble()).size()
                                                                                   : v.toString().size()));
        }
        // Ten characters give 10 * 1.1 + 2 = 13. 255 is the widest column the format allows,
        // reached here from 231 characters on.
        if (longest > 0)
            setColumnWidth(col, col, qMin(255.0, longest * 1.1 + 2));
    }
}

// Makes rows that do not exist yet, as a height needs an element to be stored on.
void Worksheet::setRowHeight(int row1, int row2, double height)
{
    for (int r = row1; r <= row2; ++r) {
        pugi::xml_node n = rowNode(r, true);
        setAttr(n, "ht", height);
        setAttr(n, "customHeight", QStringLiteral("1"));
    }
    touch();
}

double Worksheet::rowHeight(int row) const
{
    const auto it = m_rows.find(row);
    if (it != m_rows.end() && it->second.attribute("ht"))
        return it->second.attribute("ht").as_double();
    const pugi::xml_node f = root().child("sheetFormatPr");
    return f.attribute("defaultRowHeight") ? f.attribute("defaultRowHeight").as_double() : 15.0;
}

void Worksheet::autoFitRows(int row1, int row2)
{
    // A row of one line is left to the spreadsheet program (no height of its own). A row whose
    // wrapped texts take more lines gets the height they need, not marked as set by hand: a
    // program that takes stored heights as they are shows them whole, and one that sizes
    // rows itself, or a later entry, sizes it anew.
    const TextFit fit(cellFont(m_styles->entry(0, Styles::Part::Font)));
    // Only stored rows are visited; a row that is not there has no text to fit.
    for (auto it = m_rows.lower_bound(row1); it != m_rows.end() && it->first <= row2; ++it) {
        const int r = it->first;
        double height = 0;
        // The tallest cell decides the height of the row. Each cell is measured with its own font
        // and the present width of its column, so column widths should be set first.
        for (pugi::xml_node c : it->second.children("c")) {
            const int col = colOf(c);
            const QVariant v = value(r, col);
            const int xf = c.attribute("s").as_int();
            const bool wraps = m_styles->entry(xf, Styles::Part::Format).child("alignment").attribute("wrapText").as_bool();
            // Merged cells do not size rows (as in the desktop spreadsheets).
            if (v.typeId() != QMetaType::QString || !wraps || isMerged({r, col, r, col}))
                continue;
            const CellFont font = cellFont(m_styles->entry(xf, Styles::Part::Font));
            const int lines = fit.lines(v.toString(), font, fit.textWidth(columnWidth(col)));
            if (lines > 1)
                height = std::max(height, fit.rowHeight(lines, font));
        }
        // Both attributes are settled for each row, so a height set earlier by hand does not
        // survive the fitting.
        it->second.remove_attribute("customHeight");
        if (height > 0)
            setAttr(it->second, "ht", height);
        else
            it->second.remove_attribute("ht");
    }
    touch();
}

// Runs once; merge and unmerge keep the index up to date from then on. It is const with mutable
// members so that isMerged can trigger it.
void Worksheet::indexMerges() const
{
    if (m_mergesIndexed)
        return;
    m_mergesIndexed = true;
    for (pugi::xml_node m : root().child("mergeCells").children("mergeCell")) {
        // Counted before parsing, because the count attribute must cover each element, also one
        // whose reference cannot be read.
        ++m_mergeCount;
        Block x;
        if (parseBlock(text(m.attribute("ref").value()), x)) {
            m_merges.emplace(x.row1, std::make_pair(x, m));
            m_mergeSpan = std::max(m_mergeSpan, x.rows());
        }
    }
}

std::pair<Worksheet::MergeIndex::iterator, Worksheet::MergeIndex::iterator> Worksheet::mergesNear(int row1, int row2) const
{
    indexMerges();
    // A block that reaches row1 can start at most m_mergeSpan - 1 rows above it: with a span of 3
    // and row 10, the search starts at row 8. The span is not lowered when blocks go, which only
    // widens the search.
    return {m_merges.lower_bound(row1 - m_mergeSpan + 1), m_merges.upper_bound(row2)};
}

void Worksheet::merge(const Block &b)
{
    if (b.rows() == 1 && b.cols() == 1)
        return;
    // Merged blocks may not overlap, so those in the way go first. This call also builds the index
    // before the new element is added; built later, it would contain the block twice. It may
    // remove <mergeCells>, so that is fetched afterwards.
    unmerge(b);
    pugi::xml_node merges = sheetChild("mergeCells");
    pugi::xml_node m = merges.append_child("mergeCell");
    setAttr(m, "ref", blockName(b));
    m_merges.emplace(b.row1, std::make_pair(b, m));
    m_mergeSpan = std::max(m_mergeSpan, b.rows());
    setAttr(merges, "count", QString::number(++m_mergeCount));
    touch();
}

// Removes whole blocks as soon as they share one cell with b.
void Worksheet::unmerge(const Block &b)
{
    indexMerges();
    pugi::xml_node merges = root().child("mergeCells");
    if (!merges)
        return;
    bool gone = false;
    // Erasing from a multimap leaves other iterators valid, so end still holds; erase returns the
    // next entry.
    for (auto [it, end] = mergesNear(b.row1, b.row2); it != end;) {
        const Block &x = it->second.first;
        if (x.row1 <= b.row2 && b.row1 <= x.row2 && x.col1 <= b.col2 && b.col1 <= x.col2) {
            merges.remove_child(it->second.second);
            it = m_merges.erase(it);
            --m_mergeCount;
            gone = true;
        } else {
            ++it;
        }
    }
    if (!gone)
        return;
    // An empty <mergeCells> is not valid in the schema, so it goes with its last block.
    if (m_mergeCount == 0)
        root().remove_child(merges);
    else
        setAttr(merges, "count", QString::number(m_mergeCount));
    touch();
}

// True only when a single merged block holds all of b. Such a block must cover the first row of b,
// so searching near that row is enough.
bool Worksheet::isMerged(const Block &b) const
{
    for (auto [it, end] = mergesNear(b.row1, b.row1); it != end; ++it) {
        const Block &x = it->second.first;
        if (x.contains(b.row1, b.col1) && x.contains(b.row2, b.col2))
            return true;
    }
    return false;
}

// Cells that have only a format count too. When there are none, b is left as it was.
bool Worksheet::usedRange(Block &b) const
{
    bool any = false;
    for (const auto &[r, row] : m_rows)
        for (pugi::xml_node c : row.children("c")) {
            const int col = colOf(c);
            if (!any) {
                b = Block{r, col, r, col};
                any = true;
            }
            b.row1 = qMin(b.row1, r);
            b.row2 = qMax(b.row2, r);
            b.col1 = qMin(b.col1, col);
            b.col2 = qMax(b.col2, col);
        }
    return any;
}

void Worksheet::updateDimension()
{
    Block b;
    // A sheet without cells is given as "A1", and one with a single cell by its plain name,
    // without a colon.
    const QString ref = usedRange(b) ? (b.rows() == 1 && b.cols() == 1 ? cellName(b.row1, b.col1) : blockName(b))
                                     : QStringLiteral("A1");
    setAttr(sheetChild("dimension"), "ref", ref);
}

QByteArray Worksheet::write()
{
    updateDimension();
    m_modified = false;
    return writePart(m_doc);
}

// An empty value removes the attribute, which puts the setting back to its default.
void Worksheet::setPageSetup(const char *attr, const QString &value)
{
    pugi::xml_node n = sheetChild("pageSetup");
    if (value.isEmpty())
        n.remove_attribute(attr);
    else
        setAttr(n, attr, value);
    // Every page-layout element comes with its margins.
    if (!root().child("pageMargins"))
        setMargin("left", 0.7);
    touch();
}

QString Worksheet::pageSetup(const char *attr) const
{
    return text(root().child("pageSetup").attribute(attr).value());
}

void Worksheet::setMargin(const char *which, double inches)
{
    // Must be asked before sheetChild makes the element. The schema requires all six margins, so a
    // new element gets the full set and then the one asked for.
    const bool fresh = !root().child("pageMargins");
    pugi::xml_node n = sheetChild("pageMargins");
    if (fresh) {
        const std::pair<const char *, double> defaults[] = {{"left", 0.7},  {"right", 0.7},  {"top", 0.75},
                                                            {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}};
        for (const auto &[k, v] : defaults)
            setAttr(n, k, v);
    }
    setAttr(n, which, inches);
    touch();
}

double Worksheet::margin(const char *which) const
{
    const pugi::xml_attribute a = root().child("pageMargins").attribute(which);
    if (a)
        return a.as_double();
    // The same defaults that setMargin writes, so reading gives equal values before and after the
    // element exists.
    return strcmp(which, "top") == 0 || strcmp(which, "bottom") == 0 ? 0.75 : strcmp(which, "header") == 0 || strcmp(which, "footer") == 0 ? 0.3 : 0.7;
}

void Worksheet::setPrintOption(const char *attr, bool on)
{
    pugi::xml_node n = sheetChild("printOptions");
    if (on)
        setAttr(n, attr, QStringLiteral("1"));
    else
        n.remove_attribute(attr);
    // With its last flag gone the element is removed. Otherwise the sheet gets margins, unless it
    // has them already.
    if (!n.first_attribute())
        root().remove_child(n);
    else if (!root().child("pageMargins"))
        setMargin("left", 0.7);
    touch();
}

// The element holds all three sections in one text, so it is split, changed and joined again:
// "&LDraft&CPlan" with part 1 set to "Budget" becomes "&LDraft&CBudget". The part must be 0, 1 or
// 2.
void Worksheet::setHeaderFooterPart(const char *element, int part, const QString &value)
{
    pugi::xml_node hf = sheetChild("headerFooter");
    QString parts[3];
    splitHeader(text(hf.child(element).text().get()), parts);
    parts[part] = value;
    QString joined;
    const char *codes[3] = {"&L", "&C", "&R"};
    for (int i = 0; i < 3; ++i)
        if (!parts[i].isEmpty())
            joined += QLatin1String(codes[i]) + parts[i];
    if (joined.isEmpty())
        hf.remove_child(element);
    else
        orderedChild(hf, element, kHeaderFooterOrder).text().set(joined.toUtf8().constData());
    if (!root().child("pageMargins"))
        setMargin("left", 0.7);
    touch();
}

QString Worksheet::headerFooterPart(const char *element, int part) const
{
    QString parts[3];
    splitHeader(text(root().child("headerFooter").child(element).text().get()), parts);
    return parts[part];
}

void Worksheet::setHeaderFooterFlag(const char *attr, bool on)
{
    // Off is written as "0" rather than left out, since some of these flags are on when missing.
    setAttr(sheetChild("headerFooter"), attr, on ? QStringLiteral("1") : QStringLiteral("0"));
    if (!root().child("pageMargins"))
        setMargin("left", 0.7);
    touch();
}

void Worksheet::setFitToPage(bool on)
{
    pugi::xml_node pr = orderedChild(sheetChild("sheetPr"), "pageSetUpPr", kSheetPrOrder);
    setAttr(pr, "fitToPage", on ? QStringLiteral("1") : QStringLiteral("0"));
    touch();
}

void Worksheet::addPageBreak(bool rows, int at)
{
    pugi::xml_node breaks = sheetChild(rows ? "rowBreaks" : "colBreaks");
    // A break is stored at the last row (column) before it.
    const int id = at - 1;
    // A second break at the same place changes nothing, not even the modified flag.
    for (pugi::xml_node b : breaks.children("brk"))
        if (b.attribute("id").as_int() == id)
            return;
    pugi::xml_node b = breaks.append_child("brk");
    b.append_attribute("id") = id;
    // The break runs across the whole sheet; the last column and row are counted from 0 here.
    b.append_attribute("max") = rows ? 16383 : 1048575;
    b.append_attribute("man") = 1;
    const int n = pageBreakCount(rows);
    setAttr(breaks, "count", QString::number(n));
    setAttr(breaks, "manualBreakCount", QString::number(n));
    touch();
}

int Worksheet::pageBreakCount(bool rows) const
{
    int n = 0;
    for (pugi::xml_node b : root().child(rows ? "rowBreaks" : "colBreaks").children("brk"))
        ++n, (void)b;
    return n;
}

QString Worksheet::drawingRelation() const
{
    // The prefix of the relationships namespace is free to choose, so any attribute ending in
    // ":id" is accepted, not just "r:id".
    for (pugi::xml_attribute a : root().child("drawing").attributes())
        if (text(a.name()).endsWith(QLatin1String(":id")))
            return text(a.value());
    return QString();
}

void Worksheet::setDrawingRelation(const QString &relId)
{
    pugi::xml_node w = root();
    // Without this declaration the prefix of "r:id" would be unbound and the XML not well-formed
    // for namespace-aware readers.
    if (!w.attribute("xmlns:r"))
        w.append_attribute("xmlns:r") = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    pugi::xml_node d = sheetChild("drawing");
    // Clears an id stored under another prefix, which drawingRelation might otherwise find first.
    d.remove_attributes();
    setAttr(d, "r:id", relId);
    touch();
}

} // namespace xlsx
