// The in-process spreadsheet application on real .xlsx files, driven through the wrapper as
// the program drives it: a workbook made by another program (openpyxl) is opened, written
// and saved; the parts it did not change stay byte for byte; openpyxl reads the result back.
#include "DocumentViewer.h"
#include "MsExcel.h"
#include "PythonCheck.h"
#include "support/TestEnv.h"
#include "xlsx/XlsxFormat.h"
#include "xlsx/XlsxPackage.h"
#include "xlsx/XlsxWorkbook.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using automation::Object;

// Runs workbooks in a temporary directory through the TExcelBooks wrapper, or through the xlsx
// classes directly, and checks both what the wrapper answers and what the saved file holds. The
// wrapper usually lives in an inner block that ends with SaveAs, so it is gone before the file is
// read back. Slots with a _data partner run once for each row of its table and reuse one file
// name, so each row overwrites the file of the row before. The tests share the directory and the
// process-wide state of DocumentViewer, which has to be reset before each run.
class TestXlsxFiles : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot and init by their names: this one once before the tests, init before
    // each test and before each data row.
    void initTestCase();
    void init();
    void editForeignWorkbook();
    void newWorkbook();
    void unreadableFiles_data();
    void unreadableFiles();
    void unsupportedMember();
    void typedEntries_data();
    void typedEntries();
    // Qt Test pairs a data slot with its test by name, so the slot declared between the two does
    // no harm.
    void refusedFormulas_data();
    void textsXmlCannotCarry();
    void refusedFormulas();
    void directWorkbook();
    void mergedBlocks();
    void rowsFitWrappedTexts_data();
    void rowsFitWrappedTexts();
    void visibleSavesAndOpens();

private:
    QString fixture(const QString &name);
    // Deletes the directory with all the workbooks when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestXlsxFiles::initTestCase()
{
    // Without a directory filePath gives empty paths. A failure here makes Qt Test skip all the
    // tests.
    QVERIFY(m_dir.isValid());
    DocumentViewer::setCapture(true);
}

void TestXlsxFiles::init()
{
    // The second argument makes a captured opening succeed. It has to be set again each time
    // because visibleSavesAndOpens turns it off.
    DocumentViewer::setCapture(true, true);
    // The list of opened files outlives a test, and visibleSavesAndOpens compares the whole list,
    // so it must start empty.
    DocumentViewer::clearOpened();
}

// Makes a fresh workbook with the openpyxl script and returns its path, whether or not the script
// succeeded; a caller that depends on the file has to check for it.
QString TestXlsxFiles::fixture(const QString &name)
{
    const QString path = m_dir.filePath(name);
    // An old file left in place would hide a script that failed to write a new one.
    QFile::remove(path);
    pycheck::run(QStringLiteral("make_fixture.py"), {path});
    return path;
}

