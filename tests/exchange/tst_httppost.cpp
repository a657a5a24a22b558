// The POST of the result exchange against a stub main computer on 127.0.0.1: what goes on
// the wire, which replies count as sent, the address check, the time-outs, the proxy
// variables, and the GUI thread going on with its work while a post waits.
#include "GuiCall.h"
#include "HarnessClient.h"
#include "HttpPost.h"
#include "Notices.h"
#include "StubServer.h"
#include "TerminationSignals.h"
#include "support/TestEnv.h"
#include "unitSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using Answer = StubServer::Answer;
// Registers the enum as a meta type, which replies_data() needs to hold it in a test column and
// QFETCH needs to take it out again.
Q_DECLARE_METATYPE(StubServer::Answer)

namespace {

// The last name is a Cyrillic letter in two bytes followed by a blank. A body that was trimmed,
// recoded or measured in characters would differ from it: it is 23 bytes long but 22 characters.
const QByteArray kBody = "RESID=1\r\nLASTNAME=\xd0\x90 \r\n";

// The header lines of a recorded request, without the request line.
QList<QByteArray> headerLines(const QByteArray &request)
{
    // The head ends at the first blank line. Splitting at LF alone leaves a CR at the end of the
    // lines, which the trimming below takes off, so a caller can compare a header line as a whole.
    QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    for (QByteArray &l : lines)
        l = l.trimmed();
    // The request line goes, as requestOnTheWire() checks it on the raw request.
    lines.removeFirst();
    return lines;
}

} // namespace

class TestHttpPost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; init() runs again before each test function and each data row.
    void initTestCase();
    void init();

    void checkHost_data();
    void checkHost();
    void malformedAddressNeverConnects_data();
    void malformedAddressNeverConnects();
    void requestOnTheWire();
    void replies_data();
    void replies();
    void silentServerTimesOut();
    void proxyVariablesIgnored();
    void guiThreadWorksWhilePostWaits();
    void postToOwnServerIsServed();
    void transferBrokenOffAtOnce();
    void backgroundPostHoldsNobody();
    // Last: a termination signal leaves every event loop for good.
    void terminationSignalBreaksOffPost();
};

void TestHttpPost::initTestCase()
{
    // The own-server test calls GuiCall::invoke() from the stub's request handler, so the
    // hand-over to the GUI thread has to be in place before it runs.
    GuiCall::install();
    // A termination signal becomes an exit of the event loops. terminationSignalBreaksOffPost()
    // depends on this handler.
    TerminationSignals::install([](int) { QCoreApplication::exit(0); });
}

void TestHttpPost::init()
{
    // Some tests shorten the waits to 300 or 600 ms. Going back to the default values here keeps
    // that from leaking into the test that follows, even when the earlier one failed half-way.
    HttpPost::setTimeouts({});
}

