#pragma once
#include "PreparedReport.h"
#include "ReportData.h"
#include "ReportTemplate.h"

class QWidget;

// The report component: a template is loaded into it, it is bound to one dataset, and it
// renders all pages at once (so the page count is known to every page) and shows them in
// the modal preview.
//
//     ReportEngine report;
//     if (!report.LoadFromFile(path)) ... report.lastError() names the file
//     report.setDataSet(&adapter);
//     report.ShowReport(window);
class ReportEngine
{
public:
    // Empties the report, then reads the template. False, with lastError naming the file,
    // when it is missing, unreadable or not a valid template; the report then stays empty.
    bool LoadFromFile(const QString &fileName);
    void LoadFromTemplate(const ReportTemplate &t);
    void Clear();
    bool isEmpty() const { return !m_loaded; }
    QString lastError() const { return m_lastError; }
    // The last load's failure without the file name in front ("line 3: ..."); empty for a
    // missing file.
    QString lastReason() const;
    QString fileName() const { return m_fileName; }

    void setDataSet(const ReportData *data) { m_data = data; }

    // Renders every page. Throws ReportError when a data band names another dataset than the
    // bound one or a text names a field the dataset lacks.
    PreparedReport PrepareReport() const;

    // Prepares the report anew and shows it in the modal preview; returns when it is closed.
    // title names the document in the user's language: the preview's caption, the title of
    // its PDF and the name it offers to save under (without it, the template's file name).
    void ShowReport(QWidget *parent, const QString &title = QString()) const;

private:
    ReportTemplate m_template;
    bool m_loaded = false;
    QString m_fileName;
    QString m_lastError;
    const ReportData *m_data = nullptr;
};

// A value as a report shows it: "date:<format>" for dates and times, "number:<decimals>"
// for numbers; without a format dates read dd.MM.yyyy (with hh:mm when there is a time).
QString FormatReportValue(const QVariant &value, const QString &format);
