// The report preview as the user works it: page navigation, zoom, save and export through
// the file dialog, and the modal show replaced by a hook in tests.
#include "FileDialog.h"
#include "MemoryData.h"
#include "MsgBox.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "support/FocusLook.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPrintDialog>
#include <QScrollBar>
#include <QTimer>
#include <QPaintEngine>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

// Makes a report of exactly n pages. The band starts a new page for each row, so the number of
// rows is the number of pages: NumberedRows(5) gives the five pages that navigation() counts.
PreparedReport pagesOf(int n)
{
    const MemoryData data = NumberedRows(n);
    ReportEngine report;
    report.LoadFromTemplate(ParseReportTemplate(
        R"(<report><page width="210" height="297"/><band type="MasterData" height="20" dataset="frxDBDataset1" startNewPage="1">
           <text left="0" top="0" width="100" height="10">[frxDBDataset1.NAME]</text></band></report>)",
        QString(), QStringLiteral("t")));
    // The engine is given the address of a local, so the rows must still exist when
    // PrepareReport() runs. Only the prepared pages leave the function.
    report.setDataSet(&data);
    return report.PrepareReport();
}

// The name is the button's objectName. An unknown name gives null, and the callers use the result
// directly, so a button renamed in the preview must be renamed here too.
QToolButton *button(ReportPreview &p, const char *name)
{
    return p.findChild<QToolButton *>(QLatin1String(name));
}

// A device of a given resolution that records where each run of text is drawn.
class TextRecorder : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QPointF at; // device pixels
    };

    explicit TextRecorder(int dpi) : m_dpi(dpi) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QVector<Run> runs() const { return m_engine.runs; }

protected:
    // QPainter and the font code ask here how many pixels an inch has, and turn point sizes into
    // pixels by the answer. The sheet is 20000 pixels each way whatever the resolution, so its
    // size in millimetres follows from it: at 1200 dpi it is int(423.3) = 423.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 20000;
        case PdmWidthMM:
        case PdmHeightMM:
            return int(20000 * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale, so the ratio comes out as 1.0, in agreement
        // with the case above.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating any of them, so text arrives at
        // drawTextItem() as text and transforms are left to this engine.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // The transform is copied only when it is marked as changed. Between changes the last one
        // stays in force for the texts that follow.
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        // Pictures, polygons and paths are swallowed: only the texts are compared.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath &) override {}
        // The point comes in the painter's own coordinates. Mapping it makes it device pixels,
        // whether the drawing code scaled the painter or the numbers it passed.
        void drawTextItem(const QPointF &p, const QTextItem &item) override { runs.push_back({item.text(), transform.map(p)}); }
        Type type() const override { return QPaintEngine::User; }

        QTransform transform;
        QVector<Run> runs;
    };

    int m_dpi;
    // Mutable because paintEngine() is const in QPaintDevice yet has to hand out an engine that
    // can be written to.
    mutable Engine m_engine;
};

// The runs of text of a page drawn at pxPerMm on a device of the resolution, in page
// millimetres.
QVector<TextRecorder::Run> textRuns(const PreparedPage &page, int dpi, double pxPerMm)
{
    // Resolution and scale are separate on purpose of the comparison: a screen stays at 96 dpi
    // (about 3.78 px/mm) while the zoom draws it at 2 or 4 px/mm. A text sized by the resolution
    // alone would then land elsewhere.
    TextRecorder device(dpi);
    QPainter p(&device);
    DrawPreparedPage(p, page, pxPerMm);
    // Painting ends before the runs are read, and the device is declared before the painter so
    // that it outlives it.
    p.end();
    QVector<TextRecorder::Run> runs = device.runs();
    // Dividing by the scale makes drawings of different zoom comparable: 20 px at 2 px/mm and 40
    // px at 4 px/mm are both 10 mm.
    for (TextRecorder::Run &r : runs)
        r.at /= pxPerMm;
    return runs;
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void navigation();
    void zoom_data();
    void zoom();
    void saveAndExport_data();
    void saveAndExport();
    void cancelledDialogWritesNothing();
    void showHookReplacesTheModalLoop();
    void everyZoomBreaksLinesAsThePdf();
    void titleNamesTheDocument();
    void keyboard();
};

