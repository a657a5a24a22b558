// TExcelBooks: the frame shared by every operation, the application, the workbooks and the
// sheets as wholes. The cells, ranges and page layout are in MsExcelCells.cpp.
#include "MsExcel.h"
#include "MsExcelArgs.h"

#include <QFile>
#include <QFileInfo>

using namespace msexcel_args;

namespace {

// Application properties switched off at the start, in this order.
const char *const kQuietProperties[] = {
    "DisplayAlerts", "DisplayClipboardWindow", "DisplayFormulaAutoComplete", "DisplayPasteOptions",
    "DisplayRecentFiles", "DisplayNoteIndicator", "EnableAnimations", "EnableAutoComplete", "EnableEvents",
    "EnableLargeOperationAlert", "EnableSound", "ExtendList", "ShowStartupDialog",
};

} // namespace

// Runs in a catch block, before any reset of the current objects. The dynamic_cast picks out
// automation errors, which alone carry an HRESULT; the rest have just their what() bytes, read as
// UTF-8.
void TExcelBooks::Record(const std::exception &e)
{
    if (const auto *ae = dynamic_cast<const automation::Error *>(&e)) {
        LastErrorText = ae->message();
        LastErrorCode = ae->hresult();
    } else {
        LastErrorText = QString::fromUtf8(e.what());
        LastErrorCode = -1;
    }
}

void TExcelBooks::ClearError()
{
    LastErrorText.clear();
    LastErrorCode = 0;
}

// Reset step for Activate, New and Open: only the current book is let go, the entries of BookList
// stay.
void TExcelBooks::ResetBook() { Book.clear(); }

void TExcelBooks::ResetBookAndSheet()
{
    Book.clear();
    Sheet.clear();
}

// Starts the application in two stages with different consequences. If it cannot be created or
// shown, Excel is left none and the error stays recorded. If only a quiet property is refused, the
// instance remains usable and the error fields tell of the refusal.
TExcelBooks::TExcelBooks(bool Visible)
{
    try {
        Excel = automation::createObject(QStringLiteral("Excel.Application"));
        Excel.put(QStringLiteral("Visible"), Bool(Visible));
        ClearError();
    } catch (const std::exception &e) {
        Record(e);
        Excel.clear();
    }
    if (Excel.isNone())
        return;
    try {
        // The first property that raises ends the loop, so those after it in the list keep the
        // application's own setting.
        for (const char *p : kQuietProperties)
            Excel.put(QString::fromLatin1(p), Bool(false));
    } catch (const std::exception &e) {
        Record(e);
    }
}

// Closes the listed books without saving, then ends the application. Nothing derived from
// std::exception may leave here, since an exception escaping a destructor terminates the program.
TExcelBooks::~TExcelBooks()
{
    if (!Excel.isNone()) {
        try {
            // Entry 0 is taken each time because the list shrinks from the front. Close removes
            // the entry before it calls the application, so the count falls even when that call
            // fails and the loop ends. Sheet index -1 is outside 1..n, so no sheet gets activated.
            while (GetCount() > 0) {
                Activate(0, -1);
                Close(false, QString());
            }
            // BookList knows only the books of this wrapper. The application's own count is asked
            // as well, so that it is not quit while a workbook opened by other means is still in
            // it.
            if (automation::toInt(Excel.getObject(QStringLiteral("Workbooks")).get(QStringLiteral("Count"))) == 0)
                Excel.call(QStringLiteral("Quit"));
            ClearError();
        } catch (const std::exception &e) {
            Record(e);
        }
    }
    Excel.clear();
}

float TExcelBooks::CentimetersToPoints(float X)
{
    // 72 points to the inch divided by 2.54 cm: 2.54 cm gives 72 points, 1 cm about 28.35. The
    // product is formed in long double and rounded once, to float.
    return float(static_cast<long double>(X) * 28.346456692913385827L);
}

