#pragma once
#include <QImage>
#include <QWidget>

// Whether the control looks different with the focus than without it: a person at the
// keyboard sees where the focus is. The control has the focus when called and keeps it.
inline bool ShowsFocus(QWidget *w)
{
    const QImage with = w->grab().toImage();
    w->clearFocus();
    const QImage without = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    return with != without;
}
