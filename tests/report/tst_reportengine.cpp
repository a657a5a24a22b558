// The report engine: templates and their errors, pages and bands, expressions and formats,
// and the exports read back (PDF as text, JPEG pictures, RTF, printing to a PDF printer).
#include "MemoryData.h"
#include "PythonCheck.h"
#include "ReportXlsxCheck.h"
#include "report/ReportEngine.h"
#include "report/ReportExport.h"
#include "richtext/RtfReader.h"
#include "xlsx/XlsxWorkbook.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPrinter>
#include <QtTest>

namespace {

// A square page of 100 mm with 10 mm margins leaves 80 x 80 mm for the bands. Many expected
// numbers below follow from it: rows per page, the 10 and 90 mm limits, the 394 pixels of a JPEG
// page. Changing it means working all of them out again.
const QString kPage = QStringLiteral(R"(<page width="100" height="100" left="10" top="10" right="10" bottom="10"/>)");

// Pastes the bands between the report tags without escaping anything, so what comes in must
// already be well-formed XML. UTF-8 carries the Cyrillic and Kazakh texts of the tests.
QByteArray templateXml(const QString &bands, const QString &page = kPage)
{
    return (QStringLiteral("<report>") + page + bands + QStringLiteral("</report>")).toUtf8();
}

// Objects and extra attributes go in with one arg() call, which fills %3 and %4 at the same time.
// With two chained calls, a percent sign followed by a digit inside the first text would be taken
// for a place to fill.
QString band(const QString &type, double height, const QString &objects, const QString &extra = QString())
{
    return QStringLiteral(R"(<band type="%1" height="%2" %3>%4</band>)").arg(type).arg(height).arg(extra, objects);
}

// The box spans the whole 80 mm between the margins. The content is inserted as raw XML: a caller
// whose text holds angle brackets or ampersands has to escape it first, as expressions() does.
QString text(const QString &content, const QString &attrs = QString(), double height = 5)
{
    return QStringLiteral(R"(<text left="0" top="0" width="80" height="%1" %2>%3</text>)").arg(height).arg(attrs, content);
}

// Binds the band to frxDBDataset1, the name the field expressions of these tests use. The space
// that ends the raw string keeps the next attribute apart, as XML requires.
QString dataBand(double height, const QString &objects, const QString &extra = QString())
{
    return band(QStringLiteral("MasterData"), height, objects, QStringLiteral(R"(dataset="frxDBDataset1" )") + extra);
}

// Parses from memory and lays the report out in one go. Nothing is caught here: a ReportError from
// parsing or from preparing reaches the caller, which bindingErrors() relies on. The result is
// used after the engine is gone, so it must not point back into it.
PreparedReport prepare(const QByteArray &xml, const ReportData *data)
{
    ReportEngine report;
    report.LoadFromTemplate(ParseReportTemplate(xml, QString(), QStringLiteral("test.fr3")));
    // The data has to be set before PrepareReport(), which reads the rows while it lays out the
    // bands.
    report.setDataSet(data);
    return report.PrepareReport();
}

// The texts of a page, in the order they were placed.
QStringList texts(const PreparedPage &page)
{
    QStringList out;
    // Lines, rectangles and pictures are skipped, so an index into this list is not an index into
    // page.items.
    for (const PreparedItem &it : page.items)
        if (it.kind == ReportObjectKind::Text)
            out << it.text;
    return out;
}

// Per page: how many data rows ("Name ...") it holds.
QList<int> rowsPerPage(const PreparedReport &r)
{
    // The pattern is anchored at both ends: "Name 7" counts, while "T", "Page 1 of 2" or "all 55"
    // do not. A page without rows still adds a 0, so the length of the list is the number of
    // pages.
    QList<int> out;
    for (const PreparedPage &p : r.pages)
        out << int(texts(p).filter(QRegularExpression(QStringLiteral("^Name \\d+$"))).size());
    return out;
}

} // namespace

// Each test builds a small template with the helpers above, prepares it on rows held in memory and
// checks either the prepared pages or an exported file read back. Qt Test runs the private slots
// in the order they are declared, and a slot that has a partner ending in _data runs once for each
// row the partner adds. The tests share no fields, and exported files go to a temporary folder of
// their own, so no test depends on another.
class TestReportEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void templateErrors_data();
    void templateErrors();
    void missingFileLeavesTheReportEmpty();
    void pages_data();
    void pages();
    void headerFooterAndPageNumbers();
    void expressions_data();
    void expressions();
    void pageFooterTotalsAreTheirPage();
    void bindingErrors_data();
    void bindingErrors();
    void stretchedRowKeepsItsCellsTogether();
    void pictures();
    void pdfHasTheTextOfEveryPage();
    void jpegOnePicturePerPage();
    void rtfHoldsTheTexts();
    void xlsxHoldsTheTable();
    // Qt Test finds the data function by its name, not by its place, so the unrelated slot between
    // this one and its test does no harm.
    void xlsxKeepsTextsAsText_data();
    void xlsxBreaksBeforeEachPage();
    void xlsxKeepsTextsAsText();
    void xlsxSheetNameAndHeaderFromTitle_data();
    void xlsxSheetNameAndHeaderFromTitle();
    void xlsxDrawsWhatNoBorderCan();
    void printsTheChosenPages();
    void failedExportLeavesNoFile();
};