// Has no Trap of its own and lets automation errors through, so it must be called from inside a
// Trap body.
int TExcelBooks::RawSheetCount() const
{
    return automation::toInt(Book.getObject(QStringLiteral("Sheets")).get(QStringLiteral("Count")));
}

// Index counts from 0 in BookList, ShIndex from 1 in the workbook. A bad Index is refused before
// anything changes, so the previous book stays current.
bool TExcelBooks::Activate(int Index, int ShIndex)
{
    if (Index < 0 || Index >= GetCount())
        return false;
    return Trap(false, [&] {
        Book = BookList.at(Index);
        BookIndex = Index;
        // Must follow the assignment to Book, which SheetActivate works on. A ShIndex outside the
        // workbook's range still makes the book current, with no current sheet.
        SheetActivate(ShIndex);
        return true;
    }, &TExcelBooks::ResetBook);
}

bool TExcelBooks::New(qint16 ATemplate)
{
    // Dropped before the attempt, so that a failed Add cannot leave the earlier workbook looking
    // like the new one.
    Book.clear();
    return Trap(false, [&] {
        Book = Excel.getObject(QStringLiteral("Workbooks")).callObject(QStringLiteral("Add"), {Arg{QString(), Int(ATemplate)}});
        // Listed only once the application has handed the workbook over. The new entry is the last
        // one, so with two books already listed BookIndex becomes 2.
        BookList.append(Book);
        BookIndex = int(BookList.size()) - 1;
        SheetActivate(1);
        return true;
    }, &TExcelBooks::ResetBook);
}

bool TExcelBooks::Open(const QString &AFileName, bool AReadOnly, const QString &APassword,
                       const QString &AWritePassword)
{
    Book.clear();
    // Checked after Book was cleared: a missing file leaves no current book, yet the error fields
    // keep their former content, as Trap is not entered.
    if (!QFileInfo::exists(AFileName))
        return false;
    return Trap(false, [&] {
        Book = Excel.getObject(QStringLiteral("Workbooks"))
                   .callObject(QStringLiteral("Open"),
                               {named(QStringLiteral("FileName"), Str(AFileName)),
                                named(QStringLiteral("ReadOnly"), Bool(AReadOnly)),
                                named(QStringLiteral("UpdateLinks"), Int(0)),
                                named(QStringLiteral("Password"), Str(APassword)),
                                named(QStringLiteral("WriteResPassword"), Str(AWritePassword)),
                                named(QStringLiteral("IgnoreReadOnlyRecommended"), Bool(true)),
                                named(QStringLiteral("AddToMru"), Bool(false)),
                                named(QStringLiteral("Editable"), Bool(true)),
                                named(QStringLiteral("Notify"), Bool(false))});
        BookList.append(Book);
        BookIndex = int(BookList.size()) - 1;
        SheetActivate(1);
        return true;
    }, &TExcelBooks::ResetBook);
}

// Closes the current book only; another one has to be made current with Activate first. Afterwards
// there is neither a current book nor a current sheet, whether the call succeeded or failed.
bool TExcelBooks::Close(bool ASaveChanges, const QString &AFileName)
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        // Book and BookIndex are public and can disagree. The throw turns a bad index into an
        // ordinary recorded failure with code -1, before the list is touched.
        if (BookIndex < 0 || BookIndex >= GetCount())
            throw std::runtime_error("List index out of bounds (" + std::to_string(BookIndex) + ")");
        // Taken off the list before the application is called, so a failing Close does not leave
        // the entry behind. Later entries move down by one: closing book 0 of three turns the
        // former 1 and 2 into 0 and 1.
        BookList.removeAt(BookIndex);
        BookIndex = -1;
        automation::Args args{named(QStringLiteral("SaveChanges"), Bool(ASaveChanges))};
        // The name is passed only when there is one; otherwise the argument is left out of the
        // call altogether.
        if (!AFileName.isEmpty())
            args.append(named(QStringLiteral("Filename"), Str(AFileName)));
        Book.call(QStringLiteral("Close"), args);
        Book.clear();
        Sheet.clear();
        return true;
    }, &TExcelBooks::ResetBookAndSheet);
}

