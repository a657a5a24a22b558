/*
 * Drives the application through a chain of current objects: Excel holds the workbooks, Book is
 * the one being worked on, Sheet the one within it. New, Open or Activate has to come first, as
 * they set Book and choose a sheet; sheet operations then act on whatever is current. The shown
 * operations test their preconditions and run their automation calls as a lambda inside Trap,
 * which turns exceptions into return values. Books are counted from 0 and sheets from 1.
 */
#pragma once
// TExcelBooks: the workstation's wrapper over a spreadsheet application reached by
// automation ("Excel.Application"). One instance starts one application and keeps the
// workbooks it opened or created, a current workbook and a current sheet. No operation ever
// raises: each returns a Boolean, an integer or a text and records the outcome of its
// automation calls in LastErrorText and LastErrorCode (the HRESULT of an automation error,
// -1 for any other failure, 0 and empty text after a success). A failed precondition
// returns the failure value and leaves both fields as they were.
#include "automation/Automation.h"

#include <QList>
#include <QString>

// A colour: 0..16777215 a BGR colour value, 16777216 no colour.
using XlColor = quint32;
// One above the largest 24-bit colour, 0xFFFFFF = 16777215, so it cannot collide with a real one.
constexpr XlColor XlNoColor = 16777216;

// Owner of one application instance and of the books listed in BookList, which are closed unsaved
// when it is destroyed. Anything worth keeping must be saved before that.
class TExcelBooks
{
public:
    explicit TExcelBooks(bool Visible);   // Create
    ~TExcelBooks();                       // Destroy
    // Copying is ruled out because the destructor closes the books and may quit the application; a
    // second owner would do so under the first one's feet.
    TExcelBooks(const TExcelBooks &) = delete;
    TExcelBooks &operator=(const TExcelBooks &) = delete;

    // In order of opening or creation. New and Open append, Close removes, so an index remembered
    // by a caller may be out of date after a Close.
    QList<automation::Object> BookList;
    // Position of Book in BookList, counted from 0. It is -1 at the start and once Close has taken
    // the book off the list, and Close checks it against the list before using it.
    int BookIndex = -1;
    // None when the application could not be started; test it after construction, as the
    // constructor does not raise for that.
    automation::Object Excel;
    // None until a book is opened, created or activated, after Close, and after a failed New, Open
    // or Activate.
    automation::Object Book;
    // May be none while Book is set, namely after SheetActivate with an index outside the
    // workbook. Operations on the current sheet therefore check it separately.
    automation::Object Sheet;
    // Describes the last operation that reached its automation calls, which need not be the last
    // one called. Read it straight after a failure, as the next success empties it.
    QString LastErrorText;
    int LastErrorCode = 0;

    static float CentimetersToPoints(float X);
    // Counts the books of this wrapper, not those of the application. It makes no automation call
    // and leaves the error fields alone.
    int GetCount() const { return int(BookList.size()); }

    // Workbooks.
    bool Activate(int Index, int ShIndex);
    bool New(qint16 ATemplate);
    bool Open(const QString &AFileName, bool AReadOnly, const QString &APassword, const QString &AWritePassword);
    bool Close(bool ASaveChanges, const QString &AFileName);
    bool Save();
    bool SaveAs(const QString &AFileName, bool AKeepExisting, qint16 AFileFormat, const QString &APassword,
                const QString &AWritePassword, bool AReadOnlyRecommended);

    // Sheets as wholes.
    int SheetsGetCount();
    bool SheetAdd(qint16 AType);
    bool SheetDelete();
    bool SheetActivate(int Index);
    int SheetGetIndex();
    bool SheetMoveToPos(int NewPos);
    bool SheetCopyToPos(int NewPos);
    bool SheetProtect(const QString &APassword, bool ADrawingObjects, bool AContents, bool AScenarios,
                      bool AUserInterfaceOnly, bool AAllowFormattingCells, bool AAllowFormattingColumns,
                      bool AAllowFormattingRows, bool AAllowInsertingColumns, bool AAllowInsertingRows,
                      bool AAllowInsertingHyperlinks, bool AAllowDeletingColumns, bool AAllowDeletingRows,
                      bool AAllowSorting, bool AAllowFiltering, bool AAllowUsingPivotTables);
    bool SheetUnprotect(const QString &APassword);
    bool SheetPaste(int ADestRow, int ADestCol);
    int SheetGetPagesCount();
    QString SheetGetName();
    bool SheetSetName(const QString &AName);
    int SheetGetUsedRowCount();
    int SheetGetUsedColCount();

    // Cells.
    QString SheetCellGetValue(int ARow, int ACol);
    bool SheetCellSetValue(int ARow, int ACol, const QString &AValue);
    QString SheetCellGetFormula(int ARow, int ACol);
    bool SheetCellSetFormula(int ARow, int ACol, const QString &AFormula);
    QString SheetCellGetFormulaR1C1(int ARow, int ACol);
    bool SheetCellSetFormulaR1C1(int ARow, int ACol, const QString &AFormulaR1C1);

