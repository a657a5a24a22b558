#include "DocumentViewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
QStringList g_opened;
bool g_capture = false;
bool g_answer = true;
}

namespace DocumentViewer {

bool open(const QString &path)
{
    g_opened.append(path);
    if (g_capture)
        return g_answer;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setCapture(bool on, bool answer)
{
    g_capture = on;
    g_answer = answer;
}

const QStringList &opened() { return g_opened; }
void clearOpened() { g_opened.clear(); }

} // namespace DocumentViewer