// Each row pairs a faulty template with a piece of the message it must cause. Only that piece is
// compared, so the rest of the wording may change freely.
void TestReportEngine::templateErrors_data()
{
    // Rows must supply their values in the order and the exact types of the columns. That is why
    // the short templates are wrapped in QByteArray: a bare literal would be streamed as a QString
    // and not fit this column.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not XML") << QByteArray("hello") << QStringLiteral("not a report template");
    QTest::newRow("no page") << QByteArray("<report></report>") << QStringLiteral("no page");
    QTest::newRow("band type") << templateXml(band(QStringLiteral("Detail"), 5, QString())) << QStringLiteral("unknown band type");
    QTest::newRow("data band without dataset")
        << templateXml(band(QStringLiteral("MasterData"), 5, QString())) << QStringLiteral("names no dataset");
    // [Page#], [TotalPages#] and [Line#] are understood, as other tests show; [Pages] only looks
    // like one of them and must be refused rather than printed as it stands.
    QTest::newRow("unknown expression")
        << templateXml(band(QStringLiteral("ReportTitle"), 5, text(QStringLiteral("[Pages]")))) << QStringLiteral("unknown expression");
    QTest::newRow("unclosed bracket")
        << templateXml(band(QStringLiteral("ReportTitle"), 5, text(QStringLiteral("[Page#")))) << QStringLiteral("unclosed");
    // 100 mm less the two 10 mm margins is 80 mm, so 81 mm is just too much: such a band could not
    // fit even on an empty page.
    QTest::newRow("band higher than the page")
        << templateXml(band(QStringLiteral("ReportTitle"), 81, QString())) << QStringLiteral("higher than the page");
    QTest::newRow("unknown format")
        << templateXml(band(QStringLiteral("ReportTitle"), 5, text(QStringLiteral("x"), QStringLiteral(R"(format="money")"))))
        << QStringLiteral("unknown format");
    // The labels take 30 mm of a grid that is 30 mm wide, which leaves 0 mm for the items.
    QTest::newRow("grid without room for its items")
        << templateXml(band(QStringLiteral("ReportTitle"), 10, QStringLiteral(R"(<grid left="0" top="0" width="30" height="10" labelWidth="30"/>)")))
        << QStringLiteral("no room");
    QTest::newRow("grid with a foreign element")
        << templateXml(band(QStringLiteral("ReportTitle"), 10, QStringLiteral(R"(<grid left="0" top="0" width="80" height="10"><text/></grid>)")))
        << QStringLiteral("in a grid");
    QTest::newRow("broken XML") << QByteArray("<report><page width=\"100\"") << QString();
}

// Goes through a real file because LoadFromFile() reports failure differently from prepare(): it
// returns false and keeps the message, where the helper lets a ReportError through.
void TestReportEngine::templateErrors()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Broken.fr3"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    // Closing flushes the text to disk; the engine opens the file by its name and would otherwise
    // find it incomplete.
    f.close();

    ReportEngine report;
    QVERIFY(!report.LoadFromFile(file));
    QVERIFY(report.isEmpty());
    // The message shows the path in the form of the platform, with backslashes on Windows, so the
    // expected path is converted the same way.
    QVERIFY2(report.lastError().contains(QDir::toNativeSeparators(file)), qPrintable(report.lastError()));
    QVERIFY2(report.lastError().contains(reason), qPrintable(report.lastError()));
    // The reason alone, without the file name, begins with the line of the template at fault. When
    // the file cannot be found there is no such line, and the reason stays empty, as the next test
    // checks.
    QVERIFY(report.lastReason().startsWith(QStringLiteral("line ")));
    // Preparing after a failed load is allowed and gives a report without pages.
    QVERIFY(report.PrepareReport().isEmpty());
}

void TestReportEngine::missingFileLeavesTheReportEmpty()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Good.fr3"));
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(templateXml(band(QStringLiteral("ReportTitle"), 5, text(QStringLiteral("Title")))));
    f.close();

    // One engine object does both loads on purpose: with a fresh one, anything left over from the
    // first template could not show.
    ReportEngine report;
    QVERIFY(report.LoadFromFile(good));
    // No data was set: a template with nothing but a title needs none and still makes its one
    // page.
    QCOMPARE(report.PrepareReport().pages.size(), 1);
    // Loading empties the report first: a missing file leaves nothing of the last one.
    QVERIFY(!report.LoadFromFile(dir.filePath(QStringLiteral("Missing.fr3"))));
    QVERIFY(report.isEmpty());
    QVERIFY(report.lastError().contains(QStringLiteral("Missing.fr3")));
    QVERIFY(report.lastReason().isEmpty());
    QVERIFY(report.PrepareReport().isEmpty());
}

// The page counts are sums of band heights against the 80 mm of room. Title and summary are 20 mm
// high, header, footer and the usual row 10 mm.
void TestReportEngine::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QList<int>>("perPage");
    const QString data10 = dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")));
    const QString header = band(QStringLiteral("PageHeader"), 10, text(QStringLiteral("H")));
    const QString footer = band(QStringLiteral("PageFooter"), 10, text(QStringLiteral("F")));
    const QString title = band(QStringLiteral("ReportTitle"), 20, text(QStringLiteral("T")));
    const QString summary = band(QStringLiteral("ReportSummary"), 20, text(QStringLiteral("S")));
    // The page is 100 mm high with 10 mm margins: 80 mm for the bands.
    QTest::newRow("data only") << 10 << data10 << QList<int>{8, 2};
    // Eight rows of 10 mm fill the 80 mm to the last millimetre; no empty second page may follow.
    QTest::newRow("exactly one page") << 8 << data10 << QList<int>{8};
    // Header and footer take 20 of the 80 mm on both pages, which leaves 60 mm: six rows, then the
    // other four.
    QTest::newRow("header and footer on every page") << 10 << header + data10 + footer << QList<int>{6, 4};
    // On the first page 80 - 20 - 10 - 10 = 40 mm are left, so four rows fit. Without the title
    // the second page has 60 mm, just enough for the other six.
    QTest::newRow("title on the first page only") << 10 << title + header + data10 + footer << QList<int>{4, 6};
    // Eight rows leave no room, so the summary of 20 mm moves to a page of its own, which holds 0
    // rows.
    QTest::newRow("summary that no longer fits") << 8 << data10 + summary << QList<int>{8, 0};
    // Six rows take 60 mm and the summary the remaining 20 mm: an exact fit counts as fitting.
    QTest::newRow("summary that fits") << 6 << data10 + summary << QList<int>{6};
    // Three rows give three pages, not four: the break asked for by the first row must not leave
    // an empty page in front of it.
    QTest::newRow("a page per row")
        << 3 << dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")), QStringLiteral(R"(startNewPage="1")"))
        << QList<int>{1, 1, 1};
    // Header and footer leave 60 mm and the row wants 70 mm, so it fits on no page. It is below
    // the 80 mm limit, though, so the template is accepted, and each row must still be placed, one
    // per page, rather than be dropped or start new pages without end.
    QTest::newRow("row higher than the room under the header")
        << 2 << header + dataBand(70, text(QStringLiteral("[frxDBDataset1.NAME]"))) + footer << QList<int>{1, 1};
    // An empty dataset still gives one page, with title and summary on it.
    QTest::newRow("no rows") << 0 << title + data10 + summary << QList<int>{0};
}

