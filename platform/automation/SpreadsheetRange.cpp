// Ranges of the in-process spreadsheet: values, formulas, formats, fonts, fills, borders,
// merging, column widths and row heights.
#include "SpreadsheetObjects.h"
#include "xlsx/XlsxFormula.h"
#include "xlsx/XlsxXml.h"

#include <QRegularExpression>

using automation::Args;
using automation::CallKind;
using automation::Dispatch;
using automation::Object;
using xlsx::Block;
using Part = xlsx::Styles::Part;

namespace spreadsheet {

namespace {

QVariant obj(std::shared_ptr<Dispatch> d) { return QVariant::fromValue(Object(std::move(d))); }

// What a range's formats reach: whole rows and columns are clipped to the used cells.
struct Target
{
    // The book state is shared, so it lives as long as a range or format object made from it; ws
    // is a plain pointer that Target does not own.
    std::shared_ptr<BookState> b;
    xlsx::Worksheet *ws;
    Block block;
    RangeKind kind;

    // Sheet access goes through here so that sheetPosition sees the book and the raw pointer
    // before the pointer is followed. If it throws, the sheet is not touched.
    xlsx::Worksheet &sheet() const
    {
        sheetPosition(*b, ws);
        return *ws;
    }
    // Gives the cells a format or value is written to. A Cells range is taken as it stands. For
    // Rows the columns are replaced by the used ones: rows 3 to 5 on a sheet used in rows 1 to 10
    // and columns 1 to 4 give rows 3 to 5, columns 1 to 4. Columns do the same with the rows. It
    // returns false when the sheet has no used cells, and callers then leave without a change.
    bool styleBlock(Block &out) const
    {
        out = block;
        if (kind == RangeKind::Cells)
            return true;
        Block used;
        if (!sheet().usedRange(used))
            return false;
        if (kind == RangeKind::Rows) {
            out.col1 = used.col1;
            out.col2 = used.col2;
        } else {
            out.row1 = used.row1;
            out.row2 = used.row2;
        }
        return true;
    }
    void style(Part part, const xlsx::Styles::Edit &edit) const
    {
        Block b;
        if (styleBlock(b))
            sheet().applyStyle(b, part, edit);
    }
};

// The range test runs on 64 bits, before the value is narrowed to quint32, so a negative or
// oversized number is refused instead of wrapping into some other colour. The largest value
// accepted is 16777215 (0xFFFFFF).
QString colorArgb(const QVariant &v)
{
    const qint64 c = v.toLongLong();
    if (c < 0 || c > 0xFFFFFF)
        fail(QStringLiteral("%1 is not a colour").arg(c));
    return xlsx::argbFromBgr(quint32(c));
}

// ---- Font ----
class Font : public Dispatch
{
public:
    explicit Font(Target t) : m_t(std::move(t)) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (kind == CallKind::Get) {
            // Reading looks at the top left cell of the block only; a range with mixed fonts
            // reports what that cell has. The block is used unclipped here, because a single cell
            // is enough.
            const pugi::xml_node f = m_t.sheet().styles().entry(m_t.sheet().styleOf(m_t.block.row1, m_t.block.col1), Part::Font);
            if (is(member, "Name"))
                return xlsx::text(f.child("name").attribute("val").value());
            if (is(member, "Size"))
                return f.child("sz").attribute("val").as_double(11);
            // A bold element without a val attribute means bold, hence the default of true; only
            // an explicit false value turns it off. Italic follows the same rule.
            if (is(member, "Bold"))
                return bool(f.child("b")) && f.child("b").attribute("val").as_bool(true);
            if (is(member, "Italic"))
                return bool(f.child("i")) && f.child("i").attribute("val").as_bool(true);
            // Only a colour stored as rgb is reported. A font without one, such as a font coloured
            // through the theme, reads as 0.
            if (is(member, "Color"))
                return f.child("color").attribute("rgb") ? double(xlsx::bgrFromArgb(xlsx::text(f.child("color").attribute("rgb").value()))) : 0.0;
            unknownMember(member);
        }
        if (kind != CallKind::Put)
            unknownMember(member);
        const QVariant v = putValue(args);
        using namespace xlsx::edit;
        if (is(member, "Name")) {
            const QString name = automation::toText(v);
            m_t.style(Part::Font, [&](pugi::xml_node f) {
                fontValue(f, "name", name);
                f.remove_child("scheme"); // a named font no longer follows the theme
            });
        } else if (is(member, "Size")) {
            const double size = v.toDouble();
            if (size < 1 || size > 409)
                fail(QStringLiteral("The font size %1 is not between 1 and 409").arg(size));
            m_t.style(Part::Font, [&](pugi::xml_node f) { fontValue(f, "sz", xlsx::numberText(size)); });
        } else if (is(member, "Bold") || is(member, "Italic") || is(member, "Strikethrough")) {
            // The three switches differ only in the element name, so one edit serves them all.
            const char *flag = is(member, "Bold") ? "b" : is(member, "Italic") ? "i" : "strike";
            const bool on = v.toBool();
            m_t.style(Part::Font, [&](pugi::xml_node f) { fontFlag(f, flag, on); });
        } else if (is(member, "Underline")) {
            const int u = automation::toInt(v);
            // Stays empty for -4142 and 0, which is how no underline is passed on. The values 1
            // and 2 both give a single line.
            QString style;
            switch (u) {
            case -4142: case 0: break;
            case 2: case 1: style = QStringLiteral("single"); break;
            case -4119: style = QStringLiteral("double"); break;
            case 4: style = QStringLiteral("singleAccounting"); break;
            case 5: style = QStringLiteral("doubleAccounting"); break;
            default: fail(QStringLiteral("%1 is not an underline style").arg(u));
            }
            m_t.style(Part::Font, [&](pugi::xml_node f) { fontValue(f, "u", style); });
        } else if (is(member, "Color")) {
            const QString argb = colorArgb(v);
            // The pointer tells the two colour cases apart: an address sets that colour, while the
            // null passed for ColorIndex stands for the automatic one.
            m_t.style(Part::Font, [&](pugi::xml_node f) { fontColor(f, &argb); });
        } else if (is(member, "ColorIndex")) {
            if (automation::toInt(v) != -4105)
                fail(QStringLiteral("Only the automatic colour index (-4105) is supported"));
            m_t.style(Part::Font, [&](pugi::xml_node f) { fontColor(f, nullptr); });
        } else {
            unknownMember(member);
        }
        return {};
    }

private:
    Target m_t;
};

// ---- Interior (fill) ----
class Interior : public Dispatch
{
public:
    explicit Interior(Target t) : m_t(std::move(t)) {}
    // Fills can be set but not read: any other kind of call is refused before the member name is
    // looked at.
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (kind != CallKind::Put)
            unknownMember(member);
        const QVariant v = putValue(args);
        if (is(member, "Color")) {
            const QString argb = colorArgb(v);
            m_t.style(Part::Fill, [&](pugi::xml_node f) { xlsx::edit::solidFill(f, &argb); });
        } else if (is(member, "Pattern") || is(member, "ColorIndex")) {
            // Both members take -4142 as no fill. Pattern 1, solid, is accepted and changes
            // nothing, since the colour is what makes the fill; ColorIndex 1 is refused like other
            // palette numbers.
            const int p = automation::toInt(v);
            if (p == -4142)
                m_t.style(Part::Fill, [](pugi::xml_node f) { xlsx::edit::solidFill(f, nullptr); });
            else if (!(is(member, "Pattern") && p == 1))
                fail(QStringLiteral("Only solid fills and no fill are supported"));
        } else {
            unknownMember(member);
        }
        return {};
    }

private:
    Target m_t;
};