// An accepted row gives the address as it should come out, a refused row an empty one. The empty
// text is free for that use because blank input does not come out empty but as localhost.
void TestHttpPost::checkHost_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::newRow("IPv4") << "192.168.1.13" << "192.168.1.13";
    QTest::newRow("blanks around") << "  10.0.0.5 \t" << "10.0.0.5";
    QTest::newRow("empty: this computer") << "" << "localhost";
    QTest::newRow("only blanks: this computer") << "   " << "localhost";
    QTest::newRow("host name") << "main-pc" << "main-pc";
    QTest::newRow("dotted host name") << "server1.school.local" << "server1.school.local";
    QTest::newRow("IPv6 in brackets") << "[::1]" << "[::1]";
    QTest::newRow("full IPv6") << "[2001:db8:0:0:0:0:0:1]" << "[2001:db8:0:0:0:0:0:1]";
    QTest::newRow("IPv6 with IPv4 tail") << "[::ffff:10.0.0.1]" << "[::ffff:10.0.0.1]";
    QTest::newRow("scheme") << "http://10.0.0.5" << "";
    QTest::newRow("port") << "10.0.0.5:8080" << "";
    QTest::newRow("path") << "10.0.0.5/x" << "";
    QTest::newRow("blank inside") << "main pc" << "";
    // Text made of numbers and dots has to be a full IPv4 address. It does not pass as a host
    // name, although digits are lawful in one.
    QTest::newRow("octet above 255") << "192.168.1.300" << "";
    QTest::newRow("three octets") << "10.0.5" << "";
    QTest::newRow("IPv6 without brackets") << "::1" << "";
    QTest::newRow("IPv6 unclosed") << "[::1" << "";
    // A "::" stands for as many zero groups as are lacking, so with two of them the address would
    // be ambiguous.
    QTest::newRow("IPv6 two gaps") << "[1::2::3]" << "";
    QTest::newRow("label starting with hyphen") << "-pc" << "";
    QTest::newRow("empty label") << "a..b" << "";
    // The address goes into the Host header, where a line break would end that line and begin
    // another.
    QTest::newRow("line break") << "10.0.0.5\r\nX: y" << "";
    QTest::newRow("user part") << "user@10.0.0.5" << "";
}

void TestHttpPost::checkHost()
{
    QFETCH(QString, typed);
    QFETCH(QString, host);
    QString got, error;
    // The call must succeed exactly when the row names a host.
    QCOMPARE(HttpPost::CheckHost(typed, got, &error), !host.isEmpty());
    // A refusal quotes what the user typed without the blanks around it. The output host is not
    // looked at in this case.
    if (host.isEmpty())
        QVERIFY(error.contains(typed.trimmed()));
    else
        QCOMPARE(got, host);
}

// These addresses would lead to the listening stub if the extra part were dropped: "127.0.0 .1"
// without its blank is 127.0.0.1. A post that repaired the text instead of refusing it would
// therefore show up as a connection.
void TestHttpPost::malformedAddressNeverConnects_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("scheme") << "http://127.0.0.1";
    QTest::newRow("port") << "127.0.0.1:80";
    QTest::newRow("path") << "127.0.0.1/";
    QTest::newRow("blank inside") << "127.0.0 .1";
}

void TestHttpPost::malformedAddressNeverConnects()
{
    QFETCH(QString, typed);
    StubServer stub;
    QString error;
    QVERIFY(!HttpPost::Post(typed, stub.port(), kBody, &error));
    QVERIFY(!error.isEmpty());
    // Gives a connection that comes in late the time to be counted before the count is compared
    // with zero.
    QTest::qWait(50);
    QCOMPARE(stub.connections(), 0);
}

