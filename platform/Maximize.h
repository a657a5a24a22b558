#pragma once
class QWidget;

// Maximizes a top-level window. A bare X display without a window manager (as a locked-down
// test station may run) never applies the maximized state, so the window is first given the
// whole available area of its screen; a window manager then maximizes it as usual.
void Maximize(QWidget *window);