// ---- Borders ----
struct LineLook
{
    int lineStyle; // -4142 none
    // As in the table below: 1 hair, 2 thin, -4138 medium, 4 thick.
    int weight;
};

// Pairs the style names of the file format with the line style and weight numbers callers use.
// Both lookups take the first row that fits, so the order counts where several rows share a line
// style.
const struct { const char *style; int lineStyle; int weight; } kBorderStyles[] = {
    {"hair", 1, 1}, {"thin", 1, 2}, {"medium", 1, -4138}, {"thick", 1, 4},
    {"dashed", -4115, 2}, {"mediumDashed", -4115, -4138}, {"dotted", -4118, 2}, {"double", -4119, 4},
    {"dashDot", 4, 2}, {"mediumDashDot", 4, -4138}, {"dashDotDot", 5, 2}, {"mediumDashDotDot", 5, -4138},
    {"slantDashDot", 13, -4138},
};

// Turns a stored style name into numbers. An edge without a style, or with a name not in the
// table, counts as no line with weight 2, so giving it line style 1 alone leads to "thin".
LineLook lookOf(const QString &style)
{
    for (const auto &s : kBorderStyles)
        if (style == QLatin1String(s.style))
            return {s.lineStyle, s.weight};
    return {-4142, 2};
}

// The way back from numbers to a name, with an empty string for no line. It looks for a row that
// fits both numbers, then for some styles settles for the line style alone. A line style outside
// the table fails.
QString styleOf(LineLook look)
{
    if (look.lineStyle == -4142)
        return QString();
    // Solid lines need their exact weight here, but the other styles have at most a thin and a
    // heavier form, so weights are grouped. A dashed line (-4115) of weight 4 is heavy and becomes
    // "mediumDashed"; with weight 1 it becomes "dashed".
    const bool heavy = look.weight == -4138 || look.weight == 4;
    for (const auto &s : kBorderStyles)
        if (s.lineStyle == look.lineStyle && (s.weight == look.weight || (look.lineStyle != 1 && heavy == (s.weight != 2))))
            return QString::fromLatin1(s.style);
    // These styles can miss in the first pass because the table lacks the weight asked for. A
    // double line of weight 2 is not heavy while its only row has weight 4, so it is found here by
    // line style.
    if (look.lineStyle == 1 || look.lineStyle == -4119 || look.lineStyle == -4118 || look.lineStyle == 13)
        for (const auto &s : kBorderStyles)
            if (s.lineStyle == look.lineStyle)
                return QString::fromLatin1(s.style);
    fail(QStringLiteral("Line style %1 with weight %2 is not supported").arg(look.lineStyle).arg(look.weight));
}

