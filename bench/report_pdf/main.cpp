// Renders the shipped statement template over 5 000 journal rows and exports it to PDF, and
// writes the same texts and frames with a bare QPainter loop into the same kind of PDF
// writer. Prints the median time per page of each and their ratio (goal: at most 2).
// The writer's own start-up (an empty document) is measured alone and subtracted.
// Usage: bench_report_pdf [Results.fr3] [runs] [rows]
//        (default: the build folder's template, 5 runs, 5 000 rows)
#include "report/ReportEngine.h"
#include "report/ReportExport.h"
#include "BenchStats.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Journal rows in memory, with the fields of the journal view.
class JournalRows : public ReportData
{
public:
    // Each value is computed from the row index, so the same row count gives the same statement on
    // every run and the timings stay comparable.
    explicit JournalRows(int n)
    {
        // The order here is a contract: a name's position is the column that value() reads, so the
        // initialiser of each row below must list its values in the same order.
        m_fields = QStringList{QStringLiteral("LASTNAME"), QStringLiteral("FIRSTNAME"), QStringLiteral("LEVELCODE"),
                               QStringLiteral("LEVELNAMEKAZ"), QStringLiteral("PROCESSDATE"), QStringLiteral("MAKETNUM"),
                               QStringLiteral("BALL1"), QStringLiteral("BALLPRO1"), QStringLiteral("BALL2"), QStringLiteral("BALLPRO2"),
                               QStringLiteral("BALL3"), QStringLiteral("BALLPRO3"), QStringLiteral("BALLALL"), QStringLiteral("RECOMENDKAZ")};
        const QStringList last{QStringLiteral("Жұмабаева"), QStringLiteral("Иванов"), QStringLiteral("Әбілқасымов"), QStringLiteral("Серікбаев")};
        // The first name advances once per four rows, so the pairs repeat only after 16: row 4 is
        // last[0] with first[1], row 5 last[1] with first[1].
        const QStringList first{QStringLiteral("Алия"), QStringLiteral("Пётр"), QStringLiteral("Нұрлан"), QStringLiteral("Гүлнұр")};
        const QDateTime start(QDate(2026, 1, 1), QTime(9, 0));
        for (int i = 0; i < n; ++i) {
            // The remainders run to 30, 70 and 50, the same maxima the percentages divide by, so
            // none exceeds 100%.
            const int b1 = i % 31, b2 = i % 71, b3 = i % 51;
            // Row 100 gets 7, 29 and 49 points: 23.33% for the first, a sum of 85, below 105 and
            // so the A2 text, test number 2, and a time 60 000 s after the start.
            m_rows.push_back({last[i % 4], first[(i / 4) % 4], QStringLiteral("B1"), QStringLiteral("Орта"), start.addSecs(i * 600),
                              QStringLiteral("Сертификаттық тест - %1").arg(i % 9 + 1), b1,
                              QStringLiteral("%1%").arg(b1 * 100.0 / 30, 0, 'f', 2), b2, QStringLiteral("%1%").arg(b2 * 100.0 / 70, 0, 'f', 2),
                              b3, QStringLiteral("%1%").arg(b3 * 100.0 / 50, 0, 'f', 2), b1 + b2 + b3,
                              b1 + b2 + b3 >= 105 ? QStringLiteral("B1 орта") : QStringLiteral("A2 базалық")});
        }
    }
    QString userName() const override { return QStringLiteral("frxDBDataset1"); }
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // The row must be in range, as it is indexed directly; a field of -1 from fieldIndex() gives
    // an invalid QVariant instead.
    QVariant value(int row, int field) const override { return m_rows[row].value(field); }

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
};