bool TExcelBooks::Save()
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        Book.call(QStringLiteral("Save"));
        return true;
    });
}

bool TExcelBooks::SaveAs(const QString &AFileName, bool AKeepExisting, qint16 AFileFormat, const QString &APassword,
                         const QString &AWritePassword, bool AReadOnlyRecommended)
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        // Unless the existing file is to be kept, it is removed first so that the save finds the
        // name free. The result of the removal is not looked at; if the file stays, the outcome
        // depends on SaveAs.
        if (!AKeepExisting && QFileInfo::exists(AFileName))
            QFile::remove(AFileName);
        Book.call(QStringLiteral("SaveAs"), {named(QStringLiteral("FileName"), Str(AFileName)),
                                             named(QStringLiteral("FileFormat"), Int(AFileFormat)),
                                             named(QStringLiteral("Password"), Str(APassword)),
                                             named(QStringLiteral("WriteResPassword"), Str(AWritePassword)),
                                             named(QStringLiteral("AddToMru"), Bool(false)),
                                             named(QStringLiteral("ReadOnlyRecommended"), Bool(AReadOnlyRecommended)),
                                             named(QStringLiteral("CreateBackup"), Bool(false)),
                                             named(QStringLiteral("ConflictResolution"), Int(2))});
        return true;
    });
}

// 0 stands for both a missing book and a failed call. Only the failed call writes the error
// fields.
int TExcelBooks::SheetsGetCount()
{
    if (Book.isNone())
        return 0;
    return Trap(0, [&] { return RawSheetCount(); });
}

// The new sheet ends up last in the workbook and becomes the current one.
bool TExcelBooks::SheetAdd(qint16 AType)
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        Sheet = Book.getObject(QStringLiteral("Sheets"))
                    .callObject(QStringLiteral("Add"), {named(QStringLiteral("Count"), Int(1)),
                                                        named(QStringLiteral("Type"), Int(AType))});
        // Without a position, Add inserts before the active sheet, and the count already includes
        // the newcomer. With sheet 2 of 3 active, the new one is at 2, n is 4, and the move after
        // item 4 puts it at the end.
        const int n = RawSheetCount();
        const Object last = Book.getObject(QStringLiteral("Sheets")).getObject(QStringLiteral("Item"), {Arg{QString(), Int(n)}});
        Sheet.call(QStringLiteral("Move"), {named(QStringLiteral("After"), Obj(last))});
        Sheet.call(QStringLiteral("Activate"));
        return true;
    });
}

bool TExcelBooks::SheetDelete()
{
    if (Book.isNone())
        return false;
    // The refusal below is a normal return from the body, so Trap clears the error fields: false
    // with LastErrorCode 0 means refused, false with another code means the deletion failed.
    return Trap(false, [&] {
        const int n = RawSheetCount();
        if (n <= 1)
            return false; // refused: a workbook keeps one sheet
        // Read while the sheet still exists, as it cannot be asked for its position after Delete.
        const int i = automation::toInt(Sheet.get(QStringLiteral("Index")));
        Sheet.call(QStringLiteral("Delete"));
        // The neighbour that slides into the gap becomes current, or the one before it if the last
        // was deleted. With three sheets, deleting 2 activates the former 3, now at 2; deleting 3
        // activates 2.
        SheetActivate(i == n ? i - 1 : i);
        return true;
    });
}

// Index counts from 1. A value outside 1..n is no error: it deselects the sheet and still returns
// true, so callers that need a sheet must look at Sheet itself.
bool TExcelBooks::SheetActivate(int Index)
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        const int n = RawSheetCount();
        if (Index >= 1 && Index <= n) {
            Sheet = Book.getObject(QStringLiteral("Sheets")).getObject(QStringLiteral("Item"), {Arg{QString(), Int(Index)}});
            Sheet.call(QStringLiteral("Activate"));
        } else {
            Sheet.clear();
        }
        return true;
    });
}

