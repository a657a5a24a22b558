#pragma once
#include <chrono>
#include <functional>
#include <stdexcept>

// Runs a function on the GUI thread while the calling thread waits, and raises the
// function's exception again in the caller. Called from the GUI thread itself, it simply
// runs the function. Once shutdown has begun (beginShutdown), no call reaches the GUI any
// more: the caller gets a GuiCallRefused exception instead, so a server thread can never
// touch a window or the data module while or after they are destroyed.
namespace GuiCall {

struct Refused : std::runtime_error
{
    Refused() : std::runtime_error("The program is shutting down") {}
};

struct NotStarted : std::runtime_error
{
    NotStarted() : std::runtime_error("The program was too busy to take the call in time") {}
};

void invoke(const std::function<void()> &fn);
// As invoke, but gives up when the GUI thread has not begun the call within `startLimit`:
// the function then never runs and NotStarted is raised. A call once begun is waited for.
void invokeWithin(const std::function<void()> &fn, std::chrono::milliseconds startLimit);
// Call once from the GUI thread at start (after QApplication exists).
void install();
// Call from the GUI thread when the message loop has ended.
void beginShutdown();
bool shuttingDown();

} // namespace GuiCall