// The same texts and frames, drawn by hand: fonts set directly, no layout, no expressions.
void bareLoop(const PreparedReport &r, const QString &file, int pages)
{
    QPdfWriter writer(file);
    writer.setResolution(1200);
    // Set before the painter starts, because starting it opens the first page with the layout then
    // in force.
    writer.setPageLayout(ReportExport::PageLayout(r));
    // Declared after the writer and so destroyed first, which finishes the PDF before the function
    // returns; the caller's timing includes that.
    QPainter p(&writer);
    // Converts millimetres to device units at 1200 dpi, about 47.24 per mm, so a 10 mm width
    // becomes about 472.
    const double s = 1200 / 25.4;
    for (int i = 0; i < pages; ++i) {
        // The writer already has its first page, so a break here for i = 0 would leave a blank
        // sheet in front.
        if (i > 0)
            writer.newPage();
        for (const PreparedItem &it : r.pages[i].items) {
            const QRectF rect(it.rect.x() * s, it.rect.y() * s, it.rect.width() * s, it.rect.height() * s);
            if (it.fill.isValid())
                p.fillRect(rect, it.fill);
            if (it.kind == ReportObjectKind::Line) {
                p.setPen(QPen(it.color, it.lineWidth * s));
                p.drawLine(rect.topLeft(), rect.bottomRight());
                continue;
            }
            QFont f(it.font.family);
            f.setPointSizeF(it.font.size);
            f.setBold(it.font.bold);
            p.setFont(f);
            p.setPen(it.color);
            // The text is inset by 1 mm at the sides and 0.5 mm at top and bottom, while fill and
            // frame use the full rectangle.
            p.drawText(rect.adjusted(s, 0.5 * s, -s, -0.5 * s), it.align | Qt::TextWordWrap, it.text);
            if (!it.frame.isEmpty()) {
                p.setPen(QPen(it.color, it.lineWidth * s));
                p.drawRect(rect);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString templateFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath() + QStringLiteral("/Results.fr3");
    // atoi gives 0 for text that is no number, so such an argument means one run, not the default
    // five.
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int rows = argc > 3 ? std::max(1, atoi(argv[3])) : 5000;

    ReportEngine report;
    if (!report.LoadFromFile(templateFile)) {
        std::fprintf(stderr, "%s\n", qPrintable(report.lastError()));
        return 1;
    }
    const JournalRows data(rows);
    // Passed by address, so the rows must stay alive for every PrepareReport() call below.
    report.setDataSet(&data);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));

    const PreparedReport prepared = report.PrepareReport(); // also warms the font caches
    const int pages = int(prepared.pages.size());
    std::vector<double> engine, bare, startup, render;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // With zero pages the loop body never runs, leaving only opening and closing the writer.
        bareLoop(prepared, file, 0);
        startup.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        const PreparedReport r = report.PrepareReport();
        // The timer is read but not restarted, so the engine figure below covers rendering plus
        // export.
        render.push_back(t.nsecsElapsed() / 1e6);
        ReportExport::Pdf(r, file);
        engine.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        bareLoop(prepared, file, pages);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const double up = Median(startup);
    // With 5 ms of start-up, 300 pages and medians of 905 and 605 ms, this gives 3.00 and 2.00 ms
    // per page, a ratio of 1.50.
    const double ours = (Median(engine) - up) / pages;
    const double theirs = (Median(bare) - up) / pages;
    std::printf("statement: %d rows, %d pages, median of %d runs, writer start-up %.1f ms subtracted\n", rows, pages, runs, up);
    std::printf("  report engine (render %.0f ms + PDF export): %.2f ms per page\n", Median(render), ours);
    std::printf("  bare QPainter loop, same texts and frames:   %.2f ms per page\n", theirs);
    std::printf("  ratio: %.2f (goal: at most 2)\n", ours / theirs);

    // For scale: the same statement as a spreadsheet, once.
    QElapsedTimer t;
    t.start();
    // Works from the pages prepared before the runs, so this time contains no rendering.
    ReportExport::Xlsx(prepared, dir.filePath(QStringLiteral("out.xlsx")));
    std::printf("  .xlsx export of the same pages: %.0f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
