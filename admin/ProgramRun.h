#pragma once
#include <functional>

// The whole program run: module start, the single-instance guard, the six program objects,
// the message loop until the main window closes (or a termination signal), and the stop
// sequence. `started` runs once the objects exist, just before the message loop (the test
// harness drives the windows from there). Returns the process's exit code.
int RunProgram(int argc, char *argv[], const std::function<void()> &started = {});
