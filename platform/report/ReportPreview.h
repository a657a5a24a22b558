#pragma once
#include "PreparedReport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;
class ReportPageView;

// The modal preview of a prepared report: page navigation, zoom (whole page, page width,
// percent), printing through the print dialog, saving and export to PDF, JPEG, RTF and
// .xlsx. The report cannot be edited here.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    enum class Format { Pdf, Jpeg, Rtf, Xlsx };
    enum class ZoomMode { WholePage, PageWidth, Percent };

    explicit ReportPreview(PreparedReport report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport &report() const { return m_report; }
    // The document's title: the window's caption, the PDF's title and the file name offered
    // when saving.
    void setDocumentName(const QString &name);

    int pageCount() const { return int(m_report.pages.size()); }
    int currentPage() const; // 1-based; 0 without pages
    void setCurrentPage(int page);
    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    double zoomFactor() const; // 1.0 is the page at its real size

    // Writes the report in the format; throws ReportError naming the file on failure.
    // Returns the files written (JPEG writes one per page).
    QStringList exportTo(Format format, const QString &fileName);

    // The language of the preview's own captions: "Kazakh" or anything else for Russian.
    static void setInterfaceLanguage(const QString &language);
    // Tests: while set, exec() hands the preview to the hook instead of waiting for the
    // user, then closes it.
    static void setShowHook(std::function<void(ReportPreview &)> hook);

    int exec() override;

    // The actions of the toolbar.
    void printClick();
    void saveClick();
    void exportClick(Format format);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    QString tr2(const char *kazakh, const char *russian) const;
    void buildToolbar();
    void updateNavigation();
    void askAndExport(Format format, bool anyFormat);
    void applyZoomChoice(int index);

    PreparedReport m_report;
    QString m_documentName;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    QScrollArea *m_scroll;
    ReportPageView *m_view;
    QSpinBox *m_pageEdit = nullptr;
    QLabel *m_pageTotal = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QToolButton *m_first = nullptr, *m_prior = nullptr, *m_next = nullptr, *m_last = nullptr;
};
