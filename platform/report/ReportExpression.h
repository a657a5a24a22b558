#pragma once
#include <QString>
#include <QVector>

// The parts of a text object: literal text and the expressions between square brackets.
//   [frxDBDataset1."FIELD"] or [frxDBDataset1.FIELD]   a field of the current row
//   [Page#] [TotalPages#] [Line#]                        page, page count, row number
//   [Date]                                               today
//   [SUM(frxDBDataset1.FIELD)] and AVG, MIN, MAX, COUNT  over the rows of the page (in the
//                                                        page footer) or of the report
struct ReportExpr
{
    enum Kind { Literal, Field, Page, TotalPages, Line, Date, Sum, Avg, Min, Max, Count };
    Kind kind = Literal;
    QString text;    // literal text
    QString dataSet; // field and aggregate expressions
    QString field;
};

struct ReportText
{
    QVector<ReportExpr> parts;
    bool isEmpty() const { return parts.isEmpty(); }
};

// Splits a text into its parts. Returns false with the reason for an unknown or unclosed
// expression. "[[" stands for a literal "[".
bool ParseReportText(const QString &source, ReportText &out, QString &error);
