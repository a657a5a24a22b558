#include "ProgramRun.h"

#include "Application.h"
#include "ExitWatchdog.h"
#include "GuiCall.h"
#include "Messages.h"
#include "ProgramObjects.h"
#include "TerminationSignals.h"
#include "UnfinishedFiles.h"
#include "foreigndb/PrivateCopy.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "exchange/HttpPost.h"
#include "exchange/ServerMemory.h"
#include "exchange/http.h"
#include "unitUserData.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace {

// The per-user single-instance guard: a lock file in the user's runtime folder. The first
// copy holds it for its whole life; the operating system drops it when the process ends.
std::unique_ptr<QLockFile> AcquireInstanceLock()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    auto lock = std::make_unique<QLockFile>(dir + QStringLiteral("/Velmora4.lock"));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError)
        return nullptr;   // another copy runs
    return std::make_unique<QLockFile>(QString());   // the guard cannot work: run without it
}

// How long the objects (the data module releasing the working database) may take to go.
constexpr int kReleaseLimitMs = 10000;
// How long a post still under way may delay the end of the program.
constexpr int kPostGraceMs = 2000;

// Module stops, in reverse order of their start: the result server (its threads joined),
// the settings (written), the language texts last.
void FinalizeUnits()
{
    HttpFinalization();
    SettingsFinalization();
    LangFinalization();
}

} // namespace

int RunProgram(int argc, char *argv[], const std::function<void()> &started)
{
    ServerMemory::LimitArenas();
    TerminationSignals::block();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("ostrel"));
    app.setQuitOnLastWindowClosed(false);

    LangInitialization();
    SettingsInitialization();

    std::unique_ptr<QLockFile> instanceLock = AcquireInstanceLock();
    if (!instanceLock) {
        FinalizeUnits();
        return 0;
    }

    // What a copy of the program that was killed left behind: private copies of files read
    // from elsewhere and results files it had not finished.
    PrivateCopy::removeLeftovers();
    UnfinishedFiles::removeNoted();

    GuiCall::install();
    Application::setErrorHandler([](const QString &text) {
        MsgBox::show(text, GlobalTexts.value(QStringLiteral("ErrorCaption")), MsgBox::Icon::Error);
    });

    CreateProgramObjects();

    // A termination signal copies the main window's controls into the settings as closing
    // it does and leaves every event loop, so the stop sequence below writes them.
    TerminationSignals::install(StopOnTerminationSignal);

    if (started)
        started();
    formUserData->show();
    app.exec();

    // No call from a server thread reaches a window from here on.
    GuiCall::beginShutdown();
    // A result posted right after its test may still be on its way: it gets a moment to
    // arrive, then it is broken off (it stays stored, to be sent from the journal).
    HttpPost::FinishBackgroundPosts(kPostGraceMs);
    // The settings are written before the database is let go: the engine may never return
    // from releasing a damaged database, and then the process is ended below. The result
    // server's threads are joined first, before anything they use goes.
    HttpFinalization();
    SettingsFinalization();
    {
        ExitWatchdog watchdog(kReleaseLimitMs,
                              "ostrel: the database engine did not release the working database within 10 s "
                              "(the database file may be damaged); the program ends without waiting for it.\n");
        DestroyProgramObjects();
    }
    LangFinalization();
    return 0;
}
