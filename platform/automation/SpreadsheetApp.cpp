// The application, its workbooks and sheets, the page set-up and page breaks.
#include "SpreadsheetApp.h"
#include "SpreadsheetObjects.h"
#include "DocumentViewer.h"
#include "xlsx/XlsxXml.h"

#include <QRegularExpression>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using automation::Args;
using automation::CallKind;
using automation::Dispatch;
using automation::Object;

namespace spreadsheet {

// Raises the unknown-name error for a member an object does not answer. Being noreturn, it can end
// an invoke() branch without a value to return, and nothing placed after it runs.
[[noreturn]] void unknownMember(const QString &member)
{
    throw automation::Error(automation::kUnknownName, QStringLiteral("Unknown name: ") + member);
}

// Raises the general automation exception with a readable message. Bad indexes of sheets and
// workbooks use kBadIndex instead, so a caller can tell the two apart by code.
[[noreturn]] void fail(const QString &message)
{
    throw automation::Error(automation::kException, message);
}

// Finds an argument by name first, in any letter case, and otherwise by position. Positions count
// only the unnamed arguments: for Close(true, Filename: "a.xlsx"), position 0 is true and
// "Filename" is found by its name. An argument that was not given comes back as an invalid
// QVariant, which callers test with isValid() or let convert to an empty value.
QVariant argAt(const Args &args, int position, const char *name)
{
    for (const automation::Arg &a : args)
        if (a.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return a.value;
    int i = 0;
    for (const automation::Arg &a : args) {
        if (!a.name.isEmpty())
            continue;
        if (i++ == position)
            return a.value;
    }
    return {};
}

// The value of a property put is the last argument, so any index arguments would stand before it.
// With no arguments the result is an invalid QVariant.
QVariant putValue(const Args &args)
{
    return args.isEmpty() ? QVariant() : args.last().value;
}

// Member names are matched without regard to case, so "pagesetup" and "PageSetup" reach the same
// branch. Any new member test should go through here to keep that rule.
bool is(const QString &member, const char *name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

Object makeObject(std::shared_ptr<Dispatch> d)
{
    return Object(std::move(d));
}

// Searches by address and never dereferences ws, so it can be asked about a sheet that has already
// been deleted. The objects call it before they touch their worksheet pointer. The position is
// looked up afresh each time because adding, moving or deleting sheets shifts it.
int sheetPosition(const BookState &book, const xlsx::Worksheet *ws)
{
    if (!book.open)
        fail(QStringLiteral("The workbook has been closed"));
    for (int i = 0; i < book.wb->sheetCount(); ++i)
        if (&book.wb->sheet(i) == ws)
            return i;
    fail(QStringLiteral("The sheet has been deleted"));
}

namespace {

// Wraps an object so that it can travel as the QVariant that invoke() returns. The receiver
// recognises it by its meta type, as PageBreaks does with its Before argument.
QVariant obj(std::shared_ptr<Dispatch> d) { return QVariant::fromValue(Object(std::move(d))); }

// Runs a call of the xlsx layer, its errors turned into automation errors.
template <typename F>
auto guarded(F f) -> decltype(f())
{
    // Only xlsx::Error is translated; any other exception passes through unchanged. No return is
    // needed after the catch because fail() does not come back.
    try {
        return f();
    } catch (const xlsx::Error &e) {
        fail(e.message());
    }
}

// Writes the workbook to `path` (empty for a workbook that has no file yet) and makes it
// the workbook's file.
void saveBook(BookState &b, const QString &path)
{
    if (path.isEmpty())
        fail(QStringLiteral("The workbook %1 has no file yet: save it under a name").arg(b.name));
    // The save comes before the two assignments, so when it throws, the workbook keeps its former
    // path and name. Whether the workbook is read-only is not checked here; that is left to the
    // callers.
    guarded([&] { b.wb->save(path); });
    b.path = QFileInfo(path).absoluteFilePath();
    b.name = QFileInfo(path).fileName();
}

// ---- Page breaks ----
class PageBreaks : public Dispatch
{
public:
    // One class serves both collections: rows is true for HPageBreaks and false for VPageBreaks,
    // and it is passed on to each page break call of the worksheet.
    PageBreaks(std::shared_ptr<BookState> b, xlsx::Worksheet *ws, bool rows) : m_b(std::move(b)), m_ws(ws), m_rows(rows) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        // Must stay ahead of every use of m_ws: it throws if the workbook is closed or the sheet
        // is gone, when the pointer may no longer be valid.
        sheetPosition(*m_b, m_ws);
        if (kind == CallKind::Get && is(member, "Count"))
            return m_ws->pageBreakCount(m_rows);
        if (kind == CallKind::Method && is(member, "Add")) {
            const QVariant before = argAt(args, 0, "Before");
            if (before.metaType() != QMetaType::fromType<Object>())
                fail(QStringLiteral("A page break is added before a range"));
            // The range is asked for its position through its automation members, so only its top
            // left cell counts. Before a range starting at C5, a horizontal break is added at row
            // 5 and a vertical one at column 3.
            const Object r = before.value<Object>();
            const int row = automation::toInt(r.get(QStringLiteral("Row")));
            const int col = automation::toInt(r.get(QStringLiteral("Column")));
            guarded([&] { m_ws->addPageBreak(m_rows, m_rows ? row : col); });
            return {};
        }
        unknownMember(member);
    }

private:
    std::shared_ptr<BookState> m_b;
    xlsx::Worksheet *m_ws;
    bool m_rows;
};

// ---- Header and footer texts of the even or first pages ----
const char *const kHeaderParts[] = {"LeftHeader", "CenterHeader", "RightHeader", "LeftFooter", "CenterFooter", "RightFooter"};

// Gives the index in kHeaderParts, or -1 for another member. The order of that table carries
// meaning: below 3 is a header, from 3 on a footer, and the index modulo 3 is left, centre or
// right. CenterFooter is 4, hence the footer's part 1. Reordering the table would send texts to
// the wrong place.
int headerPart(const QString &member)
{
    for (int i = 0; i < 6; ++i)
        if (is(member, kHeaderParts[i]))
            return i;
    return -1;
}

// The last step of a path such as EvenPage.CenterFooter.Text. It keeps the element name and the
// part it was made with, and its one member, Text, reads or writes that part of the sheet's header
// and footer settings.
class HeaderText : public Dispatch
{
public:
    HeaderText(xlsx::Worksheet *ws, QByteArray element, int part) : m_ws(ws), m_element(std::move(element)), m_part(part) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (!is(member, "Text"))
            unknownMember(member);
        if (kind == CallKind::Get)
            return m_ws->headerFooterPart(m_element.constData(), m_part);
        m_ws->setHeaderFooterPart(m_element.constData(), m_part, automation::toText(putValue(args)));
        return {};
    }

private:
    xlsx::Worksheet *m_ws;
    QByteArray m_element;
    int m_part;
};

// Stands for the even or the first page, depending on the prefix. It holds no text itself: each of
// the six members gives a new HeaderText bound to one element.
class HeaderPage : public Dispatch
{
public:
    HeaderPage(xlsx::Worksheet *ws, QByteArray prefix) : m_ws(ws), m_prefix(std::move(prefix)) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &) override
    {
        const int part = headerPart(member);
        if (kind != CallKind::Get || part < 0)
            unknownMember(member);
        // The prefix and the kind make the element name: "even" with RightHeader (index 2) gives
        // "evenHeader", part 2; "first" with LeftFooter (index 3) gives "firstFooter", part 0.
        const QByteArray element = m_prefix + (part < 3 ? "Header" : "Footer");
        return obj(std::make_shared<HeaderText>(m_ws, element, part % 3));
    }

private:
    xlsx::Worksheet *m_ws;
    QByteArray m_prefix;
};

// ---- Page set-up ----
class PageSetup : public Dispatch
{
public:
    PageSetup(std::shared_ptr<BookState> b, xlsx::Worksheet *ws) : m_b(std::move(b)), m_ws(ws) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override;

private:
    std::shared_ptr<BookState> m_b;
    xlsx::Worksheet *m_ws;
};

// Maps the automation names of the margins to the attribute names of the sheet's margins. Both the
// get and the put walk this table, so a margin added here works in both directions.
const struct { const char *member; const char *attr; } kMargins[] = {
    {"LeftMargin", "left"}, {"RightMargin", "right"}, {"TopMargin", "top"},
    {"BottomMargin", "bottom"}, {"HeaderMargin", "header"}, {"FooterMargin", "footer"}};

// Reads or writes one print setting of the sheet. Values are translated between the automation
// side (points, numeric constants, Booleans) and the texts and attributes of the worksheet. Most
// settings live in the worksheet, but print titles and print area are defined names of the
// workbook, which is why the sheet's index is needed too.
QVariant PageSetup::invoke(CallKind kind, const QString &member, const Args &args)
{
    const int index = sheetPosition(*m_b, m_ws);
    xlsx::Worksheet &ws = *m_ws;
    if (kind == CallKind::Get) {
        // The file has margins in inches while callers use points, 72 to the inch: a stored 0.75
        // is reported as 54, and a put of 54 stores 0.75 again.
        for (const auto &m : kMargins)
            if (is(member, m.member))
                return ws.margin(m.attr) * 72.0;
        const int part = headerPart(member);
        if (part >= 0)
            return ws.headerFooterPart(part < 3 ? "oddHeader" : "oddFooter", part % 3);
        if (is(member, "EvenPage"))
            return obj(std::make_shared<HeaderPage>(m_ws, "even"));
        if (is(member, "FirstPage"))
            return obj(std::make_shared<HeaderPage>(m_ws, "first"));
        // A sheet without an orientation counts as portrait, since anything other than "landscape"
        // gives 1. Paper size and zoom likewise fall back to a fixed number when the attribute is
        // empty.
        if (is(member, "Orientation"))
            return ws.pageSetup("orientation") == QLatin1String("landscape") ? 2 : 1;
        if (is(member, "PaperSize"))
            return ws.pageSetup("paperSize").isEmpty() ? 9 : ws.pageSetup("paperSize").toInt();
        if (is(member, "Zoom"))
            return ws.pageSetup("scale").isEmpty() ? 100 : ws.pageSetup("scale").toInt();
        if (is(member, "PrintTitleRows") || is(member, "PrintArea")) {
            const QString name = is(member, "PrintArea") ? QStringLiteral("_xlnm.Print_Area") : QStringLiteral("_xlnm.Print_Titles");
            // The defined name includes the sheet, and callers expect the bare reference: of
            // "Data!$A$1:$D$20" the part after the last exclamation mark, "$A$1:$D$20", is
            // returned.
            return m_b->wb->definedName(index, name).section(QLatin1Char('!'), -1);
        }
        unknownMember(member);
    }
    if (kind != CallKind::Put)
        unknownMember(member);
    const QVariant v = putValue(args);
    // Evaluated only in the branches of on/off settings, so the other members do not have their
    // value read as a Boolean.
    auto flag = [&] { return v.toBool(); };
    for (const auto &m : kMargins)
        if (is(member, m.member)) {
            ws.setMargin(m.attr, v.toDouble() / 72.0);
            return {};
        }
    const int part = headerPart(member);
    if (part >= 0) {
        ws.setHeaderFooterPart(part < 3 ? "oddHeader" : "oddFooter", part % 3, automation::toText(v));
    } else if (is(member, "CenterHorizontally")) {
        ws.setPrintOption("horizontalCentered", flag());
    } else if (is(member, "CenterVertically")) {
        ws.setPrintOption("verticalCentered", flag());
    } else if (is(member, "PrintHeadings")) {
        ws.setPrintOption("headings", flag());
    } else if (is(member, "PrintGridlines")) {
        ws.setPrintOption("gridLines", flag());
    } else if (is(member, "OddAndEvenPagesHeaderFooter")) {
        ws.setHeaderFooterFlag("differentOddEven", flag());
    } else if (is(member, "DifferentFirstPageHeaderFooter")) {
        ws.setHeaderFooterFlag("differentFirst", flag());
    } else if (is(member, "ScaleWithDocHeaderFooter")) {
        ws.setHeaderFooterFlag("scaleWithDoc", flag());
    } else if (is(member, "AlignMarginsHeaderFooter")) {
        ws.setHeaderFooterFlag("alignWithMargins", flag());
    } else if (is(member, "Orientation")) {
        // Checked before anything is written, so a wrong number leaves the stored orientation as
        // it was.
        const int o = automation::toInt(v);
        if (o != 1 && o != 2)
            fail(QStringLiteral("The page orientation %1 is not 1 (portrait) or 2 (landscape)").arg(o));
        ws.setPageSetup("orientation", o == 2 ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    } else if (is(member, "PaperSize")) {
        ws.setPageSetup("paperSize", QString::number(automation::toInt(v)));
    } else if (is(member, "PageWidth") || is(member, "PageHeight")) {
        // Points become millimetres, rounded to two decimals: 595.28 / 72 * 25.4 is about
        // 210.0016, which is stored as 210 with the unit "mm" appended. The unit is part of the
        // attribute's text.
        ws.setPageSetup(is(member, "PageWidth") ? "paperWidth" : "paperHeight",
                        xlsx::numberText(qRound(v.toDouble() / 72.0 * 25.4 * 100) / 100.0) + QStringLiteral("mm"));
    } else if (is(member, "PrintTitleRows") || is(member, "PrintTitleColumns")) {
        // Rows and columns to repeat share a single defined name, so setting one must carry the
        // other along. The current value is split at commas and each piece sorted by its first
        // character: a letter, with or without $, means columns. From "Data!$A:$B,Data!$1:$2", a
        // put of "$1:$3" to PrintTitleRows keeps the columns "$A:$B" and replaces the rows.
        QString rows, cols;
        const QString current = m_b->wb->definedName(index, QStringLiteral("_xlnm.Print_Titles"));
        for (const QString &p : current.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString ref = p.section(QLatin1Char('!'), -1);
            (ref.contains(QRegularExpression(QStringLiteral("^\\$?[A-Za-z]"))) ? cols : rows) = ref;
        }
        (is(member, "PrintTitleRows") ? rows : cols) = automation::toText(v);
        guarded([&] { m_b->wb->setPrintTitles(index, rows, cols); });
    } else if (is(member, "PrintArea")) {
        guarded([&] { m_b->wb->setPrintArea(index, automation::toText(v)); });
    } else if (is(member, "PrintQuality")) {
        // Automation has one quality number, the sheet has a resolution for each direction; both
        // get the same value.
        ws.setPageSetup("horizontalDpi", QString::number(automation::toInt(v)));
        ws.setPageSetup("verticalDpi", QString::number(automation::toInt(v)));
    } else if (is(member, "Draft") || is(member, "BlackAndWhite")) {
        ws.setPageSetup(is(member, "Draft") ? "draft" : "blackAndWhite", flag() ? QStringLiteral("1") : QString());
    } else if (is(member, "FirstPageNumber")) {
        const int n = automation::toInt(v);
        // -4105 asks for automatic numbering, which empties both attributes. Any other number is
        // stored together with the switch that makes it count, so the two must be changed
        // together.
        const bool automatic = n == -4105;
        ws.setPageSetup("firstPageNumber", automatic ? QString() : QString::number(n));
        ws.setPageSetup("useFirstPageNumber", automatic ? QString() : QStringLiteral("1"));
    } else if (is(member, "Order")) {
        ws.setPageSetup("pageOrder", automation::toInt(v) == 2 ? QStringLiteral("overThenDown") : QString());
    } else if (is(member, "Zoom")) {
        // A Boolean, whichever its value, or a plain 0 means "no fixed zoom": the scale is emptied
        // and fit-to-page switched on. A number such as 85 stores the scale "85" and switches
        // fit-to-page off. 5 or 401 is refused before either setting changes.
        const int z = v.metaType().id() == QMetaType::Bool ? 0 : automation::toInt(v);
        if (z != 0 && (z < 10 || z > 400))
            fail(QStringLiteral("The zoom %1 is not between 10 and 400").arg(z));
        ws.setPageSetup("scale", z == 0 ? QString() : QString::number(z));
        ws.setFitToPage(z == 0);
    } else if (is(member, "FitToPagesTall") || is(member, "FitToPagesWide")) {
        // A Boolean or a negative number becomes 0, which in the file format leaves that direction
        // without a page limit. This stores the count only; fit-to-page itself is switched by
        // Zoom.
        const int n = v.metaType().id() == QMetaType::Bool ? 0 : automation::toInt(v);
        ws.setPageSetup(is(member, "FitToPagesTall") ? "fitToHeight" : "fitToWidth", QString::number(qMax(0, n)));
    } else if (is(member, "PrintErrors")) {
        static const char *const kErrors[] = {"", "blank", "dash", "NA"};
        // The value is an index into kErrors, so the bounds test must stay: 1 gives "blank", while
        // 0 and anything outside 0 to 3 give an empty text.
        const int e = automation::toInt(v);
        ws.setPageSetup("errors", e >= 0 && e <= 3 ? QString::fromLatin1(kErrors[e]) : QString());
    } else if (is(member, "PrintComments")) {
        const int c = automation::toInt(v);
        ws.setPageSetup("cellComments", c == 16 ? QStringLiteral("asDisplayed") : c == 1 ? QStringLiteral("atEnd") : QString());
    } else if (is(member, "PrintNotes")) {
        // The comments are printed as PrintComments says; this older switch has no place in the file.
    } else {
        unknownMember(member);
    }
    return {};
}

// ---- A worksheet ----
class Sheet : public Dispatch
{
public:
    Sheet(std::shared_ptr<BookState> b, xlsx::Worksheet *ws) : m_b(std::move(b)), m_ws(ws) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override;

private:
    int cellArg(const Args &args, int position, bool column) const;
    std::shared_ptr<BookState> m_b;
    // Not owned: the workbook owns its worksheets, and the pointer may outlive the sheet after a
    // Delete. invoke() therefore starts with sheetPosition().
    xlsx::Worksheet *m_ws;
};

// Reads a row or column number from the arguments. Only a column may be given as letters, so "C"
// becomes 3; text that is no column is an error. The range of the number is not checked here, so
// callers compare it with the sheet's limits.
int Sheet::cellArg(const Args &args, int position, bool column) const
{
    const QVariant v = argAt(args, position, column ? "ColumnIndex" : "RowIndex");
    if (column && v.metaType().id() == QMetaType::QString) {
        const int c = xlsx::columnNumber(v.toString());
        if (c == 0)
            fail(QStringLiteral("\"%1\" is not a column").arg(v.toString()));
        return c;
    }
    return automation::toInt(v);
}

// Turns a range object back into its block by asking for Row, Column and the counts of Rows and
// Columns. A range at B3 with 4 rows and 2 columns gives rows 3 to 6, columns 2 to 3. Full width
// is tested first, so a range covering the whole sheet counts as Rows.
xlsx::Block rangeBlock(const Object &o, RangeKind &kind)
{
    const int r1 = automation::toInt(o.get(QStringLiteral("Row")));
    const int c1 = automation::toInt(o.get(QStringLiteral("Column")));
    const int rows = automation::toInt(o.getObject(QStringLiteral("Rows")).get(QStringLiteral("Count")));
    const int cols = automation::toInt(o.getObject(QStringLiteral("Columns")).get(QStringLiteral("Count")));
    kind = cols == 16384 ? RangeKind::Rows : rows == 1048576 ? RangeKind::Columns : RangeKind::Cells;
    return xlsx::Block{r1, c1, r1 + rows - 1, c1 + cols - 1};
}

// Answers for one worksheet. Gets hand out ranges, page set-up and page breaks bound to the same
// workbook state and worksheet; the put renames; the methods activate, delete or move the sheet
// within the workbook.
QVariant Sheet::invoke(CallKind kind, const QString &member, const Args &args)
{
    const int index = sheetPosition(*m_b, m_ws);
    if (kind == CallKind::Get) {
        if (is(member, "Name"))
            return m_b->wb->sheetName(index);
        // Automation counts sheets from 1, the workbook from 0. Move reads this member of its
        // target and subtracts 1 again.
        if (is(member, "Index"))
            return index + 1;
        if (is(member, "Cells")) {
            const int r = cellArg(args, 0, false), c = cellArg(args, 1, true);
            if (r < 1 || r > 1048576 || c < 1 || c > 16384)
                fail(QStringLiteral("There is no cell at row %1, column %2").arg(r).arg(c));
            return QVariant::fromValue(newRange(m_b, m_ws, {r, c, r, c}, RangeKind::Cells));
        }
        if (is(member, "Rows") || is(member, "Columns")) {
            const bool rows = is(member, "Rows");
            // The index is read as a column, and so may be letters, only for Columns. Either
            // member gives one entire row or column, spanning the sheet's full 16384 columns or
            // 1048576 rows.
            const int n = cellArg(args, 0, !rows);
            if (n < 1 || n > (rows ? 1048576 : 16384))
                fail(QStringLiteral("There is no %1 %2").arg(rows ? QStringLiteral("row") : QStringLiteral("column")).arg(n));
            return QVariant::fromValue(rows ? newRange(m_b, m_ws, {n, 1, n, 16384}, RangeKind::Rows)
                                            : newRange(m_b, m_ws, {1, n, 1048576, n}, RangeKind::Columns));
        }
        if (is(member, "Range")) {
            const QVariant a = argAt(args, 0, "Cell1"), b = argAt(args, 1, "Cell2");
            xlsx::Block block;
            RangeKind k = RangeKind::Cells;
            // A single text is a cell name or two joined by a colon. For "B2" the first and last
            // part are the same piece, so both corners agree. The corners may come in any order:
            // "C5:A2" gives rows 2 to 5 and columns 1 to 3. More than two parts are refused before
            // any parsing.
            if (a.metaType().id() == QMetaType::QString && !b.isValid()) {
                const QStringList parts = a.toString().split(QLatin1Char(':'));
                int r1, c1, r2, c2;
                if (parts.size() > 2 || !xlsx::parseCellName(parts.first(), r1, c1)
                    || !xlsx::parseCellName(parts.last(), r2, c2))
                    fail(QStringLiteral("\"%1\" is not a range").arg(a.toString()));
                block = {qMin(r1, r2), qMin(c1, c2), qMax(r1, r2), qMax(c1, c2)};
            } else {
                // With objects the result is the smallest block enclosing both, or the first one's
                // own block when there is no second. kb is filled only if a second range was
                // given; the kind of the result is taken from the first.
                RangeKind ka, kb;
                const xlsx::Block x = rangeBlock(automation::toObject(a), ka);
                const xlsx::Block y = b.isValid() ? rangeBlock(automation::toObject(b), kb) : x;
                block = {qMin(x.row1, y.row1), qMin(x.col1, y.col1), qMax(x.row2, y.row2), qMax(x.col2, y.col2)};
                k = ka == RangeKind::Rows ? RangeKind::Rows : ka == RangeKind::Columns ? RangeKind::Columns : RangeKind::Cells;
            }
            return QVariant::fromValue(newRange(m_b, m_ws, block, k));
        }
        if (is(member, "UsedRange")) {
            // The block starts as A1, which is the answer if usedRange() leaves it untouched.
            xlsx::Block b{1, 1, 1, 1};
            m_ws->usedRange(b);
            return QVariant::fromValue(newRange(m_b, m_ws, b, RangeKind::Cells));
        }
        if (is(member, "PageSetup"))
            return obj(std::make_shared<PageSetup>(m_b, m_ws));
        if (is(member, "HPageBreaks") || is(member, "VPageBreaks"))
            return obj(std::make_shared<PageBreaks>(m_b, m_ws, is(member, "HPageBreaks")));
        unknownMember(member);
    }
    if (kind == CallKind::Put) {
        if (is(member, "Name")) {
            guarded([&] { m_b->wb->renameSheet(index, automation::toText(putValue(args))); });
            return {};
        }
        unknownMember(member);
    }
    // Gets and puts have returned or thrown by now, so only other calls arrive here.
    if (is(member, "Activate") || is(member, "Select")) {
        m_b->active = m_ws;
        return {};
    }
    if (is(member, "Delete")) {
        guarded([&] { m_b->wb->removeSheet(index); });
        // The deleted sheet is compared by address only. If it was active, the sheet that moved
        // into its position takes over, or the new last one: after deleting index 2 of three
        // sheets, two remain and index 1 becomes active. Without this, active would point at a
        // removed sheet.
        if (m_b->active == m_ws)
            m_b->active = &m_b->wb->sheet(qMin(index, m_b->wb->sheetCount() - 1));
        return {};
    }
    if (is(member, "Move")) {
        const QVariant before = argAt(args, 0, "Before"), after = argAt(args, 1, "After");
        const QVariant target = before.isValid() ? before : after;
        const int to = automation::toInt(automation::toObject(target).get(QStringLiteral("Index"))) - 1;
        // dest is the position the sheet has once it has been taken out, so targets to its right
        // shift down by one. With A, B, C, D, moving A before D gives 2 (B, C, A, D) and after D
        // gives 3. Moving D after A gives 1. The bound then keeps the result within the sheets.
        int dest = before.isValid() ? (to > index ? to - 1 : to) : (to >= index ? to : to + 1);
        dest = qBound(0, dest, m_b->wb->sheetCount() - 1);
        m_b->wb->moveSheet(index, dest);
        return {};
    }
    unknownMember(member);
}

// ---- The sheets of a workbook ----
class Sheets : public Dispatch
{
public:
    explicit Sheets(std::shared_ptr<BookState> b) : m_b(std::move(b)) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (!m_b->open)
            fail(QStringLiteral("The workbook has been closed"));
        xlsx::Workbook &wb = *m_b->wb;
        if (kind == CallKind::Get && is(member, "Count"))
            return wb.sheetCount();
        if (kind == CallKind::Get && is(member, "Item")) {
            const QVariant v = argAt(args, 0, "Index");
            // Text is looked up as a sheet name, anything else is a number counted from 1. Both
            // end as an index from 0 and share the range check below, which reports a bad index
            // rather than a general failure.
            const int i = v.metaType().id() == QMetaType::QString ? wb.sheetIndex(v.toString()) : automation::toInt(v) - 1;
            if (i < 0 || i >= wb.sheetCount())
                throw automation::Error(automation::kBadIndex, QStringLiteral("There is no sheet %1").arg(v.toString()));
            return QVariant::fromValue(newSheet(m_b, &wb.sheet(i)));
        }
        if (kind == CallKind::Method && is(member, "Add")) {
            // The positions follow the call's full parameter list, so Count is the third unnamed
            // argument and Type the fourth. Omitted ones are accepted.
            const QVariant type = argAt(args, 3, "Type");
            if (type.isValid() && automation::toInt(type) != -4167)
                fail(QStringLiteral("Only worksheets can be added (type %1)").arg(automation::toInt(type)));
            const QVariant count = argAt(args, 2, "Count");
            if (count.isValid() && automation::toInt(count) != 1)
                fail(QStringLiteral("Sheets are added one at a time"));
            // A new sheet goes before the active one, as in the desktop program.
            const int at = m_b->active ? sheetPosition(*m_b, m_b->active) : 0;
            const int i = guarded([&] { return wb.addSheet(at); });
            // The active sheet is kept as a pointer, so later insertions do not change which sheet
            // it means. Because the new sheet becomes active, the next Add goes in front of this
            // one.
            m_b->active = &wb.sheet(i);
            return QVariant::fromValue(newSheet(m_b, m_b->active));
        }
        unknownMember(member);
    }

private:
    std::shared_ptr<BookState> m_b;
};

// ---- A workbook ----
class Book : public Dispatch
{
public:
    explicit Book(std::shared_ptr<BookState> b) : m_b(std::move(b)) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (!m_b->open)
            fail(QStringLiteral("The workbook has been closed"));
        if (kind == CallKind::Get) {
            if (is(member, "Sheets") || is(member, "Worksheets"))
                return obj(std::make_shared<Sheets>(m_b));
            if (is(member, "Name"))
                return m_b->name;
            // A new workbook has no path yet, so its bare name, such as "Book1", is given instead.
            if (is(member, "FullName"))
                return m_b->path.isEmpty() ? m_b->name : m_b->path;
            if (is(member, "Saved"))
                return !m_b->wb->isModified();
            if (is(member, "ActiveSheet"))
                return QVariant::fromValue(newSheet(m_b, m_b->active));
            unknownMember(member);
        }
        if (kind == CallKind::Method && is(member, "Save")) {
            if (m_b->readOnly)
                fail(QStringLiteral("The workbook %1 is open read-only").arg(m_b->path));
            // For a workbook never saved, the path is empty and saveBook() reports that it needs a
            // name first.
            saveBook(*m_b, m_b->path);
            return {};
        }
        if (kind == CallKind::Method && is(member, "SaveAs")) {
            const QString file = automation::toText(argAt(args, 0, "FileName"));
            const QVariant format = argAt(args, 1, "FileFormat");
            // The format may be left out; otherwise only the two listed numbers are accepted. This
            // and the checks that follow come before the write, so a refused call leaves no file
            // behind.
            if (format.isValid() && automation::toInt(format) != 51 && automation::toInt(format) != -4143)
                fail(QStringLiteral("Only .xlsx workbooks can be written (file format %1)").arg(automation::toInt(format)));
            if (!automation::toText(argAt(args, 2, "Password")).isEmpty()
                || !automation::toText(argAt(args, 3, "WriteResPassword")).isEmpty())
                fail(QStringLiteral("Workbooks with passwords are not supported"));
            if (file.isEmpty())
                fail(QStringLiteral("No file name was given"));
            saveBook(*m_b, file);
            // The workbook now belongs to the file just written, so a later Save may write there
            // even if the original was opened read-only.
            m_b->readOnly = false;
            return {};
        }
        if (kind == CallKind::Method && is(member, "Close")) {
            // Without SaveChanges the value is invalid and reads as false, so changes are dropped
            // without a question. When saving is asked for and fails, the exception leaves before
            // open is cleared, and the workbook stays open and listed.
            const bool save = argAt(args, 0, "SaveChanges").toBool();
            const QString file = automation::toText(argAt(args, 1, "Filename"));
            if (save && m_b->wb->isModified()) {
                saveBook(*m_b, file.isEmpty() ? m_b->path : file);
            }
            // Sheets and ranges still held by callers share this state. The cleared flag makes
            // their next sheetPosition() call fail, although the state itself lives on until the
            // last of them is released.
            m_b->open = false;
            auto &books = m_b->app->books;
            books.erase(std::remove(books.begin(), books.end(), m_b), books.end());
            return {};
        }
        if (kind == CallKind::Method && is(member, "Activate"))
            return {};
        unknownMember(member);
    }

private:
    std::shared_ptr<BookState> m_b;
};

