/*
 * Shows a prepared report in a dialog with a toolbar for moving, zooming, printing and saving. The
 * vertical scroll bar holds the current page: currentPage derives it from there, setCurrentPage
 * moves the bar, and updateNavigation copies the result to the toolbar. Saving and exporting meet
 * in askAndExport, which picks name and format and calls exportTo; a ReportError from there or
 * from printing ends in a message box. The toolbar captions are chosen while the widgets are
 * built, so the language has to be set before the dialog is constructed.
 */
#include "ReportPreview.h"

#include "FileDialog.h"
#include "KeyboardAccess.h"
#include "MsgBox.h"
#include "ReportExport.h"
#include "ReportPageView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Shared by all previews. A later change does not reach button captions that are already built.
QString g_language;
std::function<void(ReportPreview &)> g_showHook;

// buildToolbar lists these after the two fitting modes and applyZoomChoice counts on the same
// order.
const int kPercents[] = {25, 50, 75, 100, 150, 200};

QString suffixOf(ReportPreview::Format f)
{
    switch (f) {
    case ReportPreview::Format::Pdf: return QStringLiteral("pdf");
    case ReportPreview::Format::Jpeg: return QStringLiteral("jpg");
    case ReportPreview::Format::Rtf: return QStringLiteral("rtf");
    case ReportPreview::Format::Xlsx: return QStringLiteral("xlsx");
    }
    return QString();
}

// The format a file name's extension names, if it is one we write.
std::optional<ReportPreview::Format> formatOfSuffix(const QString &suffix)
{
    // The second spelling of the JPEG extension. The comparison is case-sensitive, so the caller
    // passes the suffix in lower case.
    if (suffix == QLatin1String("jpeg"))
        return ReportPreview::Format::Jpeg;
    for (const ReportPreview::Format f : {ReportPreview::Format::Pdf, ReportPreview::Format::Jpeg, ReportPreview::Format::Rtf,
                                          ReportPreview::Format::Xlsx})
        if (suffix == suffixOf(f))
            return f;
    return std::nullopt;
}

} // namespace

void ReportPreview::setInterfaceLanguage(const QString &language)
{
    g_language = language;
}

void ReportPreview::setShowHook(std::function<void(ReportPreview &)> hook)
{
    g_showHook = std::move(hook);
}

QString ReportPreview::tr2(const char *kazakh, const char *russian) const
{
    return QString::fromUtf8(g_language == QLatin1String("Kazakh") ? kazakh : russian);
}