// Qt Test calls this after each test function and each data row, failed ones too. The hook is
// static and its lambdas hold references to a test's locals, so it must not outlive that test. The
// shown messages are shared as well, and tests count them from zero.
void TestReportPreview::cleanup()
{
    ReportPreview::setShowHook(nullptr);
    MsgBox::clearShown();
}

void TestReportPreview::navigation()
{
    ReportPreview p(pagesOf(5));
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(p.pageCount(), 5);
    QCOMPARE(p.currentPage(), 1);
    QVERIFY(!button(p, "PriorB")->isEnabled());
    button(p, "NextB")->click();
    QCOMPARE(p.currentPage(), 2);
    button(p, "LastB")->click();
    QCOMPARE(p.currentPage(), 5);
    QVERIFY(!button(p, "NextB")->isEnabled());
    // The page box and the page are tied both ways: a button's move shows in the box, and a value
    // set in the box moves the page.
    QCOMPARE(p.findChild<QSpinBox *>(QStringLiteral("PageE"))->value(), 5);
    p.findChild<QSpinBox *>(QStringLiteral("PageE"))->setValue(3);
    QCOMPARE(p.currentPage(), 3);
    button(p, "PriorB")->click();
    QCOMPARE(p.currentPage(), 2);
    button(p, "FirstB")->click();
    QCOMPARE(p.currentPage(), 1);
    // Beyond the ends the page stays at the end.
    p.setCurrentPage(9);
    QCOMPARE(p.currentPage(), 5);
}

// The choice is an index into the entries of ZoomCB, so adding or reordering entries there means
// changing these rows. The first two fit the page to the window and have no fixed factor.
void TestReportPreview::zoom_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("factor"); // 0: depends on the window
    QTest::newRow("whole page") << 0 << int(ReportPreview::ZoomMode::WholePage) << 0.0;
    QTest::newRow("page width") << 1 << int(ReportPreview::ZoomMode::PageWidth) << 0.0;
    QTest::newRow("50 %") << 3 << int(ReportPreview::ZoomMode::Percent) << 0.5;
    QTest::newRow("150 %") << 6 << int(ReportPreview::ZoomMode::Percent) << 1.5;
}

void TestReportPreview::zoom()
{
    QFETCH(int, choice);
    QFETCH(int, mode);
    QFETCH(double, factor);
    ReportPreview p(pagesOf(3));
    // The fitted zooms depend on the window, so its size is set before it is shown and measured.
    p.resize(900, 700);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // The middle page of three is the telling one: on page 1 a view that merely jumped back to the
    // top would pass as well.
    p.setCurrentPage(2);
    auto *box = p.findChild<QComboBox *>(QStringLiteral("ZoomCB"));
    box->setCurrentIndex(choice);
    // QComboBox emits activated() only when the user picks an entry, not for setCurrentIndex(), so
    // the test emits it itself.
    Q_EMIT box->activated(choice);
    QCOMPARE(int(p.zoomMode()), mode);
    // The page in view stays in view.
    QCOMPARE(p.currentPage(), 2);
    auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("PreviewScroll"));
    QWidget *view = scroll->widget();
    const int viewport = scroll->viewport()->width();
    // A percentage is compared with the factor itself. Page width must fill the viewport to within
    // 4 pixels without exceeding it: for a viewport of 880 the view may be 876 to 880 wide. For
    // the whole page, a third of the view's height stands for one of the three pages.
    if (factor > 0)
        QVERIFY(qAbs(p.zoomFactor() - factor) < 0.01);
    else if (mode == int(ReportPreview::ZoomMode::PageWidth))
        QVERIFY(view->width() <= viewport && view->width() >= viewport - 4);
    else // the whole page: a page is no higher than the view
        QVERIFY(view->height() / 3 <= scroll->viewport()->height());
}