// Makes one edit of each kind on the first sheet, then checks the result twice: part by part
// against the source package, and by content as openpyxl sees it.
void TestXlsxFiles::editForeignWorkbook()
{
    const QString src = fixture(QStringLiteral("foreign.xlsx"));
    QVERIFY2(QFileInfo::exists(src), "openpyxl (python3-openpyxl) must be installed");
    const QString out = m_dir.filePath(QStringLiteral("foreign-out.xlsx"));
    {
        TExcelBooks xl(false);
        QVERIFY(xl.Open(src, false, QString(), QString()));
        QCOMPARE(xl.SheetsGetCount(), 2);
        QCOMPARE(xl.SheetGetName(), QStringLiteral("Данные"));
        // A number cell is returned as text, with a point as the decimal sign.
        QCOMPARE(xl.SheetCellGetValue(2, 2), QStringLiteral("3.5"));
        QCOMPARE(xl.SheetCellGetValue(1, 1), QStringLiteral("Заголовок"));
        // I9 lies outside the filled cells: an empty cell gives an empty string, and the next line
        // shows that this does not count as an error.
        QCOMPARE(xl.SheetCellGetValue(9, 9), QString());
        QCOMPARE(xl.LastErrorCode, 0);
        QCOMPARE(xl.SheetGetUsedRowCount(), 4); // rows 1..3, plus one

        QVERIFY(xl.SheetCellSetValue(5, 1, QStringLiteral("Иванов")));
        QVERIFY(xl.SheetCellSetValue(5, 2, QStringLiteral("42")));
        // With the space before the sign this entry stays text, as the read-back of C5 expects;
        // typedEntries has "83.33%", which becomes a number.
        QVERIFY(xl.SheetCellSetValue(5, 3, QStringLiteral("83,33 %")));
        // The wrapper's ranges are first row, first column, number of rows, number of columns: 5,
        // 1, 2, 3 is A5:C6.
        QVERIFY(xl.SheetRangeDrawAllBorders(5, 1, 2, 3, XlNoColor));
        // Formats A6 alone, after its borders were drawn. The read-back expects the borders as
        // well as the new font, fill and wrapping, so a format call must not reset what it was not
        // given.
        QVERIFY(xl.SheetRangeSetFormat(6, 1, 1, 1, 255, QStringLiteral("Arial"), XlNoColor, 12, true, false, -4142,
                                       false, true, -4128, 0, 0));
        QVERIFY(xl.SheetRangeSetAlignment(5, 1, 1, 3, -4108, -4108));
        QVERIFY(xl.SheetColsSetWidth(2, 1, false, 30));
        // The repeated title row is stored as a defined name in the workbook part, not in the
        // sheet, which is why xl/workbook.xml is among the changed parts below.
        QVERIFY(xl.SheetSetPageSetup(9, 2, 0, 0, QStringLiteral("$1:$1"), QString(), QString(), false, false, -4142,
                                     false, 600, false, 1, 1, false, 0, 0, 1, 0, true, true));
        // The break is set by its Before argument, a row object, so it falls above row 4 and
        // splits the sheet into the two pages counted below.
        Object before = xl.Sheet.getObject(QStringLiteral("Rows"), {{QString(), 4}});
        xl.Sheet.getObject(QStringLiteral("HPageBreaks")).call(QStringLiteral("Add"), {automation::named(QStringLiteral("Before"), QVariant::fromValue(before))});
        QCOMPARE(xl.SheetGetPagesCount(), 2);
        QVERIFY(xl.SaveAs(out, false, 51, QString(), QString(), false));
    }

    // Parts the changes did not reach are stored exactly as they were.
    const xlsx::Package a = xlsx::Package::open(src), b = xlsx::Package::open(out);
    // Cell edits touch the first sheet, new looks touch the styles, and the title row touches the
    // workbook part. An edit that begins to change another part has to be added here on purpose.
    const QStringList changed = {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/styles.xml"),
                                 QStringLiteral("xl/workbook.xml")};
    // No part may be added, lost or moved, so a change that needs a new part fails here first.
    QCOMPARE(b.names(), a.names());
    for (const QString &name : a.names())
        if (!changed.contains(name))
            QVERIFY2(a.read(name) == b.read(name), qPrintable(name));
    QVERIFY(a.read(QStringLiteral("xl/worksheets/sheet2.xml")) == b.read(QStringLiteral("xl/worksheets/sheet2.xml")));

    // The result holds the list of names under "sheets" and, beside it, one object for each sheet
    // under the sheet's own name.
    const QJsonObject back = pycheck::readBack(out);
    QCOMPARE(back.value(QStringLiteral("sheets")).toArray().size(), 2);
    const QJsonObject s = back.value(QStringLiteral("Данные")).toObject();
    const QJsonObject cells = s.value(QStringLiteral("cells")).toObject();
    // A missing cell gives an empty object, whose values read as empty, zero or false, so the
    // comparison fails instead of crashing.
    auto cell = [&](const char *ref) { return cells.value(QLatin1String(ref)).toObject(); };
    QCOMPARE(cell("A1").value(QStringLiteral("value")).toString(), QStringLiteral("Заголовок"));
    QVERIFY(cell("A1").value(QStringLiteral("bold")).toBool());
    // No edit touched A2, so this fill comes from the source file and shows that its styles
    // survived the new ones.
    QCOMPARE(cell("A2").value(QStringLiteral("fill")).toString(), QStringLiteral("00FFFF00"));
    QCOMPARE(cell("B2").value(QStringLiteral("value")).toDouble(), 3.5);
    QCOMPARE(cell("A5").value(QStringLiteral("value")).toString(), QStringLiteral("Иванов"));
    QCOMPARE(cell("B5").value(QStringLiteral("type")).toString(), QStringLiteral("int"));
    QCOMPARE(cell("B5").value(QStringLiteral("value")).toInt(), 42);
    QCOMPARE(cell("C5").value(QStringLiteral("value")).toString(), QStringLiteral("83,33 %"));
    // A6 was formatted and row 5 was aligned after the borders were drawn, so this also proves
    // that later calls keep earlier borders.
    for (const char *ref : {"A5", "B5", "C5", "A6", "C6"}) {
        QCOMPARE(cell(ref).value(QStringLiteral("top")).toString(), QStringLiteral("thin"));
        QCOMPARE(cell(ref).value(QStringLiteral("bottom")).toString(), QStringLiteral("thin"));
    }
    QCOMPARE(cell("B5").value(QStringLiteral("left")).toString(), QStringLiteral("thin"));
    QCOMPARE(cell("B5").value(QStringLiteral("horizontal")).toString(), QStringLiteral("center"));
    QVERIFY(cell("A6").value(QStringLiteral("bold")).toBool());
    QCOMPARE(cell("A6").value(QStringLiteral("size")).toDouble(), 12.0);
    QCOMPARE(cell("A6").value(QStringLiteral("fill")).toString(), QStringLiteral("FFFF0000")); // BGR 255 is red
    QVERIFY(cell("A6").value(QStringLiteral("wrap")).toBool());
    QCOMPARE(s.value(QStringLiteral("merged")).toArray().first().toString(), QStringLiteral("A1:C1"));
    QCOMPARE(s.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
    QCOMPARE(s.value(QStringLiteral("titleRows")).toString(), QStringLiteral("$1:$1"));
    // Only column B was given a width; A keeps the one it had in the source file.
    QCOMPARE(s.value(QStringLiteral("widthA")).toDouble(), 25.0);
    QCOMPARE(s.value(QStringLiteral("widthB")).toDouble(), 30.0);
    QVERIFY(s.value(QStringLiteral("fitToPage")).toBool());
    QCOMPARE(s.value(QStringLiteral("rowBreaks")).toArray().size(), 1);
    QCOMPARE(back.value(QStringLiteral("Second")).toObject().value(QStringLiteral("cells")).toObject()
                 .value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("untouched"));
}

// Follows the current sheet through adding, renaming, deleting and moving, since SheetSetName,
// SheetDelete and SheetMoveToPos act on whichever sheet is current.
void TestXlsxFiles::newWorkbook()
{
    const QString out = m_dir.filePath(QStringLiteral("new.xlsx"));
    {
        TExcelBooks xl(false);
        QVERIFY(xl.New(-4167));
        QCOMPARE(xl.SheetGetName(), QStringLiteral("Sheet1"));
        QVERIFY(xl.SheetSetName(QStringLiteral("Ведомость")));
        QVERIFY(xl.SheetCellSetValue(1, 1, QStringLiteral("a")));
        QVERIFY(xl.SheetAdd(-4167));
        QCOMPARE(xl.SheetsGetCount(), 2);
        QCOMPARE(xl.SheetGetIndex(), 2); // the new sheet is last and current
        QVERIFY(xl.SheetSetName(QStringLiteral("Итоги")));
        // Differs from the first sheet's name only in the case of its first letter. The refusal
        // leaves the current sheet named as it was, which is checked after the delete.
        QVERIFY(!xl.SheetSetName(QStringLiteral("ведомость"))); // names are unique in any case
        QCOMPARE(xl.LastErrorCode, automation::kException);
        // A third sheet that exists only to be deleted, so that the choice of the next current
        // sheet can be seen.
        QVERIFY(xl.SheetAdd(-4167));
        QVERIFY(xl.SheetActivate(3));
        QVERIFY(xl.SheetDelete()); // the last sheet: the one before it becomes current
        QCOMPARE(xl.SheetGetName(), QStringLiteral("Итоги"));
        // Positions count from 1. The move puts the second sheet first, and the saved file must
        // list the sheets in that order.
        QVERIFY(xl.SheetMoveToPos(1));
        QCOMPARE(xl.SheetGetIndex(), 1);
        // Only two sheets are left, so there is no position 3. The wrapper answers false without
        // an automation error, unlike the refused name above, so callers can't rely on
        // LastErrorCode alone.
        QVERIFY(!xl.SheetMoveToPos(3));
        QCOMPARE(xl.LastErrorCode, 0);
        QVERIFY(xl.SaveAs(out, false, 51, QString(), QString(), false));
        // A file format the application can't write is refused with an error; the 51 used just
        // above is accepted.
        QVERIFY(!xl.SaveAs(out + QStringLiteral(".xls"), false, 56, QString(), QString(), false));
        QCOMPARE(xl.LastErrorCode, automation::kException);
    }
    const QJsonObject back = pycheck::readBack(out);
    QCOMPARE(back.value(QStringLiteral("sheets")).toArray(), QJsonArray({QStringLiteral("Итоги"), QStringLiteral("Ведомость")}));
    QCOMPARE(back.value(QStringLiteral("Ведомость")).toObject().value(QStringLiteral("cells")).toObject()
                 .value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("a"));
}

// Rows.AutoFit: a row whose wrapped text takes more than one line of its column gets the
// height of those lines (not marked as set by hand); a one-line row, an unwrapped text and a
// merged block leave the row to the spreadsheet program, whatever height it had.
void TestXlsxFiles::rowsFitWrappedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<double>("width");   // of column A, in characters
    QTest::addColumn<bool>("merged");    // A1:B1 merged
    QTest::addColumn<int>("minLines");   // 0: the row keeps no height of its own
    QTest::addColumn<int>("maxLines");
    // Both texts are 66 letters long, but this one can break at its hyphens, while the next has no
    // place to break and must be split inside the word.
    const QString kazakh = QStringLiteral("Нұрмұхамбетова-Сейітқазиева-Әбдіқалықова-Жұмабайқызы-Ғабдуллақызыы");
    const QString unbroken = QStringLiteral("ӘбдіқалықоваНұрмұхамбетоваСейітқазиеваЖұмабайқызыҒабдуллақызыҚайра");
    QTest::newRow("short name") << QStringLiteral("Жумабаева") << true << 22.0 << false << 0 << 0;
    // 66 letters at 22 to a line need at least 3 lines; the upper bound leaves room for wide
    // letters and for lines that end early at a hyphen.
    QTest::newRow("66 letters, wrapped") << kazakh << true << 22.0 << false << 3 << 6;
    // 66 / 12 is 5.5, so the lower bound of 5 is a little loose, and twice that is allowed.
    QTest::newRow("66 letters in a narrower column") << kazakh << true << 12.0 << false << 5 << 10;
    QTest::newRow("66 letters without a break") << unbroken << true << 22.0 << false << 3 << 6;
    QTest::newRow("66 letters in a column wide enough") << kazakh << true << 90.0 << false << 0 << 0;
    QTest::newRow("66 letters, not wrapped") << kazakh << false << 22.0 << false << 0 << 0;
    // Two line breaks make exactly three short lines, so here the bounds are equal.
    QTest::newRow("line breaks of its own") << QStringLiteral("Тегі\nФамилия\nбалл") << true << 30.0 << false << 3 << 3;
    QTest::newRow("merged cells") << kazakh << true << 22.0 << true << 0 << 0;
}

