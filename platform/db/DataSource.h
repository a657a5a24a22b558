#pragma once
#include "FbDataSet.h"

#include <QObject>
#include <QPointer>

// The link through which a window reaches a dataset; it can be bound to another dataset
// later, and its users hear about it.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr) : QObject(parent) {}

    FbDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(FbDataSet *ds)
    {
        if (m_dataSet == ds)
            return;
        m_dataSet = ds;
        Q_EMIT dataSetChanged(ds);
    }

Q_SIGNALS:
    void dataSetChanged(FbDataSet *ds);

private:
    QPointer<FbDataSet> m_dataSet;
};