void TestReportPreview::saveAndExport_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("save as PDF") << QStringLiteral("save") << QStringLiteral("a.pdf") << QStringList{QStringLiteral("a.pdf")};
    QTest::newRow("save without extension") << QStringLiteral("save") << QStringLiteral("b") << QStringList{QStringLiteral("b.pdf")};
    QTest::newRow("save as RTF") << QStringLiteral("save") << QStringLiteral("c.rtf") << QStringList{QStringLiteral("c.rtf")};
    QTest::newRow("export JPEG") << QStringLiteral("jpeg") << QStringLiteral("d.jpg")
                                 << QStringList{QStringLiteral("d_1.jpg"), QStringLiteral("d_2.jpg")};
    QTest::newRow("export PDF keeps its format") << QStringLiteral("pdf") << QStringLiteral("e.rtf") << QStringList{QStringLiteral("e.rtf.pdf")};
}

void TestReportPreview::saveAndExport()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    ReportPreview p(pagesOf(2));
    // The answer has to be set before the click, because the dialog is asked for its file within
    // the click.
    FileDialog::setNextFileName(dir.filePath(name));
    if (action == QLatin1String("save"))
        p.saveClick();
    else
        p.exportClick(action == QLatin1String("jpeg") ? ReportPreview::Format::Jpeg : ReportPreview::Format::Pdf);
    // The names are sorted, so d_1.jpg comes before d_2.jpg, and the whole list is compared, so a
    // stray extra file fails the test too.
    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files, written);
    if (written.first().endsWith(QLatin1String(".pdf")))
        QCOMPARE(PdfPages(dir.filePath(written.first())).size(), 2);
    QVERIFY(MsgBox::shown().isEmpty());
}

void TestReportPreview::cancelledDialogWritesNothing()
{
    QTemporaryDir dir;
    ReportPreview p(pagesOf(1));
    FileDialog::setNextFileName(QString());
    p.saveClick();
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // A file that cannot be written is said, naming it.
    MsgBox::setAutoAnswer(true);
    // The temporary directory is new and has no "missing" folder in it, so the file cannot be
    // created there.
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("missing/x.pdf")));
    p.saveClick();
    QCOMPARE(MsgBox::shown().size(), 1);
    QVERIFY(MsgBox::shown().first().text.contains(QStringLiteral("x.pdf")));
}

void TestReportPreview::showHookReplacesTheModalLoop()
{
    int pages = 0;
    bool visible = false;
    // The hook runs inside exec(), while the window is up. It only takes notes in the locals,
    // which are checked once exec() has returned and the window is hidden again.
    ReportPreview::setShowHook([&](ReportPreview &p) {
        pages = p.pageCount();
        visible = p.isVisible();
    });
    ReportPreview p(pagesOf(4));
    QCOMPARE(p.exec(), int(QDialog::Accepted));
    QCOMPARE(pages, 4);
    QVERIFY(visible);
    QVERIFY(!p.isVisible());
}

