/*
 * Feeds a dataset to Qt views and carries edits and the current row back to it. Dataset signals
 * drive the model's resets, cell updates and scrolling, while data() reads values straight from
 * the dataset and keeps no copy. An edit moves the dataset to the row, then edits, sets and posts,
 * with a cancel on failure. Editable fields, captions and tips are keyed by upper-case name, so
 * letter case and column order do not matter. The two directions of row syncing share m_syncing,
 * which stops one from setting off the other.
 */
#include "DataSetModel.h"

#include "FbDataSet.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

DataSetModel::DataSetModel(FbDataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    // beginResetModel must be matched by the endResetModel below, so the dataset has to emit
    // aboutToReset and reset in pairs.
    connect(m_ds, &FbDataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_ds, &FbDataSet::reset, this, [this] {
        endResetModel();
        // Only after the reset has ended: views drop their current index during it, and an index
        // made earlier would be invalid.
        syncViewToDataSet();
    });
    connect(m_ds, &FbDataSet::rowChanged, this, [this](int row) {
        // A row outside the model would give invalid indexes, so such a notice is dropped.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(m_ds, &FbDataSet::afterScroll, this, &DataSetModel::syncViewToDataSet);
}

void DataSetModel::setFieldEditable(const QString &fieldName, bool editable)
{
    if (editable)
        m_editable.insert(fieldName.toUpper());
    else
        m_editable.remove(fieldName.toUpper());
}

bool DataSetModel::isFieldEditable(const QString &fieldName) const
{
    return m_editable.contains(fieldName.toUpper());
}

void DataSetModel::setCaption(const QString &fieldName, const QString &caption)
{
    // Stored even while the dataset is closed; the header signal is sent only when the column
    // exists now.
    m_captions.insert(fieldName.toUpper(), caption);
    const int c = columnOf(fieldName);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

QString DataSetModel::caption(const QString &fieldName) const
{
    return m_captions.value(fieldName.toUpper(), fieldName);
}

void DataSetModel::setTitleTip(const QString &fieldName, const QString &tip)
{
    m_titleTips.insert(fieldName.toUpper(), tip);
    const int c = columnOf(fieldName);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    return m_ds->isOpen() ? m_ds->fieldIndex(fieldName) : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_ds->fieldCount();
}

bool DataSetModel::isEditableColumn(int column) const
{
    return column >= 0 && column < m_ds->fieldCount() && m_editable.contains(m_ds->field(column).name().toUpper());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // While the dataset's controls are disabled it may change under the model without notice.
    if (!index.isValid() || index.row() >= m_ds->recordCount() || index.column() >= m_ds->fieldCount())
        return QVariant();
    FbField &f = m_ds->field(index.column());
    const QVariant v = m_ds->valueAt(index.row(), index.column());
    const bool boolean = f.kind() == FbFieldKind::Boolean;
    switch (role) {
    case Qt::DisplayRole:
        // No text for a Boolean, or the view would write it beside the check box.
        if (boolean)
            return QVariant();
        return f.displayTextFor(v);
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        // A null Boolean shows as unchecked, the same as false.
        if (boolean)
            return (v.isValid() && v.toBool()) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_ds->recordCount() || !isEditableColumn(index.column()))
        return false;
    FbField &f = m_ds->field(index.column());
    const bool boolean = f.kind() == FbFieldKind::Boolean;
    QVariant v;
    // A Boolean changes only through its check box and other fields only through an editor; other
    // pairings are refused before the dataset is touched.
    if (boolean && role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (!boolean && role == Qt::EditRole)
        v = value;
    else
        return false;
    // edit and post work on the dataset's current row, so the move has to come first.
    m_ds->setRow(index.row());
    m_ds->edit();
    try {
        f.setValue(v);
        m_ds->post();
    } catch (...) {
        // Takes the dataset out of the edit that failed, then lets the caller see the error.
        m_ds->cancel();
        throw;
    }
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_ds->fieldCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A Boolean gets no editor, which matches the roles setData accepts.
    if (isEditableColumn(index.column()))
        fl |= m_ds->field(index.column()).kind() == FbFieldKind::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_ds->fieldCount())
        return caption(m_ds->field(section).name());
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && section >= 0 && section < m_ds->fieldCount()) {
        const QString tip = m_titleTips.value(m_ds->field(section).name().toUpper());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool DataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= m_ds->fieldCount())
        return false;
    setCaption(m_ds->field(section).name(), value.toString());
    return true;
}

void DataSetModel::attachView(QAbstractItemView *view)
{
    m_view = view;
    // setModel gives a view a new selection model, so a connection made before it would listen to
    // the old one.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid() || current.row() == m_ds->row())
                    return;
                m_syncing = true;
                // Clears the flag on leaving the handler, also when setRow throws; a flag left set
                // would stop syncing for good.
                struct Done {
                    bool &b;
                    ~Done() { b = false; }
                } done{m_syncing};
                m_ds->setRow(current.row());
            });
    syncViewToDataSet();
}

void DataSetModel::syncViewToDataSet()
{
    // m_view is a QPointer and turns null when the view is destroyed.
    if (!m_view || m_syncing || !m_view->selectionModel())
        return;
    const int row = m_ds->row();
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex cur = m_view->currentIndex();
    // Already on the row: returning here keeps the column the user is in.
    if (cur.isValid() && cur.row() == row)
        return;
    m_syncing = true;
    int col = cur.isValid() ? cur.column() : 0;
    // The current cell lies in a column the grid shows, so that its focus can be seen.
    if (auto *table = qobject_cast<QTableView *>(m_view); table && table->isColumnHidden(col)) {
        const QHeaderView *h = table->horizontalHeader();
        // Goes through the columns in the order shown, which may differ from the model's after
        // columns are moved, and takes the first visible one. If all are hidden, col stays as it
        // was.
        for (int v = 0; v < h->count(); ++v)
            if (!table->isColumnHidden(h->logicalIndex(v))) {
                col = h->logicalIndex(v);
                break;
            }
    }
    // Selects the whole row in place of the old selection. The flag set above makes the
    // currentRowChanged handler ignore this move.
    m_view->selectionModel()->setCurrentIndex(index(row, qMax(0, col)),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}
