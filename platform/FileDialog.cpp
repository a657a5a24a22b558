#include "FileDialog.h"

#include <QFileDialog>
#include <QQueue>

namespace {
QQueue<QString> g_next;
QString g_suggested;
}

namespace FileDialog {

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (!g_next.isEmpty())
        return g_next.dequeue();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    g_suggested = dir;
    if (!g_next.isEmpty())
        return g_next.dequeue();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void setNextFileName(const QString &fileName) { g_next.enqueue(fileName); }

QString lastSuggestedName() { return g_suggested; }

} // namespace FileDialog
