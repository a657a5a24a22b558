#pragma once
// Rows for a report kept in memory: a field list and one value list per row.
#include "report/ReportData.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

class MemoryData : public ReportData
{
public:
    MemoryData(QStringList fields, QVector<QVariantList> rows, QString name = QStringLiteral("frxDBDataset1"))
        : m_fields(std::move(fields)), m_rows(std::move(rows)), m_name(std::move(name))
    {
    }
    QString userName() const override { return m_name; }
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(int row, int field) const override { return m_rows.value(row).value(field); }

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    QString m_name;
};

// Rows NAME = "Name 1".."Name n", SCORE = 1..n.
inline MemoryData NumberedRows(int n)
{
    QVector<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({QStringLiteral("Name %1").arg(i), i});
    return MemoryData({QStringLiteral("NAME"), QStringLiteral("SCORE")}, rows);
}
