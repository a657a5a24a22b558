#pragma once
#include <QString>
#include <QStringList>

// Opens a file in the desktop's program for its kind (a spreadsheet in the spreadsheet
// program). Every file asked for is recorded; tests turn capturing on so that nothing is
// opened, and choose what the desktop would have answered.
namespace DocumentViewer {

// False when the desktop has no program that opens the file (the capture's answer while
// capturing).
bool open(const QString &path);

// Test hooks.
void setCapture(bool on, bool answer = true);
const QStringList &opened();
void clearOpened();

} // namespace DocumentViewer