void TestXlsxFiles::rowsFitWrappedTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(double, width);
    QFETCH(bool, merged);
    QFETCH(int, minLines);
    QFETCH(int, maxLines);
    const QString out = m_dir.filePath(QStringLiteral("fit.xlsx"));
    {
        TExcelBooks xl(false);
        QVERIFY(xl.New(-4167));
        QVERIFY(xl.SheetColsSetWidth(1, 1, false, width));
        // The apostrophe marks the entry as typed text and is not part of the value: the read-back
        // is compared with the text alone.
        QVERIFY(xl.SheetCellSetValue(1, 1, QLatin1Char('\'') + text));
        // Row 2 gets the same format and the same height by hand as row 1 but holds one letter, so
        // it shows in every data row that a one-line row ends without a height.
        QVERIFY(xl.SheetCellSetValue(2, 1, QStringLiteral("x")));
        QVERIFY(xl.SheetRangeSetFormat(1, 1, 2, 1, XlNoColor, QStringLiteral("Arial"), XlNoColor, 11, false, false, -4142,
                                       false, wrap, -4128, 0, 0));
        if (merged)
            xl.Sheet.getObject(QStringLiteral("Range"), {{QString(), QStringLiteral("A1:B1")}}).call(QStringLiteral("Merge"));
        // Gives both rows a height, so that the fit below has something to remove and a row
        // without a height can't pass just because none was ever set.
        QVERIFY(xl.SheetRowsSetHeight(1, 2, false, 30)); // set by hand before
        QVERIFY(xl.SheetRangeSetAutoFit(1, 1, 2, 1, true, false));
        QVERIFY(xl.SaveAs(out, false, 51, QString(), QString(), false));
    }
    const QJsonObject sheet = pycheck::readBack(out).value(QStringLiteral("Sheet1")).toObject();
    QCOMPARE(sheet.value(QStringLiteral("cells")).toObject().value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(), text);
    const QJsonObject rows = sheet.value(QStringLiteral("rows")).toObject();
    QVERIFY(!rows.contains(QStringLiteral("2"))); // one line
    const QJsonObject row = rows.value(QStringLiteral("1")).toObject();
    // For these rows the fit must leave nothing stored for row 1, neither the old 30 nor a
    // computed height.
    if (minLines == 0) {
        QVERIFY2(row.isEmpty(), qPrintable(QString::number(row.value(QStringLiteral("height")).toDouble())));
        return;
    }
    // A line of 11-point text takes between 11 and 16 points.
    const double height = row.value(QStringLiteral("height")).toDouble();
    QVERIFY2(height >= minLines * 11.0 && height <= maxLines * 16.0 + 3, qPrintable(QString::number(height)));
    // Setting the height by hand and then fitting must also drop the mark, or the row would no
    // longer adjust when its text is edited.
    QVERIFY(!row.value(QStringLiteral("customHeight")).toBool());
}