ReportPreview::ReportPreview(PreparedReport report, QWidget *parent) : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("frxPreviewForm"));
    setWindowTitle(tr2("Алдын ала қарау", "Предварительный просмотр"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setModal(true);

    // The view keeps a reference, so it gets the dialog's own member; the constructor's argument
    // has been moved from by now.
    m_view = new ReportPageView(m_report);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("PreviewScroll"));
    // The scroll area takes ownership of the view and leaves its size alone, so the size set by
    // relayout decides how far one can scroll.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The page view is a Tab stop read with the arrows and the Page keys; a frame shows
    // its focus.
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    KeyboardAccess::FrameFocus(m_scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must come after the layout exists, because the toolbar adds itself to it, and before the
    // scroll area is added, so that the bar stands on top.
    buildToolbar();
    layout->addWidget(m_scroll, 1);

    // Scrolling by wheel, keys or code all arrives here, which keeps the page number in step.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateNavigation(); });
    resize(1000, 760);
    // Comes last because it needs the view, the scroll area and the zoom box. The fit is worked
    // out again once the window has its real size.
    setZoom(ZoomMode::PageWidth);
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setDocumentName(const QString &name)
{
    m_documentName = name;
    // An empty name keeps the caption the window already has.
    if (!name.isEmpty())
        setWindowTitle(name);
}

void ReportPreview::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("PreviewToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    // Buttons are placed in the order of the calls, so moving a call moves the button.
    auto button = [&](const char *name, const QString &text, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Enter presses the focused button, as Space does.
        KeyboardAccess::MakePressable(b);
        row->addWidget(b);
        return b;
    };

    QToolButton *print = button("PrintB", tr2("Басып шығару", "Печать"), QStyle::SP_DialogOkButton);
    connect(print, &QToolButton::clicked, this, &ReportPreview::printClick);
    QToolButton *save = button("SaveB", tr2("Сақтау", "Сохранить"), QStyle::SP_DialogSaveButton);
    connect(save, &QToolButton::clicked, this, &ReportPreview::saveClick);
    QToolButton *exp = button("ExportB", tr2("Экспорт", "Экспорт"), QStyle::SP_FileDialogDetailedView);
    // The button has no action of its own; a press opens the menu at once.
    exp->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(exp);
    menu->setObjectName(QStringLiteral("ExportMenu"));
    menu->addAction(tr2("PDF құжаты...", "Документ PDF..."), this, [this] { exportClick(Format::Pdf); });
    menu->addAction(tr2("JPEG суреттері...", "Рисунки JPEG..."), this, [this] { exportClick(Format::Jpeg); });
    menu->addAction(tr2("RTF құжаты...", "Документ RTF..."), this, [this] { exportClick(Format::Rtf); });
    menu->addAction(tr2("Excel кестесі (.xlsx)...", "Таблица Excel (.xlsx)..."), this, [this] { exportClick(Format::Xlsx); });
    exp->setMenu(menu);
    row->addSpacing(16);

    m_first = button("FirstB", tr2("Бірінші бет", "Первая страница"), QStyle::SP_MediaSkipBackward);
    m_prior = button("PriorB", tr2("Алдыңғы бет", "Предыдущая страница"), QStyle::SP_MediaSeekBackward);
    for (QToolButton *b : {m_first, m_prior})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pageEdit = new QSpinBox;
    m_pageEdit->setObjectName(QStringLiteral("PageE"));
    // Without pages the range is still 1 to 1, and updateNavigation disables the box.
    m_pageEdit->setRange(1, std::max(1, pageCount()));
    // The value is reported when typing is finished, so entering 12 does not jump to page 1 on the
    // way.
    m_pageEdit->setKeyboardTracking(false);
    row->addWidget(m_pageEdit);
    m_pageTotal = new QLabel;
    m_pageTotal->setObjectName(QStringLiteral("PageTotal"));
    row->addWidget(m_pageTotal);
    m_next = button("NextB", tr2("Келесі бет", "Следующая страница"), QStyle::SP_MediaSeekForward);
    m_last = button("LastB", tr2("Соңғы бет", "Последняя страница"), QStyle::SP_MediaSkipForward);
    for (QToolButton *b : {m_next, m_last})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_first, &QToolButton::clicked, this, [this] { setCurrentPage(1); });
    connect(m_prior, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setCurrentPage(currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount()); });
    // Skipping the page already shown keeps the view from jumping back to that page's top.
    connect(m_pageEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (v != currentPage())
            setCurrentPage(v);
    });
    row->addSpacing(16);

    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(QStringLiteral("ZoomCB"));
    m_zoomBox->addItem(tr2("Бүкіл бет", "Страница целиком"));
    m_zoomBox->addItem(tr2("Бет ені бойынша", "По ширине страницы"));
    for (int p : kPercents)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(p));
    // This signal comes only from a choice by the user, so setZoom can change the index without
    // being called again.
    connect(m_zoomBox, &QComboBox::activated, this, &ReportPreview::applyZoomChoice);
    row->addWidget(m_zoomBox);
    row->addStretch(1);

    QToolButton *close = button("CloseB", tr2("Жабу", "Закрыть"), QStyle::SP_DialogCloseButton);
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    // Here layout() is the dialog's own vertical layout, created in the constructor.
    layout()->addWidget(bar);
}

// The entries after the first two are percentages: index 4 means kPercents[2], so 75 %.
void ReportPreview::applyZoomChoice(int index)
{
    if (index == 0)
        setZoom(ZoomMode::WholePage);
    else if (index == 1)
        setZoom(ZoomMode::PageWidth);
    else if (index - 2 < int(std::size(kPercents)))
        setZoom(ZoomMode::Percent, kPercents[index - 2]);
}

double ReportPreview::zoomFactor() const
{
    const double realSize = logicalDpiX() / 25.4; // pixels per mm at 100 %
    // At 96 dpi the real size is about 3.78 pixels per millimetre, so a view at 1.89 gives 0.5.
    return m_view->pxPerMm() / realSize;
}