// One edge, or one set of inner lines, of a range. The index picks which cells get the edit and on
// which side; the line's other properties are read back cell by cell and kept.
class Border : public Dispatch
{
public:
    Border(Target t, int index) : m_t(std::move(t)), m_index(index) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (kind != CallKind::Put || !(is(member, "LineStyle") || is(member, "Weight") || is(member, "Color")))
            unknownMember(member);
        const QVariant v = putValue(args);
        enum { Style, Weight, Colour } what = is(member, "LineStyle") ? Style : is(member, "Weight") ? Weight : Colour;
        // The value is converted once, before any cell is touched, so a colour that colorArgb
        // refuses leaves the borders as they were.
        const int number = what == Colour ? 0 : automation::toInt(v);
        const QString argb = what == Colour ? colorArgb(v) : QString();
        // Weight 2 is enough for this test: a line style that passes with it also passes with
        // whatever weight a cell already has, so styleOf cannot fail halfway through the block.
        if (what == Style)
            styleOf({number, 2}); // refused before anything changes
        const auto change = [&](const char *edge) {
            // Captures by value because the edit outlives the call to change: edge is a parameter
            // of the outer lambda and would dangle if it were held by reference.
            return [=](pugi::xml_node border) {
                const pugi::xml_node e = border.child(edge);
                // Starts from what this cell's edge has now, so setting one property keeps the
                // other two. A medium line given line style -4115 becomes "mediumDashed" in its
                // old colour.
                LineLook look = lookOf(xlsx::text(e.attribute("style").value()));
                QString colour = xlsx::text(e.child("color").attribute("rgb").value());
                if (what == Style)
                    look.lineStyle = number;
                else if (what == Weight) {
                    look.weight = number;
                    // A weight or a colour on an edge without a line draws a solid one, as there
                    // would be nothing to show it on otherwise. A colour alone gives a thin line,
                    // from the default weight of 2.
                    if (look.lineStyle == -4142)
                        look.lineStyle = 1;
                } else {
                    colour = argb;
                    if (look.lineStyle == -4142)
                        look.lineStyle = 1;
                }
                const QString style = styleOf(look);
                xlsx::edit::borderEdge(border, edge, style, colour.isEmpty() ? nullptr : &colour);
            };
        };
        Block b;
        if (!m_t.styleBlock(b))
            return {};
        xlsx::Worksheet &ws = m_t.sheet();
        // The outer edges touch only the cells along that side, inside the range. For rows 2 to 5
        // and columns 2 to 4, index 7 edits column 2 and index 9 edits row 5. Neighbouring cells
        // outside the range are not changed.
        switch (m_index) {
        case 7: ws.applyStyle({b.row1, b.col1, b.row2, b.col1}, Part::Border, change("left")); break;
        case 8: ws.applyStyle({b.row1, b.col1, b.row1, b.col2}, Part::Border, change("top")); break;
        case 9: ws.applyStyle({b.row2, b.col1, b.row2, b.col2}, Part::Border, change("bottom")); break;
        case 10: ws.applyStyle({b.row1, b.col2, b.row2, b.col2}, Part::Border, change("right")); break;
        case 11: // inside vertical: both sides of every inner line
            // With columns 2 to 4 the right side of 2 and 3 and the left side of 3 and 4 are set,
            // so the two cells at a line agree. A single column has no inner line and is skipped.
            if (b.cols() > 1) {
                ws.applyStyle({b.row1, b.col1, b.row2, b.col2 - 1}, Part::Border, change("right"));
                ws.applyStyle({b.row1, b.col1 + 1, b.row2, b.col2}, Part::Border, change("left"));
            }
            break;
        case 12:
            // The same for the lines between rows: bottoms of all rows but the last, then tops of
            // all rows but the first.
            if (b.rows() > 1) {
                ws.applyStyle({b.row1, b.col1, b.row2 - 1, b.col2}, Part::Border, change("bottom"));
                ws.applyStyle({b.row1 + 1, b.col1, b.row2, b.col2}, Part::Border, change("top"));
            }
            break;
        }
        return {};
    }