void TestHttpPost::requestOnTheWire()
{
    StubServer stub;
    // Filled beforehand, so that the check below proves that a successful post empties the text.
    QString error = QStringLiteral("stale");
    // The blanks around the address must be gone by the time it is written into the Host header,
    // which is compared below without them.
    QVERIFY(HttpPost::Post(QStringLiteral(" 127.0.0.1 "), stub.port(), kBody, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(stub.requests().size(), 1);
    const QByteArray request = stub.requests().first();
    QVERIFY(request.startsWith("POST / HTTP/1.0\r\n"));
    const QList<QByteArray> headers = headerLines(request);
    // The length counts bytes, so it is 23 for this body; a count of characters would announce 22
    // and lose the last byte.
    QVERIFY(headers.contains("Content-Length: " + QByteArray::number(kBody.size())));
    QVERIFY(headers.contains("Host: 127.0.0.1:" + QByteArray::number(stub.port())));
    QVERIFY(headers.contains("Content-Type: text/html"));
    QVERIFY(headers.contains("User-Agent: Mozilla/4.0 (compatible; Synapse)"));
    QCOMPARE(stub.body(0), kBody);
}

void TestHttpPost::replies_data()
{
    QTest::addColumn<StubServer::Answer>("answer");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reason");   // the key of the reason; empty: sent
    // Four replies in two languages make eight rows. The language is part of the row name, so a
    // failure tells which of the two went wrong.
    for (const char *language : {"Kazakh", "Russian"}) {
        const QString lang = QString::fromLatin1(language);
        QTest::addRow("200/%s", language) << Answer::Ok << lang << "";
        QTest::addRow("504/%s", language) << Answer::Status504 << lang << "PostStatus";
        QTest::addRow("closed without reply/%s", language) << Answer::Close << lang << "PostClosed";
        QTest::addRow("half a reply/%s", language) << Answer::Half << lang << "PostCutOff";
    }
}

void TestHttpPost::replies()
{
    QFETCH(StubServer::Answer, answer);
    QFETCH(QString, language);
    QFETCH(QString, reason);
    // Post() takes no language, so the one in which it words its errors is chosen through this
    // global.
    CurrentLanguage = language;
    StubServer stub;
    stub.setAnswers({answer});
    QString error;
    // Only the row without a reason expects the post to count as sent. A complete reply with
    // status 504 is a failure like a broken connection.
    QCOMPARE(HttpPost::Post(QStringLiteral("127.0.0.1"), stub.port(), kBody, &error), reason.isEmpty());
    const QString where = QStringLiteral("127.0.0.1:") + QString::number(stub.port());
    QString expected;
    if (!reason.isEmpty()) {
        // Each arg() fills the lowest place marker left, so the address goes in first and the
        // status, which only PostStatus has, goes in second.
        expected = Notices::TextIn(reason.toLatin1().constData(), language).arg(where);
        if (answer == Answer::Status504)
            expected = expected.arg(504);
    }
    QCOMPARE(error, expected);
    // One request in every row: a post that failed is not tried again by itself.
    QCOMPARE(stub.requests().size(), 1);

    // Nobody listening: refused, and said so in the language.
    QVERIFY(!HttpPost::Post(QStringLiteral("127.0.0.1"), harness::FreePort(), kBody, &error));
    // Only the words before the first place marker are compared here, because the address and the
    // reason are filled in after them.
    QVERIFY2(error.startsWith(Notices::TextIn("PostNoConnection", language).section(QLatin1Char('%'), 0, 0)),
             qPrintable(error));
    // The message must end with the cause, in the same language as its beginning.
    QVERIFY2(error.endsWith(Notices::TextIn("NetRefused", language)), qPrintable(error));
}

void TestHttpPost::silentServerTimesOut()
{
    // The second number is the wait for a reply, the one that runs out here, since the stub does
    // accept the connection. It stands in the message as 0.3 seconds.
    HttpPost::setTimeouts({2000, 300});
    StubServer stub;
    stub.setAnswers({Answer::Silent});
    QElapsedTimer clock;
    clock.start();
    QString error;
    QVERIFY(!HttpPost::Post(QStringLiteral("127.0.0.1"), stub.port(), kBody, &error));
    // The seconds are written in the format of the default locale, so the expected text has to use
    // QLocale too; a fixed "0.3" would fail where the decimal sign is a comma.
    QCOMPARE(error, Notices::Text("PostNoReply")
                        .arg(QStringLiteral("127.0.0.1:") + QString::number(stub.port()), QLocale().toString(0.3)));
    // The lower bound shows that the full wait was granted. The upper one lies above both limits
    // together, 2300 ms, with some room for a slow machine.
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(stub.requests().size(), 1);
}

void TestHttpPost::proxyVariablesIgnored()
{
    // Both stubs listen, so a post that went through the proxy would be recorded there and not
    // simply fail.
    StubServer target, proxy;
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    // The names are set in both spellings because clients differ in which one they read.
    const char *const names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
    for (const char *n : names)
        qputenv(n, proxyUrl);
    // Nothing may exempt the target from the proxy but the client itself.
    const QByteArray noProxy = qgetenv("no_proxy"), noProxyUpper = qgetenv("NO_PROXY");
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    QString error;
    // The outcome is kept and checked only after the environment is put back. A failing QVERIFY
    // leaves the function at once and would leave the proxy variables set for the later tests.
    const bool sent = HttpPost::Post(QStringLiteral("127.0.0.1"), target.port(), kBody, &error);
    for (const char *n : names)
        qunsetenv(n);
    // A null array means that the variable was not set, and then it has to stay unset.
    if (!noProxy.isNull())
        qputenv("no_proxy", noProxy);
    if (!noProxyUpper.isNull())
        qputenv("NO_PROXY", noProxyUpper);
    QVERIFY2(sent, qPrintable(error));
    QCOMPARE(target.requests().size(), 1);
    QCOMPARE(proxy.connections(), 0);
}

void TestHttpPost::guiThreadWorksWhilePostWaits()
{
    // A timer of 50 ms could tick about twelve times in a wait of 600 ms; the five asked for below
    // leave room for a busy machine.
    HttpPost::setTimeouts({2000, 600});
    StubServer stub;
    stub.setAnswers({Answer::Silent});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(50);
    // The timer belongs to this thread, so it ticks only if Post() keeps an event loop running
    // while it waits. A post that blocked would leave the count at zero.
    QVERIFY(!HttpPost::Post(QStringLiteral("127.0.0.1"), stub.port(), kBody));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

void TestHttpPost::postToOwnServerIsServed()
{
    // This workstation's own server hands the storing to the GUI thread and answers only
    // when it is done: the waiting post must let it through.
    StubServer own;
    QByteArray stored;
    // The stub's reply waits for this handler, and the handler waits for the GUI thread. If the
    // post blocked that thread, neither could go on and the post would time out.
    own.setOnRequest([&stored](const QByteArray &body) {
        GuiCall::invoke([&stored, body] {
            // A failure here leaves only the inner function, but then nothing is stored and the
            // comparison at the end fails as well.
            QVERIFY(QThread::currentThread() == qApp->thread());
            stored = body;
        });
    });
    QString error;
    // The empty address stands for this computer, so the post goes to localhost, where the stub
    // listens.
    QVERIFY2(HttpPost::Post(QString(), own.port(), kBody, &error), qPrintable(error));
    QCOMPARE(stored, kBody);
}

void TestHttpPost::transferBrokenOffAtOnce()
{
    // A main computer that takes the request and never answers: the owner of the transfer
    // goes on at once and may break it off at any time.
    StubServer stub;
    // One silent answer for each of the two transfers started below.
    stub.setAnswers({Answer::Silent, Answer::Silent});
    bool finished = false;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<HttpPost::Transfer> t =
        HttpPost::Transfer::Start(QStringLiteral("127.0.0.1"), stub.port(), kBody, nullptr, [&finished] { finished = true; });
    QVERIFY(t);
    // Start() must return while the reply is still outstanding, so its time is measured before
    // anything else is waited for.
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    // Waits until the request has arrived, so that the abort hits a transfer waiting for its reply
    // and not one still connecting.
    QTRY_COMPARE(stub.requests().size(), 1);
    QVERIFY(!t->IsFinished());
    clock.restart();
    // Abort() is followed by Wait() because the state, the result and the error text are read only
    // once the transfer has ended.
    t->Abort();
    t->Wait();
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(t->IsFinished());
    QVERIFY(!t->Sent());
    QCOMPARE(t->Error(), Notices::Text("PostStopped").arg(QStringLiteral("127.0.0.1:") + QString::number(stub.port())));
    // The end report may need a turn of the event loop, so it is waited for and not expected as
    // soon as Wait() returns.
    QTRY_VERIFY(finished);

    // Destroyed while it waits: broken off too, and its end is not reported to anybody.
    finished = false;
    // The assignment destroys the first transfer. That one has already reported its end, so it
    // cannot set the flag that was just cleared.
    t = HttpPost::Transfer::Start(QStringLiteral("127.0.0.1"), stub.port(), kBody, nullptr, [&finished] { finished = true; });
    QTRY_COMPARE(stub.requests().size(), 2);
    clock.restart();
    t.reset();
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // Runs the event loop for a while, so that a report still in the queue would be delivered and
    // caught by the next check.
    QTest::qWait(50);
    QVERIFY(!finished);

    // A malformed address starts nothing.
    QString error;
    // A refusal gives an empty pointer, so a caller has to test it before use. No callback is
    // passed here, as there is no transfer whose end could be reported.
    QVERIFY(!HttpPost::Transfer::Start(QStringLiteral("http://x"), stub.port(), kBody, &error));
    QCOMPARE(error, Notices::Text("HostInvalid").arg(QStringLiteral("http://x")));
}

void TestHttpPost::backgroundPostHoldsNobody()
{
    // Two servers are needed because the posts run side by side: the one left hanging must not
    // keep the other from being answered.
    StubServer silent, taking;
    silent.setAnswers({Answer::Silent});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(HttpPost::PostInBackground(QStringLiteral("127.0.0.1"), silent.port(), kBody));
    QVERIFY(HttpPost::PostInBackground(QStringLiteral("127.0.0.1"), taking.port(), kBody));
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(HttpPost::BackgroundPosts(), 2);

    // The answered one ends and goes; the silent one waits on.
    QTRY_COMPARE(taking.requests().size(), 1);
    // An answered post leaves the count by itself, without a call from its owner; from two the
    // count falls to one, the silent post.
    QTRY_COMPARE(HttpPost::BackgroundPosts(), 1);
    QCOMPARE(taking.body(0), kBody);
    // The request has to be out before the clock starts, so that the time measured below is spent
    // waiting for a reply.
    QTRY_COMPARE(silent.requests().size(), 1);

    // At the end of the program it gets its moment, then it is broken off.
    clock.restart();
    // The silent stub never answers, so the whole 300 ms must pass, and little more: the post's
    // own reply time-out is not waited for.
    HttpPost::FinishBackgroundPosts(300);
    QVERIFY2(clock.elapsed() >= 300 && clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(HttpPost::BackgroundPosts(), 0);
    QTest::qWait(50);   // its dropped end report does no harm

    // One that ends within the moment is waited for, not broken off.
    StubServer slow;
    // Holds the reply back for 200 ms, well inside the 2000 ms granted below.
    slow.setOnRequest([](const QByteArray &) { QThread::msleep(200); });
    QVERIFY(HttpPost::PostInBackground(QStringLiteral("127.0.0.1"), slow.port(), kBody));
    HttpPost::FinishBackgroundPosts(2000);
    QCOMPARE(HttpPost::BackgroundPosts(), 0);
    QCOMPARE(slow.requests().size(), 1);
}

void TestHttpPost::terminationSignalBreaksOffPost()
{
    StubServer stub;
    stub.setAnswers({Answer::Silent});
    // The shot is fired by the event loop inside Post(), as no other loop runs in this function.
    // The signal goes to the whole process and reaches the handler set in initTestCase().
    QTimer::singleShot(200, [] { ::kill(::getpid(), SIGTERM); });
    QElapsedTimer clock;
    clock.start();
    QString error;
    QVERIFY(!HttpPost::Post(QStringLiteral("127.0.0.1"), stub.port(), kBody, &error));
    // The text is the same as for a transfer broken off by its owner; a time-out would say
    // PostNoReply.
    QCOMPARE(error, Notices::Text("PostStopped").arg(QStringLiteral("127.0.0.1:") + QString::number(stub.port())));
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

// Written out instead of using a QTEST macro, because the signals have to be blocked before the
// application exists: threads inherit the signal mask of the thread that starts them.
int main(int argc, char **argv)
{
    // As the program does: the termination signals go to one waiting thread only.
    TerminationSignals::block();
    TestEnv env;
    QApplication app(argc, argv);
    TestHttpPost t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_httppost.moc"
