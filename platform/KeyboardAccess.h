#pragma once
#include <QList>

class QAbstractButton;
class QDateTimeEdit;
class QWidget;

// Keyboard use of windows whose buttons were laid out for the mouse.
namespace KeyboardAccess {

// The button becomes a Tab stop (one that took no focus at all takes it from the keyboard
// only), and Enter (main or keypad) on it presses it, as Space does.
void MakePressable(QAbstractButton *button);

// A push button that is also the window's default button looks the same with and without
// the focus; this one shows a frame inside its edge while it has the focus.
void MarkFocus(QAbstractButton *button);

// A control whose style shows no focus of its own (a text view, a scroll area) shows a frame
// in the highlight colour inside its edge while it has the focus. The frame lies over the
// control and takes no room, so nothing inside moves when the focus comes and goes.
void FrameFocus(QWidget *control);

// A date edit with a calendar pop-up opens the calendar from the keyboard as a combo box
// opens its list: F4, Alt+Down or Alt+Up. In the calendar the arrows move the day, Enter
// takes it, and Esc closes it with the date the edit held before it opened.
void OpenCalendarByKeys(QDateTimeEdit *edit);
// Opens the date edit's calendar as a click on its arrow does; false when it has none.
bool OpenCalendar(QDateTimeEdit *edit);

// Tab goes from each control to the next one of the list, and from the last on to where
// the first went before.
void SetTabOrder(const QList<QWidget *> &controls);

} // namespace KeyboardAccess
