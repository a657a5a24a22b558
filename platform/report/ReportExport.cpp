/*
 * Draws the pages of a prepared report onto a PDF, JPEG pictures or a printer. The three routes
 * share DrawPreparedPage and differ in the device and in the scale they hand it, which is always
 * the device's dots per inch divided by 25.4, so dots per millimetre. A file takes its final name
 * only in commit, after the painter on it has ended.
 */
#include "ReportExport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace ReportExport {

namespace {

// An exception thrown before this call destroys the QSaveFile uncommitted, which discards the
// temporary file and leaves an older file of that name as it was.
void commit(QSaveFile &file)
{
    if (!file.commit())
        throw ReportError::inFile(file.fileName(), file.errorString());
}

} // namespace

QPageLayout PageLayout(const PreparedReport &report)
{
    // QPageLayout turns the paper itself for landscape, so it wants the upright size. A landscape
    // report of 297 x 210 mm is passed as 210 x 297 and comes out 297 wide again.
    const QSizeF paper = report.landscape ? report.pageSize.transposed() : report.pageSize;
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter), report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void Pdf(const PreparedReport &report, const QString &fileName, const QString &title)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError::inFile(fileName, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        // The layout has to be set before the painter begins, because beginning opens the first
        // page.
        writer.setPageLayout(PageLayout(report));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Ostrel"));
        QPainter p;
        if (!p.begin(&writer))
            throw ReportError::inFile(fileName, QStringLiteral("the PDF cannot be started"));
        const double s = writer.resolution() / 25.4;
        for (int i = 0; i < report.pages.size(); ++i) {
            // The first page is already open after begin, so a new one is asked for only from the
            // second on.
            if (i > 0)
                writer.newPage();
            DrawPreparedPage(p, report.pages[i], s);
        }
        // Ending the painter writes the rest of the PDF, so it must happen while the file is still
        // open.
        p.end();
    }
    commit(file);
}

QStringList JpegFileNames(const QString &fileName, int pageCount)
{
    // A count of 0 gives the plain name too; Jpeg deals with that case at its end.
    if (pageCount <= 1)
        return {fileName};
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix().isEmpty() ? QStringLiteral("jpg") : fi.suffix();
    QStringList names;
    // The base name runs to the last dot: "a.b.jpg" with two pages gives "a.b_1.jpg" and
    // "a.b_2.jpg".
    for (int i = 1; i <= pageCount; ++i)
        names << fi.dir().filePath(QStringLiteral("%1_%2.%3").arg(fi.completeBaseName()).arg(i).arg(suffix));
    return names;
}

QStringList Jpeg(const PreparedReport &report, const QString &fileName, int dpi, int quality)
{
    const QStringList names = JpegFileNames(fileName, int(report.pages.size()));
    const double s = dpi / 25.4;
    // At 150 dpi a page of 210 x 297 mm becomes 1240 x 1754 pixels.
    const QSize size(qRound(report.pageSize.width() * s), qRound(report.pageSize.height() * s));
    for (int i = 0; i < report.pages.size(); ++i) {
        QImage img(size, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        // A new QImage holds undefined pixels, so the paper is painted first.
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&img);
            DrawPreparedPage(p, report.pages[i], s);
        }
        // Each page is committed by itself, so a failure on page 3 leaves pages 1 and 2 on disk.
        QSaveFile file(names[i]);
        if (!file.open(QIODevice::WriteOnly))
            throw ReportError::inFile(names[i], file.errorString());
        if (!img.save(&file, "JPEG", quality))
            throw ReportError::inFile(names[i], QStringLiteral("the picture cannot be written"));
        commit(file);
    }
    return report.pages.isEmpty() ? QStringList() : names;
}

void Print(const PreparedReport &report, QPrinter &printer, int fromPage, int toPage)
{
    if (report.pages.isEmpty())
        return;
    const int first = fromPage > 0 ? fromPage : 1;
    // With 5 pages, 3 and 0 print pages 3 to 5, and 2 and 9 print pages 2 to 5.
    const int last = toPage > 0 ? std::min<int>(toPage, int(report.pages.size())) : int(report.pages.size());
    // Full page puts the origin at the corner of the paper instead of the printable area, which
    // the page coordinates count from.
    printer.setFullPage(true);
    printer.setPageLayout(PageLayout(report));
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(QStringLiteral("%1: the printer cannot be started").arg(printer.printerName()));
    const double s = printer.resolution() / 25.4;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        DrawPreparedPage(p, report.pages[i - 1], s);
    }
    p.end();
}

} // namespace ReportExport
