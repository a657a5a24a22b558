/*
 * Formats the caption of a running copy and repaints it from inside the copy's own loop.
 */
#include "CopyCaption.h"

#include <QCoreApplication>
#include <QWidget>

namespace CopyCaption {

QString Import(int table, int tableCount, int row)
{
    return QStringLiteral("Таблица ") + QString::number(table) + QStringLiteral(" из ") + QString::number(tableCount)
           + QStringLiteral(" / Строка: ") + QString::number(row);
}

QString Export(int table, int tableCount, int row)
{
    return QStringLiteral("Table ") + QString::number(table) + QStringLiteral(" of ") + QString::number(tableCount)
           + QStringLiteral(" / Row: ") + QString::number(row);
}

void Shower::show(QWidget &window, const QString &caption)
{
    window.setWindowTitle(caption);
    // The first call draws at once; a call 40 ms after a drawing only sets the title. The timer
    // restarts after the events have run, so their duration does not count.
    if (!m_shown.isValid() || m_shown.elapsed() >= 100) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_shown.start();
    }
}

} // namespace CopyCaption
