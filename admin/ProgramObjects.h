#pragma once

// The program's six long-lived objects: the three windows, the data-source holder, the data
// module and the language window. Created once in this order (the main window first, so it is
// the application's main window; the login and test windows belong to it) and destroyed the
// last created first.
void CreateProgramObjects();
// Destroys whichever of them exist, the last created first, and clears their globals.
void DestroyProgramObjects();

// The stop path of a termination signal (Ctrl+C, logout, kill): the main window's controls go
// back into the settings as closing the window does, then every event loop is left (modal
// windows' included) and the program's ordinary stop sequence runs.
void StopOnTerminationSignal(int signal);
