/*
 * Paints each line entirely by itself, without the base class's drawing, and asks the completion
 * callback at every repaint. No state is cached here, so a changed answer shows once the view is
 * repainted.
 */
#include "SectionListDelegate.h"

#include <QPainter>

SectionListDelegate::SectionListDelegate(std::function<bool(int)> complete, QObject *parent)
    : QStyledItemDelegate(parent), m_complete(std::move(complete))
{
}

QColor SectionListDelegate::lineColor(int row) const
{
    // Without a callback every line counts as incomplete.
    return m_complete && m_complete(row) ? QColor(0, 128, 0) : QColor(255, 0, 0);
}

void SectionListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view hands the same painter to other items, so font and pen must be put back.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : QBrush(Qt::white));
    QFont f = option.font;
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(lineColor(index.row()));
    const QRect r = option.rect.adjusted(1, 1, 0, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize SectionListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class supplies the width; only the height is fixed.
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(LineHeight);
    return s;
}
