// TExcelBooks: cells, blocks, rows and columns, and the page layout of the current sheet.
#include "MsExcel.h"
#include "MsExcelArgs.h"

using namespace msexcel_args;

namespace {

// Accepts five alignment codes. Of these, -4108, -4117 and -4130 also pass the vertical test,
// while -4131 and -4152 are horizontal only. A code outside the list, 0 for instance, makes
// SheetRangeSetAlignment leave that property as it is.
bool isHorizontalAlignment(qint16 a)
{
    return a == -4108 || a == -4117 || a == -4130 || a == -4131 || a == -4152;
}

// Differs from the horizontal test by taking -4107 and -4160 in place of -4131 and -4152, so the
// two lists must not be merged.
bool isVerticalAlignment(qint16 a)
{
    return a == -4107 || a == -4108 || a == -4117 || a == -4130 || a == -4160;
}

// Indexes passed to the Borders property, one call for each entry in list order.
const QList<quint8> kEdgeBorders = {9, 8, 7, 10};
// The four edge indexes plus 11 and 12. Drawing and undrawing all borders share this list, so
// whatever one draws the other removes.
const QList<quint8> kAllBorders = {9, 8, 7, 10, 11, 12};

} // namespace

// Row and column count from 1, as Excel's Cells property does. Sheet must hold a sheet already:
// the public methods test isNone() before they get here, and they call this inside Trap.
Object TExcelBooks::Cell(int ARow, int ACol) const
{
    return Sheet.getObject(QStringLiteral("Cells"), {Pos(Int(ARow)), Pos(Int(ACol))});
}

// Finds the block from its two opposite corners, both included, hence the minus one: row 3, column
// 2 with 4 rows and 5 columns ends at row 6, column 6. Both counts must be at least 1. A count of
// 0 would put the second corner before the first, and Excel would take the rectangle between them,
// touching cells nobody asked for. The callers therefore reject such counts first.
Object TExcelBooks::Block(int ARow, int ACol, int RowCount, int ColCount) const
{
    const Object first = Cell(ARow, ACol);
    const Object last = Cell(ARow + RowCount - 1, ACol + ColCount - 1);
    return Sheet.getObject(QStringLiteral("Range"), {Pos(Obj(first)), Pos(Obj(last))});
}

// Spans whole rows, not just the used cells: row 5 with a count of 3 gives rows 5 to 7. As in
// Block, a count below 1 would reach backwards, so callers check it.
Object TExcelBooks::RowSpan(int ARow, int Count) const
{
    const Object first = Sheet.getObject(QStringLiteral("Rows"), {Pos(Int(ARow))});
    const Object last = Sheet.getObject(QStringLiteral("Rows"), {Pos(Int(ARow + Count - 1))});
    return Sheet.getObject(QStringLiteral("Range"), {Pos(Obj(first)), Pos(Obj(last))});
}

// The column counterpart of RowSpan, under the same rule that the count is at least 1.
Object TExcelBooks::ColSpan(int ACol, int Count) const
{
    const Object first = Sheet.getObject(QStringLiteral("Columns"), {Pos(Int(ACol))});
    const Object last = Sheet.getObject(QStringLiteral("Columns"), {Pos(Int(ACol + Count - 1))});
    return Sheet.getObject(QStringLiteral("Range"), {Pos(Obj(first)), Pos(Obj(last))});
}

// Fetches the object anew at every call, so each property written through it costs an extra
// request to Excel.
Object TExcelBooks::PageSetup() const
{
    return Sheet.getObject(QStringLiteral("PageSetup"));
}

// ---- Single cells ----

QString TExcelBooks::SheetCellGetValue(int ARow, int ACol)
{
    // An empty text is returned here and is also the fallback handed to Trap, so the returned text
    // alone does not tell a missing sheet from a failed read.
    if (Sheet.isNone())
        return QString();
    return Trap(QString(), [&] { return automation::toText(Cell(ARow, ACol).get(QStringLiteral("Value"))); });
}

