#pragma once
#include <QString>
#include <QWidget>

// Open and save dialogs. Tests set the next file name in advance (an empty text stands
// for a cancelled dialog) and no dialog is shown.
namespace FileDialog {

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);

void setNextFileName(const QString &fileName);
// The file name (or folder) the last save dialog offered.
QString lastSuggestedName();

} // namespace FileDialog