void TestReportEngine::pages()
{
    QFETCH(int, rows);
    QFETCH(QString, bands);
    QFETCH(QList<int>, perPage);
    const MemoryData data = NumberedRows(rows);
    const PreparedReport r = prepare(templateXml(bands), &data);
    // Comparing the lists checks the number of pages along with the rows on each. The limits below
    // allow 1e-6 mm because positions are sums of doubles and may be off in the last digits.
    QCOMPARE(rowsPerPage(r), perPage);
    // Every band stays inside the page's margins.
    for (const PreparedPage &p : r.pages)
        for (const PreparedItem &it : p.items)
            QVERIFY2(it.rect.top() >= 10 - 1e-6 && it.rect.bottom() <= 90 + 1e-6, qPrintable(it.text));
}

// Title, header and footer leave 40 mm on page 1, so it holds rows 1 to 4, and the second page
// opens with row 5.
void TestReportEngine::headerFooterAndPageNumbers()
{
    const MemoryData data = NumberedRows(10);
    const PreparedReport r = prepare(templateXml(band(QStringLiteral("ReportTitle"), 20, text(QStringLiteral("Title")))
                                                 + band(QStringLiteral("PageHeader"), 10, text(QStringLiteral("Head")))
                                                 + dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")))
                                                 + band(QStringLiteral("PageFooter"), 10, text(QStringLiteral("Page [Page#] of [TotalPages#]")))),
                                     &data);
    QCOMPARE(r.pages.size(), 2);
    const QStringList first = texts(r.pages[0]);
    const QStringList second = texts(r.pages[1]);
    // The title stands above the page header on the first page, and items are listed in the order
    // they are placed.
    QCOMPARE(first.first(), QStringLiteral("Title"));
    QCOMPARE(first.at(1), QStringLiteral("Head"));
    // The first page already shows the final count of 2, although that count depends on how many
    // rows are still to come when page 1 is laid out.
    QCOMPARE(first.last(), QStringLiteral("Page 1 of 2"));
    QCOMPARE(second.first(), QStringLiteral("Head"));
    QCOMPARE(second.last(), QStringLiteral("Page 2 of 2"));
    QVERIFY(!second.contains(QStringLiteral("Title")));
    // The rows keep their order across the page break.
    QCOMPARE(first.at(2), QStringLiteral("Name 1"));
    QCOMPARE(second.at(1), QStringLiteral("Name 5"));
    // The footer lies at the bottom of the page.
    QCOMPARE(r.pages[1].items.last().rect.top(), 80.0);
}

// The band type decides when the expression is read: in the data band on the first row, in the
// summary after all three rows have passed.
void TestReportEngine::expressions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<QString>("bandType");
    QTest::addColumn<QString>("expected");
    const QString data = QStringLiteral("MasterData");
    const QString summary = QStringLiteral("ReportSummary");
    QTest::newRow("quoted field") << QStringLiteral(R"([frxDBDataset1."NAME"])") << QString() << data << QStringLiteral("Ана Әлиева");
    // The angle brackets are plain text around the expression and must come through unchanged.
    // Neither the dataset name nor the field name depends on upper or lower case.
    QTest::newRow("plain field, any case") << QStringLiteral("<[frxdbdataset1.name]>") << QString() << data << QStringLiteral("<Ана Әлиева>");
    QTest::newRow("date format") << QStringLiteral("[frxDBDataset1.WHEN]") << QStringLiteral(R"(format="date:dd.MM.yyyy")") << data
                                 << QStringLiteral("05.03.2015");
    // The value is 09:07:30; the default form leaves out the seconds.
    QTest::newRow("date and time by default") << QStringLiteral("[frxDBDataset1.WHEN]") << QString() << data
                                              << QStringLiteral("05.03.2015 09:07");
    QTest::newRow("number format") << QStringLiteral("[frxDBDataset1.RATE]") << QStringLiteral(R"(format="number:2")") << data
                                   << QStringLiteral("83.33");
    // A doubled opening bracket stands for one literal bracket. So the text reads as "[", "x", the
    // field, which is null and adds nothing, and a closing bracket outside any expression, which
    // is kept: "[x]".
    QTest::newRow("null reads empty") << QStringLiteral("[[x[frxDBDataset1.EMPTY]]") << QString() << data << QStringLiteral("[x]");
    QTest::newRow("line number") << QStringLiteral("[Line#].") << QString() << data << QStringLiteral("1.");
    QTest::newRow("sum") << QStringLiteral("[SUM(frxDBDataset1.SCORE)]") << QString() << summary << QStringLiteral("60");
    // (10 + 20 + 30) / 3 = 20, written with the one decimal the format asks for.
    QTest::newRow("average") << QStringLiteral("[AVG(frxDBDataset1.SCORE)]") << QStringLiteral(R"(format="number:1")") << summary
                             << QStringLiteral("20.0");
    QTest::newRow("min and max") << QStringLiteral("[MIN(frxDBDataset1.SCORE)]-[MAX(frxDBDataset1.SCORE)]") << QString() << summary
                                 << QStringLiteral("10-30");
    // Without a field COUNT counts the rows, 3 here. With a field it counts only the rows where
    // the field is not null, and EMPTY is null in all of them.
    QTest::newRow("count") << QStringLiteral("[COUNT()] / [COUNT(frxDBDataset1.EMPTY)]") << QString() << summary
                           << QStringLiteral("3 / 0");
}