// Contents that must all fail to open, from plain text to a real workbook damaged in two ways.
void TestXlsxFiles::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a zip") << QByteArray("this is no workbook");
    QTest::newRow("empty file") << QByteArray();
    QFile real(TestEnv::buildDir() + QStringLiteral("/Results.xlsx"));
    // If the workbook can't be read, the test fails here instead of running the damaged cases on
    // empty data.
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray bytes = real.readAll();
    // A zip file keeps its directory at the end, so the first half has parts but no list of them.
    QTest::newRow("cut in half") << bytes.left(bytes.size() / 2);
    QByteArray damaged = bytes;
    // Changes the bytes at 100, 197, 294 and so on, but leaves the first and last 100 alone, so
    // the file still begins and ends like a zip and the damage is met only further in. The XOR
    // value is not zero, so each byte touched really changes.
    for (qsizetype i = 100; i < damaged.size() - 100; i += 97)
        damaged[i] = char(damaged[i] ^ 0x5A);
    QTest::newRow("damaged inside") << damaged;
}

void TestXlsxFiles::unreadableFiles()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("bad.xlsx"));
    QFile f(path);
    // The data rows share one path; truncating keeps the tail of a longer earlier content out of a
    // shorter one.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    TExcelBooks xl(false);
    QVERIFY(!xl.Open(path, false, QString(), QString()));
    QCOMPARE(xl.LastErrorCode, automation::kException);
    QVERIFY(xl.LastErrorText.contains(path));
    // A failed opening must leave no half-open workbook behind: no current book, and a count of
    // zero.
    QVERIFY(xl.Book.isNone());
    QCOMPARE(xl.GetCount(), 0);
}

