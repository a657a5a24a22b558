// The spreadsheet wrapper TExcelBooks on a recording application: the automation calls each
// operation makes (members, argument names, types and order), its guards, its failure values
// and what it leaves in LastErrorText / LastErrorCode.
#include "MsExcel.h"
#include "automation/RecordingObject.h"
#include "support/TestEnv.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace automation;

namespace {

// How far operations() brings the wrapper before the tested call: Created only constructs it,
// WithSheet also opens the fixture, which makes the first sheet current, and WithBook then drops
// that sheet with SheetActivate(0).
enum class Setup { Created, WithBook, WithSheet };

// One row of the operations table. The defaults describe a call that succeeds with a sheet
// current: exact log, no injected failure, error code 0. With `partial` off, an empty `log` is
// itself a check, namely that the operation makes no call at all.
struct Case
{
    Setup setup = Setup::WithSheet;
    // Wraps the answer in a QVariant so that operations with different return types share one
    // comparison. A row can also pack several calls into one list.
    std::function<QVariant(TExcelBooks &)> op;
    QVariant result;
    QStringList log;       // the calls, in order; with `partial`, lines that appear in this order
    bool partial = false;
    QStringList absent;    // lines that must not appear
    int failAt = 0;        // the n-th call of the operation fails
    // The kind of failure the recorder raises at call `failAt`; it has no effect while `failAt` is
    // 0.
    bool automationFailure = true;
    int errorCode = 0;     // LastErrorCode afterwards (-99: left as the setup made it)
};

// Only its existence matters: Open turns down a missing path before making any call, and the
// recorder never reads the file.
const QString kExistingFile = QStringLiteral("/tmp/ostrel-excelbooks-fixture.xlsx");

// True when the wanted lines occur in the log in this order, with other lines allowed between
// them. For the log a, x, b the list a, b matches, while b, a stops at one match and gives false.
// An empty list always matches, and a line wanted twice must be logged twice.
bool subsequence(const QStringList &log, const QStringList &want)
{
    int i = 0;
    for (const QString &l : log)
        if (i < want.size() && l == want[i])
            ++i;
    return i == want.size();
}

} // namespace

// Lets a test table column hold a Case. The macro specializes a Qt template, so it has to stand at
// global scope, after the complete type.
Q_DECLARE_METATYPE(Case)

class TestExcelBooks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void create();
    void createRefused();
    void operations_data();
    void operations();
    void destroyClosesListedBooks();
    void centimetersToPoints();
};