void TestReportEngine::expressions()
{
    QFETCH(QString, source);
    QFETCH(QString, attrs);
    QFETCH(QString, bandType);
    QFETCH(QString, expected);
    const QDateTime when(QDate(2015, 3, 5), QTime(9, 7, 30));
    const MemoryData data({QStringLiteral("NAME"), QStringLiteral("WHEN"), QStringLiteral("RATE"), QStringLiteral("SCORE"),
                           QStringLiteral("EMPTY")},
                          {{QStringLiteral("Ана Әлиева"), when, 83.3333, 10, QVariant()},
                           {QStringLiteral("B"), when, 1.0, 20, QVariant()},
                           {QStringLiteral("C"), when, 1.0, 30, QVariant()}});
    // text() inserts its content as raw XML, so the angle brackets of one row have to be escaped
    // here.
    const QString object = text(source.toHtmlEscaped(), attrs);
    // A summary expression needs rows to add up, so a data band without objects comes before it.
    // That band places no texts, and the summary's text is the only one on the page.
    const QString bands = bandType == QLatin1String("MasterData")
                              ? dataBand(5, object)
                              : dataBand(5, QString()) + band(bandType, 5, object);
    const PreparedReport r = prepare(templateXml(bands), &data);
    QVERIFY(!r.pages.isEmpty());
    const QStringList t = texts(r.pages[0]);
    QVERIFY(!t.isEmpty());
    // In the data band the text repeats for each of the three rows, and the expected value belongs
    // to the first.
    QCOMPARE(bandType == QLatin1String("MasterData") ? t.first() : t.last(), expected);
}

// The same expression gives different totals by band: in the page footer it covers the rows of
// that page and starts again on the next, in the summary it covers the whole report.
void TestReportEngine::pageFooterTotalsAreTheirPage()
{
    const MemoryData data = NumberedRows(10); // scores 1..10, six rows a page
    const PreparedReport r = prepare(templateXml(dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")))
                                                 + band(QStringLiteral("PageFooter"), 10, text(QStringLiteral("[SUM(frxDBDataset1.SCORE)]")))
                                                 + band(QStringLiteral("ReportSummary"), 10, text(QStringLiteral("all [SUM(frxDBDataset1.SCORE)]")))),
                                     &data);
    // The footer leaves 70 mm, so seven rows fit on the first page and three go to the second.
    QCOMPARE(rowsPerPage(r), (QList<int>{7, 3}));
    QCOMPARE(texts(r.pages[0]).last(), QStringLiteral("28"));     // 1..7
    QCOMPARE(texts(r.pages[1]).last(), QStringLiteral("27"));     // 8..10
    // 28 + 27 = 55. The summary is not the last text of its page, because the page footer is
    // placed after it.
    QVERIFY(texts(r.pages[1]).contains(QStringLiteral("all 55")));
}

// These templates are well formed; what is wrong is a name that the data given to the engine does
// not have. The expected pieces hold the name in quotes, so the message has to say which one it
// is.
void TestReportEngine::bindingErrors_data()
{
    QTest::addColumn<QString>("bands");
    QTest::addColumn<QString>("reason");
    QTest::newRow("data band on another dataset")
        << band(QStringLiteral("MasterData"), 5, QString(), QStringLiteral(R"(dataset="Other")")) << QStringLiteral("\"Other\"");
    // A wrong dataset is reported even when only a title names it and the template has no data
    // band.
    QTest::newRow("text on another dataset") << band(QStringLiteral("ReportTitle"), 5, text(QStringLiteral("[Other.NAME]")))
                                             << QStringLiteral("\"Other\"");
    QTest::newRow("unknown field") << dataBand(5, text(QStringLiteral("[frxDBDataset1.NOPE]"))) << QStringLiteral("no field \"NOPE\"");
}

void TestReportEngine::bindingErrors()
{
    QFETCH(QString, bands);
    QFETCH(QString, reason);
    const MemoryData data = NumberedRows(2);
    try {
        prepare(templateXml(bands), &data);
        // Reached only when prepare() returns normally, which means that the wrong name went
        // unnoticed.
        QFAIL("no error");
    } catch (const ReportError &e) {
        QVERIFY2(e.text().contains(reason), qPrintable(e.text()));
    }
}

// With stretch set, the tallest text decides the height of the row, and its neighbours follow so
// that the frames still meet in a straight line.
void TestReportEngine::stretchedRowKeepsItsCellsTogether()
{
    const QString longText = QStringLiteral("Ұсынылған нәтижелерінің талдауы: 31-64 – тіл үйренуші қарапайым деңгейде (A1) меңгерген");
    const MemoryData data({QStringLiteral("NAME"), QStringLiteral("BAND")},
                          {{QStringLiteral("Short"), longText}, {QStringLiteral("Next"), QString()}});
    // The cells touch at 20 mm. The second is 30 mm wide with a small font, narrow enough that the
    // long text has to wrap.
    const QString cells = QStringLiteral(R"(<text left="0" top="0" width="20" height="6" frame="ltrb">[frxDBDataset1.NAME]</text>)"
                                         R"(<text left="20" top="0" width="30" height="6" frame="ltrb" size="8">[frxDBDataset1.BAND]</text>)");
    const PreparedReport r = prepare(templateXml(dataBand(6, cells, QStringLiteral(R"(stretch="1")"))), &data);
    const QVector<PreparedItem> &items = r.pages[0].items;
    // Two rows of two cells, listed row by row: 0 and 1 are the first row, 2 and 3 the second. The
    // second row's BAND is empty and still gives an item, since its frame has to be drawn.
    QCOMPARE(items.size(), 4);
    // The long text wraps onto several lines: its row grows, both cells with it.
    QVERIFY(items[1].rect.height() > 12);
    QCOMPARE(items[0].rect.height(), items[1].rect.height());
    // Measures the text again at the cell's width of 30 mm and asks that it fits, so a row that
    // grows, but not enough, fails too.
    QVERIFY(MeasureTextHeight(longText, items[1].font, 30, true) <= items[1].rect.height() + 1e-6);
    // The next row starts under it and keeps the design height.
    QCOMPARE(items[2].rect.top(), items[1].rect.bottom());
    QCOMPARE(items[2].rect.height(), 6.0);
}

