#pragma once
#include <QApplication>
#include <functional>

// The application object. An exception that escapes an event handler does not end the
// program: its text goes to the error handler (a message box by default) and the event
// loop goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    using ErrorHandler = std::function<void(const QString &text)>;
    static void setErrorHandler(ErrorHandler h);
    static void showError(const QString &text);
};