// A wrapper method may ask for a member the application does not have. That gives the unknown-name
// error with the member's name in the text, and the wrapper stays usable.
void TestXlsxFiles::unsupportedMember()
{
    TExcelBooks xl(false);
    QVERIFY(xl.New(-4167));
    QVERIFY(!xl.SheetRangeCopy(1, 1, 2, 2));
    QCOMPARE(xl.LastErrorCode, automation::kUnknownName);
    QVERIFY(xl.LastErrorText.contains(QStringLiteral("Copy")));
    QVERIFY(xl.SheetCellSetValue(1, 1, QStringLiteral("x")));
    // The next call that succeeds clears the error, so LastErrorCode speaks of the latest call
    // only.
    QCOMPARE(xl.LastErrorCode, 0);
}

// A value put into a cell is read as typed input, and openpyxl reads back what the desktop
// program would hold: text after a leading apostrophe exactly as it stands, with the cell
// marked as typed text; numbers and percentages as numbers; well-formed formulas as formulas.
// Each cell first holds an apostrophe entry, so an entry without one must drop the mark.
void TestXlsxFiles::typedEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QVariant>("value"); // QString or double, as openpyxl gives it
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<bool>("quotePrefix");
    QTest::addColumn<QString>("numberFormat");

    const QString general = QStringLiteral("General");
    // Wraps a text in a QVariant; the type held there, text or double, later chooses how the value
    // is compared.
    auto text = [](const char *s) { return QVariant(QString::fromUtf8(s)); };
    QTest::newRow("'=1+") << QStringLiteral("'=1+") << text("=1+") << "s" << true << general;
    QTest::newRow("'=HYPERLINK") << QStringLiteral("'=HYPERLINK(\"http://x\",\"y\")") << text("=HYPERLINK(\"http://x\",\"y\")") << "s" << true << general;
    QTest::newRow("'+7 701") << QStringLiteral("'+7 701") << text("+7 701") << "s" << true << general;
    QTest::newRow("'-1") << QStringLiteral("'-1") << text("-1") << "s" << true << general;
    QTest::newRow("'@SUM(A1)") << QStringLiteral("'@SUM(A1)") << text("@SUM(A1)") << "s" << true << general;
    QTest::newRow("'007") << QStringLiteral("'007") << text("007") << "s" << true << general;
    QTest::newRow("'1,5") << QStringLiteral("'1,5") << text("1,5") << "s" << true << general;
    // Only the first apostrophe is the mark; the second belongs to the text.
    QTest::newRow("''quoted") << QStringLiteral("''quoted") << text("'quoted") << "s" << true << general;
    // Without the apostrophe the same characters are a number and the leading zeros are lost,
    // which is why names and codes need it.
    QTest::newRow("007") << QStringLiteral("007") << QVariant(7.0) << "n" << false << general;
    QTest::newRow("1,5") << QStringLiteral("1,5") << QVariant(1.5) << "n" << false << general;
    QTest::newRow("-1") << QStringLiteral("-1") << QVariant(-1.0) << "n" << false << general;
    // A percentage is stored as its fraction, and the decimals typed choose the format: 83.33%
    // gives 0.8333 with two decimals, 100% gives 1 with none.
    QTest::newRow("83.33%") << QStringLiteral("83.33%") << QVariant(0.8333) << "n" << false << QStringLiteral("0.00%");
    QTest::newRow("100%") << QStringLiteral("100%") << QVariant(1.0) << "n" << false << QStringLiteral("0%");
    // The space keeps this from being a number, and a leading plus does not start a formula, so it
    // is text without the mark.
    QTest::newRow("+7 701") << QStringLiteral("+7 701") << text("+7 701") << "s" << false << general;
    QTest::newRow("@SUM(A1)") << QStringLiteral("@SUM(A1)") << text("@SUM(A1)") << "s" << false << general;
    QTest::newRow("Әлия") << QStringLiteral("Әлия") << text("Әлия") << "s" << false << general;
    QTest::newRow("=SUM(1,2)") << QStringLiteral("=SUM(1,2)") << text("=SUM(1,2)") << "f" << false << general;
    QTest::newRow("=HYPERLINK") << QStringLiteral("=HYPERLINK(\"http://x\",\"y\")") << text("=HYPERLINK(\"http://x\",\"y\")") << "f" << false << general;
    // Covers a quoted sheet name with a space, fixed and relative references mixed in one range, a
    // minus after an operator and a trailing percent sign.
    QTest::newRow("sheet and range") << QStringLiteral("='Лист 1'!$A$1:B$2*-3%") << text("='Лист 1'!$A$1:B$2*-3%") << "f" << false << general;
    // The semicolon separates the rows of the array, both of two values, and the empty last
    // argument is allowed; the ragged array in refusedFormulas_data is the opposite case.
    QTest::newRow("array, empty argument") << QStringLiteral("=IF(A1>=1,{1,2;3,4},)") << text("=IF(A1>=1,{1,2;3,4},)") << "f" << false << general;
}