private:
    Target m_t;
    int m_index;
};

// ---- Range ----
const struct { int code; const char *value; } kHorizontal[] = {
    {1, ""}, {-4131, "left"}, {-4108, "center"}, {-4152, "right"}, {5, "fill"},
    {-4130, "justify"}, {7, "centerContinuous"}, {-4117, "distributed"}};
// The empty value, here for -4107 and above for 1, stands for the file format's default: bottom
// for vertical, general for horizontal alignment.
const struct { int code; const char *value; } kVertical[] = {
    {-4160, "top"}, {-4108, "center"}, {-4107, ""}, {-4130, "justify"}, {-4117, "distributed"}};

// A text that reads as a plain decimal number is stored as that number, as the desktop
// program does with typed input ("007" gives 7, "1,5" gives 1.5).
bool asNumber(const QString &s, double &d)
{
    // Digits are needed on both sides of the separator, and exponents, blanks and grouping are not
    // accepted, so "1e5", ".5" and "1 000" stay text. A comma is read as the decimal sign: "1,234"
    // gives 1.234.
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    if (!re.match(s).hasMatch())
        return false;
    QString t = s;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    d = t.toDouble(&ok);
    return ok;
}

// A typed percentage ("83.33%") is the number divided by 100 ("0.8333"); `decimals` tells
// whether it had a fractional part, which chooses the percent format it is shown with.
bool asPercent(const QString &s, double &d, bool &decimals)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?%$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return false;
    QString t = s.chopped(1);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    d = (t + QStringLiteral("e-2")).toDouble(&ok); // one rounding, not a division
    // The group holds the separator and the digits after it: ".33" for "83.33%", nothing for
    // "50%".
    decimals = m.capturedLength(1) > 0;
    return ok;
}

// Holds its own copy of the Target. Font, Interior and Border get copies of it too, so they go on
// working after the range object that made them is gone.
class Range : public Dispatch
{
public:
    explicit Range(Target t) : m_t(std::move(t)) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override;

private:
    void setValue(const QVariant &v);
    bool storeText(xlsx::Worksheet &ws, int r, int c, const QString &s);
    Target m_t;
};

