#pragma once
class FbDataSet;
class QTableView;

// The look both data grids of the main window share: a row indicator, titles 40 pixels high
// in bold Times New Roman, centred and acting as buttons, columns that can be resized and
// moved, whole rows selected.
void StyleDataGrid(QTableView *grid);

// Moves the grid's current cell out of a hidden column into the first shown one of its row
// (the row stays current and selected), so that the focus shows on a cell a person sees.
void KeepCurrentCellShown(QTableView *grid);

// Suspends the display of a dataset's bound controls for a scope (a walk over its rows).
class ControlsSuspended
{
public:
    explicit ControlsSuspended(FbDataSet *ds);
    ~ControlsSuspended();
    ControlsSuspended(const ControlsSuspended &) = delete;
    ControlsSuspended &operator=(const ControlsSuspended &) = delete;

private:
    FbDataSet *m_ds;
};
