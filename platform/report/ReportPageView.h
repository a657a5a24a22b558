#pragma once
#include "PreparedReport.h"

#include <QVector>
#include <QWidget>

// The pages of a prepared report one under the other on a grey desk, drawn at a zoom.
class ReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPageView(const PreparedReport &report, QWidget *parent = nullptr);

    void setPxPerMm(double s);
    double pxPerMm() const { return m_s; }
    // Where page i (0-based) lies in the view.
    QRect pageRect(int i) const;
    // The page at a height of the view.
    int pageAt(int y) const;

    static constexpr int kGap = 12;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void relayout();

    const PreparedReport &m_report;
    double m_s = 3;
    QSize m_page;
};