// ---- The workbooks of the application ----
class Workbooks : public Dispatch
{
public:
    explicit Workbooks(std::shared_ptr<AppState> app) : m_app(std::move(app)) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (kind == CallKind::Get && is(member, "Count"))
            return int(m_app->books.size());
        if (kind == CallKind::Get && is(member, "Item")) {
            // Workbooks are numbered from 1 in the order they were added or opened; closing one
            // moves the later ones down.
            const int i = automation::toInt(argAt(args, 0, "Index")) - 1;
            if (i < 0 || i >= int(m_app->books.size()))
                throw automation::Error(automation::kBadIndex, QStringLiteral("There is no workbook %1").arg(i + 1));
            return obj(std::make_shared<Book>(m_app->books[size_t(i)]));
        }
        if (kind != CallKind::Method)
            unknownMember(member);
        // The state is filled in first and joins the list only at the end, so an unknown member or
        // a file that cannot be opened leaves the application's workbooks unchanged.
        auto b = std::make_shared<BookState>();
        // A plain pointer back to the application, because the application's list already owns the
        // workbook; shared ownership both ways would keep the two alive for ever.
        b->app = m_app.get();
        if (is(member, "Add")) {
            const QVariant t = argAt(args, 0, "Template");
            if (t.isValid() && automation::toInt(t) != -4167)
                fail(QStringLiteral("Only workbooks of one worksheet can be made (template %1)").arg(automation::toInt(t)));
            b->wb = xlsx::Workbook::create();
            // The counter only goes up, so a number is not used again after its workbook is
            // closed: after Book1 and Book2 the next is Book3.
            b->name = QStringLiteral("Book%1").arg(++m_app->newBooks);
        } else if (is(member, "Open")) {
            const QString file = automation::toText(argAt(args, 0, "FileName"));
            if (!automation::toText(argAt(args, 4, "Password")).isEmpty())
                fail(QStringLiteral("Workbooks with passwords are not supported"));
            b->wb = guarded([&] { return xlsx::Workbook::open(file); });
            b->path = QFileInfo(file).absoluteFilePath();
            b->name = QFileInfo(file).fileName();
            b->readOnly = argAt(args, 1, "ReadOnly").toBool();
        } else {
            unknownMember(member);
        }
        // Set for new and opened workbooks alike, so ActiveSheet and Sheets.Add have a sheet to
        // work from at once.
        b->active = &b->wb->sheet(0);
        m_app->books.push_back(b);
        return obj(std::make_shared<Book>(b));
    }

