#pragma once
// One program run for a main-window test: the six objects created as the program creates
// them, a program folder with the shipped files, a data folder of its own, and scripted
// log-ins through the modal login window's controls.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTableView;
class QWidget;
class TestEnv;

namespace fixture {

// Ids of the fixture rows.
inline const QString kLevelA1 = QStringLiteral("E2726EDE-C17C-4121-B0CA-9B319E63C7F4");
inline const QString kLevelB1 = QStringLiteral("BBAA0511-D03E-49BA-AF3C-2934A5B432C7");
inline const QString kTestOpen = QStringLiteral("11111111-0000-4000-8000-000000000001");
inline const QString kTestClosed = QStringLiteral("11111111-0000-4000-8000-000000000002");
inline const QString kTestLocal = QStringLiteral("11111111-0000-4000-8000-000000000003");
inline const QString kTestNoLevel = QStringLiteral("11111111-0000-4000-8000-000000000004");
inline const QString kMaketOpenA1 = QStringLiteral("33333333-0000-4000-8000-000000000001");
inline const QString kMaketOpenB1 = QStringLiteral("33333333-0000-4000-8000-000000000002");
inline const QString kMaketClosed = QStringLiteral("33333333-0000-4000-8000-000000000003");
inline const QString kMaketLocal = QStringLiteral("33333333-0000-4000-8000-000000000004");
inline const QString kMaketNoLevel = QStringLiteral("33333333-0000-4000-8000-000000000005");
inline const QString kIvanov = QStringLiteral("66666666-0000-4000-8000-000000000001");
inline const QString kPetrov = QStringLiteral("66666666-0000-4000-8000-000000000002");

// Runs a statement on the data module's general statement.
void run(const QString &sql);
// Tests "Open test" (levels A1 and B1), "Closed test", "Trial (local)" and "No level" (its
// variant group names no level), each with variants; examinees Ivanov and Petrov.
void insertTests();
void insertMembers();
// A result of the given examinee; `local` stores it under a local test's name.
void insertResult(const QString &id, const QString &memberId, const QDateTime &when, bool local, int accepted);

// The five results several journal tests share, newest first: R4 Petrov 13.05.2015 00:00,
// R3 Petrov 12.05 23:59:59 accepted, R5 Ivanov 12.05 12:00 accepted, R2 Ivanov 12.05 00:00
// local, R1 Ivanov 11.05 23:59:59 neither accepted nor local.
inline const QString R1 = QStringLiteral("77777777-0000-4000-8000-000000000001");
inline const QString R2 = QStringLiteral("77777777-0000-4000-8000-000000000002");
inline const QString R3 = QStringLiteral("77777777-0000-4000-8000-000000000003");
inline const QString R4 = QStringLiteral("77777777-0000-4000-8000-000000000004");
inline const QString R5 = QStringLiteral("77777777-0000-4000-8000-000000000005");
void insertJournalResults();

// A click on the title of a field's column in a grid over a dataset, as the user makes it
// (the column is scrolled into view first when the grid has rows).
void clickTitle(QTableView *grid, const QString &field);

// Keyboard: the callback of setOnLoginShown logs in (or leaves) by itself.
enum class Login { Administrator, Examinee, Cancel, Keyboard };

class Program : public QObject
{
    Q_OBJECT
public:
    // A program run whose program folder holds the shipped database (withDatabase) and the
    // language files and sample sound.
    explicit Program(TestEnv &env, bool withDatabase = true);
    ~Program() override;

    // Connects the database ahead of the first activation, so that rows can be inserted.
    void connect();
    // Runs the first activation; the login window answers as `login` (the examinee is
    // `memberId`).
    void activate(Login login, const QString &memberId = kIvanov);

    // Called when the login window is on screen, before the scripted log-in.
    void setOnLoginShown(std::function<void()> f) { m_onLoginShown = std::move(f); }
    // Called when the test window is on screen; without it the window is closed at once.
    void setOnTestWindowShown(std::function<void()> f) { m_onTestWindowShown = std::move(f); }

    int loginShows() const { return m_loginShows; }
    int testWindowShows() const { return m_testWindowShows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Login m_login = Login::Cancel;
    QString m_memberId;
    int m_loginShows = 0;
    int m_testWindowShows = 0;
    std::function<void()> m_onLoginShown;
    std::function<void()> m_onTestWindowShown;
};

} // namespace fixture