void ReportPreview::setZoom(ZoomMode mode, int percent)
{
    // Read before the scale changes: afterwards the same scroll position would mean another page.
    const int page = currentPage();
    m_zoomMode = mode;
    m_percent = percent;
    const double realSize = logicalDpiX() / 25.4;
    // The room for the pages, the vertical scroll bar taken off whether it shows yet or not
    // (at page width it always will), so that no horizontal scroll bar appears.
    const int bar = m_scroll->verticalScrollBar()->isVisible() ? 0 : m_scroll->verticalScrollBar()->sizeHint().width();
    // The gaps around a page come off both ways, with one pixel to spare in the width.
    const QSize area = m_scroll->viewport()->size() - QSize(2 * ReportPageView::kGap + bar + 1, 2 * ReportPageView::kGap);
    // This is the scale for a fixed percentage, and both fitting modes replace it. At 96 dpi, 150
    // % gives about 5.67 pixels per millimetre.
    double s = realSize * percent / 100.0;
    if (mode == ZoomMode::PageWidth)
        s = area.width() / m_report.pageSize.width();
    else if (mode == ZoomMode::WholePage)
        s = std::min(area.width() / m_report.pageSize.width(), area.height() / m_report.pageSize.height());
    // The view raises too small a scale to its own minimum, so a window with hardly any room does
    // not give a negative size.
    m_view->setPxPerMm(s);
    if (m_zoomBox) {
        const QSignalBlocker block(m_zoomBox);
        if (mode == ZoomMode::WholePage)
            m_zoomBox->setCurrentIndex(0);
        else if (mode == ZoomMode::PageWidth)
            m_zoomBox->setCurrentIndex(1);
        else {
            // A percentage that is not in the list, such as 120, leaves the chosen entry as it
            // was.
            const int i = m_zoomBox->findText(QStringLiteral("%1%").arg(percent));
            if (i >= 0)
                m_zoomBox->setCurrentIndex(i);
        }
    }
    // Goes to the top of the page that was showing. The number is 0 for a report without pages,
    // and then there is nothing to scroll to.
    if (page > 0)
        setCurrentPage(page);
    updateNavigation();
}

void ReportPreview::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // The two fitting modes depend on the room in the window and are computed anew; a fixed
    // percentage stays as it is.
    if (m_zoomMode != ZoomMode::Percent)
        setZoom(m_zoomMode, m_percent);
}

int ReportPreview::currentPage() const
{
    if (m_report.pages.isEmpty())
        return 0;
    // Adding the gap undoes the one setCurrentPage takes off. With pages of 891 pixels, page 2 is
    // scrolled to 903; 903 + 12 gives index 1 in pageAt, so page 2 again.
    return m_view->pageAt(m_scroll->verticalScrollBar()->value() + ReportPageView::kGap) + 1;
}

void ReportPreview::setCurrentPage(int page)
{
    if (m_report.pages.isEmpty())
        return;
    // The buttons may therefore ask for one page before or after the current one without checking
    // the ends.
    page = std::clamp(page, 1, pageCount());
    // Stops a gap above the page so that its upper edge shows.
    m_scroll->verticalScrollBar()->setValue(m_view->pageRect(page - 1).top() - ReportPageView::kGap);
    // Called directly as well, because the scroll bar sends no signal when its value stays the
    // same.
    updateNavigation();
}

void ReportPreview::updateNavigation()
{
    const int page = currentPage();
    const int total = pageCount();
    if (m_pageEdit) {
        // Without the block, setting the number could come back as a request to change the page.
        const QSignalBlocker block(m_pageEdit);
        m_pageEdit->setValue(std::max(1, page));
        m_pageEdit->setEnabled(total > 0);
    }
    if (m_pageTotal)
        m_pageTotal->setText(tr2("/ %1", "из %1").arg(total));
    // One test stands for all four buttons, since buildToolbar creates them together.
    if (m_first) {
        m_first->setEnabled(page > 1);
        m_prior->setEnabled(page > 1);
        m_next->setEnabled(page < total);
        m_last->setEnabled(page < total);
    }
}

// JPEG alone may write under names other than the given one, so its list comes from the export.
// Errors pass through to the caller.
QStringList ReportPreview::exportTo(Format format, const QString &fileName)
{
    switch (format) {
    case Format::Pdf:
        ReportExport::Pdf(m_report, fileName, m_documentName);
        return {fileName};
    case Format::Jpeg:
        return ReportExport::Jpeg(m_report, fileName);
    case Format::Rtf:
        ReportExport::Rtf(m_report, fileName);
        return {fileName};
    case Format::Xlsx:
        ReportExport::Xlsx(m_report, fileName, m_documentName);
        return {fileName};
    }
    return {};
}

