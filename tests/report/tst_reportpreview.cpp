// The report preview as the user works it: page navigation, zoom, save and export through
// the file dialog, and the modal show replaced by a hook in tests.
#include "FileDialog.h"
#include "MemoryData.h"
#include "MsgBox.h"
#include "report/ReportEngine.h"
#include "report/ReportPreview.h"
#include "support/PdfText.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

PreparedReport pagesOf(int n)
{
    const MemoryData data = NumberedRows(n);
    ReportEngine report;
    report.LoadFromTemplate(ParseReportTemplate(
        R"(<report><page width="210" height="297"/><band type="MasterData" height="20" dataset="frxDBDataset1" startNewPage="1">
           <text left="0" top="0" width="100" height="10">[frxDBDataset1.NAME]</text></band></report>)",
        QString(), QStringLiteral("t")));
    report.setDataSet(&data);
    return report.PrepareReport();
}

QToolButton *button(ReportPreview &p, const char *name)
{
    return p.findChild<QToolButton *>(QLatin1String(name));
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
};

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
    p.resize(900, 700);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.setCurrentPage(2);
    auto *box = p.findChild<QComboBox *>(QStringLiteral("ZoomCB"));
    box->setCurrentIndex(choice);
    Q_EMIT box->activated(choice);
    QCOMPARE(int(p.zoomMode()), mode);
    // The page in view stays in view.
    QCOMPARE(p.currentPage(), 2);
    auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("PreviewScroll"));
    QWidget *view = scroll->widget();
    const int viewport = scroll->viewport()->width();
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
    FileDialog::setNextFileName(dir.filePath(name));
    if (action == QLatin1String("save"))
        p.saveClick();
    else
        p.exportClick(action == QLatin1String("jpeg") ? ReportPreview::Format::Jpeg : ReportPreview::Format::Pdf);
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
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("missing/x.pdf")));
    p.saveClick();
    QCOMPARE(MsgBox::shown().size(), 1);
    QVERIFY(MsgBox::shown().first().text.contains(QStringLiteral("x.pdf")));
}

void TestReportPreview::showHookReplacesTheModalLoop()
{
    int pages = 0;
    bool visible = false;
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

int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TestReportPreview t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportpreview.moc"