// Loads from a file instead of using prepare(), because logo.png is named without a folder and has
// to be found next to the template.
void TestReportEngine::pictures()
{
    QTemporaryDir dir;
    // At 4 x 2 pixels the picture has the same 2:1 shape as its box of 40 x 20 mm, so it fills the
    // box.
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath(QStringLiteral("logo.png"))));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The copy shares its pixels with red only until fill() changes it; red keeps its colour.
    QImage blue(red);
    blue.fill(Qt::blue);
    blue.save(&buffer, "PNG");
    // A picture from a file beside the template and one held in the template itself.
    const QByteArray xml = templateXml(band(QStringLiteral("ReportTitle"), 40,
                                            QStringLiteral(R"(<picture left="0" top="0" width="40" height="20" file="logo.png"/>)"
                                                           R"(<picture left="40" top="0" width="40" height="20">%1</picture>)")
                                                .arg(QString::fromLatin1(png.toBase64()))));
    QFile f(dir.filePath(QStringLiteral("Pictures.fr3")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    ReportEngine report;
    QVERIFY2(report.LoadFromFile(f.fileName()), qPrintable(report.lastError()));
    const QStringList files = ReportExport::Jpeg(report.PrepareReport(), dir.filePath(QStringLiteral("p.jpg")), 100);
    // value(0) gives an empty name when nothing was exported, so the check below fails in good
    // order instead of the test stopping on a bad index.
    QImage page(files.value(0));
    QVERIFY(!page.isNull());
    // Pictures keep their aspect ratio, centred in their boxes: 40 x 20 mm from (10, 10) and (50, 10).
    const double s = 100 / 25.4;
    const QColor left = page.pixelColor(int(30 * s), int(20 * s));
    const QColor right = page.pixelColor(int(70 * s), int(20 * s));
    // JPEG compression shifts colours slightly, so the test asks for clearly red and clearly blue
    // and not for exact values.
    QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    // A missing picture file is an error of the template that names the picture.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("logo.png"))));
    // The same template loaded a moment ago. The missing picture shows at loading already, before
    // anything is prepared or exported.
    QVERIFY(!report.LoadFromFile(f.fileName()));
    QVERIFY2(report.lastError().contains(QStringLiteral("logo.png")), qPrintable(report.lastError()));
}

void TestReportEngine::pdfHasTheTextOfEveryPage()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(10);
    const PreparedReport r = prepare(templateXml(band(QStringLiteral("ReportTitle"), 10, text(QStringLiteral("Тізімдеме әғқңөұүһі")))
                                                 + dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")))),
                                     &data);
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    ReportExport::Pdf(r, file, QStringLiteral("Test"));
    const QStringList pages = PdfPages(file);
    // The title's 10 mm and seven rows fill the 80 mm of the first page; rows 8 to 10 go to the
    // second.
    QCOMPARE(pages.size(), 2);
    // Finding the Kazakh letters again shows that the PDF maps its glyphs back to Unicode, without
    // which the text could be seen but not searched or copied.
    QVERIFY2(pages[0].contains(QStringLiteral("Тізімдеме әғқңөұүһі")), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(QStringLiteral("Name 7")));
    QVERIFY(pages[1].contains(QStringLiteral("Name 8")) && pages[1].contains(QStringLiteral("Name 10")));
    // The fonts travel with the file.
    QProcess fonts;
    fonts.start(QStringLiteral(OSTREL_PDFFONTS), {file});
    // Waiting comes before reading, since the output is complete only once the program has ended.
    // The wait also fails when the program could not be started.
    QVERIFY(fonts.waitForFinished(10000));
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    QVERIFY2(list.contains(QStringLiteral("DejaVu")), qPrintable(list));
    // pdffonts prints two heading lines and then one line for each font, so the first two are
    // skipped.
    for (const QString &line : list.split(QLatin1Char('\n')).mid(2))
        if (!line.trimmed().isEmpty())
            QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));
}

void TestReportEngine::jpegOnePicturePerPage()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(3);
    const PreparedReport r = prepare(templateXml(dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")), QStringLiteral(R"(startNewPage="1")"))),
                                     &data);
    const QStringList files = ReportExport::Jpeg(r, dir.filePath(QStringLiteral("card.jpg")), 100);
    // With several pages the number goes between the name and the extension and counts from 1.
    QCOMPARE(files, (QStringList{dir.filePath(QStringLiteral("card_1.jpg")), dir.filePath(QStringLiteral("card_2.jpg")),
                                 dir.filePath(QStringLiteral("card_3.jpg"))}));
    for (const QString &f : files) {
        QImageReader reader(f);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // 100 / 25.4 x 100 = 393.7 pixels, rounded up to 394.
        QCOMPARE(reader.size(), QSize(394, 394)); // 100 mm at 100 dpi
    }
    // A single page keeps the name it was given.
    const MemoryData one = NumberedRows(1);
    const QString single = dir.filePath(QStringLiteral("one.jpg"));
    QCOMPARE(ReportExport::Jpeg(prepare(templateXml(dataBand(10, text(QStringLiteral("x")))), &one), single), QStringList{single});
}

// Braces open and close groups in RTF, so the title's own braces have to be escaped by the export
// to come back as text. The line in the summary must add no text.
void TestReportEngine::rtfHoldsTheTexts()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(2);
    const PreparedReport r = prepare(templateXml(band(QStringLiteral("ReportTitle"), 10, text(QStringLiteral("Карта {анализа}")))
                                                 + dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]"), QStringLiteral(R"(frame="ltrb" bold="1")")))
                                                 + band(QStringLiteral("ReportSummary"), 5, QStringLiteral(R"(<line left="0" top="1" width="50" height="0"/>)"))),
                                     &data);
    const QString file = dir.filePath(QStringLiteral("out.rtf"));
    ReportExport::Rtf(r, file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QStringList paragraphs;
    // One paragraph may be split into several runs where the formatting changes; joining them
    // gives the text a reader sees.
    for (const RtfParagraph &p : RtfReader::read(rtf)) {
        QString line;
        for (const RtfRun &run : p.runs)
            line += run.text;
        // Paragraphs without text are left out, so spacing between the bands does not affect the
        // comparison.
        if (!line.isEmpty())
            paragraphs << line;
    }
    QCOMPARE(paragraphs, (QStringList{QStringLiteral("Карта {анализа}"), QStringLiteral("Name 1"), QStringLiteral("Name 2")}));
}