bool TExcelBooks::SheetCellSetValue(int ARow, int ACol, const QString &AValue)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        // Excel interprets a text assigned to Value much as if it were typed: "12" can become a
        // number, and a text starting with "=" becomes a formula.
        Cell(ARow, ACol).put(QStringLiteral("Value"), Str(AValue));
        return true;
    });
}

QString TExcelBooks::SheetCellGetFormula(int ARow, int ACol)
{
    if (Sheet.isNone())
        return QString();
    // For a cell that holds a constant, Excel's Formula property gives the constant itself, so a
    // non-empty answer does not prove that there is a formula.
    return Trap(QString(), [&] { return automation::toText(Cell(ARow, ACol).get(QStringLiteral("Formula"))); });
}

bool TExcelBooks::SheetCellSetFormula(int ARow, int ACol, const QString &AFormula)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        // Formula expects A1 references, English function names and commas between arguments,
        // whatever the language of the user's Excel.
        Cell(ARow, ACol).put(QStringLiteral("Formula"), Str(AFormula));
        return true;
    });
}

QString TExcelBooks::SheetCellGetFormulaR1C1(int ARow, int ACol)
{
    if (Sheet.isNone())
        return QString();
    return Trap(QString(), [&] { return automation::toText(Cell(ARow, ACol).get(QStringLiteral("FormulaR1C1"))); });
}

// In R1C1 notation, references in brackets are relative to the cell written: "=R[-1]C" put into
// row 3, column 2 refers to row 2, column 2. The same text can thus go into many cells unchanged,
// which A1 notation does not allow.
bool TExcelBooks::SheetCellSetFormulaR1C1(int ARow, int ACol, const QString &AFormulaR1C1)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        Cell(ARow, ACol).put(QStringLiteral("FormulaR1C1"), Str(AFormulaR1C1));
        return true;
    });
}

// ---- Blocks ----

bool TExcelBooks::SheetRangeCopy(int ARow, int ACol, int RowCount, int ColCount)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    return Trap(false, [&] {
        // Copy without a destination puts the block on the clipboard, from where
        // SheetRangePasteSpecial takes it.
        Block(ARow, ACol, RowCount, ColCount).call(QStringLiteral("Copy"));
        return true;
    });
}

bool TExcelBooks::SheetRangeClear(int ARow, int ACol, int RowCount, int ColCount)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    return Trap(false, [&] {
        // Clear removes formats along with the values and formulas. Use SheetRangeClearContents
        // where the formatting has to stay.
        Block(ARow, ACol, RowCount, ColCount).call(QStringLiteral("Clear"));
        return true;
    });
}

bool TExcelBooks::SheetRangeClearContents(int ARow, int ACol, int RowCount, int ColCount)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    return Trap(false, [&] {
        Block(ARow, ACol, RowCount, ColCount).call(QStringLiteral("ClearContents"));
        return true;
    });
}

// The two alignments are tested separately, so a caller can change just one by passing an unlisted
// code for the other. With -4108 and 0, only the horizontal one is written. The result is true
// even when neither code is accepted.
bool TExcelBooks::SheetRangeSetAlignment(int ARow, int ACol, int RowCount, int ColCount,
                                         qint16 AHorizontalAlignment, qint16 AVerticalAlignment)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    return Trap(false, [&] {
        if (isHorizontalAlignment(AHorizontalAlignment))
            Block(ARow, ACol, RowCount, ColCount).put(QStringLiteral("HorizontalAlignment"), Int(AHorizontalAlignment));
        if (isVerticalAlignment(AVerticalAlignment))
            Block(ARow, ACol, RowCount, ColCount).put(QStringLiteral("VerticalAlignment"), Int(AVerticalAlignment));
        return true;
    });
}

