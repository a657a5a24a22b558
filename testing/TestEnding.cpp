// The end of a test: the confirmation, the scoring, the one store of the sitting, the
// result message and the certificate data.
#include "unitMain.h"

#include "Messages.h"
#include "audio/AudioOut.h"
#include "db/FbQuery.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>

namespace {

QString quoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }

QString idCondition(const QString &column, const QString &id)
{
    return id.trimmed().isEmpty() ? column + QStringLiteral(" is null")
                                  : column + QStringLiteral(" = char_to_uuid(") + quoted(id) + u')';
}

struct Flag
{
    explicit Flag(bool &f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
    bool &flag;
};

} // namespace

void TformMain::reject()
{
    // Every way of leaving the window goes through closing it.
    close();
}

void TformMain::closeEvent(QCloseEvent *e)
{
    e->ignore();
    if (m_inClose || m_inCloseQuery)
        return;
    if (!m_sittingOpen) {
        e->accept();
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (!FormCloseQuery())
        return;
    {
        Flag closing(m_inClose);
        FormClose();   // an error leaves the window open with both clocks stopped
    }
    e->accept();
    QDialog::done(QDialog::Accepted);
}

bool TformMain::FormCloseQuery()
{
    if (!Timer2->isActive() || UnansweredCount <= 0)
        return true;
    QMessageBox::StandardButton answer;
    m_timeUpInQuery = false;
    {
        Flag asking(m_inCloseQuery);
        answer = Messages::Show(QStringLiteral("TestWantEnding"), QStringLiteral("TestNoEnd"), MsgBox::Icon::Question,
                                QMessageBox::Ok | QMessageBox::Cancel);
    }
    if (m_timeUpInQuery) {
        // The test time ran out while the question was open: the test ends whatever the answer.
        m_timeUpInQuery = false;
        Messages::Show(QStringLiteral("TimeEnd"), QStringLiteral("TestEnd"), MsgBox::Icon::Information);
        return true;
    }
    return answer == QMessageBox::Ok;
}

void TformMain::FormClose()
{
    m_audioWatchdog.stop();
    if (audioPlaying())
        DSAudioOut1->Stop();   // synchronous; no end event follows

    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore
    {
        bool on = true;
        void release()
        {
            if (on)
                QApplication::restoreOverrideCursor();
            on = false;
        }
        ~Restore() { release(); }
    } cursor;

    stopGroupClock();
    stopTestClock();

    SectionScore scores[MaxSections];
    for (int s = 1; s <= MaxSections; ++s)
        scores[s - 1] = ScoreSection(Section(s));
    if (m_resultId.isEmpty())
        storeResult(scores);
    cursor.release();

    if (!m_messageShown) {
        const QString text = Messages::Format(QStringLiteral("TestResult"),
                                              {memberText(QStringLiteral("lastname")), memberText(QStringLiteral("firstname")),
                                               CurLevelName, AnsweredCount, AnsweredCount + UnansweredCount});
        Messages::ShowText(text, QStringLiteral("TestEnd"), MsgBox::Icon::Question, true);
        m_messageShown = true;
    }
    const QString idsExpr = QStringLiteral("char_to_uuid('") + m_resultId + QStringLiteral("')");
    if (m_certificate)
        m_certificate(idsExpr);
    else
        OpenCertificateData(idsExpr);
    m_sittingOpen = false;
}

// Stores the sitting's result once. When an earlier attempt failed after it had written the
// result's row, that row is completed instead of writing a second one.
void TformMain::storeResult(const SectionScore (&scores)[MaxSections])
{
    if (m_storeStamp.isEmpty() && dtmdFireBird && dtmdFireBird->Connection.isConnected()) {
        FbQuery q(dtmdFireBird->Connection);
        q.setSql(QStringLiteral("select current_timestamp as stamp from rdb$database"));
        q.execute();
        m_storeStamp = q.fieldByName(QStringLiteral("stamp")).asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        q.close();
    }
    if (m_storeAttempted) {
        const QString earlier = findStoredRow();
        if (!earlier.isEmpty()) {
            if (m_complete) {
                m_complete(earlier, scores);
            } else {
                SaveAnswers(earlier, scores[0].answers, scores[1].answers, scores[2].answers, scores[0].keys,
                            scores[1].keys, scores[2].keys, CurrentMemberId);
                if (LoadTestResultListHook)
                    LoadTestResultListHook(QString(), QString(), QString());
                if (SendResults && SendResultHook)
                    SendResultHook(earlier, scores[0].answers, scores[1].answers, scores[2].answers, scores[0].keys,
                                   scores[1].keys, scores[2].keys, scores[0].score, scores[1].score, scores[2].score);
            }
            m_resultId = earlier;
            return;
        }
    }
    m_storeAttempted = true;
    QString id;
    if (m_store)
        m_store(scores, id);
    else
        SaveResult(scores[0].answers, scores[1].answers, scores[2].answers, scores[0].keys, scores[1].keys,
                   scores[2].keys, scores[0].score, scores[1].score, scores[2].score, id);
    m_resultId = id;
}

// The result row this sitting's failed store may have left: one of this examinee and
// variant written since the store began.
QString TformMain::findStoredRow() const
{
    if (m_storeStamp.isEmpty() || !dtmdFireBird || !dtmdFireBird->Connection.isConnected())
        return QString();
    FbQuery q(dtmdFireBird->Connection);
    q.setSql(QStringLiteral("select first 1 uuid_to_char(id) as id from tsresult where processdate >= cast(")
             + quoted(m_storeStamp) + QStringLiteral(" as timestamp) and ") + idCondition(QStringLiteral("maketid"), CurMaketId)
             + QStringLiteral(" and ") + idCondition(QStringLiteral("memberid"), CurrentMemberId)
             + QStringLiteral(" order by processdate desc"));
    q.execute();
    const QString id = q.eof() ? QString() : q.fieldByName(QStringLiteral("id")).asString();
    q.close();
    return id;
}
