/*
 * Starts the desktop's opener for a file as a separate process and returns without waiting for it.
 * A failure that shows later reaches the failure handler through the signals of the process, whose
 * object is then deleted. The capture flag, its answer, the opener and the watch time are shared
 * state that the setters change for later calls.
 */
#include "DocumentViewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace {
QStringList g_opened;
bool g_capture = false;
bool g_answer = true;
QString g_opener;
int g_watchMs = DocumentViewer::OpenerWatchMs;
std::function<void(const QString &)> g_onFailure;

void reportFailure(const QString &path)
{
    if (g_onFailure)
        g_onFailure(path);
}
}

namespace DocumentViewer {

bool open(const QString &path)
{
    g_opened.append(path);
    if (g_capture)
        return g_answer;
    const QString program = QStandardPaths::findExecutable(g_opener.isEmpty() ? QStringLiteral("xdg-open") : g_opener);
    if (program.isEmpty())
        return false;

    // The opener belongs to the application, so that it outlives the caller; it reads and
    // writes nothing of ours (a program it starts must not find a pipe closed under it).
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    // Copied into the handler below, so a later setOpener does not change the limit of an opener
    // already running.
    const int watchMs = g_watchMs;
    QObject::connect(opener, &QProcess::finished, opener, [opener, clock, watchMs, path](int code, QProcess::ExitStatus status) {
        const bool failed = status != QProcess::NormalExit || code != 0;
        // With a watch of 10000 ms, exit code 3 after 400 ms is reported, and the same code after
        // 10001 ms is not.
        const bool inTime = clock.elapsed() <= watchMs;
        opener->deleteLater();
        if (failed && inTime)
            reportFailure(path);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, path](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so it is reported and freed here;
        // a crash also emits finished and is left to the handler above.
        if (error != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        reportFailure(path);
    });
    opener->start();
    return true;
}

void setFailureHandler(std::function<void(const QString &path)> handler) { g_onFailure = std::move(handler); }

void setCapture(bool on, bool answer)
{
    g_capture = on;
    g_answer = answer;
}

const QStringList &opened() { return g_opened; }
void clearOpened() { g_opened.clear(); }

void setOpener(const QString &program, int watchMs)
{
    g_opener = program;
    g_watchMs = watchMs > 0 ? watchMs : OpenerWatchMs;
}

} // namespace DocumentViewer
