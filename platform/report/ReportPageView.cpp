/*
 * Stacks the pages in one tall widget and paints those that touch the area to be redrawn. relayout
 * sets the page size and the widget size from the zoom, and pageRect and pageAt convert between a
 * page and its place. The report is held by reference and must outlive the painting.
 */
#include "ReportPageView.h"

#include <QPaintEvent>
#include <QPainter>

ReportPageView::ReportPageView(const PreparedReport &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
    relayout();
}

void ReportPageView::setPxPerMm(double s)
{
    // The lower limit also catches a zero or negative zoom.
    m_s = std::max(0.2, s);
    relayout();
    update();
}

void ReportPageView::relayout()
{
    m_page = QSize(qRound(m_report.pageSize.width() * m_s), qRound(m_report.pageSize.height() * m_s));
    const int n = std::max<int>(1, int(m_report.pages.size()));
    resize(m_page.width() + 2 * kGap, n * (m_page.height() + kGap) + kGap);
}

QRect ReportPageView::pageRect(int i) const
{
    return QRect(QPoint((width() - m_page.width()) / 2, kGap + i * (m_page.height() + kGap)), m_page);
}

int ReportPageView::pageAt(int y) const
{
    if (m_report.pages.isEmpty())
        return -1;
    // The border lies in the middle of the gap: with pages 891 pixels high, 908 is still page 0
    // and 909 is page 1.
    const int i = (y - kGap / 2) / (m_page.height() + kGap);
    return std::clamp(i, 0, int(m_report.pages.size()) - 1);
}

void ReportPageView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    for (int i = 0; i < m_report.pages.size(); ++i) {
        const QRect r = pageRect(i);
        // The shadow sticks out 3 pixels, so the test covers a little more than the page.
        if (!r.adjusted(0, 0, 4, 4).intersects(e->rect()))
            continue;
        p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(r, Qt::white);
        p.save();
        p.setClipRect(r);
        DrawPreparedPage(p, m_report.pages[i], m_s, r.topLeft());
        p.restore();
    }
}