// Writes the properties one after another to the same block. If a step fails, those written before
// it stay in place, as nothing here rolls them back.
bool TExcelBooks::SheetRangeSetFormat(int ARow, int ACol, int RowCount, int ColCount, XlColor AInteriorColor,
                                      const QString &AFontName, XlColor AFontColor, quint32 AFontSize,
                                      bool AFontBold, bool AFontItalic, qint16 AFontUnderline,
                                      bool AFontStrikethrough, bool AWrapText, qint16 AOrientation, qint8 ADegrees,
                                      quint8 AIndentLevel)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    return Trap(false, [&] {
        const Object r = Block(ARow, ACol, RowCount, ColCount);
        // XlNoColor is a marker and not a colour, so it must not reach Color. It selects a write
        // to Pattern here, and to ColorIndex for the font below.
        if (AInteriorColor == XlNoColor)
            r.getObject(QStringLiteral("Interior")).put(QStringLiteral("Pattern"), Int(-4142));
        else
            r.getObject(QStringLiteral("Interior")).put(QStringLiteral("Color"), Color(AInteriorColor));
        r.getObject(QStringLiteral("Font")).put(QStringLiteral("Name"), Str(AFontName));
        if (AFontColor == XlNoColor)
            r.getObject(QStringLiteral("Font")).put(QStringLiteral("ColorIndex"), Int(-4105));
        else
            r.getObject(QStringLiteral("Font")).put(QStringLiteral("Color"), Color(AFontColor));
        r.getObject(QStringLiteral("Font")).put(QStringLiteral("Size"), QVariant(AFontSize));
        r.getObject(QStringLiteral("Font")).put(QStringLiteral("Bold"), Bool(AFontBold));
        r.getObject(QStringLiteral("Font")).put(QStringLiteral("Italic"), Bool(AFontItalic));
        r.getObject(QStringLiteral("Font")).put(QStringLiteral("Underline"), Int(AFontUnderline));
        r.getObject(QStringLiteral("Font")).put(QStringLiteral("Strikethrough"), Bool(AFontStrikethrough));
        // The orientation code goes in first, because for -4128 the angle then overwrites it in
        // the same property. With -4128 and 30 degrees, Orientation ends as 30; with any other
        // code the degrees are not written.
        r.put(QStringLiteral("Orientation"), Int(AOrientation));
        if (AOrientation == -4128)
            r.put(QStringLiteral("Orientation"), QVariant::fromValue<qint8>(ADegrees));
        // The indent is written only for these two orientations and only at 0 degrees. The angle
        // counts for -4166 too, although it is not written there: -4166 with 15 degrees skips the
        // indent.
        if ((AOrientation == -4128 || AOrientation == -4166) && ADegrees == 0)
            r.put(QStringLiteral("IndentLevel"), QVariant::fromValue<quint8>(AIndentLevel));
        r.put(QStringLiteral("WrapText"), Bool(AWrapText));
        return true;
    });
}

bool TExcelBooks::SheetRangeSetBorder(int ARow, int ACol, int RowCount, int ColCount, quint8 ABorderIndex,
                                      qint16 AWeight, qint16 ALineStyle, XlColor AColor)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    return Trap(false, [&] {
        const Object b = Block(ARow, ACol, RowCount, ColCount).getObject(QStringLiteral("Borders"), {Pos(Int(ABorderIndex))});
        // The line style decides whether the rest is written. For -4142 the method stops here,
        // since setting a weight or colour on a border would make Excel draw it again.
        b.put(QStringLiteral("LineStyle"), Int(ALineStyle));
        if (ALineStyle != -4142) {
            b.put(QStringLiteral("Weight"), Int(AWeight));
            // XlNoColor becomes 0, which is black in Excel's colour values.
            b.put(QStringLiteral("Color"), AColor == XlNoColor ? Int(0) : Color(AColor));
        }
        return true;
    });
}

