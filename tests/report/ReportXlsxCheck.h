/*
 * Runs a Python script over a workbook, waiting at most a minute, and returns the JSON object it
 * prints, or an empty object when the run or the parsing fails.
 */
#pragma once
// Reads an exported workbook back with read_report_xlsx.py (Debian's python3 and openpyxl).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

inline QJsonObject ReadReportXlsx(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_PYTHON3), {QStringLiteral(OSTREL_REPORT_TESTS "/read_report_xlsx.py"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return QJsonObject();
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