// With anyFormat every format is offered and the typed extension may choose among them. Without it
// the given format is kept whatever extension is typed.
void ReportPreview::askAndExport(Format format, bool anyFormat)
{
    QStringList filters;
    filters << tr2("PDF құжаты (*.pdf)", "Документ PDF (*.pdf)");
    if (anyFormat || format == Format::Jpeg)
        filters << tr2("JPEG суреттері (*.jpg)", "Рисунки JPEG (*.jpg)");
    if (anyFormat || format == Format::Rtf)
        filters << tr2("RTF құжаты (*.rtf)", "Документ RTF (*.rtf)");
    if (anyFormat || format == Format::Xlsx)
        filters << tr2("Excel кестесі (*.xlsx)", "Таблица Excel (*.xlsx)");
    // The PDF entry was added without a condition, so an export to JPEG starts with PDF and JPEG
    // here and keeps only the one with "*.jpg".
    if (!anyFormat)
        filters = filters.filter(QStringLiteral("*.") + suffixOf(format));
    // The title as a file name: characters that file systems refuse become "_".
    QString name = m_documentName.isEmpty() ? QStringLiteral("report") : m_documentName;
    // A title like "Act 5/7: total" is offered as "Act 5_7_ total".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    QString file = FileDialog::getSaveFileName(this, anyFormat ? tr2("Сақтау", "Сохранить") : tr2("Экспорт", "Экспорт"),
                                               name + QLatin1Char('.') + suffixOf(format), filters.join(QStringLiteral(";;")));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    // The format follows the name's extension when it names one we write.
    const QString suffix = QFileInfo(file).suffix().toLower();
    // When saving with PDF as the default, "a.rtf" writes RTF under that name, while "a.txt"
    // becomes "a.txt.pdf".
    Format chosen = format;
    if (const std::optional<ReportPreview::Format> named = formatOfSuffix(suffix))
        chosen = *named;
    else
        file += QLatin1Char('.') + suffixOf(format);
    // In a single-format export, another known extension stays part of the name: "a.rtf" for JPEG
    // becomes "a.rtf.jpg".
    if (!anyFormat && chosen != format) {
        chosen = format;
        file += QLatin1Char('.') + suffixOf(format);
    }
    try {
        exportTo(chosen, file);
    } catch (const ReportError &e) {
        MsgBox::show(e.text(), tr2("Назар аударыңыз!", "Внимание!"), MsgBox::Icon::Warning);
    }
}

void ReportPreview::saveClick()
{
    // PDF only sets the extension first offered and the one added to a name without a known one.
    askAndExport(Format::Pdf, true);
}

void ReportPreview::exportClick(Format format)
{
    askAndExport(format, false);
}

void ReportPreview::printClick()
{
    if (m_report.pages.isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_documentName);
    QPrintDialog dialog(&printer, this);
    // Limits the range that can be entered to the pages there are.
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both stay 0 unless a range or the current page is chosen, and Print takes that as the whole
    // report.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage();
    }
    // The printer already carries the user's choices; Print then sets the page layout on it from
    // the report.
    try {
        ReportExport::Print(m_report, printer, from, to);
    } catch (const ReportError &e) {
        MsgBox::show(e.text(), tr2("Назар аударыңыз!", "Внимание!"), MsgBox::Icon::Warning);
    }
}

void ReportPreview::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The preview opens with the focus on its first button, marked as from the keyboard, so
    // that a person sees where Enter and Tab start.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

int ReportPreview::exec()
{
    // The dialog is shown first so that the hook works on visible widgets. This branch never
    // enters the modal loop, so the call returns as soon as the hook does.
    if (g_showHook) {
        show();
        g_showHook(*this);
        hide();
        return QDialog::Accepted;
    }
    // Opens at the size of the window it belongs to, as a document viewer does.
    if (parentWidget())
        resize(parentWidget()->window()->size() * 0.9);
    // The timer fires once the modal loop started below is running, when the dialog is shown and
    // the viewport has its size. A fit computed right here would still use the earlier
    // measurements.
    QTimer::singleShot(0, this, [this] { setZoom(m_zoomMode, m_percent); setCurrentPage(1); });
    return QDialog::exec();
}
