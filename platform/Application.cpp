/*
 * Shows an exception that escapes an event handler as an error text, through the installed handler
 * or a message box, and lets the event loop carry on.
 */
#include "Application.h"

#include "MsgBox.h"

#include <exception>

namespace {
Application::ErrorHandler g_handler;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

void Application::setErrorHandler(ErrorHandler h) { g_handler = std::move(h); }

void Application::showError(const QString &text)
{
    if (g_handler)
        g_handler(text);
    else
        MsgBox::show(text, applicationName(), MsgBox::Icon::Error);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    // The event counts as not handled once its handler has thrown.
    return false;
}
