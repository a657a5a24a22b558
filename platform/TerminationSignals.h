#pragma once
#include <functional>

// Ctrl+C in a terminal, a logout or `kill` end the program through its normal stop sequence:
// SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by one waiting thread,
// which hands them to the GUI thread.
//
// Blocking (rather than a signal handler) keeps the signals away from the database engine:
// it puts in handlers of its own when it loads, which would swallow them, and a signal
// landing in one of its threads could break off the engine's waits.
namespace TerminationSignals {

// Blocks the signals in the calling thread; call first thing in main, before any other
// thread exists, so every thread created later inherits the mask.
void block();
// Starts the waiting thread; `onSignal` runs on the thread of `context` (the GUI thread)
// once per received signal.
void install(std::function<void(int signal)> onSignal);

} // namespace TerminationSignals