// Applies one style to a list of borders. The first failure ends the loop and returns false, and
// borders handled before it keep their new look.
bool TExcelBooks::DrawBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor, qint16 ALineStyle,
                              qint16 AWeight, const QList<quint8> &Borders)
{
    if (Sheet.isNone() || RowCount < 1 || ColCount < 1)
        return false;
    // Weight and line style are passed in the opposite order to this method's own parameters. Both
    // are qint16, so the compiler would not notice a swap.
    for (quint8 border : Borders)
        if (!SheetRangeSetBorder(ARow, ACol, RowCount, ColCount, border, AWeight, ALineStyle, AColor))
            return false;
    ClearError();
    return true;
}

bool TExcelBooks::SheetRangeDrawEdgeBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor)
{
    return DrawBorders(ARow, ACol, RowCount, ColCount, AColor, 1, -4138, kEdgeBorders);
}

bool TExcelBooks::SheetRangeDrawAllBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor)
{
    return DrawBorders(ARow, ACol, RowCount, ColCount, AColor, 1, 2, kAllBorders);
}

// Passes line style -4142, for which SheetRangeSetBorder writes neither weight nor colour. The 2
// and AColor therefore have no effect here.
bool TExcelBooks::SheetRangeUnDrawAllBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor)
{
    return DrawBorders(ARow, ACol, RowCount, ColCount, AColor, -4142, 2, kAllBorders);
}

// The cell given is the upper left corner of the target; Excel takes the extent from what was
// copied. The arguments go by name, so their order in the list does not matter.
bool TExcelBooks::SheetRangePasteSpecial(int ARow, int ACol, qint16 APaste, qint16 AOperation, bool ASkipBlanks,
                                         bool ATranspose)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        Cell(ARow, ACol).call(QStringLiteral("PasteSpecial"), {named(QStringLiteral("Paste"), Int(APaste)),
                                                              named(QStringLiteral("Operation"), Int(AOperation)),
                                                              named(QStringLiteral("SkipBlanks"), Bool(ASkipBlanks)),
                                                              named(QStringLiteral("Transpose"), Bool(ATranspose))});
        // Ends Excel's copy mode, which also removes the moving frame around the source. Another
        // paste needs a new SheetRangeCopy first.
        Excel.put(QStringLiteral("CutCopyMode"), Int(0));
        return true;
    });
}

// ---- Rows and columns ----

bool TExcelBooks::SheetRowsSetHeight(int ARow, int Count, bool AAutoFit, float AHeightInPt)
{
    if (Sheet.isNone() || Count < 1)
        return false;
    return Trap(false, [&] {
        // With AAutoFit set, AHeightInPt is ignored. Otherwise it is a height in points and
        // applies to the rows in the span alike.
        if (AAutoFit)
            RowSpan(ARow, Count).call(QStringLiteral("AutoFit"));
        else
            RowSpan(ARow, Count).put(QStringLiteral("RowHeight"), Single(AHeightInPt));
        return true;
    });
}

// The width is in characters, Excel's unit for ColumnWidth, and not in points like the row height.
// It is ignored when AAutoFit is set.
bool TExcelBooks::SheetColsSetWidth(int ACol, int Count, bool AAutoFit, float AWidthInCh)
{
    if (Sheet.isNone() || Count < 1)
        return false;
    return Trap(false, [&] {
        if (AAutoFit)
            ColSpan(ACol, Count).call(QStringLiteral("AutoFit"));
        else
            ColSpan(ACol, Count).put(QStringLiteral("ColumnWidth"), Single(AWidthInCh));
        return true;
    });
}

// Unlike its neighbours, this does not refuse a count below 1 but skips that direction: 0 rows and
// 3 columns with both flags set fits the columns only and returns true. Whole rows and columns are
// fitted, so cells outside the block influence the size as well.
bool TExcelBooks::SheetRangeSetAutoFit(int ARow, int ACol, int RowCount, int ColCount, bool ARowsAutoFit,
                                       bool AColsAutoFit)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        if (RowCount >= 1 && ARowsAutoFit)
            RowSpan(ARow, RowCount).call(QStringLiteral("AutoFit"));
        if (ColCount >= 1 && AColsAutoFit)
            ColSpan(ACol, ColCount).call(QStringLiteral("AutoFit"));
        return true;
    });
}

