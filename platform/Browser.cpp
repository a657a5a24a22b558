/*
 * Hands web addresses to the desktop through QDesktopServices and keeps a list of them.
 */
#include "Browser.h"

#include <QDesktopServices>

namespace {
QList<QUrl> g_opened;
bool g_capture = false;
}

namespace Browser {

bool open(const QUrl &url)
{
    // Recorded before the capture check, so both paths are listed.
    g_opened.append(url);
    if (g_capture)
        return true;
    return QDesktopServices::openUrl(url);
}

void setCapture(bool on) { g_capture = on; }
const QList<QUrl> &opened() { return g_opened; }
void clearOpened() { g_opened.clear(); }

} // namespace Browser