void TestXlsxFiles::typedEntries()
{
    QFETCH(QString, entry);
    QFETCH(QVariant, value);
    QFETCH(QString, dataType);
    QFETCH(bool, quotePrefix);
    QFETCH(QString, numberFormat);

    const QString out = m_dir.filePath(QStringLiteral("typed.xlsx"));
    {
        TExcelBooks xl(false);
        QVERIFY(xl.New(-4167));
        QVERIFY(xl.SheetCellSetValue(2, 2, QStringLiteral("'earlier")));
        QVERIFY2(xl.SheetCellSetValue(2, 2, entry), qPrintable(xl.LastErrorText));
        QVERIFY(xl.SaveAs(out, false, 51, QString(), QString(), false));
    }
    const QJsonObject b2 = pycheck::readBack(out).value(QStringLiteral("Sheet1")).toObject().value(QStringLiteral("cells")).toObject()
                               .value(QStringLiteral("B2")).toObject();
    QCOMPARE(b2.value(QStringLiteral("dataType")).toString(), dataType);
    // Numbers are compared as numbers, because toString on a JSON number gives an empty string.
    if (value.typeId() == QMetaType::Double)
        QCOMPARE(b2.value(QStringLiteral("value")).toDouble(), value.toDouble());
    else
        QCOMPARE(b2.value(QStringLiteral("value")).toString(), value.toString());
    QCOMPARE(b2.value(QStringLiteral("quotePrefix")).toBool(), quotePrefix);
    QCOMPARE(b2.value(QStringLiteral("numberFormat")).toString(), numberFormat);
}

// A formula that the file could not hold correctly is refused with the automation error,
// and the cell keeps what it had.
void TestXlsxFiles::refusedFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::newRow("operand missing") << QStringLiteral("=1+");
    QTest::newRow("only the sign") << QStringLiteral("=");
    QTest::newRow("unclosed call") << QStringLiteral("=SUM(1");
    QTest::newRow("unclosed text") << QStringLiteral("=\"abc");
    QTest::newRow("space between operands") << QStringLiteral("=+7 701");
    QTest::newRow("at sign") << QStringLiteral("=@SUM(A1)");
    // One end of the range is a cell and the other a column without a row.
    QTest::newRow("range of two kinds") << QStringLiteral("=A1:B");
    QTest::newRow("sheet without cell") << QStringLiteral("=Sheet1!");
    // The last row of an .xlsx sheet is 1048576, so this is the first row number that does not
    // exist.
    QTest::newRow("row beyond the sheet") << QStringLiteral("=A1048577");
    // The first row of the array has two values and the second has one.
    QTest::newRow("ragged array") << QStringLiteral("={1,2;3}");
    // A text inside a formula may have at most 255 characters; this one has 256.
    QTest::newRow("text too long") << QStringLiteral("=\"%1\"").arg(QString(256, QLatin1Char('x')));
    // 65 brackets are opened and closed again, so only the depth, one more than the 64 allowed,
    // can be the reason to refuse. The space in the pattern is needed: without it arg would read
    // %11 as one place marker.
    QTest::newRow("nested too deep") << QStringLiteral("=%1 1%2").arg(QString(65, QLatin1Char('(')), QString(65, QLatin1Char(')')));
    // A parser that called itself for each bracket without a limit would go 8000 levels deep here
    // and could exhaust the stack; it must stop and refuse.
    QTest::newRow("very deep nesting") << QLatin1Char('=') + QString(8000, QLatin1Char('('));
    QTest::newRow("control character") << QStringLiteral("=\"a\x01\"");
}

