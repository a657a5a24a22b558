#pragma once
#include <QString>
#include <QVariant>

// The rows a report reads, known to its templates under a dataset name.
class ReportData
{
public:
    virtual ~ReportData() = default;
    virtual QString userName() const = 0;
    virtual int rowCount() const = 0;
    // -1 for a field the data does not have (names compare without regard to case).
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int row, int field) const = 0;
};
