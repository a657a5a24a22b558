/*
 * Sets the geometry before the state and keeps the window's other state flags; with no screen,
 * only the state changes.
 */
#include "Maximize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void Maximize(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