void TestXlsxFiles::refusedFormulas()
{
    QFETCH(QString, formula);
    TExcelBooks xl(false);
    QVERIFY(xl.New(-4167));
    QVERIFY(xl.SheetCellSetValue(1, 1, QStringLiteral("kept")));
    QVERIFY(!xl.SheetCellSetValue(1, 1, formula));
    QCOMPARE(xl.LastErrorCode, automation::kException);
    QVERIFY(!xl.LastErrorText.isEmpty());
    QCOMPARE(xl.SheetCellGetValue(1, 1), QStringLiteral("kept"));
    // The formula setter must refuse the same texts as the typed entry, and must leave the cell
    // alone in the same way.
    QVERIFY(!xl.SheetCellSetFormula(1, 1, formula));
    // For a cell that holds no formula, its plain content is returned here.
    QCOMPARE(xl.SheetCellGetFormula(1, 1), QStringLiteral("kept"));
}

// Control characters (a name from a foreign file may hold one) cannot stand in XML: they are
// written in the file format's own escape, as is a text that reads like that escape, so the
// file stays readable and every text comes back as it was put.
void TestXlsxFiles::textsXmlCannotCarry()
{
    const QString out = m_dir.filePath(QStringLiteral("control.xlsx"));
    // The first literal is split because a hex escape takes every hex digit that follows: "\x01b"
    // would be one character. The four texts are a control character, the white space XML does
    // allow, a text that looks like an escape, and two characters XML forbids with nothing else
    // around them.
    const QString texts[] = {QStringLiteral("a\x01" "b"), QStringLiteral("tab\tand\nline"), QStringLiteral("_x0041_ stays"),
                             QString(QChar(0xFFFF)) + QStringLiteral("\x1F")};
    {
        TExcelBooks xl(false);
        QVERIFY(xl.New(-4167));
        for (int i = 0; i < 4; ++i)
            QVERIFY(xl.SheetCellSetValue(i + 1, 1, QLatin1Char('\'') + texts[i]));
        QVERIFY(xl.SaveAs(out, false, 51, QString(), QString(), false));
    }
    {
        TExcelBooks xl(false);
        QVERIFY(xl.Open(out, true, QString(), QString()));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(xl.SheetCellGetValue(i + 1, 1), texts[i]);
    }
    // openpyxl parses the file and shows the escapes as stored.
    const QJsonObject cells = pycheck::readBack(out).value(QStringLiteral("Sheet1")).toObject().value(QStringLiteral("cells")).toObject();
    // The character with code 1 is stored as _x0001_, its code in four hex digits.
    QCOMPARE(cells.value(QStringLiteral("A1")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("a_x0001_b"));
    QCOMPARE(cells.value(QStringLiteral("A2")).toObject().value(QStringLiteral("value")).toString(), texts[1]);
    // Only the first underscore is escaped, as _x005F_. That is enough to stop a reader from
    // taking the rest for the escape of the letter A.
    QCOMPARE(cells.value(QStringLiteral("A3")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("_x005F_x0041_ stays"));
    QCOMPARE(cells.value(QStringLiteral("A4")).toObject().value(QStringLiteral("value")).toString(), QStringLiteral("_xFFFF__x001F_"));
}

// The layer used directly, as an export builds a workbook: values, looks, save.
void TestXlsxFiles::directWorkbook()
{
    const QString out = m_dir.filePath(QStringLiteral("direct.xlsx"));
    auto book = xlsx::Workbook::create();
    // Sheets count from 0 here, while the wrapper counts them from 1. The reference belongs to the
    // book and must not outlive it.
    xlsx::Worksheet &ws = book->sheet(0);
    ws.setText(1, 1, QStringLiteral("Аты"));
    ws.setNumber(1, 2, 12.5);
    // Ranges in this layer are first row, first column, last row, last column, so this is A1:B1.
    // The wrapper takes counts in the last two places, which is easy to mix up.
    xlsx::setFont(ws, {1, 1, 1, 2}, QStringLiteral("Arial"), 14, true);
    // Covers A1:B2, so A2 gets borders although it has no value, and it must still be written to
    // the file.
    xlsx::setGrid(ws, {1, 1, 2, 2});
    xlsx::setAlignment(ws, {1, 1, 1, 1}, QStringLiteral("center"), QString(), true);
    // Pure green reads the same in either byte order, so this check would not notice red and blue
    // being swapped.
    xlsx::setFill(ws, {2, 2, 2, 2}, 0x00FF00);
    ws.setColumnWidth(1, 1, 40);
    book->save(out);
    const QJsonObject cells = pycheck::readBack(out).value(QStringLiteral("Sheet1")).toObject().value(QStringLiteral("cells")).toObject();
    const QJsonObject a1 = cells.value(QStringLiteral("A1")).toObject();
    QCOMPARE(a1.value(QStringLiteral("value")).toString(), QStringLiteral("Аты"));
    QVERIFY(a1.value(QStringLiteral("bold")).toBool());
    QCOMPARE(a1.value(QStringLiteral("size")).toDouble(), 14.0);
    QCOMPARE(a1.value(QStringLiteral("horizontal")).toString(), QStringLiteral("center"));
    QCOMPARE(cells.value(QStringLiteral("B1")).toObject().value(QStringLiteral("value")).toDouble(), 12.5);
    QCOMPARE(cells.value(QStringLiteral("B2")).toObject().value(QStringLiteral("fill")).toString(), QStringLiteral("FF00FF00"));
    QCOMPARE(cells.value(QStringLiteral("A2")).toObject().value(QStringLiteral("left")).toString(), QStringLiteral("thin"));
}

// Merging replaces the blocks a new one overlaps, also a tall block that starts rows above,
// and the file lists exactly the blocks left.
void TestXlsxFiles::mergedBlocks()
{
    const QString out = m_dir.filePath(QStringLiteral("merged.xlsx"));
    auto book = xlsx::Workbook::create();
    xlsx::Worksheet &ws = book->sheet(0);
    // One block A:C in each of 2000 rows, so that the overlaps below must be found among many
    // blocks.
    for (int row = 1; row <= 2000; ++row)
        ws.merge({row, 1, row, 3});
    // E10:F14 lies beside the A:C blocks and replaces none of them.
    ws.merge({10, 5, 14, 6});            // five rows tall
    // F13:G13 shares only F13 with the tall block, yet the whole of E10:F14 is dropped, not just
    // the shared row.
    ws.merge({13, 6, 13, 7});            // overlaps the tall block's lower part
    ws.merge({500, 2, 500, 4});          // overlaps A500:C500
    // Naming a single cell is enough to dissolve the whole block A1000:C1000.
    ws.unmerge({1000, 1, 1000, 1});      // a cell inside B1000's block
    QVERIFY(ws.isMerged({1, 1, 1, 3}));
    QVERIFY(!ws.isMerged({500, 1, 500, 3}));
    QVERIFY(ws.isMerged({500, 2, 500, 4}));
    QVERIFY(!ws.isMerged({12, 5, 12, 6}));
    QVERIFY(ws.isMerged({13, 6, 13, 7}));
    QVERIFY(!ws.isMerged({1000, 1, 1000, 3}));
    book->save(out);
    const QJsonArray merged = pycheck::readBack(out).value(QStringLiteral("Sheet1")).toObject().value(QStringLiteral("merged")).toArray();
    // From the 2000 blocks A500:C500 and A1000:C1000 are gone, and B500:D500 and F13:G13 are new.
    // The tall block was added and removed again, so it does not count.
    QCOMPARE(merged.size(), 2000 - 2 + 2);
    QStringList refs;
    for (const QJsonValue &v : merged)
        refs << v.toString();
    QVERIFY(refs.contains(QStringLiteral("F13:G13")));
    QVERIFY(refs.contains(QStringLiteral("B500:D500")));
    QVERIFY(!refs.contains(QStringLiteral("E10:F14")));
    QVERIFY(!refs.contains(QStringLiteral("A1000:C1000")));
}

// Setting Visible on the application saves the open workbook under its own path and passes that
// path to the viewer; SaveAs is not called at all.
void TestXlsxFiles::visibleSavesAndOpens()
{
    const QString path = fixture(QStringLiteral("shown.xlsx"));
    TExcelBooks xl(true);
    QVERIFY(xl.Open(path, false, QString(), QString()));
    QVERIFY(xl.SheetCellSetValue(7, 1, QStringLiteral("saved")));
    xl.Excel.put(QStringLiteral("Visible"), true);
    QCOMPARE(DocumentViewer::opened(), QStringList{QFileInfo(path).absoluteFilePath()});
    // A new wrapper starts without an error, also while another one is still in use.
    QCOMPARE(TExcelBooks(false).LastErrorCode, 0);
    // Since nothing else saved the file, finding the new value in A7 proves that it was written by
    // setting Visible.
    const QJsonObject back = pycheck::readBack(path);
    QCOMPARE(back.value(QStringLiteral("Данные")).toObject().value(QStringLiteral("cells")).toObject()
                 .value(QStringLiteral("A7")).toObject().value(QStringLiteral("value")).toString(),
             QStringLiteral("saved"));

    // No program to open it: an automation error of its own that names the file.
    DocumentViewer::setCapture(true, false);
    // The property is set on the automation object itself, past the wrapper's methods, so the
    // failure arrives as an exception and not as a false result with LastErrorCode.
    try {
        xl.Excel.put(QStringLiteral("Visible"), true);
        // Reached only when nothing was thrown; it fails the test and returns.
        QFAIL("no error");
    } catch (const automation::Error &e) {
        QCOMPARE(e.hresult(), automation::kNoAssociation);
        QVERIFY(e.message().contains(QFileInfo(path).fileName()));
    }
}

// Starts the tests with a QCoreApplication, so they need no display; a test that needs widgets
// would need a different main.
QTEST_GUILESS_MAIN(TestXlsxFiles)
#include "tst_xlsxfiles.moc"
