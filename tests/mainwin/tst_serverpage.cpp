// The server page of the main window over a real program database: server mode on and off,
// the port that cannot be listened on, and the result server's behaviour where it depends on
// the GUI thread (stores that cannot begin, coalesced journal reloads, the log in sMemo1) or
// on its limits (the deadline of a request, the cap on connections, the module stop).
#include "Notices.h"
#include "Browser.h"
#include "HarnessClient.h"
#include "MainWindowFixture.h"
#include "MsgBox.h"
#include "ReceivedRecord.h"
#include "GuiCall.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "db/FbQuery.h"
#include "exchange/HttpConnections.h"
#include "exchange/ServerLog.h"
#include "exchange/http.h"
#include "support/TestEnv.h"
#include "ui_formUserData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace fixture;

namespace {

// An exchange from another thread while the GUI thread keeps serving its event loop.
harness::Exchange SendWhileServing(quint16 port, const QByteArray &request)
{
    harness::Exchange ex;
    std::atomic<bool> done{false};
    // The client thread writes the exchange and then sets done; this thread reads it only after
    // join(), so the two never touch it at the same time.
    std::thread client([&] {
        ex = harness::Send(port, request, 20000, true);
        done = true;
    });
    // Storing a post needs the GUI thread, so simply waiting for the client here would leave the
    // request without an answer.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return ex;
}

// The default record is made anew for each call. Pass a record of your own when its RESID is
// needed afterwards or the same post has to be sent twice.
QByteArray ValidPost(quint16 port, received::Record record = received::ValidRecord())
{
    return harness::PostRequest(received::Body(record), port);
}

// True when the peer has closed the socket (or reset it) within `ms`.
bool ClosedWithin(int fd, int ms)
{
    // Readable can mean data or an end. recv() gives 0 for an orderly close and -1 for a reset,
    // and both count as closed. A waiting byte counts as open and is consumed; a timeout also
    // means open.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return false;
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

// Asks the database itself, so a test can tell a post that was really stored from one that was
// merely answered.
int StoredCount(const QString &resultId)
{
    FbQuery q(dtmdFireBird->Connection);
    q.execute(QStringLiteral("select count(*) from tsresult where id = char_to_uuid('%1')").arg(resultId));
    return q.field(0).value().toInt();
}

} // namespace

// Each test gets a new program with the server page open and default limits. Tests that shrink a
// limit do so before StartServer(). The test function runs on the GUI thread, so a post can be
// stored only while the test lets events be processed.
class TestServerPage : public QObject
{
    Q_OBJECT
public:
    explicit TestServerPage(TestEnv &env) : m_env(env) {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void serverModeOnAndOff();
    void portInUseIsReported();
    void storeThatCannotBeginIsNotAnswered();
    void journalReloadsCoalesced();
    void logIsPlainText();
    void requestDeadlineCoversTheWholeRequest();
    void oldestIdleConnectionGoesAtTheCap();
    void moduleStopEndsEveryConnection();

private:
    Ui::formUserData *ui() const { return formUserData->ui(); }
    // Server mode on at a free port; returns the port.
    quint16 StartServer();

    TestEnv &m_env;
    std::unique_ptr<Program> m_program;
};

void TestServerPage::initTestCase()
{
    SettingsInitialization();
    GuiCall::install();
    // With capture on, the addresses the program opens are read back through Browser::opened().
    Browser::setCapture(true);
}

void TestServerPage::init()
{
    // The limits are global and several tests shrink them, so they are put back to the defaults
    // here as well as in cleanup().
    HttpLimits = HttpServerLimits();
    m_program = std::make_unique<Program>(m_env);
    m_program->connect();
    m_program->activate(Login::Administrator);
    ui()->SpeedButton4->click();
    QCOMPARE(ui()->sPageControl1->currentWidget(), ui()->tbshServer);
    MsgBox::clearShown();
}

void TestServerPage::cleanup()
{
    // The server stops before the window and database it stores into are destroyed. After
    // moduleStopEndsEveryConnection this is a second stop, so stopping twice has to work.
    HttpFinalization();
    m_program.reset();
    HttpLimits = HttpServerLimits();
}

// Switches the mode on by clicking, as a user would. A start that fails only leaves a warning with
// the message text, and the port is returned all the same, so the caller's next check is the one
// that fails.
quint16 TestServerPage::StartServer()
{
    const quint16 port = harness::FreePort();
    ui()->sSpinEdit1->setValue(port);
    ui()->sCheckBox3->click();
    if (!ui()->sCheckBox3->isChecked())
        qWarning("server mode did not start: %s", qPrintable(MsgBox::shown().value(0).text));
    return port;
}

void TestServerPage::serverModeOnAndOff()
{
    Ui::formUserData *u = ui();
    QVERIFY(u->Label4->isHidden());
    QVERIFY(!u->sButton2->isEnabled());
    QVERIFY(u->sSpinEdit1->isEnabled());

    const quint16 port = StartServer();
    QCOMPARE(ListenPort, port);
    QVERIFY(u->sCheckBox3->isChecked());
    QVERIFY(!u->Label4->isHidden());
    QVERIFY(u->sButton2->isEnabled());
    QVERIFY(!u->sSpinEdit1->isEnabled());
    QVERIFY(HttpDaemon);
    QCOMPARE(SendWhileServing(port, "GET / HTTP/1.0\r\n\r\n").Status(), 200);

    Browser::clearOpened();
    u->sButton2->click();
    QCOMPARE(Browser::opened(), QList<QUrl>{QUrl(QStringLiteral("http://localhost:%1").arg(port))});

    // Off: the listening socket is gone at once.
    u->sCheckBox3->click();
    // No events are processed between the click and this attempt, so the socket must be closed
    // within the click itself.
    QCOMPARE(harness::Connect(port), -1);
    QVERIFY(!HttpDaemon);
    QVERIFY(u->Label4->isHidden());
    QVERIFY(!u->sButton2->isEnabled());
    QVERIFY(u->sSpinEdit1->isEnabled());

    // And on again on the same port straight away.
    u->sCheckBox3->click();
    // The connections served a moment ago may still be in TIME_WAIT, which must not keep the port
    // from being bound again.
    QVERIFY(u->sCheckBox3->isChecked());
    QCOMPARE(SendWhileServing(port, "GET / HTTP/1.0\r\n\r\n").Status(), 200);
}

void TestServerPage::portInUseIsReported()
{
    const quint16 port = harness::FreePort();
    // A listening socket on all addresses occupies the port, so the server's own attempt to listen
    // has to fail.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    QVERIFY(::bind(holder, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(holder, 1) == 0);

    ui()->sSpinEdit1->setValue(port);
    // The holder listens during the click and is closed before the checks, so that a failing check
    // leaves no socket behind.
    ui()->sCheckBox3->click();
    ::close(holder);
    QCOMPARE(MsgBox::shown().size(), 1);
    // Said in the interface language, naming the port.
    QCOMPARE(MsgBox::shown()[0].text, Notices::Text("ServerPortInUse").arg(port));
    QCOMPARE(MsgBox::shown()[0].caption, GlobalTexts.value(QStringLiteral("ErrorCaption")));
    QCOMPARE(MsgBox::shown()[0].icon, MsgBox::Icon::Error);
    // The click had ticked the box; after the failure it must be clear again, with the port open
    // for editing.
    QVERIFY(!ui()->sCheckBox3->isChecked());
    QVERIFY(ui()->Label4->isHidden());
    QVERIFY(ui()->sSpinEdit1->isEnabled());
    QVERIFY(!ui()->sButton2->isEnabled());
    QVERIFY(!HttpDaemon);
}

void TestServerPage::storeThatCannotBeginIsNotAnswered()
{
    // Far below the 1500 ms for which the GUI thread is held, so the limit runs out while the
    // store is still waiting to begin.
    HttpLimits.storeStartLimitMs = 300;
    const quint16 port = StartServer();
    const received::Record record = received::ValidRecord();
    harness::Exchange ex;
    std::thread client([&] { ex = harness::Send(port, ValidPost(port, record), 10000, true); });
    // The GUI thread is held (a long modal operation) past the limit.
    QThread::msleep(1500);
    client.join();
    QVERIFY(ex.closed);
    // The connection closes without a single byte of reply, so the sender cannot take the result
    // for stored.
    QCOMPARE(ex.reply, QByteArray());
    // Retried because the log reaches the memo through the event loop, which has only now begun to
    // run again.
    QTRY_VERIFY(ui()->sMemo1->toPlainText().contains(
        Notices::Text("ServerNotStored").arg(Notices::Text("ServerBusy"))));
    // The event loop has run since the hold, so a store that had merely been delayed would show up
    // here.
    QCOMPARE(StoredCount(record.value(QStringLiteral("RESID"))), 0);
    // Once the GUI thread is free again the same post goes through.
    QCOMPARE(SendWhileServing(port, ValidPost(port, record)).Status(), 200);
    QCOMPARE(StoredCount(record.value(QStringLiteral("RESID"))), 1);
}

void TestServerPage::journalReloadsCoalesced()
{
    const quint16 port = StartServer();
    int reloads = 0;
    const auto journal = LoadTestResultListHook;
    // Counts and then calls the earlier hook, so the journal really loads and the row count at the
    // end means something. The lambda refers to local variables and must be taken out before the
    // test returns.
    LoadTestResultListHook = [&](const QString &a, const QString &b, const QString &c) {
        ++reloads;
        journal(a, b, c);
    };
    QElapsedTimer t;
    t.start();
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    // The posts go out one after another, each with a new record, since 30 separate rows are
    // expected in the journal.
    std::thread client([&] {
        for (int i = 0; i < 30; ++i)
            if (harness::Send(port, ValidPost(port), 10000, true).Status() == 200)
                ++answered;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    const qint64 took = t.elapsed();
    QCOMPARE(answered.load(), 30);
    // The last reload comes at most one interval after the last store.
    QTest::qWait(700);
    LoadTestResultListHook = journal;
    qInfo("30 posts in %lld ms, %d journal reloads", took, reloads);
    QVERIFY(reloads >= 1);
    // One reload per 500 ms, plus two for the start and the end. If the posts took 1200 ms, 1200 /
    // 500 gives 2 and the bound is 4, against 30 without coalescing.
    QVERIFY2(reloads <= 2 + took / 500, qPrintable(QString::number(reloads)));
    QCOMPARE(formUserData->resultGridModel()->rowCount(), 30);
}

void TestServerPage::logIsPlainText()
{
    // The memo drops its oldest lines beyond this number, so a long run does not make it grow
    // without end.
    QCOMPARE(ui()->sMemo1->maximumBlockCount(), ServerLog::MaxPending);
    const quint16 port = StartServer();
    received::Record record = received::ValidRecord();
    // Markup must appear as typed, while the right-to-left override U+202E and the tab must come
    // out as visible escapes, so that neither can change how a log line looks.
    record[QStringLiteral("LASTNAME")] = QStringLiteral("<b>Бек</b>\u202Eabc");
    record[QStringLiteral("FIRSTNAME")] = QStringLiteral("x\ty");
    QCOMPARE(SendWhileServing(port, ValidPost(port, record)).Status(), 200);
    QTRY_VERIFY(ui()->sMemo1->toPlainText().contains(QStringLiteral("FIRSTNAME=x\\x09y")));
    const QStringList lines = ui()->sMemo1->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("LASTNAME=<b>Бек</b>\\u{202E}abc")));
    // Either wording will do, because the test does not fix the interface language.
    QVERIFY(lines.contains(QStringLiteral("Қосылу: 127.0.0.1")) || lines.contains(QStringLiteral("Подключение: 127.0.0.1")));
}

void TestServerPage::requestDeadlineCoversTheWholeRequest()
{
    HttpLimits.requestTimeoutMs = 600;
    const quint16 port = StartServer();
    const int fd = harness::Connect(port);
    QVERIFY(fd >= 0);
    // A byte every 100 ms: never silent for long, yet the request is not done in time.
    QElapsedTimer t;
    t.start();
    const QByteArray request = ValidPost(port);
    bool closed = false;
    // While the connection is open, ClosedWithin() waits its full 100 ms, which sets the pace:
    // about six bytes go out before the 600 ms are over. The 5000 ms bound ends the loop if the
    // server never closes.
    for (qsizetype i = 0; i < request.size() && t.elapsed() < 5000 && !closed; ++i) {
        ::send(fd, request.constData() + i, 1, MSG_NOSIGNAL);
        closed = ClosedWithin(fd, 100);
    }
    const qint64 took = t.elapsed();
    ::close(fd);
    QVERIFY(closed);
    // The lower bound shows that the deadline ended the connection, not an immediate refusal; the
    // upper one leaves room for a slow machine.
    QVERIFY2(took >= 500 && took < 2000, qPrintable(QString::number(took)));
}

void TestServerPage::oldestIdleConnectionGoesAtTheCap()
{
    HttpLimits.maxConnections = 4;
    const quint16 port = StartServer();
    QList<int> idle;
    for (int i = 0; i < 4; ++i) {
        idle << harness::Connect(port);
        // Each connection is waited for before the next is opened, so that their age follows their
        // index. The pause keeps the times apart.
        QTRY_COMPARE(HttpConnections::Instance().OpenCount(), i + 1);
        QThread::msleep(20);
    }
    // One connection in the middle of a request is not idle.
    const QByteArray partial = "POST / HTTP/1.0\r\n";
    // This makes idle[0], the oldest of the four, a connection with a request under way, so the
    // choice must pass over it.
    QCOMPARE(::send(idle[0], partial.constData(), size_t(partial.size()), MSG_NOSIGNAL), ssize_t(partial.size()));
    QThread::msleep(50);

    // One more than the cap of 4. With idle[0] busy, idle[1] is the oldest idle one and has to
    // give way.
    const int fifth = harness::Connect(port);
    QVERIFY(ClosedWithin(idle[1], 3000));   // the one idle longest
    QVERIFY(!ClosedWithin(idle[0], 100));
    QVERIFY(!ClosedWithin(idle[2], 100));
    // A post still gets through.
    QCOMPARE(SendWhileServing(port, ValidPost(port)).Status(), 200);
    // The post needed a place too, and with idle[1] gone the next in age is idle[2].
    QVERIFY(ClosedWithin(idle[2], 3000));
    for (int fd : idle)
        ::close(fd);
    ::close(fifth);
}

void TestServerPage::moduleStopEndsEveryConnection()
{
    const quint16 port = StartServer();
    QList<int> open;
    for (int i = 0; i < 3; ++i)
        open << harness::Connect(port);
    // Announces 100 bytes of body but sends only 6, so this request is still waiting for the rest
    // when the stop comes.
    const QByteArray partial = "POST / HTTP/1.0\r\nContent-Length: 100\r\n\r\nRESID=";
    ::send(open[0], partial.constData(), size_t(partial.size()), MSG_NOSIGNAL);
    QTRY_COMPARE(HttpConnections::Instance().OpenCount(), 3);
    QElapsedTimer t;
    t.start();
    HttpFinalization();
    // The stop may not wait for the unfinished request, whose missing bytes never arrive.
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(!HttpDaemon);
    QCOMPARE(HttpConnections::Instance().OpenCount(), 0);
    for (int fd : open) {
        // Seen from the client's side as well: the sockets are really closed, not just dropped
        // from the count.
        QVERIFY(ClosedWithin(fd, 1000));
        ::close(fd);
    }
    QCOMPARE(harness::Connect(port), -1);
}

int main(int argc, char **argv)
{
    // Outlives the application and the test object, which keeps a reference to it.
    TestEnv env;
    QApplication app(argc, argv);
    TestServerPage t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_serverpage.moc"