// Each Insert or Delete shifts what follows, so repeating it on the same row, column or
// cell inserts or deletes Count of them.
bool TExcelBooks::RepeatOnLine(const QString &Lines, int Index, int Count, const QString &Verb)
{
    if (Sheet.isNone() || Count < 1)
        return false;
    return Trap(false, [&] {
        // The row or column is looked up again on each pass, because an Excel range object moves
        // with its cells on an insert and becomes invalid after a delete. Inserting 3 at row 5
        // leaves new rows at 5 to 7 and the old row 5 at 8. A failure midway leaves the earlier
        // passes done.
        for (int i = 0; i < Count; ++i)
            Sheet.getObject(Lines, {Pos(Int(Index))}).call(Verb);
        return true;
    });
}

// Works on a single cell, so only the rest of its row or column moves, depending on AShift.
// Neighbouring rows or columns stay put and can lose their alignment with the shifted one.
bool TExcelBooks::RepeatOnCell(int ARow, int ACol, int Count, const QString &Verb, int AShift)
{
    if (Sheet.isNone() || Count < 1)
        return false;
    return Trap(false, [&] {
        for (int i = 0; i < Count; ++i)
            Cell(ARow, ACol).call(Verb, {named(QStringLiteral("Shift"), Int(AShift))});
        return true;
    });
}

bool TExcelBooks::SheetRowsInsert(int ARow, int Count)
{
    return RepeatOnLine(QStringLiteral("Rows"), ARow, Count, QStringLiteral("Insert"));
}

bool TExcelBooks::SheetRowsDelete(int ARow, int Count)
{
    return RepeatOnLine(QStringLiteral("Rows"), ARow, Count, QStringLiteral("Delete"));
}

bool TExcelBooks::SheetColsInsert(int ACol, int Count)
{
    return RepeatOnLine(QStringLiteral("Columns"), ACol, Count, QStringLiteral("Insert"));
}

bool TExcelBooks::SheetColsDelete(int ACol, int Count)
{
    return RepeatOnLine(QStringLiteral("Columns"), ACol, Count, QStringLiteral("Delete"));
}

bool TExcelBooks::SheetCellsInsert(int ARow, int ACol, bool AShiftToRight, quint16 Count)
{
    return RepeatOnCell(ARow, ACol, Count, QStringLiteral("Insert"), AShiftToRight ? -4161 : -4121);
}

// Deleting 3 at row 2, column 4 with AShiftToLeft removes columns 4 to 6 of that row, and the
// former column 7 lands in column 4. Without the flag, rows 2 to 4 of column 4 go and the cells
// below move up.
bool TExcelBooks::SheetCellsDelete(int ARow, int ACol, bool AShiftToLeft, quint16 Count)
{
    return RepeatOnCell(ARow, ACol, Count, QStringLiteral("Delete"), AShiftToLeft ? -4159 : -4162);
}

// ---- Page layout ----

bool TExcelBooks::SheetSetMargin(float ALeft, float ARight, float ATop, float ABottom, float AHeader, float AFooter,
                                 bool ACenterHorizontally, bool ACenterVertically)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        // The caller gives centimetres while Excel stores margins in points: 2.54 cm is one inch,
        // or 72 points. Header and footer margins are measured from the paper's edge, so they
        // should be smaller than the top and bottom margins to keep clear of the cells.
        PageSetup().put(QStringLiteral("LeftMargin"), Single(CentimetersToPoints(ALeft)));
        PageSetup().put(QStringLiteral("RightMargin"), Single(CentimetersToPoints(ARight)));
        PageSetup().put(QStringLiteral("TopMargin"), Single(CentimetersToPoints(ATop)));
        PageSetup().put(QStringLiteral("BottomMargin"), Single(CentimetersToPoints(ABottom)));
        PageSetup().put(QStringLiteral("HeaderMargin"), Single(CentimetersToPoints(AHeader)));
        PageSetup().put(QStringLiteral("FooterMargin"), Single(CentimetersToPoints(AFooter)));
        PageSetup().put(QStringLiteral("CenterHorizontally"), Bool(ACenterHorizontally));
        PageSetup().put(QStringLiteral("CenterVertically"), Bool(ACenterVertically));
        return true;
    });
}