private:
    std::shared_ptr<AppState> m_app;
};

// Makes the workbooks visible: each is written (a new one into the temporary folder) and
// opened in the desktop's spreadsheet program.
void showBooks(AppState &app)
{
    // A new workbook, say Book1, is saved as Book1.xlsx in the temporary folder, and that becomes
    // its path, so a second pass treats it like any other file. A read-only workbook is not
    // written, so the program opens the file as it is on disk. The first one that cannot be opened
    // ends the loop; those before it are already showing.
    for (const auto &b : app.books) {
        if (b->path.isEmpty())
            saveBook(*b, QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(b->name + QStringLiteral(".xlsx")));
        else if (b->wb->isModified() && !b->readOnly)
            saveBook(*b, b->path);
        if (!DocumentViewer::open(b->path))
            throw automation::Error(automation::kNoAssociation,
                                    QStringLiteral("No program on this computer opens the spreadsheet %1")
                                        .arg(QDir::toNativeSeparators(b->path)));
    }
}

// The root of the object tree. Workbooks and their books are reached from here and share the one
// AppState made in the constructor, so separate Application objects have separate workbooks and
// settings.
class Application : public Dispatch
{
public:
    Application() : m_app(std::make_shared<AppState>()) {}
    QVariant invoke(CallKind kind, const QString &member, const Args &args) override
    {
        if (kind == CallKind::Get) {
            if (is(member, "Workbooks"))
                return obj(std::make_shared<Workbooks>(m_app));
            if (is(member, "Visible"))
                return m_app->visible;
            if (is(member, "PrintCommunication"))
                return m_app->printCommunication;
            if (is(member, "Name"))
                return QStringLiteral("Ostrel spreadsheet");
            // A switch can be read only after it has been set; before that it raises the
            // unknown-name error. Keys are in lower case because QHash distinguishes case and
            // member names do not.
            if (m_app->settings.contains(member.toLower()))
                return m_app->settings.value(member.toLower());
            unknownMember(member);
        }
        if (kind == CallKind::Put) {
            const QVariant v = putValue(args);
            if (is(member, "Visible")) {
                // Each put of true runs showBooks() again, even if the application was already
                // visible, and so opens every workbook once more. A put of false just records the
                // value.
                m_app->visible = v.toBool();
                if (m_app->visible)
                    showBooks(*m_app);
                return {};
            }
            if (is(member, "PrintCommunication")) {
                m_app->printCommunication = v.toBool();
                return {};
            }
            // Switches of the desktop program that have no effect here; they are kept.
            static const char *const kKept[] = {
                "DisplayAlerts", "DisplayClipboardWindow", "DisplayFormulaAutoComplete", "DisplayPasteOptions",
                "DisplayRecentFiles", "DisplayNoteIndicator", "EnableAnimations", "EnableAutoComplete",
                "EnableEvents", "EnableLargeOperationAlert", "EnableSound", "ExtendList", "ShowStartupDialog",
                "ScreenUpdating", "CutCopyMode", "Interactive", "UserControl"};
            // Only the listed names are stored, so a misspelt switch is an error instead of being
            // silently kept. The value is returned later exactly as it was given.
            for (const char *k : kKept)
                if (is(member, k)) {
                    m_app->settings.insert(member.toLower(), v);
                    return {};
                }
            unknownMember(member);
        }
        if (is(member, "Quit")) {
            // Nothing is saved here: unsaved changes are lost unless the caller saved first. The
            // flags must be cleared before the list, since Book and Sheet objects held elsewhere
            // keep their state alive and have to learn that it is closed.
            for (const auto &b : m_app->books)
                b->open = false;
            m_app->books.clear();
            return {};
        }
        unknownMember(member);
    }

private:
    std::shared_ptr<AppState> m_app;
};

} // namespace

// Sheet is in the unnamed namespace, so this is how code outside this source gets one. Each call
// makes a new object, but those for the same worksheet act on the same state.
Object newSheet(std::shared_ptr<BookState> book, xlsx::Worksheet *ws)
{
    return Object(std::make_shared<Sheet>(std::move(book), ws));
}

// Starts with an empty AppState: no workbooks, not visible, and book numbering from 1.
Object createApplication()
{
    return Object(std::make_shared<Application>());
}

} // namespace spreadsheet