// Puts the same value into each cell of the block, choosing the store by the variant's type. A
// whole row or column is filled only as far as the used cells reach, and nothing happens on a
// sheet without any.
void Range::setValue(const QVariant &v)
{
    xlsx::Worksheet &ws = m_t.sheet();
    Block b;
    if (!m_t.styleBlock(b))
        return;
    const bool isText = v.metaType().id() == QMetaType::QString;
    const QString s = isText ? v.toString() : QString();
    // A formula is checked before any cell changes, so a refused one leaves the range as it was.
    if (isText && s.startsWith(QLatin1Char('='))) {
        QString why;
        if (!xlsx::isStorableFormula(s, &why))
            fail(QStringLiteral("The formula \"%1\" cannot be stored: %2").arg(s.left(64), why));
    }
    for (int r = b.row1; r <= b.row2; ++r)
        for (int c = b.col1; c <= b.col2; ++c) {
            bool typedText = false; // entered with a leading apostrophe
            // An empty or null value clears the contents; typedText stays false, so the apostrophe
            // mark goes as well.
            if (!v.isValid() || v.isNull()) {
                ws.clearContents({r, c, r, c});
            } else if (isText) {
                // Read again for each cell, since the cell's own number format decides how the
                // text is taken.
                typedText = storeText(ws, r, c, s);
            } else if (v.metaType().id() == QMetaType::Bool) {
                ws.setBoolean(r, c, v.toBool());
            } else {
                // The value is the same for all cells, so a type that does not convert is refused
                // at the first one, before any cell has changed.
                if (!v.canConvert<double>())
                    throw automation::Error(automation::kTypeMismatch, QStringLiteral("Type mismatch"));
                ws.setNumber(r, c, v.toDouble());
            }
            // The cell remembers whether its entry was typed text, as the desktop program's
            // prefix character does; a new entry without the apostrophe drops the mark.
            if (ws.styles().entry(ws.styleOf(r, c), Part::Format).attribute("quotePrefix").as_bool() != typedText)
                ws.applyStyle({r, c, r, c}, Part::Format, [typedText](pugi::xml_node xf) {
                    if (typedText)
                        xlsx::setAttr(xf, "quotePrefix", QStringLiteral("1"));
                    else
                        xf.remove_attribute("quotePrefix");
                });
        }
}

// A text put into a cell is read as typed input: "'..." is the text after the apostrophe,
// "=..." a formula, a number or percentage a number, anything else text. A cell formatted
// as text takes every entry as text. Returns true for the apostrophe.
bool Range::storeText(xlsx::Worksheet &ws, int r, int c, const QString &s)
{
    // Comes before the format test, so the apostrophe is dropped in cells formatted as text too.
    // "'=A1" stores the text "=A1" and "'007" keeps its zeros.
    if (s.startsWith(QLatin1Char('\''))) {
        ws.setText(r, c, s.mid(1));
        return true;
    }
    // The format is read before the entry is stored, and serves both the text test here and the
    // general format test for percentages.
    const int format = ws.styles().entry(ws.styleOf(r, c), Part::Format).attribute("numFmtId").as_int();
    // With the text format even "=A1" and "007" are kept as they are. The result is false because
    // no apostrophe was typed.
    if (ws.styles().numberFormatCode(format) == QLatin1String("@")) {
        ws.setText(r, c, s);
        return false;
    }
    double d = 0;
    bool decimals = false;
    if (s.startsWith(QLatin1Char('='))) {
        ws.setFormula(r, c, s);
        // The request is made on the workbook, as cells elsewhere may depend on the new formula.
        m_t.b->wb->requestFullCalculation();
    } else if (asPercent(s, d, decimals)) {
        ws.setNumber(r, c, d);
        // Shown as typed: a cell of the general format takes a percent format.
        if (format == 0) {
            const int id = ws.styles().numberFormatId(decimals ? QStringLiteral("0.00%") : QStringLiteral("0%"));
            ws.applyStyle({r, c, r, c}, Part::Format, [id](pugi::xml_node xf) {
                // pugixml ignores set_value on a missing attribute, so this relies on the format
                // entry having a numFmtId already.
                xf.attribute("numFmtId").set_value(id);
                xlsx::setAttr(xf, "applyNumberFormat", QStringLiteral("1"));
            });
        }
    } else if (asNumber(s, d)) {
        ws.setNumber(r, c, d);
    } else {
        ws.setText(r, c, s);
    }
    return false;
}