// The first six texts serve the odd pages, or all pages that have no separate texts of their own.
// In these texts Excel reads "&" as the start of a code, such as "&P" for the page number, so a
// literal ampersand has to be doubled.
bool TExcelBooks::SheetSetColon(const QString &ALeftHeader, const QString &ACenterHeader, const QString &ARightHeader,
                                const QString &ALeftFooter, const QString &ACenterFooter, const QString &ARightFooter,
                                bool AOddAndEvenPagesHeaderFooter, bool ADifferentFirstPageHeaderFooter,
                                const QString &AEvenPageLeftHeader, const QString &AEvenPageCenterHeader,
                                const QString &AEvenPageRightHeader, const QString &AEvenPageLeftFooter,
                                const QString &AEvenPageCenterFooter, const QString &AEvenPageRightFooter,
                                const QString &AFirstPageLeftHeader, const QString &AFirstPageCenterHeader,
                                const QString &AFirstPageRightHeader, const QString &AFirstPageLeftFooter,
                                const QString &AFirstPageCenterFooter, const QString &AFirstPageRightFooter)
{
    if (Sheet.isNone())
        return false;
    // The order of these names must match the three text arrays below, as they are paired by
    // index: entry 4 sends the centre footer text to CenterFooter.
    static const char *const kParts[] = {"LeftHeader", "CenterHeader", "RightHeader",
                                         "LeftFooter", "CenterFooter", "RightFooter"};
    return Trap(false, [&] {
        const QString odd[6] = {ALeftHeader, ACenterHeader, ARightHeader, ALeftFooter, ACenterFooter, ARightFooter};
        for (int i = 0; i < 6; ++i)
            PageSetup().put(QString::fromLatin1(kParts[i]), Str(odd[i]));
        // Even and first pages hold their texts in objects of their own, so the text goes into a
        // Text property one level deeper than for the odd pages. The array reference fixes the
        // length at six, and an array of another size does not compile.
        auto writePage = [&](const QString &page, const QString (&texts)[6]) {
            for (int i = 0; i < 6; ++i)
                PageSetup().getObject(page).getObject(QString::fromLatin1(kParts[i])).put(QStringLiteral("Text"), Str(texts[i]));
        };
        PageSetup().put(QStringLiteral("OddAndEvenPagesHeaderFooter"), Bool(AOddAndEvenPagesHeaderFooter));
        // With the flag off, the even page texts passed in are not written. The first page below
        // follows the same rule.
        if (AOddAndEvenPagesHeaderFooter) {
            const QString even[6] = {AEvenPageLeftHeader, AEvenPageCenterHeader, AEvenPageRightHeader,
                                     AEvenPageLeftFooter, AEvenPageCenterFooter, AEvenPageRightFooter};
            writePage(QStringLiteral("EvenPage"), even);
        }
        PageSetup().put(QStringLiteral("DifferentFirstPageHeaderFooter"), Bool(ADifferentFirstPageHeaderFooter));
        if (ADifferentFirstPageHeaderFooter) {
            const QString first[6] = {AFirstPageLeftHeader, AFirstPageCenterHeader, AFirstPageRightHeader,
                                      AFirstPageLeftFooter, AFirstPageCenterFooter, AFirstPageRightFooter};
            writePage(QStringLiteral("FirstPage"), first);
        }
        return true;
    });
}