void TestExcelBooks::initTestCase()
{
    // Opening for writing creates the file, or empties one left by an earlier run. If that fails,
    // Qt Test skips the test functions, since the Open rows could not work.
    QFile f(kExistingFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestExcelBooks::cleanupTestCase()
{
    QFile::remove(kExistingFile);
    registerClass(QStringLiteral("Excel.Application"), {});
}

void TestExcelBooks::create()
{
    auto log = installRecording(QStringLiteral("Excel.Application"), QStringLiteral("Excel"));
    TExcelBooks xl(true);
    QVERIFY(!xl.Excel.isNone());
    // The exact order is part of the check: Visible with the constructor's argument first, then
    // the thirteen switches, 14 lines in all.
    QStringList want{QStringLiteral("put Excel.Visible = Boolean true")};
    for (const char *p : {"DisplayAlerts", "DisplayClipboardWindow", "DisplayFormulaAutoComplete", "DisplayPasteOptions",
                          "DisplayRecentFiles", "DisplayNoteIndicator", "EnableAnimations", "EnableAutoComplete",
                          "EnableEvents", "EnableLargeOperationAlert", "EnableSound", "ExtendList", "ShowStartupDialog"})
        want << QStringLiteral("put Excel.%1 = Boolean false").arg(QLatin1String(p));
    QCOMPARE(log->lines, want);
    // -1 means that no book is current.
    QCOMPARE(xl.BookIndex, -1);
    QVERIFY(xl.Book.isNone() && xl.Sheet.isNone());

    // A failure among the switches keeps the application and records the error.
    log = installRecording(QStringLiteral("Excel.Application"), QStringLiteral("Excel"));
    // Set before the constructor runs, so its third call fails: Visible and DisplayAlerts go
    // through and DisplayClipboardWindow does not. The log then has three lines, because the
    // failing call is recorded too and the remaining switches are not tried.
    log->failAt = 3;
    TExcelBooks partly(false);
    QVERIFY(!partly.Excel.isNone());
    QCOMPARE(log->lines.size(), 3);
    QCOMPARE(partly.LastErrorCode, kException);
}

void TestExcelBooks::createRefused()
{
    // The last two arguments make creating the application fail with this code, which the wrapper
    // has to report through LastErrorCode instead of throwing.
    installRecording(QStringLiteral("Excel.Application"), QStringLiteral("Excel"), true, kClassString);
    TExcelBooks xl(true);
    QVERIFY(xl.Excel.isNone());
    QCOMPARE(xl.LastErrorCode, kClassString);
    QVERIFY(!xl.LastErrorText.isEmpty());
    // Every later operation fails inside its trap: a non-automation failure.
    QVERIFY(!xl.New(-4167));
    // New replaces the constructor's error, so the fields describe the latest failure and not the
    // first one.
    QCOMPARE(xl.LastErrorCode, -1);
    QVERIFY(xl.Book.isNone());
}

// Each row lists only the calls of its own operation, because operations() empties the log after
// the setup. The braces give every row its own `c` and `ps`. A change in the order or the argument
// types of the wrapper's calls shows up here as a differing line.
void TestExcelBooks::operations_data()
{
    QTest::addColumn<Case>("c");
    // The label the recorder builds for the first sheet: "Book" is assigned in operations(), the
    // rest comes from the members called on it.
    const QString sheet = QStringLiteral("Book.Sheets.Item(1)");
    // The line for fetching a cell names the argument types, while the label of the resulting
    // object leaves them out: "Cells(Integer 2, Integer 1)" against "Cells(2,1)".
    auto cell = [&](int r, int c) { return QStringLiteral("get %1.Cells(Integer %2, Integer %3)").arg(sheet).arg(r).arg(c); };
    // The three calls that reach a range: its two corner cells, then Range with both as objects.
    // The operations take row and column counts while this takes the last cell, so (2, 1, 2, 2)
    // there is block(2, 1, 3, 2) here: 2 + 2 - 1 = 3 and 1 + 2 - 1 = 2.
    auto block = [&](int r, int c, int r2, int c2) {
        return QStringList{cell(r, c), cell(r2, c2),
                           QStringLiteral("get %1.Range(Object %1.Cells(%2,%3), Object %1.Cells(%4,%5))").arg(sheet).arg(r).arg(c).arg(r2).arg(c2)};
    };
    // A range's label carries the labels of its two corners.
    const QString rangeLabel = QStringLiteral("%1.Range(%1.Cells(2,1),%1.Cells(3,2))").arg(sheet);

    {
        Case c;
        c.setup = Setup::Created;
        c.op = [](TExcelBooks &x) { return QVariant(x.Open(kExistingFile, false, QString(), QString())); };
        c.result = true;
        // Exact log: after the Open call the wrapper activates sheet 1, reading the sheet count
        // first and fetching Book.Sheets again for the item.
        c.log = {QStringLiteral("get Excel.Workbooks"),
                 QStringLiteral("call Excel.Workbooks.Open(FileName: String \"%1\", ReadOnly: Boolean false, "
                                "UpdateLinks: Integer 0, Password: String \"\", WriteResPassword: String \"\", "
                                "IgnoreReadOnlyRecommended: Boolean true, AddToMru: Boolean false, Editable: Boolean true, "
                                "Notify: Boolean false)").arg(kExistingFile),
                 QStringLiteral("get Book.Sheets"), QStringLiteral("get Book.Sheets.Count"),
                 QStringLiteral("get Book.Sheets"), QStringLiteral("get Book.Sheets.Item(Integer 1)"),
                 QStringLiteral("call Book.Sheets.Item(1).Activate()")};
        QTest::newRow("Open: nine named arguments, first sheet current") << c;
    }
    {
        Case c;
        c.setup = Setup::Created;
        c.op = [](TExcelBooks &x) { return QVariant(x.Open(QStringLiteral("/nonexistent/x.xlsx"), false, QString(), QString())); };
        c.result = false;
        // The guard returns before the error fields are touched, so a caller cannot tell this
        // refusal from LastErrorCode.
        c.errorCode = -99;
        QTest::newRow("Open of a missing file: guard, no call") << c;
    }
    {
        Case c;
        c.setup = Setup::Created;
        c.op = [](TExcelBooks &x) { return QVariant(x.Open(kExistingFile, false, QString(), QString())); };
        c.result = true;
        // Calls one and two, Workbooks and Open, have succeeded by then, which is why the
        // operation still answers true.
        c.failAt = 3; // Book.Sheets inside SheetActivate
        c.errorCode = 0;
        c.partial = true;
        c.log = {QStringLiteral("get Book.Sheets")};
        QTest::newRow("Open: outer success clears the inner failure") << c;
    }
    {
        Case c;
        c.setup = Setup::Created;
        c.op = [](TExcelBooks &x) { return QVariant(x.New(-4167)); };
        c.result = true;
        c.partial = true;
        c.log = {QStringLiteral("get Excel.Workbooks"), QStringLiteral("call Excel.Workbooks.Add(Integer -4167)")};
        QTest::newRow("New: one positional Integer") << c;
    }
    {
        Case c;
        c.setup = Setup::Created;
        c.op = [](TExcelBooks &x) { return QVariant(x.New(-4167)); };
        c.result = false;
        // Call two is Add itself. The exact log also shows that nothing is called after the
        // failure.
        c.failAt = 2;
        c.errorCode = kException;
        c.log = {QStringLiteral("get Excel.Workbooks"), QStringLiteral("call Excel.Workbooks.Add(Integer -4167)")};
        QTest::newRow("New failing: automation error recorded") << c;
    }
    {
        Case c;
        c.setup = Setup::Created;
        // A braced list is evaluated from left to right, so the three guards run in the order
        // written, and the single -99 check covers them all.
        c.op = [](TExcelBooks &x) { return QVariant(QList<QVariant>{x.Save(), x.SheetsGetCount(), x.SheetGetName()}); };
        c.result = QVariant(QList<QVariant>{false, 0, QString()});
        c.errorCode = -99;
        QTest::newRow("Right after Create: guards give False, 0, empty") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.Close(false, QString())); };
        c.result = true;
        // An empty file name leaves the Filename argument out instead of sending an empty string;
        // the next row shows it present.
        c.log = {QStringLiteral("call Book.Close(SaveChanges: Boolean false)")};
        QTest::newRow("Close without a file name") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.Close(true, QStringLiteral("/tmp/a.xlsx"))); };
        c.result = true;
        c.log = {QStringLiteral("call Book.Close(SaveChanges: Boolean true, Filename: String \"/tmp/a.xlsx\")")};
        QTest::newRow("Close with a file name") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SaveAs(QStringLiteral("/tmp/b.xlsx"), true, 51, QString(), QString(), false)); };
        c.result = true;
        // Eight named arguments come from six passed values, so some are supplied by the wrapper:
        // no 2 is passed, yet ConflictResolution is 2.
        c.log = {QStringLiteral("call Book.SaveAs(FileName: String \"/tmp/b.xlsx\", FileFormat: Integer 51, Password: String \"\", "
                                "WriteResPassword: String \"\", AddToMru: Boolean false, ReadOnlyRecommended: Boolean false, "
                                "CreateBackup: Boolean false, ConflictResolution: Integer 2)")};
        QTest::newRow("SaveAs: eight named arguments") << c;
    }
    {
        Case c;
        // The order matters: SheetActivate(0) drops the current sheet, and SheetGetName then meets
        // its guard. That guard makes no call, so the log ends with the count.
        c.op = [](TExcelBooks &x) { return QVariant(QList<QVariant>{x.SheetActivate(0), x.Sheet.isNone(), x.SheetGetName()}); };
        c.result = QVariant(QList<QVariant>{true, true, QString()});
        c.log = {QStringLiteral("get Book.Sheets"), QStringLiteral("get Book.Sheets.Count")};
        QTest::newRow("SheetActivate(0): True, no current sheet") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetDelete()); };
        c.result = false;
        // Unlike a guard, this refusal needs two calls to learn the count, which the recorder
        // answers with 1, and it resets the error fields, hence 0 and not -99.
        c.errorCode = 0;
        c.log = {QStringLiteral("get Book.Sheets"), QStringLiteral("get Book.Sheets.Count")};
        QTest::newRow("SheetDelete with one sheet: refused, fields cleared") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetGetName()); };
        c.result = QString();
        c.errorCode = -1; // the fake returns an object where a text is wanted
        c.log = {QStringLiteral("get %1.Name").arg(sheet)};
        QTest::newRow("SheetGetName of an unconvertible value: -1") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetGetUsedRowCount()); };
        // The recorder answers 5 for UsedRange.Rows.Count, and the wrapper returns 5 + 1.
        c.result = 6;
        c.log = {QStringLiteral("get %1.UsedRange").arg(sheet), QStringLiteral("get %1.UsedRange.Rows").arg(sheet),
                 QStringLiteral("get %1.UsedRange.Rows.Count").arg(sheet)};
        QTest::newRow("SheetGetUsedRowCount: rows + 1") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetCellSetValue(2, 1, QStringLiteral("1"))); };
        c.result = true;
        // The text "1" must arrive as a String and not as a number, though it looks like one.
        c.log = {cell(2, 1), QStringLiteral("put %1.Cells(2,1).Value = String \"1\"").arg(sheet)};
        QTest::newRow("SheetCellSetValue: always a String") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) {
            return QVariant(x.SheetRangeSetFormat(2, 1, 2, 2, XlNoColor, QString(), XlNoColor, 10, true, false, 2, false,
                                                  true, -4128, 45, 3));
        };
        c.result = true;
        c.partial = true;
        // Orientation is written twice and the order counts: first the code -4128, then the angle
        // 45, which is the value that stays. Without a fill colour a Pattern is written, and
        // without a font colour a ColorIndex. The empty font name is still sent.
        c.log = block(2, 1, 3, 2)
                + QStringList{QStringLiteral("put %1.Interior.Pattern = Integer -4142").arg(rangeLabel),
                              QStringLiteral("put %1.Font.Name = String \"\"").arg(rangeLabel),
                              QStringLiteral("put %1.Font.ColorIndex = Integer -4105").arg(rangeLabel),
                              QStringLiteral("put %1.Font.Size = LongWord 10").arg(rangeLabel),
                              QStringLiteral("put %1.Font.Bold = Boolean true").arg(rangeLabel),
                              QStringLiteral("put %1.Orientation = Integer -4128").arg(rangeLabel),
                              QStringLiteral("put %1.Orientation = ShortInt 45").arg(rangeLabel),
                              QStringLiteral("put %1.WrapText = Boolean true").arg(rangeLabel)};
        // The no-colour marker must not be written as if it were a colour, and the indent of 3
        // must not be sent with these settings.
        c.absent = {QStringLiteral("put %1.Interior.Color = LongWord 16777216").arg(rangeLabel),
                    QStringLiteral("put %1.IndentLevel = Byte 3").arg(rangeLabel)};
        QTest::newRow("SheetRangeSetFormat: no colours, rotation replaces the code, no indent") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) {
            return QVariant(x.SheetRangeSetFormat(2, 1, 2, 2, 255, QStringLiteral("Arial"), 0, 11, false, false, -4142,
                                                  false, false, -4166, 0, 2));
        };
        c.result = true;
        c.partial = true;
        // Colour 0 is a real colour and is written, unlike the no-colour marker. With a rotation
        // of 0 the orientation code -4166 stands, and here the indent is sent.
        c.log = {QStringLiteral("put %1.Interior.Color = LongWord 255").arg(rangeLabel),
                 QStringLiteral("put %1.Font.Color = LongWord 0").arg(rangeLabel),
                 QStringLiteral("put %1.Orientation = Integer -4166").arg(rangeLabel),
                 QStringLiteral("put %1.IndentLevel = Byte 2").arg(rangeLabel)};
        QTest::newRow("SheetRangeSetFormat: colours, vertical with indent") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeSetFormat(2, 1, 0, 2, 0, QString(), 0, 11, false, false, 0, false, false, 0, 0, 0)); };
        c.result = false;
        // With 0 rows the last row would be 2 + 0 - 1 = 1, above the first. The guard stops this
        // before any call and leaves the error fields alone.
        c.errorCode = -99;
        QTest::newRow("SheetRangeSetFormat with RowCount 0: guard, no call") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeSetBorder(2, 1, 2, 2, 9, 2, -4142, 0)); };
        c.result = true;
        // The log is exact, so the weight 2 and colour 0 that were passed must not be sent once
        // the line style is -4142.
        c.log = block(2, 1, 3, 2) + QStringList{QStringLiteral("get %1.Borders(Integer 9)").arg(rangeLabel),
                                                QStringLiteral("put %1.Borders(9).LineStyle = Integer -4142").arg(rangeLabel)};
        QTest::newRow("SheetRangeSetBorder with no line: only LineStyle") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeSetBorder(2, 1, 2, 2, 7, -4138, 1, XlNoColor)); };
        c.result = true;
        c.partial = true;
        // Here the no-colour marker becomes colour 0, whereas SheetRangeSetFormat writes no colour
        // for it. LineStyle comes before Weight and Color.
        c.log = {QStringLiteral("put %1.Borders(7).LineStyle = Integer 1").arg(rangeLabel),
                 QStringLiteral("put %1.Borders(7).Weight = Integer -4138").arg(rangeLabel),
                 QStringLiteral("put %1.Borders(7).Color = Integer 0").arg(rangeLabel)};
        QTest::newRow("SheetRangeSetBorder without colour paints colour 0") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeDrawAllBorders(2, 1, 2, 2, 0)); };
        c.result = true;
        c.partial = true;
        // Adds the six wanted lines in the order in which the borders must be drawn; the failure
        // row below relies on the same order.
        for (int b : {9, 8, 7, 10, 11, 12})
            c.log << QStringLiteral("put %1.Borders(%2).Weight = Integer 2").arg(rangeLabel).arg(b);
        QTest::newRow("SheetRangeDrawAllBorders: bottom, top, left, right, inside") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeDrawAllBorders(2, 1, 2, 2, 0)); };
        c.result = false;
        // The seven calls are two cells, Range, Borders, LineStyle, Weight and Color. Two whole
        // borders take 14 calls and LineStyle is the fifth of the next, so call 19 fails. A change
        // in the number of calls per border moves this point.
        c.failAt = 2 * 7 + 5; // the third border's LineStyle (seven calls per border)
        c.errorCode = kException;
        c.partial = true;
        c.log = {QStringLiteral("put %1.Borders(7).LineStyle = Integer 1").arg(rangeLabel)};
        // Border 10 is the fourth in the drawing order, so its absence proves that the loop
        // stopped.
        c.absent = {QStringLiteral("put %1.Borders(10).LineStyle = Integer 1").arg(rangeLabel)};
        QTest::newRow("SheetRangeDrawAllBorders: a failing third border ends it") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeSetAlignment(2, 1, 2, 2, 1, -4160)); };
        c.result = true;
        // The horizontal code 1 is neither sent nor reported as an error, and the vertical
        // alignment is still set.
        c.log = block(2, 1, 3, 2) + QStringList{QStringLiteral("put %1.VerticalAlignment = Integer -4160").arg(rangeLabel)};
        QTest::newRow("SheetRangeSetAlignment: an unknown horizontal code is skipped") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRowsInsert(5, 2)); };
        c.result = true;
        // Both inserts name row 5, since the first one pushes the old row down. The row object is
        // fetched anew for each insert.
        c.log = {QStringLiteral("get %1.Rows(Integer 5)").arg(sheet), QStringLiteral("call %1.Rows(5).Insert()").arg(sheet),
                 QStringLiteral("get %1.Rows(Integer 5)").arg(sheet), QStringLiteral("call %1.Rows(5).Insert()").arg(sheet)};
        QTest::newRow("SheetRowsInsert(5, 2): twice at row 5") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetCellsInsert(1, 1, true, 0)); };
        c.result = false;
        // A count of 0 is a refusal here: false, with the error fields left alone.
        // SheetRangeSetAutoFit below treats zero counts as success and clears them.
        c.errorCode = -99;
        QTest::newRow("SheetCellsInsert with Count 0: guard") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetRangeSetAutoFit(1, 1, 0, 0, true, true)); };
        c.result = true;
        c.errorCode = 0;
        QTest::newRow("SheetRangeSetAutoFit with nothing to fit: True, no call") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) {
            return QVariant(x.SheetSetPageSetup(256, 2, 2.54f, 2.54f, QStringLiteral("$1:$1"), QString(), QString(), false,
                                                false, -4142, false, 600, false, 1, 1, false, 9, 1, 2, 0, true, true));
        };
        c.result = true;
        c.partial = true;
        const QString ps = sheet + QStringLiteral(".PageSetup");
        // Checks order as well as values: the page settings lie between switching
        // PrintCommunication off and on again, while PrintNotes and PrintComments come after it is
        // back on. The sizes of 2.54 cm become 72 points. Zoom 9 is not used as a scale: Zoom gets
        // 0 and the page counts, 1 tall and 2 wide, are sent instead.
        c.log = {QStringLiteral("put Excel.PrintCommunication = Boolean false"),
                 QStringLiteral("put %1.Orientation = Integer 2").arg(ps), QStringLiteral("put %1.PaperSize = Integer 256").arg(ps),
                 QStringLiteral("put %1.PageWidth = Single 72").arg(ps), QStringLiteral("put %1.PageHeight = Single 72").arg(ps),
                 QStringLiteral("put %1.PrintTitleRows = String \"$1:$1\"").arg(ps),
                 QStringLiteral("put %1.Zoom = Integer 0").arg(ps), QStringLiteral("put %1.FitToPagesTall = Integer 1").arg(ps),
                 QStringLiteral("put %1.FitToPagesWide = Integer 2").arg(ps),
                 QStringLiteral("put Excel.PrintCommunication = Boolean true"),
                 QStringLiteral("put %1.PrintNotes = Boolean false").arg(ps),
                 QStringLiteral("put %1.PrintComments = Integer -4142").arg(ps)};
        // Empty title columns and an empty print area are left out, not written as empty strings.
        c.absent = {QStringLiteral("put %1.PrintTitleColumns = String \"\"").arg(ps),
                    QStringLiteral("put %1.PrintArea = String \"\"").arg(ps)};
        QTest::newRow("SheetSetPageSetup: paper 256 in points, zoom 9 fits to pages") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) {
            return QVariant(x.SheetSetPageSetup(9, 1, 10, 10, QString(), QString(), QString(), false, false, -4142, false,
                                                600, false, 1, 1, false, 400, 1, 2, 0, true, true));
        };
        c.result = true;
        c.partial = true;
        const QString ps = sheet + QStringLiteral(".PageSetup");
        c.log = {QStringLiteral("put %1.Zoom = Integer 400").arg(ps)};
        // 10 cm would be 283.46457 points, but with paper 9 the sizes are not sent. The page
        // counts are absent too, because zoom 400 is taken as a scale.
        c.absent = {QStringLiteral("put %1.PageWidth = Single 283.46457").arg(ps),
                    QStringLiteral("put %1.FitToPagesTall = Integer 1").arg(ps)};
        QTest::newRow("SheetSetPageSetup: zoom 400, paper 9 ignores the sizes") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) {
            return QVariant(x.SheetSetPageSetup(9, 1, 0, 0, QString(), QString(), QString(), false, false, 0, false, 600,
                                                false, 1, 1, false, 100, 0, 0, 0, false, false));
        };
        c.result = false;
        // Call five comes after PrintCommunication went off and before it would go on again, so
        // the wanted line and the absent one mark the two sides of the failure.
        c.failAt = 5;
        c.errorCode = kException;
        c.partial = true;
        c.log = {QStringLiteral("put Excel.PrintCommunication = Boolean false")};
        c.absent = {QStringLiteral("put Excel.PrintCommunication = Boolean true")};
        QTest::newRow("SheetSetPageSetup failing: PrintCommunication stays off") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) {
            return QVariant(x.SheetSetColon(QStringLiteral("L"), QString(), QString(), QString(), QString(), QString(),
                                            false, true, QStringLiteral("e"), QString(), QString(), QString(), QString(),
                                            QString(), QStringLiteral("f"), QString(), QString(), QString(), QString(), QString()));
        };
        c.result = true;
        c.partial = true;
        const QString ps = sheet + QStringLiteral(".PageSetup");
        // Empty texts are written here, as RightFooter shows, unlike the empty print titles of
        // SheetSetPageSetup. The flags decide whether the texts of even and first pages are sent
        // at all.
        c.log = {QStringLiteral("put %1.LeftHeader = String \"L\"").arg(ps),
                 QStringLiteral("put %1.RightFooter = String \"\"").arg(ps),
                 QStringLiteral("put %1.OddAndEvenPagesHeaderFooter = Boolean false").arg(ps),
                 QStringLiteral("put %1.DifferentFirstPageHeaderFooter = Boolean true").arg(ps),
                 QStringLiteral("put %1.FirstPage.LeftHeader.Text = String \"f\"").arg(ps)};
        // The text "e" was passed, but with the even-page flag off it must not reach the sheet.
        c.absent = {QStringLiteral("put %1.EvenPage.LeftHeader.Text = String \"e\"").arg(ps)};
        QTest::newRow("SheetSetColon: even pages off, first page on") << c;
    }
    {
        Case c;
        c.op = [](TExcelBooks &x) { return QVariant(x.SheetSetMargin(2.54f, 1, 1, 1, 1, 1, true, false)); };
        c.result = true;
        c.partial = true;
        const QString ps = sheet + QStringLiteral(".PageSetup");
        // 2.54 cm gives 72 points and 1 cm gives 28.346457. The repeated PageSetup line shows that
        // the object is fetched again for each margin.
        c.log = {QStringLiteral("get %1.PageSetup").arg(sheet), QStringLiteral("put %1.LeftMargin = Single 72").arg(ps),
                 QStringLiteral("get %1.PageSetup").arg(sheet), QStringLiteral("put %1.RightMargin = Single 28.346457").arg(ps),
                 QStringLiteral("put %1.CenterHorizontally = Boolean true").arg(ps)};
        QTest::newRow("SheetSetMargin: centimetres to points, page set-up fetched each time") << c;
    }
}

