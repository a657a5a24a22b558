#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Opens a file in the desktop's program for its kind (a spreadsheet in the spreadsheet
// program). Every file asked for is recorded; tests turn capturing on so that nothing is
// opened, and choose what the desktop would have answered.
//
// The desktop's opener (xdg-open) tells only by its exit status whether a program took the
// file, so that answer comes after `open` has returned: the opener runs on its own while
// the windows go on working, and when it ends with a failure within OpenerWatchMs of its
// start (no program for the kind of file, or the program failed) the failure handler is
// told which file it was. An opener that runs longer is the program itself at work (a
// desktop without its own launcher keeps the opener until the program ends); how it ends
// then tells nothing about the opening.
namespace DocumentViewer {

// False when the desktop has no opener at all (the capture's answer while capturing).
bool open(const QString &path);

// Called on the GUI thread with the file that the opener could not open.
void setFailureHandler(std::function<void(const QString &path)> handler);

constexpr int OpenerWatchMs = 10000;

// Test hooks.
void setCapture(bool on, bool answer = true);
const QStringList &opened();
void clearOpened();
// The opener program (a name looked up on PATH or a path) and how long its failure counts;
// an empty program restores "xdg-open", a watch of 0 restores OpenerWatchMs.
void setOpener(const QString &program, int watchMs = 0);

} // namespace DocumentViewer