void TestReportEngine::xlsxHoldsTheTable()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(3);
    // The cell edges at 0, 10, 50 and 80 mm become the borders of three columns. The title runs
    // from 0 to 80 mm and therefore covers all three.
    const QString cells = QStringLiteral(R"(<text left="0" top="0" width="10" height="6" frame="ltrb">[Line#]</text>)"
                                         R"(<text left="10" top="0" width="40" height="6" frame="ltrb">[frxDBDataset1.NAME]</text>)"
                                         R"(<text left="50" top="0" width="30" height="6" frame="ltrb" align="right">[frxDBDataset1.SCORE]</text>)");
    const PreparedReport r = prepare(templateXml(band(QStringLiteral("ReportTitle"), 8, text(QStringLiteral("Тізім"), QStringLiteral(R"(bold="1")"), 8))
                                                 + dataBand(6, cells)),
                                     &data);
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    ReportExport::Xlsx(r, file);
    auto book = xlsx::Workbook::open(file);
    xlsx::Worksheet &ws = book->sheet(0);
    // The title spans the three columns of the table under it.
    QCOMPARE(ws.value(1, 1).toString(), QStringLiteral("Тізім"));
    QVERIFY(ws.isMerged({1, 1, 1, 3}));
    for (int row = 1; row <= 3; ++row) {
        // The numbers must arrive as numbers, although the report prints them as text.
        // NumberedRows() gives row n the score n, so the first and the third column agree.
        QCOMPARE(ws.value(row + 1, 1).toDouble(), double(row));
        QCOMPARE(ws.value(row + 1, 2).toString(), QStringLiteral("Name %1").arg(row));
        QCOMPARE(ws.value(row + 1, 3).toDouble(), double(row));
    }
    xlsx::Block used;
    QVERIFY(ws.usedRange(used));
    // One title row and three data rows, with nothing between or after them: the title text is as
    // high as its band, so no gap turns into a row of its own.
    QCOMPARE(used.row2, 4);
    QCOMPARE(used.col2, 3);
    // Column widths follow the report: the name column is the widest.
    QVERIFY2(ws.columnWidth(2) > ws.columnWidth(3) && ws.columnWidth(3) > ws.columnWidth(1), qPrintable(QStringLiteral("%1 %2 %3").arg(ws.columnWidth(1)).arg(ws.columnWidth(2)).arg(ws.columnWidth(3))));
    QVERIFY(ws.isMerged({1, 1, 1, 3}));
    // Printed, the table is scaled to the paper's width and runs down as many pages as it needs.
    const QJsonObject sheet = pycheck::readBack(file).value(QStringLiteral("Sheet1")).toObject();
    QVERIFY(sheet.value(QStringLiteral("fitToPage")).toBool());
    QCOMPARE(sheet.value(QStringLiteral("fitToWidth")).toInt(), 1);
    // In a workbook a height of 0 pages means as many as needed. The default of -1 tells a value
    // that is missing from a real 0.
    QCOMPARE(sheet.value(QStringLiteral("fitToHeight")).toInt(-1), 0);
}

// Names come from people and foreign files: in the workbook they stay the texts they are,
// never a formula or a number, while the report's own numbers stay numbers. A text that the
// spreadsheet program would take for something else when typed again (a formula, a number,
// a date, a Boolean) carries the typed-text mark, so that editing the cell keeps it text.
void TestReportEngine::xlsxKeepsTextsAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("marked");
    // The pairs mark out the border: a date with a day is marked, a month's name alone is not; a
    // percentage is marked, but not inside a longer text; an apostrophe counts at the start, not
    // within a word; spaces, tabs and line breaks around a value do not hide it.
    const struct
    {
        const char *text;
        bool marked;
    } cases[] = {{"=1+", true}, {"=HYPERLINK(\"http://x\",\"y\")", true}, {"+7 701", true}, {"-1", true},
                 {"@SUM(A1)", true}, {"007", true}, {"1,5", true}, {"850101300123", true}, {"'quoted", true},
                 {"12.05.2015", true}, {"2015-05-12", true}, {"1/2", true}, {"12.05.2015 10:30", true}, {"12:30", true},
                 {"5 мая 2015", true}, {"May 5", true}, {"1E5", true}, {"1 000", true}, {"(5)", true}, {"$5", true},
                 {"5 ₸", true}, {"83.33%", true}, {"TRUE", true}, {"false", true}, {"ИСТИНА", true}, {"Ложь", true},
                 {"#N/A", true}, {"#DIV/0!", true}, {"\t=1+1", true}, {" 007 ", true}, {"\n12.05.2015", true},
                 {"Әлия", false}, {"Иванов И.И.", false}, {"A1", false}, {"B2 деңгейі", false}, {"Март", false},
                 {"25 балл (83.33%)", false}, {"1-й курс", false}, {"O'Brien", false}, {"Velmora", false}};
    // The text is both the name of the row in the test log and its value, turned from UTF-8 into a
    // QString.
    for (const auto &c : cases)
        QTest::newRow(c.text) << QString::fromUtf8(c.text) << c.marked;
}

void TestReportEngine::xlsxKeepsTextsAsText()
{
    QFETCH(QString, name);
    QFETCH(bool, marked);
    QTemporaryDir dir;
    // One text and one real number side by side: the edges at 0, 40 and 60 mm put them into A1 and
    // B1.
    const MemoryData data({QStringLiteral("NAME"), QStringLiteral("SCORE")}, {{name, 42}});
    const QString cells = QStringLiteral(R"(<text left="0" top="0" width="40" height="6">[frxDBDataset1.NAME]</text>)"
                                         R"(<text left="40" top="0" width="20" height="6">[frxDBDataset1.SCORE]</text>)");
    const PreparedReport r = prepare(templateXml(dataBand(6, cells)), &data);
    const QString file = dir.filePath(QStringLiteral("names.xlsx"));
    ReportExport::Xlsx(r, file);
    const QJsonObject back = pycheck::readBack(file).value(QStringLiteral("Sheet1")).toObject().value(QStringLiteral("cells")).toObject();
    const QJsonObject a1 = back.value(QStringLiteral("A1")).toObject(), b1 = back.value(QStringLiteral("B1")).toObject();
    // Type "s" is a string and "n" a number. For "007" the cell must hold the string 007 with the
    // mark set, for "A1" a string without it.
    QCOMPARE(a1.value(QStringLiteral("dataType")).toString(), QStringLiteral("s"));
    // The value has to match to the character, with its leading tabs, spaces and line breaks; the
    // mark is a property of the cell and adds no apostrophe to the text.
    QCOMPARE(a1.value(QStringLiteral("value")).toString(), name);
    QCOMPARE(a1.value(QStringLiteral("quotePrefix")).toBool(), marked);
    QCOMPARE(b1.value(QStringLiteral("dataType")).toString(), QStringLiteral("n"));
    QCOMPARE(b1.value(QStringLiteral("value")).toDouble(), 42.0);
    // The mark on a number would turn it into text as soon as someone edits the cell.
    QVERIFY(!b1.value(QStringLiteral("quotePrefix")).toBool());
}