// Runs one table row: sets up a fresh recorder and wrapper, marks the error fields, performs the
// operation, then checks the result, the calls and the error fields in turn.
void TestExcelBooks::operations()
{
    QFETCH(Case, c);
    auto log = installRecording(QStringLiteral("Excel.Application"), QStringLiteral("Excel"));
    // Add and Open both yield an object labelled "Book", so the expected lines do not depend on
    // how the book came about.
    log->resultLabels.insert(QStringLiteral("Excel.Workbooks.Add"), QStringLiteral("Book"));
    log->resultLabels.insert(QStringLiteral("Excel.Workbooks.Open"), QStringLiteral("Book"));
    // With a count of 1, Open finds a first sheet to activate in the setup, and SheetDelete sees
    // the last sheet and refuses.
    log->answers.insert(QStringLiteral("Book.Sheets.Count"), 1);
    log->answers.insert(QStringLiteral("Book.Sheets.Item(1).UsedRange.Rows.Count"), 5);
    TExcelBooks xl(false);
    if (c.setup != Setup::Created) {
        QVERIFY(xl.Open(kExistingFile, false, QString(), QString()));
        if (c.setup == Setup::WithBook)
            QVERIFY(xl.SheetActivate(0));
    }
    // The error fields before the operation: a recorded failure, so that clearing shows.
    xl.LastErrorText = QStringLiteral("before");
    // No row expects 12345 as a result, so finding it afterwards proves that the operation left
    // the field alone.
    xl.LastErrorCode = 12345;
    // Lines and call counter are reset only after the setup, so that `failAt` counts from the
    // operation's first call and the setup itself cannot hit the failure.
    log->lines.clear();
    log->calls = 0;
    log->failAt = c.failAt;
    log->failAsAutomation = c.automationFailure;

    const QVariant result = c.op(xl);
    QCOMPARE(result, c.result);
    // On a mismatch the partial check prints the whole log, since a bare false would not tell
    // which line was missing or out of order.
    if (c.partial)
        QVERIFY2(subsequence(log->lines, c.log), qPrintable(log->lines.join(QLatin1Char('\n'))));
    else
        QCOMPARE(log->lines, c.log);
    // Compares whole lines, so an absent entry must be spelled exactly as the recorder would write
    // it, types included; a misspelt one would pass unnoticed.
    for (const QString &a : c.absent)
        QVERIFY2(!log->lines.contains(a), qPrintable(a));
    // -99 is a mark of this table and not a code of the wrapper: both fields must still hold the
    // values set above.
    if (c.errorCode == -99) {
        QCOMPARE(xl.LastErrorCode, 12345);
        QCOMPARE(xl.LastErrorText, QStringLiteral("before"));
    } else {
        QCOMPARE(xl.LastErrorCode, c.errorCode);
        // Text and code go together: the text is empty exactly when the code is 0.
        QCOMPARE(xl.LastErrorText.isEmpty(), c.errorCode == 0);
    }
}

