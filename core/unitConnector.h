#pragma once
#include "db/DataSource.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui { class formConnector; }

// The holder of the shared data sources; never shown. Each data source is bound to its
// dataset of the data module once both exist.
class TformConnector : public QWidget
{
    Q_OBJECT
public:
    explicit TformConnector(QWidget *parent = nullptr);
    ~TformConnector() override;
    void WMLangChange();

    // Binds every data source to its dataset (called once the data module exists).
    void BindDataSources();

    DataSource *dtsrTestList;
    DataSource *dtstTestResult;
    DataSource *dtsrTest;
    DataSource *dtsrLevel;
    DataSource *dtsrMaket;
    DataSource *dtsrTestTask;
    DataSource *dtsrGroup;
    DataSource *dtsrMember;

protected:
    void customEvent(QEvent *e) override;

private:
    std::unique_ptr<Ui::formConnector> m_ui;
};

extern TformConnector *formConnector;

// ---- Database routines and their unit state --------------------------------------------

// "X" before login, empty for the administrator, the examinee's member id otherwise.
extern QString CurrentMemberId;
// The tests-list row chosen on the tests page.
extern QString CurTestId, CurTestName, CurLevelId, CurLevelName, CurMaketId;
// Sort clauses of the tests list and of the journal.
extern QString TestListOrder;
extern QString ResultListOrder;

// Test variants and examinees.
QString UuidSqlExpr(const QString &IdText);
void ReopenTestList();
void LoadTestLevels(const QString &TestId);
void LoadTestMakets(const QString &TestId);
void LoadMaketTasks();
void OpenMemberLists();
void FindMember(const QString &LastName, const QString &FirstName, const QString &Passwd, bool UsePasswd, QString &Id);
void RegisterMember(const QString &Id, const QString &LastName, const QString &FirstName,
                    const QString &RegionText, const QString &CategoryText, const QString &Passwd);

// Result storage.
void SaveResult(const QString &Ans1, const QString &Ans2, const QString &Ans3,
                const QString &Keys1, const QString &Keys2, const QString &Keys3,
                int Ball1, int Ball2, int Ball3, QString &ResultId);
void SaveAnswers(const QString &ResultId, const QString &Ans1, const QString &Ans2, const QString &Ans3,
                 const QString &Keys1, const QString &Keys2, const QString &Keys3, const QString &MemberId);
void StoreReceivedResult(const QString &ResultId, const QString &MemberId, const QString &TestId,
                         const QString &Ans1, const QString &Ans2, const QString &Ans3,
                         const QString &Keys1, const QString &Keys2, const QString &Keys3,
                         const QString &Ball1, const QString &Ball2, const QString &Ball3,
                         const QString &MaketId, const QString &MaketNum, const QString &LevelId,
                         const QString &ProcessDate, const QString &IIN, const QString &LastName,
                         const QString &FirstName, const QString &MiddleName, const QString &Passwd,
                         const QString &CategoryId, const QString &RegionId);

// Journal, analysis and certificate data.
void OpenTestResults(const QString &MemberId, const QString &DateFrom, const QString &DateTo, const QString &ResIds);
void OpenProcessData(const QString &Ids);
void OpenCertificateData(const QString &IdsExpr);
bool SameAnswerLetter(QChar a, QChar b);

// Calls from the database routines up into the main window, registered by the main window
// at creation: the journal reload (three empty texts: the whole journal of the role), and
// the post of a stored result (its id, answers, keys and scores) to the main computer when
// sending is on.
extern std::function<void(const QString &, const QString &, const QString &)> LoadTestResultListHook;
using SendResultFunction = bool(const QString &ResultId, const QString &Ans1, const QString &Ans2,
                                const QString &Ans3, const QString &Keys1, const QString &Keys2,
                                const QString &Keys3, int Ball1, int Ball2, int Ball3);
extern std::function<SendResultFunction> SendResultHook;
