#pragma once
#include <QByteArray>
#include <QString>

class QProgressDialog;
class QWidget;

// The window of the journal's send run: how many results of how many have gone to the main
// computer, and a button that breaks the run off at once. Each post runs on its own thread
// while this window takes the user's input (the other windows wait while it is open).
class SendProgress
{
public:
    SendProgress(QWidget *parent, int total);
    ~SendProgress();
    SendProgress(const SendProgress &) = delete;
    SendProgress &operator=(const SendProgress &) = delete;

    void setDone(int done);
    // Posts one record to the main computer of the settings and waits for the end, or for the
    // user to break the run off (the post is then abandoned). False with the reason when it
    // was not sent.
    bool post(const QByteArray &body, QString &failure);

private:
    QProgressDialog *m_dialog;
    int m_total;
};