void TestExcelBooks::destroyClosesListedBooks()
{
    // Runs once with no other book left in the application and once with one, which decides
    // whether the application may be quit.
    for (bool userBookOpen : {false, true}) {
        auto log = installRecording(QStringLiteral("Excel.Application"), QStringLiteral("Excel"));
        // The "#" numbers the results, so the two added books are told apart as Book1 and Book2.
        log->resultLabels.insert(QStringLiteral("Excel.Workbooks.Add"), QStringLiteral("Book#"));
        // A fixed answer: it does not fall as books are closed, so it stands for the books that
        // remain besides the wrapper's own.
        log->answers.insert(QStringLiteral("Excel.Workbooks.Count"), userBookOpen ? 1 : 0);
        {
            TExcelBooks xl(false);
            QVERIFY(xl.New(-4167));
            QVERIFY(xl.New(-4167));
            QCOMPARE(xl.GetCount(), 2);
            // Drops the lines of construction and New. What follows comes from the destructor,
            // which runs at the closing brace, while the log outlives the wrapper.
            log->lines.clear();
        }
        QVERIFY(log->lines.contains(QStringLiteral("call Book1.Close(SaveChanges: Boolean false)")));
        QVERIFY(log->lines.contains(QStringLiteral("call Book2.Close(SaveChanges: Boolean false)")));
        // Quit is expected only when the count is 0; otherwise it would end an application in
        // which another book is open.
        QCOMPARE(log->lines.contains(QStringLiteral("call Excel.Quit()")), !userBookOpen);
    }
}

void TestExcelBooks::centimetersToPoints()
{
    // 2.54 cm is one inch, or 72 points, so 1 cm is 72 / 2.54 = 28.346457. The expected page sizes
    // and margins in the table rest on this factor.
    QCOMPARE(TExcelBooks::CentimetersToPoints(2.54f), 72.0f);
    QCOMPARE(TExcelBooks::CentimetersToPoints(1.0f), 28.346457f);
}

// A core application without a GUI is enough, as the tests talk only to the recorder and need no
// display.
QTEST_GUILESS_MAIN(TestExcelBooks)
#include "tst_excelbooks.moc"
