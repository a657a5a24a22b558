/*
 * Shows a modal count of sent records and posts them one at a time: post starts a transfer, then
 * runs a local event loop until it ends or the user cancels. The count moves only through setDone,
 * which post leaves to its caller. A cancel stays set in the dialog, so later posts are refused at
 * once.
 */
#include "SendProgress.h"

#include "HttpPost.h"
#include "Notices.h"
#include "unitSettings.h"

#include <QEventLoop>
#include <QProgressDialog>

SendProgress::SendProgress(QWidget *parent, int total) : m_total(total)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setObjectName(QStringLiteral("SendProgress"));
    m_dialog->setWindowTitle(Notices::Text("SendProgressCaption"));
    m_dialog->setCancelButtonText(Notices::Text("SendProgressCancel"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // With auto reset on, reaching the maximum would also clear the dialog's cancelled state.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(0);
    // A total of 0 gives the range 0 to 1, since 0 to 0 would show a busy bar.
    m_dialog->setRange(0, qMax(total, 1));
    m_dialog->setMinimumWidth(420);
    setDone(0);
    m_dialog->show();
}

SendProgress::~SendProgress()
{
    delete m_dialog;
}

void SendProgress::setDone(int done)
{
    m_dialog->setLabelText(Notices::Text("SendProgressText").arg(done).arg(m_total).arg(ServerIP.trimmed()));
    m_dialog->setValue(done);
}

bool SendProgress::post(const QByteArray &body, QString &failure)
{
    if (m_dialog->wasCanceled()) {
        failure = Notices::Text("SendCancelled");
        return false;
    }
    // Declared before the transfer and so destroyed after it: the callback given to Start refers
    // to this loop.
    QEventLoop loop;
    std::unique_ptr<HttpPost::Transfer> t =
        HttpPost::Transfer::Start(ServerIP, ServerPort, body, &failure, [&loop] { loop.quit(); });
    if (!t)
        return false;
    const auto cancel = QObject::connect(m_dialog, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    // Ends when the post does, when the user breaks the run off, or when the program leaves
    // its event loops (a termination signal).
    if (!t->IsFinished())
        loop.exec();
    QObject::disconnect(cancel);
    if (!t->IsFinished() && m_dialog->wasCanceled()) {
        failure = Notices::Text("SendCancelled");
        return false;   // the transfer is broken off as it goes
    }
    t->Abort();
    t->Wait();
    if (t->Sent())
        return true;
    failure = t->Error();
    return false;
}
