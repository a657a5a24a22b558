/*
 * Paints progress as a filled share of a circle; the setters clamp the values and schedule a
 * repaint, so painting can rely on progress lying within 0 and maximum.
 */
#include "PieGauge.h"

#include <QPainter>

PieGauge::PieGauge(QWidget *parent) : QWidget(parent) {}

void PieGauge::setMaximum(int value)
{
    m_maximum = qMax(0, value);
    if (m_progress > m_maximum)
        m_progress = m_maximum;
    update();
}

void PieGauge::setProgress(int value)
{
    m_progress = qBound(0, value, m_maximum);
    update();
}

int PieGauge::percentDone() const
{
    // Widened to 64 bits because progress times 100 can overflow an int; the division truncates,
    // so 2 of 3 gives 66.
    return m_maximum > 0 ? int(qint64(m_progress) * 100 / m_maximum) : 0;
}

void PieGauge::setForeColor(const QColor &c)
{
    m_fore = c;
    update();
}

void PieGauge::setBackColor(const QColor &c)
{
    m_back = c;
    update();
}

void PieGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 2;
    if (side <= 0)
        return;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(m_back);
    p.drawEllipse(r);
    // Also keeps a zero maximum out of the division below, where 25 of 100 gives -1440, a quarter
    // turn.
    if (m_maximum <= 0 || m_progress <= 0)
        return;
    // Angles in sixteenths of a degree; negative spans run clockwise.
    const int span = int(-5760.0 * m_progress / m_maximum);
    p.setBrush(m_fore);
    // A full pie would still show its radius line at twelve o'clock.
    if (m_progress >= m_maximum)
        p.drawEllipse(r);
    else
        p.drawPie(r, 90 * 16, span);
}