// The statement's summary and a table row of long texts, drawn on a screen at the zooms a
// window's page width gives, break their lines in the same places, at the same heights, as in
// the PDF.
void TestReportPreview::everyZoomBreaksLinesAsThePdf()
{
    // Names and values are paired by position, so a field added here needs its value at the same
    // place in the row below.
    const QStringList fields = {QStringLiteral("LASTNAME"), QStringLiteral("FIRSTNAME"), QStringLiteral("LEVELCODE"),
                                QStringLiteral("LEVELNAMEKAZ"), QStringLiteral("PROCESSDATE"), QStringLiteral("MAKETNUM"),
                                QStringLiteral("BALL1"), QStringLiteral("BALLPRO1"), QStringLiteral("BALL2"),
                                QStringLiteral("BALLPRO2"), QStringLiteral("BALL3"), QStringLiteral("BALLPRO3"),
                                QStringLiteral("BALLALL"), QStringLiteral("RECOMENDKAZ")};
    const MemoryData data(fields, {{QStringLiteral("Нұрмұхамбетова-Сағындықова"), QStringLiteral("Әлия Серікқызы"),
                                    QStringLiteral("A1"), QStringLiteral("Қарапайым"), QDate(2024, 12, 13),
                                    QStringLiteral("Қазақ тілі, 1-нұсқа"), 25, QStringLiteral("83.33%"), 60,
                                    QStringLiteral("85.71%"), 41, QStringLiteral("82.00%"), 126,
                                    QStringLiteral("Ұсынылған нәтижелерінің талдауы: 120-134 – ортадан жоғары (B2)")}});
    ReportEngine report;
    QVERIFY2(report.LoadFromFile(TestEnv::buildDir() + QStringLiteral("/Results.fr3")), qPrintable(report.lastError()));
    report.setDataSet(&data);
    const PreparedReport r = report.PrepareReport();
    QCOMPARE(r.pages.size(), 1);
    // The drawing at 1200 dpi and 1200 / 25.4, about 47.24 px/mm, is the reference that every zoom
    // is held against.
    const QVector<TextRecorder::Run> pdf = textRuns(r.pages[0], 1200, 1200 / 25.4);
    QVERIFY(!pdf.isEmpty());
    // For a page 210 mm wide these scales run from 420 px to about 840 px.
    for (double s = 2.0; s <= 4.0; s += 0.05) {
        const QVector<TextRecorder::Run> screen = textRuns(r.pages[0], 96, s);
        QStringList screenTexts, pdfTexts;
        for (const TextRecorder::Run &run : screen)
            screenTexts << run.text;
        for (const TextRecorder::Run &run : pdf)
            pdfTexts << run.text;
        // The texts are compared first: equal lists have equal lengths, which lets the loop below
        // use one index for both.
        QVERIFY2(screenTexts == pdfTexts, qPrintable(QStringLiteral("%1 px/mm: %2\nPDF: %3").arg(s).arg(screenTexts.join(QLatin1Char('|')), pdfTexts.join(QLatin1Char('|')))));
        // The offsets across and down are added: 0.02 and 0.02 mm pass, 0.03 and 0.03 do not. At 2
        // px/mm the limit is a tenth of a pixel, so text rounded to whole pixels would be noticed.
        for (int i = 0; i < screen.size(); ++i)
            QVERIFY2((screen[i].at - pdf[i].at).manhattanLength() < 0.05,
                     qPrintable(QStringLiteral("%1 px/mm: \"%2\" at %3,%4 mm, in the PDF at %5,%6")
                                    .arg(s).arg(screen[i].text).arg(screen[i].at.x()).arg(screen[i].at.y()).arg(pdf[i].at.x()).arg(pdf[i].at.y())));
    }
}

// The document's title is the window's caption, the PDF's title and the name offered to save.
void TestReportPreview::titleNamesTheDocument()
{
    QTemporaryDir dir;
    const QString title = QStringLiteral("Тестілеу нәтижелері туралы анықтама");
    QString caption;
    // ShowReport() keeps its preview to itself, so the hook is where the test gets hold of it. The
    // PDF is written there, while the window exists, and read afterwards.
    ReportPreview::setShowHook([&](ReportPreview &p) {
        caption = p.windowTitle();
        p.exportTo(ReportPreview::Format::Pdf, dir.filePath(QStringLiteral("shown.pdf")));
    });
    const MemoryData data = NumberedRows(1);
    ReportEngine report;
    report.LoadFromTemplate(ParseReportTemplate(
        R"(<report><page width="210" height="297"/><band type="MasterData" height="20" dataset="frxDBDataset1">
           <text left="0" top="0" width="100" height="10">[frxDBDataset1.NAME]</text></band></report>)",
        QString(), QStringLiteral("t")));
    report.setDataSet(&data);
    report.ShowReport(nullptr, title);
    QCOMPARE(caption, title);
    QCOMPARE(PdfTitle(dir.filePath(QStringLiteral("shown.pdf"))), title);

    // Saving offers the title as the file's name, with what a file name cannot hold replaced.
    ReportPreview p(pagesOf(1));
    // The colon and the slash each become one underscore, while the space stays: "Тізім: 1/2" is
    // offered as "Тізім_ 1_2.pdf".
    p.setDocumentName(QStringLiteral("Тізім: 1/2"));
    FileDialog::setNextFileName(QString());
    p.saveClick();
    QCOMPARE(QFileInfo(FileDialog::lastSuggestedName()).fileName(), QStringLiteral("Тізім_ 1_2.pdf"));
}

