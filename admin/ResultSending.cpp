// Sending results to the main computer: the connection page (send right after the test,
// the main computer's address and port, the check button) and the journal's send button.
#include "unitUserData.h"

#include "Browser.h"
#include "Messages.h"
#include "ResultUpload.h"
#include "SendProgress.h"
#include "ui_formUserData.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QApplication>
#include <QUrl>

namespace {

// The hour-glass for the life of the object.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void TformUserData::InitResultSending()
{
    Ui::formUserData *u = m_ui.get();
    // The settings follow the controls at every change, including the copy of the settings
    // into the controls at the first activation (which writes the same values back).
    connect(u->sCheckBox1, &QCheckBox::toggled, this, &TformUserData::sCheckBox1Click);
    connect(u->sEdit2, &QLineEdit::textChanged, this, &TformUserData::sEdit2Change);
    connect(u->sSpinEdit2, &QSpinBox::valueChanged, this, &TformUserData::sSpinEdit2Change);
    connect(u->sButton6, &QAbstractButton::clicked, this, &TformUserData::sButton6Click);
    connect(u->bttnSendResult, &QAbstractButton::clicked, this, &TformUserData::bttnSendResultClick);

    // The result storage posts every result right after its test when sending is on. The
    // examinee does not wait for the main computer: the result is stored already, and a post
    // that fails leaves it to be sent from the journal.
    SendResultHook = [](const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                        const QString &Keys1, const QString &Keys2, const QString &Keys3, int Ball1, int Ball2,
                        int Ball3) {
        return SendResultInBackground(ResultId, Ans1, Ans2, Ans3, Keys1, Keys2, Keys3, Ball1, Ball2, Ball3);
    };
}

void TformUserData::sCheckBox1Click()
{
    SendResults = m_ui->sCheckBox1->isChecked();
}

void TformUserData::sEdit2Change()
{
    ServerIP = m_ui->sEdit2->text();
}

void TformUserData::sSpinEdit2Change()
{
    ServerPort = quint16(m_ui->sSpinEdit2->value());
}

void TformUserData::sButton6Click()
{
    Browser::open(QUrl(QStringLiteral("http://") + m_ui->sEdit2->text().trimmed() + QLatin1Char(':') +
                       QString::number(m_ui->sSpinEdit2->value())));
}

void TformUserData::bttnSendResultClick()
{
    int ticked = 0, sent = 0;
    QString failure;
    {
        QString resultList, memberList;
        {
            WaitCursor cursor;
            if (!CollectTickedResults(resultList, memberList, ticked))
                return;
        }

        FbDataSet *process = dtmdFireBird->fbtbProcess;
        struct Closer
        {
            FbDataSet *ds;
            ~Closer() { ds->close(); }
        } closer{process};
        {
            WaitCursor cursor;
            OpenProcessData(resultList);
        }
        // Posted in the order the analysis dataset gives them; the first failure ends the
        // run. A ticked result without its examinee is not in that dataset and not posted.
        // The progress window may break the run off at any moment.
        SendProgress progress(this, process->recordCount());
        for (process->first(); !process->eof(); process->next()) {
            progress.setDone(sent);
            const QByteArray body = ProcessRowBody(*process, &failure);
            if (body.isEmpty() || !progress.post(body, failure))
                break;
            ++sent;
        }
    }

    QString text = Messages::BreakLines(Messages::Format(
        QStringLiteral("ResultsSend"), {QString::number(ticked), QString::number(sent), ServerIP}));
    // Why the run stopped, so that the cause can be put right before sending again.
    if (!failure.isEmpty())
        text += QStringLiteral("\n\n") + failure;
    Messages::ShowText(text, QStringLiteral("Attention"), MsgBox::Icon::Information, false);

    // The journal as it was filtered, without ticks.
    ReapplyDateFilter();
}
