#pragma once
#include "ReportData.h"

#include <QPointer>

class FbDataSet;

// The adapter through which a report reads a dataset: every fetched row, in the dataset's
// order, calculated fields included. The dataset can be switched before each report.
class DataSetReportData : public ReportData
{
public:
    explicit DataSetReportData(const QString &userName) : m_userName(userName) {}

    void setDataSet(FbDataSet *ds);
    FbDataSet *dataSet() const;

    QString userName() const override { return m_userName; }
    int rowCount() const override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int field) const override;

private:
    QString m_userName;
    QPointer<FbDataSet> m_dataSet;
};
