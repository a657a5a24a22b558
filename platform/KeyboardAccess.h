#pragma once
#include <QList>

class QAbstractButton;
class QWidget;

// Keyboard use of windows whose buttons were laid out for the mouse.
namespace KeyboardAccess {

// The button becomes a Tab stop (one that took no focus at all takes it from the keyboard
// only), and Enter (main or keypad) on it presses it, as Space does.
void MakePressable(QAbstractButton *button);

// A push button that is also the window's default button looks the same with and without
// the focus; this one shows a frame inside its edge while it has the focus.
void MarkFocus(QAbstractButton *button);

// Tab goes from each control to the next one of the list, and from the last on to where
// the first went before.
void SetTabOrder(const QList<QWidget *> &controls);

} // namespace KeyboardAccess
