#pragma once
// The text of a PDF file page by page, as pdftotext (poppler-utils) reads it.
#include <QProcess>
#include <QString>
#include <QStringList>

inline QStringList PdfPages(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_PDFTOTEXT), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed: the part after the last one is empty.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The title in a PDF file's document information, as pdfinfo reads it.
inline QString PdfTitle(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral(OSTREL_PDFINFO), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return QString();
}
