// serve_harness: the workstation as the program runs it (same start and stop sequences, the
// data folder with "ostrel.ini" and "ostrel.dat", the shipped database copied from the
// program's folder on first use), driven to serve results:
//   1. the login window is answered as the administrator (role, password, log-in button);
//   2. the settings button opens the server page and sCheckBox3 switches server mode on at
//      the port the page shows (the "Listen" setting);
//   3. it prints "listening <port>" and then every line added to the server log, one per
//      line (UTF-8), and serves until SIGTERM, when the program stops the normal way (exit 0).
// When server mode cannot be switched on (the port in use, no database) the message shown is
// written to stderr and the exit code is 1. Message boxes answer their default unseen.
#include "MsgBox.h"
#include "admin/ProgramRun.h"
#include "admin/unitUserData.h"
#include "core/unitSettings.h"
#include "testing/unitSplashMain.h"
#include "ui_formUserData.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

bool g_failed = false;

void printLine(FILE *to, const QString &line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), to);
    std::fflush(to);
}

void fail(const QString &why)
{
    g_failed = true;
    printLine(stderr, why);
    QCoreApplication::exit(1);
}

void switchServerOn()
{
    Ui::formUserData *u = formUserData->ui();
    QObject::connect(formUserData, &TformUserData::ServerLogLineAdded, [](const QString &line) { printLine(stdout, line); });
    u->SpeedButton4->click();
    u->sCheckBox3->click();
    if (u->sCheckBox3->isChecked()) {
        printLine(stdout, QStringLiteral("listening %1").arg(u->sSpinEdit1->value()));
        return;
    }
    const auto &shown = MsgBox::shown();
    fail(shown.isEmpty() ? QStringLiteral("server mode did not start") : shown.last().text);
}

void logIn(QWidget *login)
{
    login->findChild<QComboBox *>(QStringLiteral("ComboBox5"))->setCurrentIndex(1);
    login->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("qelvo584"));
    login->findChild<QAbstractButton *>(QStringLiteral("Button3"))->click();
}

// Answers the login window when it shows, and switches server mode on once the main
// window's first activation (which runs the login) has finished.
class Driver : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *login = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, login, [login] { logIn(login); });
        else if (event->type() == QEvent::Hide && !m_done) {
            m_done = true;
            QTimer::singleShot(0, formUserData, [] {
                if (formUserData->ui()->sLabel10->text() != QLatin1String("admin"))
                    fail(MsgBox::shown().isEmpty() ? QStringLiteral("the login failed") : MsgBox::shown().last().text);
                else
                    switchServerOn();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char *argv[])
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ProgramName = QStringLiteral("ostrel");
    MsgBox::setAutoAnswer(true);
    Driver driver;
    const int code = RunProgram(argc, argv, [&driver] {
        formSplashMain->installEventFilter(&driver);
        // The first activation closes the main window when the database cannot be opened.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
            if (!formUserData->ui()->sCheckBox3->isChecked() && !g_failed) {
                g_failed = true;
                printLine(stderr, MsgBox::shown().isEmpty() ? QStringLiteral("ended before serving")
                                                            : MsgBox::shown().last().text);
            }
        });
    });
    return g_failed ? 1 : code;
}