bool TExcelBooks::SheetSetPageSetup(quint16 APaperSize, quint8 AOrientation, float APageWidth, float APageHeight,
                                    const QString &APrintTitleRows, const QString &APrintTitleColumns,
                                    const QString &APrintArea, bool APrintHeadings, bool APrintGridlines,
                                    qint16 APrintComments, bool APrintNotes, int APrintQuality, bool ADraft,
                                    int AFirstPageNumber, quint8 AOrder, bool ABlackAndWhite, int AZoom,
                                    int AFitToPagesTall, int AFitToPagesWide, quint8 APrintErrors,
                                    bool AScaleWithDocHeaderFooter, bool AAlignMarginsHeaderFooter)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        // Page setup changes reach the printer driver once, at the end.
        Excel.put(QStringLiteral("PrintCommunication"), Bool(false));
        PageSetup().put(QStringLiteral("Orientation"), Int(AOrientation));
        PageSetup().put(QStringLiteral("PaperSize"), Int(APaperSize));
        // Width and height, in centimetres, count only for paper size 256. For other sizes both
        // arguments are ignored.
        if (APaperSize == 256) {
            PageSetup().put(QStringLiteral("PageWidth"), Single(CentimetersToPoints(APageWidth)));
            PageSetup().put(QStringLiteral("PageHeight"), Single(CentimetersToPoints(APageHeight)));
        }
        // An empty text means no change, not removal: title rows, title columns or a print area
        // set earlier remain. Filled ones are addresses such as "$1:$2".
        if (!APrintTitleRows.isEmpty())
            PageSetup().put(QStringLiteral("PrintTitleRows"), Str(APrintTitleRows));
        if (!APrintTitleColumns.isEmpty())
            PageSetup().put(QStringLiteral("PrintTitleColumns"), Str(APrintTitleColumns));
        if (!APrintArea.isEmpty())
            PageSetup().put(QStringLiteral("PrintArea"), Str(APrintArea));
        PageSetup().put(QStringLiteral("PrintHeadings"), Bool(APrintHeadings));
        PageSetup().put(QStringLiteral("PrintGridlines"), Bool(APrintGridlines));
        PageSetup().put(QStringLiteral("PrintQuality"), Int(APrintQuality));
        PageSetup().put(QStringLiteral("Draft"), Bool(ADraft));
        PageSetup().put(QStringLiteral("FirstPageNumber"), Int(AFirstPageNumber));
        PageSetup().put(QStringLiteral("Order"), Int(AOrder));
        PageSetup().put(QStringLiteral("BlackAndWhite"), Bool(ABlackAndWhite));
        // Zoom and fitting to pages exclude each other. From 10 to 400, both ends included, the
        // percentage is used and the page counts are ignored; a value such as 0 or 5 selects the
        // fit instead.
        if (AZoom >= 10 && AZoom <= 400) {
            PageSetup().put(QStringLiteral("Zoom"), Int(AZoom));
        } else {
            // Zoom is switched off first, since Excel disregards the page counts while a
            // percentage is in force.
            PageSetup().put(QStringLiteral("Zoom"), Int(0));
            PageSetup().put(QStringLiteral("FitToPagesTall"), Int(AFitToPagesTall));
            PageSetup().put(QStringLiteral("FitToPagesWide"), Int(AFitToPagesWide));
        }
        PageSetup().put(QStringLiteral("PrintErrors"), Int(APrintErrors));
        PageSetup().put(QStringLiteral("ScaleWithDocHeaderFooter"), Bool(AScaleWithDocHeaderFooter));
        PageSetup().put(QStringLiteral("AlignMarginsHeaderFooter"), Bool(AAlignMarginsHeaderFooter));
        // Turning communication back on hands over the settings gathered so far. The two writes
        // after it are outside that batch and go to Excel directly.
        Excel.put(QStringLiteral("PrintCommunication"), Bool(true));
        PageSetup().put(QStringLiteral("PrintNotes"), Bool(APrintNotes));
        PageSetup().put(QStringLiteral("PrintComments"), Int(APrintComments));
        return true;
    });
}