// The title names the sheet, as far as a sheet name can hold it, and heads every printed
// page; the page footer numbers the pages.
void TestReportEngine::xlsxSheetNameAndHeaderFromTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("header");
    QTest::newRow("plain") << QStringLiteral("Анықтама") << QStringLiteral("Анықтама") << QStringLiteral("Анықтама");
    // In a page header an ampersand starts a code, so a literal one has to be doubled there. A
    // sheet name has no such codes and keeps the single one.
    QTest::newRow("ampersand") << QStringLiteral("Сұрақтар & жауаптар") << QStringLiteral("Сұрақтар & жауаптар")
                               << QStringLiteral("Сұрақтар && жауаптар");
    // Brackets, colon, slashes, asterisk and question mark may not stand in a sheet name. They
    // give way to spaces, and runs of spaces shrink to one; the header keeps the title as it was.
    QTest::newRow("forbidden characters") << QStringLiteral("Карта [1]: 5/6 * ? \\ x") << QStringLiteral("Карта 1 5 6 x")
                                          << QStringLiteral("Карта [1]: 5/6 * ? \\ x");
    // A sheet name may not begin or end with an apostrophe.
    QTest::newRow("apostrophes at the ends") << QStringLiteral("'Ведомость'") << QStringLiteral("Ведомость")
                                             << QStringLiteral("'Ведомость'");
    // A sheet name holds at most 31 characters. This title has 34, and the cut falls back to the
    // end of the last whole word, which leaves 22.
    QTest::newRow("too long") << QStringLiteral("Тестілеу нәтижелерінің тізімдемесі 2015") << QStringLiteral("Тестілеу нәтижелерінің")
                              << QStringLiteral("Тестілеу нәтижелерінің тізімдемесі 2015");
    // With 32 characters and no space there is no word to fall back to, so the name is cut hard at
    // 31 and loses one letter.
    QTest::newRow("one long word") << QStringLiteral("Тестілеунәтижелерініңтізімдемесі") << QStringLiteral("Тестілеунәтижелерініңтізімдемес")
                                   << QStringLiteral("Тестілеунәтижелерініңтізімдемесі");
    // Without its spaces and the apostrophe nothing is left to name the sheet, so the default name
    // steps in. The header may hold an apostrophe and loses only the spaces.
    QTest::newRow("blank") << QStringLiteral(" ' ") << QStringLiteral("Sheet1") << QStringLiteral("'");
}

void TestReportEngine::xlsxSheetNameAndHeaderFromTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    QFETCH(QString, header);
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(1);
    const PreparedReport r = prepare(templateXml(dataBand(6, text(QStringLiteral("[frxDBDataset1.NAME]")))), &data);
    const QString file = dir.filePath(QStringLiteral("titled.xlsx"));
    ReportExport::Xlsx(r, file, title);
    const QJsonObject back = ReadReportXlsx(file);
    QCOMPARE(back.value(QStringLiteral("sheets")).toArray(), QJsonArray{sheet});
    QCOMPARE(back.value(QStringLiteral("oddHeader")).toArray().at(1).toString(), header);
    // The workbook's codes for the page number and the number of pages; the spreadsheet program
    // fills them in when it prints.
    QCOMPARE(back.value(QStringLiteral("oddFooter")).toArray().at(1).toString(), QStringLiteral("&P / &N"));
    // The page margins are the report's, in inches.
    const QJsonObject m = back.value(QStringLiteral("margins")).toObject();
    // Inches x 25.4 x 1000 gives thousandths of a millimetre, so 10 mm is 10000. Rounding to whole
    // numbers takes away the error of the conversion.
    for (const char *side : {"left", "right", "top"})
        QCOMPARE(qRound(m.value(QLatin1String(side)).toDouble() * 25.4 * 1000), 10000);
    QCOMPARE(qRound(m.value(QStringLiteral("bottom")).toDouble() * 25.4 * 1000), 8000); // 2 mm for the last line
}

