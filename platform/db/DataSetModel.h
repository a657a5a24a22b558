#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>

class FbDataSet;
class QAbstractItemView;

// A table model over a dataset for grids: one column per field, one row per dataset row.
// Boolean fields show as check boxes; only the fields named editable can be changed from the
// grid (a change goes through the dataset's edit and post on that row). Column captions are
// kept by field name, so they survive a reopening. The model resets when the dataset opens,
// closes or has its controls enabled again.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(FbDataSet *dataSet, QObject *parent = nullptr);

    FbDataSet *dataSet() const { return m_ds; }
    void setFieldEditable(const QString &fieldName, bool editable);
    bool isFieldEditable(const QString &fieldName) const;
    void setCaption(const QString &fieldName, const QString &caption);
    QString caption(const QString &fieldName) const;
    // The tip shown over a column's title (none by default).
    void setTitleTip(const QString &fieldName, const QString &tip);
    int columnOf(const QString &fieldName) const; // -1 when the dataset has no such field

    // Keeps the view's current row and the dataset's current row in step, both ways. Call it
    // after view->setModel(this).
    void attachView(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;

private:
    void syncViewToDataSet();
    bool isEditableColumn(int column) const;

    FbDataSet *m_ds;
    QSet<QString> m_editable;       // upper-case field names
    QHash<QString, QString> m_captions;
    QHash<QString, QString> m_titleTips;
    QPointer<QAbstractItemView> m_view;
    bool m_syncing = false;
};