    // Blocks, rows and columns.
    bool SheetRangeCopy(int ARow, int ACol, int RowCount, int ColCount);
    bool SheetRangeClear(int ARow, int ACol, int RowCount, int ColCount);
    bool SheetRangeClearContents(int ARow, int ACol, int RowCount, int ColCount);
    bool SheetRangeSetAlignment(int ARow, int ACol, int RowCount, int ColCount, qint16 AHorizontalAlignment,
                                qint16 AVerticalAlignment);
    bool SheetRangeSetFormat(int ARow, int ACol, int RowCount, int ColCount, XlColor AInteriorColor,
                             const QString &AFontName, XlColor AFontColor, quint32 AFontSize, bool AFontBold,
                             bool AFontItalic, qint16 AFontUnderline, bool AFontStrikethrough, bool AWrapText,
                             qint16 AOrientation, qint8 ADegrees, quint8 AIndentLevel);
    bool SheetRangeSetBorder(int ARow, int ACol, int RowCount, int ColCount, quint8 ABorderIndex, qint16 AWeight,
                             qint16 ALineStyle, XlColor AColor);
    bool SheetRangeDrawEdgeBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor);
    bool SheetRangeDrawAllBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor);
    bool SheetRangeUnDrawAllBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor);
    bool SheetRangePasteSpecial(int ARow, int ACol, qint16 APaste, qint16 AOperation, bool ASkipBlanks,
                                bool ATranspose);
    bool SheetRowsSetHeight(int ARow, int Count, bool AAutoFit, float AHeightInPt);
    bool SheetColsSetWidth(int ACol, int Count, bool AAutoFit, float AWidthInCh);
    bool SheetRangeSetAutoFit(int ARow, int ACol, int RowCount, int ColCount, bool ARowsAutoFit, bool AColsAutoFit);
    bool SheetRowsInsert(int ARow, int Count);
    bool SheetRowsDelete(int ARow, int Count);
    bool SheetColsInsert(int ACol, int Count);
    bool SheetColsDelete(int ACol, int Count);
    bool SheetCellsInsert(int ARow, int ACol, bool AShiftToRight, quint16 Count);
    bool SheetCellsDelete(int ARow, int ACol, bool AShiftToLeft, quint16 Count);

    // Page layout.
    bool SheetSetMargin(float ALeft, float ARight, float ATop, float ABottom, float AHeader, float AFooter,
                        bool ACenterHorizontally, bool ACenterVertically);
    bool SheetSetColon(const QString &ALeftHeader, const QString &ACenterHeader, const QString &ARightHeader,
                       const QString &ALeftFooter, const QString &ACenterFooter, const QString &ARightFooter,
                       bool AOddAndEvenPagesHeaderFooter, bool ADifferentFirstPageHeaderFooter,
                       const QString &AEvenPageLeftHeader, const QString &AEvenPageCenterHeader,
                       const QString &AEvenPageRightHeader, const QString &AEvenPageLeftFooter,
                       const QString &AEvenPageCenterFooter, const QString &AEvenPageRightFooter,
                       const QString &AFirstPageLeftHeader, const QString &AFirstPageCenterHeader,
                       const QString &AFirstPageRightHeader, const QString &AFirstPageLeftFooter,
                       const QString &AFirstPageCenterFooter, const QString &AFirstPageRightFooter);
    bool SheetSetPageSetup(quint16 APaperSize, quint8 AOrientation, float APageWidth, float APageHeight,
                           const QString &APrintTitleRows, const QString &APrintTitleColumns,
                           const QString &APrintArea, bool APrintHeadings, bool APrintGridlines,
                           qint16 APrintComments, bool APrintNotes, int APrintQuality, bool ADraft,
                           int AFirstPageNumber, quint8 AOrder, bool ABlackAndWhite, int AZoom,
                           int AFitToPagesTall, int AFitToPagesWide, quint8 APrintErrors,
                           bool AScaleWithDocHeaderFooter, bool AAlignMarginsHeaderFooter);

private:
    // The frame around the automation calls of one operation: success clears the error
    // fields, a failure records them, runs `reset` and gives `failure`.
    template <typename R, typename Body>
    R Trap(R failure, Body body, void (TExcelBooks::*reset)() = nullptr);
    // Only fills the error fields; dropping current objects is left to the reset step that Trap
    // runs afterwards.
    void Record(const std::exception &e);
    void ClearError();
    // The two reset steps are members without parameters so that their addresses can be given to
    // Trap.
    void ResetBook();
    void ResetBookAndSheet();

    // These helpers report failure by raising where the public operations return a value, as
    // RawSheetCount does, so call them from within a Trap body.
    int RawSheetCount() const;
    automation::Object Cell(int ARow, int ACol) const;
    automation::Object Block(int ARow, int ACol, int RowCount, int ColCount) const;
    automation::Object RowSpan(int ARow, int Count) const;
    automation::Object ColSpan(int ACol, int Count) const;
    automation::Object PageSetup() const;
    bool RepeatOnLine(const QString &Lines, int Index, int Count, const QString &Verb);
    bool RepeatOnCell(int ARow, int ACol, int Count, const QString &Verb, int AShift);
    bool DrawBorders(int ARow, int ACol, int RowCount, int ColCount, XlColor AColor, qint16 ALineStyle,
                     qint16 AWeight, const QList<quint8> &Borders);
};

// R is deduced from the failure value alone, so the body's result must convert to it: Trap(0, ...)
// yields an int, Trap(QString(), ...) a text. Failure means an exception here; a body that returns
// false itself still counts as completed, clears the error fields and skips the reset.
template <typename R, typename Body>
inline R TExcelBooks::Trap(R failure, Body body, void (TExcelBooks::*reset)())
{
    try {
        // The fields are cleared only after the whole body has run. An operation called inside it
        // has a Trap of its own, so its failure arrives here as a return value and not as an
        // exception.
        R result = body();
        ClearError();
        return result;
    } catch (const std::exception &e) {
        Record(e);
    } catch (...) {
        // Catches what does not derive from std::exception, so that such a throw cannot reach the
        // caller either.
        LastErrorText = QStringLiteral("Unknown error");
        LastErrorCode = -1;
    }
    // Runs after the error is recorded. Operations that pass no reset keep their current book and
    // sheet after a failure.
    if (reset)
        (this->*reset)();
    return failure;
}