// The preview from the keyboard: it opens with its first button focused and marked; Tab
// goes round its controls, each showing its focus (the page view by a frame); Enter presses
// the focused button as Space does; the page view scrolls with the Page keys.
void TestReportPreview::keyboard()
{
    QTemporaryDir dir;
    QStringList stops, unseen;
    bool printDialog = false, exportMenu = false;
    int pageAfterLast = 0;
    QStringList written;
    int scrolled = -1;
    ReportPreview::setShowHook([&](ReportPreview &p) {
        // A failed check in here leaves only the lambda, not the test. The locals then keep their
        // starting values, and the checks after exec() still run.
        QVERIFY(QTest::qWaitForWindowActive(&p));
        // Focus can arrive a little after the window is active, so it is waited for.
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("PrintB"));
        QWidget *start = QApplication::focusWidget();
        // The names are gathered until Tab comes back to the start. The limit of 30 ends the walk
        // if the focus never returns there.
        do {
            QWidget *w = QApplication::focusWidget();
            stops << w->objectName();
            if (!ShowsFocus(w))
                unseen << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
        } while (QApplication::focusWidget() != start && stops.size() < 30);

        // Enter on "Print" opens the print dialog; on "Export" its menu.
        QTimer::singleShot(0, &p, [&] {
            if (auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                printDialog = true;
                d->reject();
            }
        });
        // The key press does not return while the print dialog is open, so the timer is set
        // beforehand and fires in the dialog's own event loop, where it closes it. Without a
        // dialog it finds nothing to close and printDialog stays false.
        QTest::keyClick(button(p, "PrintB"), Qt::Key_Return);
        QTimer::singleShot(0, &p, [&] {
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                exportMenu = m->objectName() == QLatin1String("ExportMenu");
                m->close();
            }
        });
        // The same arrangement as for printing, but a menu is a popup and not a modal window, so
        // it is looked up by activePopupWidget().
        QTest::keyClick(button(p, "ExportB"), Qt::Key_Return);
        FileDialog::setNextFileName(dir.filePath(QStringLiteral("k.pdf")));
        QTest::keyClick(button(p, "SaveB"), Qt::Key_Return);
        written = QDir(dir.path()).entryList(QDir::Files);
        button(p, "LastB")->setFocus(Qt::TabFocusReason);
        // The Enter of the number pad is a key of its own in Qt, apart from Key_Return, so it is
        // tried separately.
        QTest::keyClick(button(p, "LastB"), Qt::Key_Enter, Qt::KeypadModifier);
        pageAfterLast = p.currentPage();

        auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("PreviewScroll"));
        // Back to the first page, because on the last one there might be nothing left to scroll.
        p.setCurrentPage(1);
        scroll->setFocus(Qt::TabFocusReason);
        QTest::keyClick(scroll, Qt::Key_PageDown);
        scrolled = scroll->verticalScrollBar()->value();
    });
    ReportPreview p(pagesOf(3));
    p.exec();
    // PriorB is missing from the round because it is disabled on page 1, as navigation() checks,
    // and Tab passes over disabled widgets.
    QCOMPARE(stops, (QStringList{"PrintB", "SaveB", "ExportB", "PageE", "NextB", "LastB", "ZoomCB", "CloseB",
                                 "PreviewScroll"}));
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
    QVERIFY(printDialog);
    QVERIFY(exportMenu);
    QCOMPARE(written, QStringList{QStringLiteral("k.pdf")});
    QCOMPARE(pageAfterLast, 3);
    QVERIFY(scrolled > 0);
}

// Written out instead of QTEST_MAIN so that the test environment is set up before the application
// and taken down after it.
int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TestReportPreview t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportpreview.moc"

