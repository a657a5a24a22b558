#pragma once
#include "PreparedReport.h"

#include <QPageLayout>
#include <QStringList>

class QPrinter;

// Output of a prepared report. Each export writes its file through a temporary file and
// renames it at the end, so a failed export leaves no half-written file; failures throw
// ReportError naming the file.
namespace ReportExport {

// PDF with vector text and the fonts embedded.
void Pdf(const PreparedReport &report, const QString &fileName, const QString &title = QString());
// One JPEG picture per page: the file name itself for a single page, otherwise
// "<name>_<page>.jpg" beside it. Returns the files written.
QStringList Jpeg(const PreparedReport &report, const QString &fileName, int dpi = 150, int quality = 90);
// RTF with every object in a frame at its place on its page.
void Rtf(const PreparedReport &report, const QString &fileName);
// An .xlsx workbook: the texts on a grid of cells with the lines and frames as their borders
// (or as shapes over them), pages one after another; the title names the sheet and heads
// each printed page.
void Xlsx(const PreparedReport &report, const QString &fileName, const QString &title = QString());
// Prints pages fromPage..toPage (1-based; 0 and 0 for all) on a printer set up by the caller.
void Print(const PreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0);

// The paper of a report's pages, without margins: what the PDF writer and the printer are set to.
QPageLayout PageLayout(const PreparedReport &report);

// The file names JPEG export writes for a report of pageCount pages.
QStringList JpegFileNames(const QString &fileName, int pageCount);

} // namespace ReportExport
