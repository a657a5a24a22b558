#pragma once
#include <QStyledItemDelegate>
#include <functional>

// Draws the lines of a section list: the selection colour behind the selected line, the
// text in bold, green when every task of the line's group is answered, red otherwise.
class SectionListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int LineHeight = 24;

    // complete(row) tells whether the group of that line (row from 0) is complete.
    SectionListDelegate(std::function<bool(int)> complete, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The colour a line is written in.
    QColor lineColor(int row) const;

private:
    std::function<bool(int)> m_complete;
};