// A line through a merged text and a slanted line cannot be cell borders: they are shapes
// over the cells, at their places; a frame around cells is their border.
void TestReportEngine::xlsxDrawsWhatNoBorderCan()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(1);
    // The upright line at 30 mm cuts through the middle of a text 60 mm wide. The second line runs
    // from (0, 12) to (60, 28), and the rectangle has exactly the box of the last text.
    const QString objects = QStringLiteral(R"(<text left="0" top="0" width="60" height="10">[frxDBDataset1.NAME]</text>)"
                                           R"(<line left="30" top="0" width="0" height="10" lineWidth="0.5"/>)"
                                           R"(<line left="0" top="12" width="60" height="16"/>)"
                                           R"(<rect left="0" top="22" width="60" height="10" lineWidth="0.8"/>)"
                                           R"(<text left="0" top="22" width="60" height="10">Қорытынды</text>)");
    const PreparedReport r = prepare(templateXml(dataBand(40, objects)), &data);
    const QString file = dir.filePath(QStringLiteral("shapes.xlsx"));
    ReportExport::Xlsx(r, file);
    const QJsonObject back = ReadReportXlsx(file);
    // A drawing shows up only when all its links are in place: the sheet names the part, the
    // relationship has the right type, the content type is declared and the part itself is in the
    // package.
    QCOMPARE(back.value(QStringLiteral("drawing")).toString(), QStringLiteral("xl/drawings/drawing1.xml"));
    QVERIFY(back.value(QStringLiteral("relType")).toString().endsWith(QLatin1String("/relationships/drawing")));
    QCOMPARE(back.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/vnd.openxmlformats-officedocument.drawing+xml"));
    QVERIFY(back.value(QStringLiteral("inPackage")).toBool());
    const QJsonArray shapes = back.value(QStringLiteral("shapes")).toArray();
    // Two lines, two shapes: the rectangle must not become a third, since the border of the cell
    // stands for it.
    QCOMPARE(shapes.size(), 2);
    for (const QJsonValue &v : shapes) {
        const QJsonObject s = v.toObject();
        QCOMPARE(s.value(QStringLiteral("anchor")).toString(), QStringLiteral("twoCellAnchor"));
        QCOMPARE(s.value(QStringLiteral("element")).toString(), QStringLiteral("sp"));
        QCOMPARE(s.value(QStringLiteral("geometry")).toString(), QStringLiteral("line"));
    }
    // The upright line runs down the name's cell, from its top to its bottom; the slanted one
    // from the left edge to the right one.
    const bool uprightFirst = shapes[0].toObject().value(QStringLiteral("width")).toInt() == 18000;
    const QJsonObject upright = shapes[uprightFirst ? 0 : 1].toObject(), slanted = shapes[uprightFirst ? 1 : 0].toObject();
    QCOMPARE(upright.value(QStringLiteral("width")).toInt(), 18000); // 0.5 mm
    // An anchor point lists the column, the offset in it, the row and the offset in that, with
    // columns and rows counted from 0.
    const QJsonArray upFrom = upright.value(QStringLiteral("from")).toArray();
    const QJsonArray upTo = upright.value(QStringLiteral("to")).toArray();
    // The same column and the same offset at both ends make the line upright.
    QCOMPARE(upFrom[0].toInt(), upTo[0].toInt());
    QCOMPARE(upFrom[1].toInt(), upTo[1].toInt());
    QVERIFY(upFrom[1].toInt() > 0 || upFrom[0].toInt() > 0);
    QCOMPARE(upFrom[2].toInt(), 0);
    // Row 1 is the second row, and its top is the bottom of the first: the line ends exactly where
    // the name's cell does.
    QCOMPARE(upTo[2].toInt(), 1);
    const QJsonArray slantFrom = slanted.value(QStringLiteral("from")).toArray();
    const QJsonArray slantTo = slanted.value(QStringLiteral("to")).toArray();
    QCOMPARE(slantFrom[0].toInt(), 0);
    QVERIFY(slantTo[0].toInt() > slantFrom[0].toInt());
    // The slanted line has to end lower than it starts as well as further right, or it would have
    // come out level.
    QVERIFY(slantTo[2].toInt() > slantFrom[2].toInt());
    // The frame is the thick border of the text it encloses.
    const QJsonObject cells = back.value(QStringLiteral("cells")).toObject();
    // The cell is found by its text, because the row it lands in depends on how the gaps between
    // the objects are split into rows.
    QString framed;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("value")).toString() == QStringLiteral("Қорытынды"))
            framed = it.key();
    QVERIFY(!framed.isEmpty());
    const QJsonObject f = cells.value(framed).toObject();
    for (const char *side : {"left", "top", "bottom"})
        QCOMPARE(f.value(QLatin1String(side)).toString(), QStringLiteral("thick"));
}

// Printed, each page of the report starts a page of its own with its first line, so the
// second page does not open with the margins left over from the first.
void TestReportEngine::xlsxBreaksBeforeEachPage()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(3);
    const PreparedReport r = prepare(templateXml(dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")), QStringLiteral(R"(startNewPage="1")"))),
                                     &data);
    QCOMPARE(r.pages.size(), 3);
    const QString file = dir.filePath(QStringLiteral("pages.xlsx"));
    ReportExport::Xlsx(r, file);
    const QJsonObject sheet = pycheck::readBack(file).value(QStringLiteral("Sheet1")).toObject();
    const QJsonObject cells = sheet.value(QStringLiteral("cells")).toObject();
    QList<int> breaks, firstRows;
    for (const QJsonValue &b : sheet.value(QStringLiteral("rowBreaks")).toArray())
        breaks << b.toInt() + 1; // stored at the last row above the break
    // "Name 1" is left out, since the first page needs no break before it. What remains are the
    // rows of "Name 2" and "Name 3".
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.value().toObject().value(QStringLiteral("value")).toString() != QStringLiteral("Name 1")
            && it.value().toObject().value(QStringLiteral("value")).toString().startsWith(QStringLiteral("Name ")))
            firstRows << it.key().mid(1).toInt();
    // A JSON object keeps its keys in the order of text, where "A10" comes before "A2", so the row
    // numbers are sorted as numbers before they are compared.
    std::sort(firstRows.begin(), firstRows.end());
    QCOMPARE(breaks, firstRows);
}

void TestReportEngine::printsTheChosenPages()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(3);
    const PreparedReport r = prepare(templateXml(dataBand(10, text(QStringLiteral("[frxDBDataset1.NAME]")), QStringLiteral(R"(startNewPage="1")"))),
                                     &data);
    // Printing into a PDF needs no device and leaves a file whose pages can be read back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    // Pages are counted from 1 and both ends belong to the range: 2 to 3 prints two of the three.
    ReportExport::Print(r, printer, 2, 3);
    const QStringList pages = PdfPages(dir.filePath(QStringLiteral("printed.pdf")));
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("Name 2")));
    QVERIFY(pages[1].contains(QStringLiteral("Name 3")));
}

void TestReportEngine::failedExportLeavesNoFile()
{
    QTemporaryDir dir;
    const MemoryData data = NumberedRows(1);
    const PreparedReport r = prepare(templateXml(dataBand(10, text(QStringLiteral("x")))), &data);
    // The folder does not exist, so the file cannot be created. The export has to say so with a
    // ReportError and not return as if it had worked.
    const QString file = dir.filePath(QStringLiteral("no-such-folder/out.pdf"));
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportExport::Pdf(r, file));
    QVERIFY(!QFile::exists(file));
}

int main(int argc, char **argv)
{
    // Built before the application object and, as a local declared first, destroyed after it, so
    // it is there for the whole life of the application.
    TestEnv env;
    // The tests measure fonts, paint pages and print, which Qt allows only once an application
    // object exists.
    QApplication app(argc, argv);
    TestReportEngine t;
    // The result is the number of failed tests, so any failure makes the program's exit code
    // differ from 0.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportengine.moc"
