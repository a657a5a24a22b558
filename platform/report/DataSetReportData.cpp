/*
 * Forwards a report's reads to its current dataset; with none set, or once that dataset is
 * destroyed and the QPointer turns null, there are no rows, fields or values.
 */
#include "DataSetReportData.h"

#include "db/FbDataSet.h"

void DataSetReportData::setDataSet(FbDataSet *ds)
{
    m_dataSet = ds;
}

FbDataSet *DataSetReportData::dataSet() const
{
    return m_dataSet;
}

int DataSetReportData::rowCount() const
{
    return m_dataSet && m_dataSet->isOpen() ? m_dataSet->recordCount() : 0;
}

int DataSetReportData::fieldIndex(const QString &name) const
{
    return m_dataSet && m_dataSet->isOpen() ? m_dataSet->fieldIndex(name.toUpper()) : -1;
}

QVariant DataSetReportData::value(int row, int field) const
{
    return m_dataSet ? m_dataSet->valueAt(row, field) : QVariant();
}
