/*
 * Gives table views a common look, keeps their current cell in a visible column, and pauses a data
 * set's controls for the length of a scope.
 */
#include "GridLook.h"

#include "db/FbDataSet.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

void StyleDataGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only check boxes change from the grid; they toggle on a click, not through an editor.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(true);
    QHeaderView *h = grid->horizontalHeader();
    QFont f(QStringLiteral("Times New Roman"));
    f.setBold(true);
    h->setFont(f);
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setSectionsClickable(true);
    // Once the user moves columns, their order on screen differs from the model's, so
    // KeepCurrentCellShown has to translate positions through logicalIndex.
    h->setSectionsMovable(true);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setFixedHeight(40);
}

void KeepCurrentCellShown(QTableView *grid)
{
    const QModelIndex cur = grid->currentIndex();
    if (!cur.isValid() || !grid->isColumnHidden(cur.column()))
        return;
    const QHeaderView *h = grid->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!grid->isColumnHidden(c)) {
            // With columns shown in the order 2, 0, 1 and column 2 hidden, the current cell goes
            // to column 0 of the same row. NoUpdate leaves the selection as it was.
            grid->selectionModel()->setCurrentIndex(cur.sibling(cur.row(), c), QItemSelectionModel::NoUpdate);
            return;
        }
    }
}

ControlsSuspended::ControlsSuspended(FbDataSet *ds) : m_ds(ds)
{
    // The destructor undoes this even when an exception leaves the scope; the data set must
    // outlive the object.
    m_ds->disableControls();
}

ControlsSuspended::~ControlsSuspended()
{
    m_ds->enableControls();
}
