/*
 * Draws the caption over the frame, word-wrapped and centred in the contents rectangle; an empty
 * caption leaves the plain frame.
 */
#include "Panel.h"

#include <QPainter>

Panel::Panel(QWidget *parent) : QFrame(parent) {}

void Panel::setCaption(const QString &c)
{
    m_caption = c;
    update();
}

void Panel::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    if (m_caption.isEmpty())
        return;
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
}