// Positions start at 1, so 0 cannot be mistaken for a real one.
int TExcelBooks::SheetGetIndex()
{
    if (Sheet.isNone())
        return 0;
    return Trap(0, [&] { return automation::toInt(Sheet.get(QStringLiteral("Index"))); });
}

bool TExcelBooks::SheetMoveToPos(int NewPos)
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        const int n = RawSheetCount();
        if (NewPos < 1 || NewPos > n)
            return false;
        const int c = automation::toInt(Sheet.get(QStringLiteral("Index")));
        const Object target = Book.getObject(QStringLiteral("Sheets")).getObject(QStringLiteral("Item"), {Arg{QString(), Int(NewPos)}});
        // The side depends on the direction, because the sheet's own departure shifts those behind
        // it. From 2 to 4 it goes after sheet 4, which slides to 3, and lands on 4; from 4 to 2 it
        // goes before sheet 2. An equal position needs no call and counts as success.
        if (NewPos < c)
            Sheet.call(QStringLiteral("Move"), {named(QStringLiteral("Before"), Obj(target))});
        else if (NewPos > c)
            Sheet.call(QStringLiteral("Move"), {named(QStringLiteral("After"), Obj(target))});
        return true;
    });
}

bool TExcelBooks::SheetCopyToPos(int NewPos)
{
    if (Book.isNone())
        return false;
    return Trap(false, [&] {
        const int n = RawSheetCount();
        // One position more than for a move is allowed, since a copy adds a sheet: n + 1 puts it
        // at the end.
        if (NewPos < 1 || NewPos > n + 1)
            return false;
        const int c = automation::toInt(Sheet.get(QStringLiteral("Index")));
        const Object sheets = Book.getObject(QStringLiteral("Sheets"));
        // Position n + 1 has no item to stand before, so positions beyond the source are reached
        // from the sheet in front: with three sheets and the first current, 4 means after item 3.
        // Sheet goes on referring to the source, not to the copy.
        if (NewPos <= c)
            Sheet.call(QStringLiteral("Copy"),
                       {named(QStringLiteral("Before"), Obj(sheets.getObject(QStringLiteral("Item"), {Arg{QString(), Int(NewPos)}})))});
        else
            Sheet.call(QStringLiteral("Copy"),
                       {named(QStringLiteral("After"), Obj(sheets.getObject(QStringLiteral("Item"), {Arg{QString(), Int(NewPos - 1)}})))});
        return true;
    });
}

bool TExcelBooks::SheetProtect(const QString &APassword, bool ADrawingObjects, bool AContents, bool AScenarios,
                               bool AUserInterfaceOnly, bool AAllowFormattingCells, bool AAllowFormattingColumns,
                               bool AAllowFormattingRows, bool AAllowInsertingColumns, bool AAllowInsertingRows,
                               bool AAllowInsertingHyperlinks, bool AAllowDeletingColumns, bool AAllowDeletingRows,
                               bool AAllowSorting, bool AAllowFiltering, bool AAllowUsingPivotTables)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        // The options travel by name, so each flag must keep its matching text; the order of the
        // arguments does not matter.
        Sheet.call(QStringLiteral("Protect"),
                   {named(QStringLiteral("Password"), Str(APassword)),
                    named(QStringLiteral("DrawingObjects"), Bool(ADrawingObjects)),
                    named(QStringLiteral("Contents"), Bool(AContents)),
                    named(QStringLiteral("Scenarios"), Bool(AScenarios)),
                    named(QStringLiteral("UserInterfaceOnly"), Bool(AUserInterfaceOnly)),
                    named(QStringLiteral("AllowFormattingCells"), Bool(AAllowFormattingCells)),
                    named(QStringLiteral("AllowFormattingColumns"), Bool(AAllowFormattingColumns)),
                    named(QStringLiteral("AllowFormattingRows"), Bool(AAllowFormattingRows)),
                    named(QStringLiteral("AllowInsertingColumns"), Bool(AAllowInsertingColumns)),
                    named(QStringLiteral("AllowInsertingRows"), Bool(AAllowInsertingRows)),
                    named(QStringLiteral("AllowInsertingHyperlinks"), Bool(AAllowInsertingHyperlinks)),
                    named(QStringLiteral("AllowDeletingColumns"), Bool(AAllowDeletingColumns)),
                    named(QStringLiteral("AllowDeletingRows"), Bool(AAllowDeletingRows)),
                    named(QStringLiteral("AllowSorting"), Bool(AAllowSorting)),
                    named(QStringLiteral("AllowFiltering"), Bool(AAllowFiltering)),
                    named(QStringLiteral("AllowUsingPivotTables"), Bool(AAllowUsingPivotTables))});
        return true;
    });
}

