// The server page of the main window: server mode (the HTTP result server) on and off, the
// listening port, the check button and the server log.
#include "unitUserData.h"

#include "Browser.h"
#include "MsgBox.h"
#include "exchange/ServerLog.h"
#include "exchange/http.h"
#include "ui_formUserData.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QUrl>

void TformUserData::ConnectServerPage()
{
    Ui::formUserData *u = m_ui.get();
    u->sMemo1->setMaximumBlockCount(ServerLog::MaxPending);
    connect(u->sCheckBox3, &QCheckBox::toggled, this, &TformUserData::sCheckBox3Click);
    connect(u->sSpinEdit1, &QSpinBox::valueChanged, this, &TformUserData::sSpinEdit1Change);
    connect(u->sButton2, &QAbstractButton::clicked, this, &TformUserData::sButton2Click);
    ServerLog::SetSink([this](const QStringList &lines) { AddLogLine(lines); });
    HttpListenerEndedHook = [this](const QString &reason) {
        AddLogLine({reason});
        m_ui->sCheckBox3->setChecked(false);
    };
}

void TformUserData::DisconnectServerPage()
{
    ServerLog::SetSink(nullptr);
    HttpListenerEndedHook = nullptr;
}

void TformUserData::sCheckBox3Click()
{
    Ui::formUserData *u = m_ui.get();
    const bool on = u->sCheckBox3->isChecked();
    u->Label4->setVisible(on);
    u->sButton2->setEnabled(on);
    u->sSpinEdit1->setEnabled(!on);
    if (!on) {
        // The listening socket is closed before this returns; connections being served
        // finish their requests.
        delete HttpDaemon;
        HttpDaemon = nullptr;
        return;
    }
    if (HttpDaemon)
        return;
    try {
        HttpDaemon = new TTCPHttpDaemon(quint16(u->sSpinEdit1->value()));
    } catch (const std::exception &e) {
        // The port cannot be listened on (in use, not permitted): server mode stays off.
        u->sCheckBox3->setChecked(false);
        MsgBox::show(QString::fromUtf8(e.what()), GlobalTexts.value(QStringLiteral("ErrorCaption")), MsgBox::Icon::Error);
    }
}

void TformUserData::sSpinEdit1Change()
{
    ListenPort = quint16(m_ui->sSpinEdit1->value());
}

void TformUserData::sButton2Click()
{
    Browser::open(QUrl(QStringLiteral("http://localhost:") + QString::number(m_ui->sSpinEdit1->value())));
}

void TformUserData::AddLogLine(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    m_ui->sMemo1->appendPlainText(lines.join(QLatin1Char('\n')));
    for (const QString &line : lines)
        emit ServerLogLineAdded(line);
}