// Serves reads, then writes, then method calls; the first two return from their branch, so what
// follows them sees calls only. Names are compared one after another and an unmatched one ends in
// unknownMember.
QVariant Range::invoke(CallKind kind, const QString &member, const Args &args)
{
    // Taken first for each call, so the check in sheet() also comes before members that need only
    // the block, such as Row.
    xlsx::Worksheet &ws = m_t.sheet();
    const Block &b = m_t.block;
    const bool single = b.rows() == 1 && b.cols() == 1;
    if (kind == CallKind::Get) {
        if (is(member, "Value") || is(member, "Value2") || is(member, "Formula")) {
            if (!single)
                throw automation::Error(automation::kTypeMismatch, QStringLiteral("Only the value of a single cell can be read"));
            return is(member, "Formula") ? QVariant(ws.formula(b.row1, b.col1)) : ws.value(b.row1, b.col1);
        }
        if (is(member, "Row"))
            return b.row1;
        if (is(member, "Column"))
            return b.col1;
        // Whole rows or columns count as such, other ranges by cell. The product is formed in
        // double because a full sheet has 1048576 * 16384 = 17179869184 cells, more than an int
        // holds.
        if (is(member, "Count"))
            return m_t.kind == RangeKind::Rows ? double(b.rows())
                   : m_t.kind == RangeKind::Columns ? double(b.cols()) : double(b.rows()) * b.cols();
        // The block stays the same and only the kind changes, which alters what Count, AutoFit and
        // the formats do with it. An index argument is refused.
        if (is(member, "Rows") || is(member, "Columns")) {
            if (args.isEmpty())
                return obj(std::make_shared<Range>(Target{m_t.b, m_t.ws, b, is(member, "Rows") ? RangeKind::Rows : RangeKind::Columns}));
            unknownMember(member);
        }
        if (is(member, "Cells")) {
            const int r = automation::toInt(argAt(args, 0, "RowIndex")), c = automation::toInt(argAt(args, 1, "ColumnIndex"));
            // Indexes are relative to the top left cell and start at 1: from row 5, column 3,
            // Cells(2, 1) is row 6, column 3. They may point outside the range, even above it with
            // 0, as long as the cell lies on the sheet.
            const int row = b.row1 + r - 1, col = b.col1 + c - 1;
            if (row < 1 || col < 1 || row > 1048576 || col > 16384)
                fail(QStringLiteral("There is no cell at row %1, column %2").arg(row).arg(col));
            return obj(std::make_shared<Range>(Target{m_t.b, m_t.ws, {row, col, row, col}, RangeKind::Cells}));
        }
        if (is(member, "Font"))
            return obj(std::make_shared<Font>(m_t));
        if (is(member, "Interior"))
            return obj(std::make_shared<Interior>(m_t));
        if (is(member, "Borders")) {
            const int i = automation::toInt(argAt(args, 0, "Index"));
            // Must agree with the cases in Border::invoke, whose switch has no default: 7 left, 8
            // top, 9 bottom, 10 right, 11 inside vertical, 12 inside horizontal.
            if (i < 7 || i > 12)
                fail(QStringLiteral("Border %1 is not supported (7 to 12 are)").arg(i));
            return obj(std::make_shared<Border>(m_t, i));
        }
        if (is(member, "MergeCells"))
            return ws.isMerged(b);
        // For several columns the first one answers, as the first row does for RowHeight and the
        // top left cell for NumberFormat.
        if (is(member, "ColumnWidth"))
            return ws.columnWidth(b.col1);
        if (is(member, "RowHeight"))
            return ws.rowHeight(b.row1);
        if (is(member, "NumberFormat"))
            return ws.styles().numberFormatCode(ws.styles().entry(ws.styleOf(b.row1, b.col1), Part::Format).attribute("numFmtId").as_int());
        unknownMember(member);
    }
    if (kind == CallKind::Put) {
        const QVariant v = putValue(args);
        using xlsx::edit::alignment;
        if (is(member, "Value") || is(member, "Value2")) {
            setValue(v);
        } else if (is(member, "Formula")) {
            // Goes the same way as Value once made into text, so an entry without "=" is still
            // read as typed input: "12" stores a number.
            setValue(QVariant(automation::toText(v)));
        } else if (is(member, "HorizontalAlignment") || is(member, "VerticalAlignment")) {
            const bool h = is(member, "HorizontalAlignment");
            const int code = automation::toInt(v);
            QString value;
            bool known = false;
            if (h) {
                for (const auto &a : kHorizontal)
                    if (a.code == code) { value = QString::fromLatin1(a.value); known = true; }
            } else {
                for (const auto &a : kVertical)
                    if (a.code == code) { value = QString::fromLatin1(a.value); known = true; }
            }
            // A separate flag is needed because an empty value is a valid result, the default
            // alignment.
            if (!known)
                fail(QStringLiteral("%1 is not an alignment").arg(code));
            m_t.style(Part::Format, [&](pugi::xml_node xf) { alignment(xf, h ? "horizontal" : "vertical", value); });
        } else if (is(member, "WrapText")) {
            const bool on = v.toBool();
            m_t.style(Part::Format, [&](pugi::xml_node xf) { alignment(xf, "wrapText", on ? QStringLiteral("1") : QString()); });
        } else if (is(member, "Orientation")) {
            const int o = automation::toInt(v);
            // The file format counts upward angles as 0 to 90 and downward ones as 91 to 180, with
            // 255 for stacked letters. So 45 stays 45, -45 becomes 90 + 45 = 135 and -90 becomes
            // 180.
            int rotation;
            if (o == -4128) rotation = 0;
            else if (o == -4166) rotation = 255;
            else if (o == -4171) rotation = 90;
            else if (o == -4170) rotation = 180;
            else if (o >= -90 && o <= 90) rotation = o >= 0 ? o : 90 - o;
            else fail(QStringLiteral("%1 is not a text orientation").arg(o));
            m_t.style(Part::Format, [&](pugi::xml_node xf) {
                alignment(xf, "textRotation", rotation ? QString::number(rotation) : QString());
            });
        } else if (is(member, "IndentLevel")) {
            const int n = automation::toInt(v);
            if (n < 0 || n > 250)
                fail(QStringLiteral("%1 is not an indent level").arg(n));
            m_t.style(Part::Format, [&](pugi::xml_node xf) { alignment(xf, "indent", n ? QString::number(n) : QString()); });
        } else if (is(member, "NumberFormat")) {
            // The id is looked up once, ahead of the edit, which then only writes a number into
            // each format entry.
            const int id = ws.styles().numberFormatId(automation::toText(v));
            m_t.style(Part::Format, [&](pugi::xml_node xf) {
                xf.attribute("numFmtId").set_value(id);
                xlsx::setAttr(xf, "applyNumberFormat", QStringLiteral("1"));
            });
        } else if (is(member, "MergeCells")) {
            v.toBool() ? ws.merge(b) : ws.unmerge(b);
        } else if (is(member, "ColumnWidth")) {
            const double w = v.toDouble();
            if (w < 0 || w > 255)
                fail(QStringLiteral("The column width %1 is not between 0 and 255").arg(w));
            ws.setColumnWidth(b.col1, b.col2, w);
        } else if (is(member, "RowHeight")) {
            const double h = v.toDouble();
            if (h < 0 || h > 409)
                fail(QStringLiteral("The row height %1 is not between 0 and 409").arg(h));
            if (m_t.kind == RangeKind::Columns)
                fail(QStringLiteral("Row heights are set on rows"));
            ws.setRowHeight(b.row1, b.row2, h);
        } else {
            unknownMember(member);
        }
        return {};
    }
    // What is left are method calls. Clearing and merging take the block as given, not clipped to
    // the used cells as formats are. Select and Activate are accepted without effect, so scripts
    // that call them go on.
    if (is(member, "Clear")) {
        ws.clear(b);
    } else if (is(member, "ClearContents")) {
        ws.clearContents(b);
    } else if (is(member, "Merge")) {
        ws.merge(b);
    } else if (is(member, "UnMerge")) {
        ws.unmerge(b);
    } else if (is(member, "AutoFit")) {
        // Fitting needs to know which direction is meant, and only the kind tells that; a plain
        // cell range is refused.
        if (m_t.kind == RangeKind::Rows)
            ws.autoFitRows(b.row1, b.row2);
        else if (m_t.kind == RangeKind::Columns)
            ws.autoFitColumns(b.col1, b.col2);
        else
            fail(QStringLiteral("Only whole rows or columns fit their contents"));
    } else if (is(member, "Select") || is(member, "Activate")) {
    } else {
        unknownMember(member);
    }
    return {};
}

} // namespace

// The way in for code outside this unit, as the classes above are in an unnamed namespace. The
// block is used unchecked, so the caller passes 1-based, ordered bounds within the sheet.
Object newRange(std::shared_ptr<BookState> book, xlsx::Worksheet *ws, Block block, RangeKind kind)
{
    return Object(std::make_shared<Range>(Target{std::move(book), ws, block, kind}));
}

} // namespace spreadsheet