bool TExcelBooks::SheetUnprotect(const QString &APassword)
{
    if (Sheet.isNone())
        return false;
    // A password the application rejects arrives as an automation error, which Trap records and
    // turns into false.
    return Trap(false, [&] {
        Sheet.call(QStringLiteral("Unprotect"), {named(QStringLiteral("Password"), Str(APassword))});
        return true;
    });
}

bool TExcelBooks::SheetPaste(int ADestRow, int ADestCol)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        Sheet.call(QStringLiteral("Paste"), {named(QStringLiteral("Destination"), Obj(Cell(ADestRow, ADestCol)))});
        // Ends the copy mode after the paste, so a range copied in the application has to be
        // copied again before it can be pasted a second time.
        Excel.put(QStringLiteral("CutCopyMode"), Int(0));
        return true;
    });
}

int TExcelBooks::SheetGetPagesCount()
{
    if (Sheet.isNone())
        return 0;
    return Trap(0, [&] {
        const int h = automation::toInt(Sheet.getObject(QStringLiteral("HPageBreaks")).get(QStringLiteral("Count")));
        const int v = automation::toInt(Sheet.getObject(QStringLiteral("VPageBreaks")).get(QStringLiteral("Count")));
        // Breaks cut the sheet into a grid, so each direction has one strip more than breaks: 2
        // horizontal and 1 vertical give 3 * 2 = 6 pages. No breaks give 1, which keeps 0 for a
        // missing sheet or a failure.
        return (h + 1) * (v + 1);
    });
}

QString TExcelBooks::SheetGetName()
{
    if (Sheet.isNone())
        return QString();
    return Trap(QString(), [&] { return automation::toText(Sheet.get(QStringLiteral("Name"))); });
}

// The application decides whether a name is acceptable; one it refuses, such as a name another
// sheet already has, comes back as false with its error recorded.
bool TExcelBooks::SheetSetName(const QString &AName)
{
    if (Sheet.isNone())
        return false;
    return Trap(false, [&] {
        Sheet.put(QStringLiteral("Name"), Str(AName));
        return true;
    });
}

int TExcelBooks::SheetGetUsedRowCount()
{
    if (Sheet.isNone())
        return 0;
    return Trap(0, [&] {
        return automation::toInt(Sheet.getObject(QStringLiteral("UsedRange")).getObject(QStringLiteral("Rows")).get(QStringLiteral("Count"))) + 1;
    });
}

// Gives the width of the used range, not the number of its last column: cells used in columns 3 to
// 5 only give 3.
int TExcelBooks::SheetGetUsedColCount()
{
    if (Sheet.isNone())
        return 0;
    return Trap(0, [&] {
        return automation::toInt(Sheet.getObject(QStringLiteral("UsedRange")).getObject(QStringLiteral("Columns")).get(QStringLiteral("Count")));
    });
}

