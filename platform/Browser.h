#pragma once
#include <QList>
#include <QUrl>

// Opens a web address in the user's default browser. Every address asked for is recorded;
// tests turn capturing on so that nothing is opened and read back what would have been.
namespace Browser {

// Returns false when the desktop could not open the address (always true while capturing).
bool open(const QUrl &url);

// Test hooks.
void setCapture(bool on);
const QList<QUrl> &opened();
void clearOpened();

} // namespace Browser
