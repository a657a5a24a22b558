/*
 * Checks how message texts are formatted, shown and passed between threads. Texts come from
 * GlobalTexts, are filled in by a Pascal-style formatter that falls back to the built-in text when
 * a translation does not fit, and end in a message box that is either recorded or really opened.
 * The last tests run calls from a worker on the GUI thread, including the exceptions they throw.
 * Tests that change a shared text put the built-in one back, and the shutdown test comes last
 * because nothing here undoes it.
 */
#include "Application.h"
#include "GuiCall.h"
#include "Messages.h"
#include "support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QThread>
#include <QtTest>
#include <stdexcept>

class TestMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lineBreaksOnlyForListedKeys_data();
    void lineBreaksOnlyForListedKeys();
    void pascalFormat_data();
    void pascalFormat();
    void badLanguageFormatFallsBack_data();
    void badLanguageFormatFallsBack();
    void reorderedTranslationAccepted();
    void boxShowsPlainText();
    void exceptionInHandlerIsShownAndLoopGoesOn();
    void guiCallRunsOnGuiThreadAndRethrows();
    void guiCallRefusedAfterShutdown();
};

void TestMessages::initTestCase()
{
    LangInitialization();
    SettingsInitialization();
    formLang = new TformLang;
    // Runs on the GUI thread, before any test starts a worker that calls invoke.
    GuiCall::install();
}

void TestMessages::lineBreaksOnlyForListedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("breaks");
    for (const char *k : {"TestResult", "TestWantEnding", "BeginInfo", "ResultsSend", "WantNewMaket", "NoFoundTest", "ErrorNoConnect"})
        QTest::newRow(k) << QString::fromLatin1(k) << true;
    // The counterexample: a key outside the list keeps its backslash sequences as typed.
    QTest::newRow("UserNoFam") << "UserNoFam" << false;
}

void TestMessages::lineBreaksOnlyForListedKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, breaks);
    // The doubled backslashes store the literal characters \r\n, as a language file would hold
    // them, not real control characters.
    GlobalTexts.setValue(key, QStringLiteral("a\\r\\nb"));
    MsgBox::clearShown();
    // With an answer prepared, the box is checked through MsgBox::shown(). boxShowsPlainText
    // prepares none and gets a real modal box.
    MsgBox::setNextAnswer(QMessageBox::Ok);
    Messages::Show(key, QStringLiteral("Attention"), MsgBox::Icon::Warning);
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown()[0].text, breaks ? QStringLiteral("a\nb") : QStringLiteral("a\\r\\nb"));
    QCOMPARE(MsgBox::shown()[0].caption, QStringLiteral("Внимание!"));
    GlobalTexts.setValue(key, Messages::BuiltinText(key));
}

void TestMessages::pascalFormat_data()
{
    QTest::addColumn<QString>("fmt");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("out");
    QTest::newRow("s d") << "%s has %d" << QVariantList{QStringLiteral("x"), 5} << true << "x has 5";
    // An explicit index also moves the position for the next plain specifier. After %0 the next
    // argument is number 1, so the final %s gives "b" and not "c".
    QTest::newRow("indexed") << "%1:s-%0:s-%s" << QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << true << "b-a-b";
    // Width 4 pads 42 on the left to four characters, and the minus sign pads "a" on the right to
    // three.
    QTest::newRow("width") << "[%4d][%-3s]" << QVariantList{42, QStringLiteral("a")} << true << "[  42][a  ]";
    QTest::newRow("percent") << "100%%" << QVariantList{} << true << "100%";
    QTest::newRow("too few args") << "%s %s" << QVariantList{QStringLiteral("a")} << false << "";
    // Argument kinds must match exactly: text is not parsed for %d, and a number is not converted
    // for %s.
    QTest::newRow("d given text") << "%d" << QVariantList{QStringLiteral("a")} << false << "";
    QTest::newRow("s given int") << "%s" << QVariantList{1} << false << "";
    QTest::newRow("unknown type") << "%n" << QVariantList{1} << false << "";
    QTest::newRow("dangling percent") << "50%" << QVariantList{} << false << "";
    QTest::newRow("index out of range") << "%9:s" << QVariantList{QStringLiteral("a")} << false << "";
    QTest::newRow("unused argument allowed") << "%s" << QVariantList{QStringLiteral("a"), 2} << true << "a";
    // An excessive width is refused as an error instead of producing a giant string.
    QTest::newRow("huge width") << "%99999999d" << QVariantList{1} << false << "";
}

void TestMessages::pascalFormat()
{
    QFETCH(QString, fmt);
    QFETCH(QVariantList, args);
    QString out;
    QTEST(Messages::PascalFormat(fmt, args, out), "ok");
    // Checked for failing rows too, where the output must be empty rather than half formatted.
    QTEST(out, "out");
}

void TestMessages::badLanguageFormatFallsBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("args");
    const QVariantList result{QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("B1"), 10, 60};
    const QVariantList begin{60, 20, 20, 20};
    // These counts are passed as text, so the matching specifiers must be %s.
    const QVariantList sent{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("10.0.0.1")};
    // PascalFormat alone would accept this, since unused arguments are allowed. Format must be
    // stricter and notice that the translation drops values the built-in text shows.
    QTest::newRow("TestResult missing specifier") << "TestResult" << "Hello %s" << result;
    QTest::newRow("TestResult wrong kind") << "TestResult" << "%d %d %d %d %d" << result;
    QTest::newRow("BeginInfo %s for %d") << "BeginInfo" << "%s minutes" << begin;
    QTest::newRow("BeginInfo extra spec") << "BeginInfo" << "%d %d %d %d %d" << begin;
    QTest::newRow("ResultsSend bad index") << "ResultsSend" << "%5:s" << sent;
    QTest::newRow("ResultsSend empty") << "ResultsSend" << "" << sent;
}

void TestMessages::badLanguageFormatFallsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QVariantList, args);
    GlobalTexts.setValue(key, text);
    QString expected;
    // Also proves that the built-in text itself fits these arguments; otherwise there would be
    // nothing to fall back to.
    QVERIFY(Messages::PascalFormat(Messages::BuiltinText(key), args, expected));
    QCOMPARE(Messages::Format(key, args), expected);
    GlobalTexts.setValue(key, Messages::BuiltinText(key));
}

void TestMessages::reorderedTranslationAccepted()
{
    // Same three arguments in reverse order. Indexes let a translation change word order without
    // counting as a mismatch.
    GlobalTexts.setValue(QStringLiteral("ResultsSend"), QStringLiteral("%2:s: %1:s / %0:s"));
    QCOMPARE(Messages::Format(QStringLiteral("ResultsSend"), {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("h")}),
             QStringLiteral("h: 2 / 3"));
    GlobalTexts.setValue(QStringLiteral("ResultsSend"), Messages::BuiltinText(QStringLiteral("ResultsSend")));
}

// The result message of a test taken under the name "<i>Ivanov</i>": the box on screen shows
// the name as typed, and the message's line breaks as line breaks.
void TestMessages::boxShowsPlainText()
{
    const QString text = Messages::Format(QStringLiteral("TestResult"),
                                          {QStringLiteral("<i>Ivanov</i>"), QStringLiteral("Ivan & <b>"),
                                           QStringLiteral("A1"), 3, 5});
    const QString shown = Messages::BreakLines(text);
    QVERIFY(shown.contains(QLatin1Char('\n')));
    QString labelText;
    // Starts at a value other than the expected one, so the comparison fails if the lambda never
    // reaches the label.
    Qt::TextFormat format = Qt::AutoText;
    // ShowText blocks until the box closes, so the inspection is queued beforehand and runs inside
    // the box's own event loop. The captured locals stay alive meanwhile.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // This is the object name Qt itself gives to the text label of a QMessageBox.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        labelText = label->text();
        format = label->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    Messages::ShowText(text, QStringLiteral("TestEnd"), MsgBox::Icon::Question, true);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(labelText, shown);
    QVERIFY(labelText.contains(QStringLiteral("<i>Ivanov</i>")));
}

void TestMessages::exceptionInHandlerIsShownAndLoopGoesOn()
{
    MsgBox::clearShown();
    MsgBox::setNextAnswer(QMessageBox::Ok);
    bool after = false;
    // The exception leaves a handler called by the event loop. It must end up as an error box
    // carrying its message.
    QTimer::singleShot(0, [] { throw std::runtime_error("table TBTEST is locked"); });
    // Fires after the throwing timer, and so proves that the loop still delivers events.
    QTimer::singleShot(10, [&] { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown()[0].text, QStringLiteral("table TBTEST is locked"));
    QCOMPARE(MsgBox::shown()[0].icon, MsgBox::Icon::Error);
}

void TestMessages::guiCallRunsOnGuiThreadAndRethrows()
{
    QThread *guiThread = QThread::currentThread();
    QThread *ranOn = nullptr;
    QString error;
    QThread *worker = QThread::create([&] {
        GuiCall::invoke([&] { ranOn = QThread::currentThread(); });
        try {
            // Thrown on the GUI thread but caught on the worker, so invoke has to carry the
            // exception back to its caller.
            GuiCall::invoke([] { throw std::runtime_error("disk full"); });
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    worker->start();
    // Keeps the GUI event loop running while it waits. A plain wait() would block the thread that
    // has to execute the worker's calls.
    QTRY_VERIFY(worker->isFinished());
    delete worker;
    QCOMPARE(ranOn, guiThread);
    QCOMPARE(error, QStringLiteral("disk full"));
}

void TestMessages::guiCallRefusedAfterShutdown()
{
    bool ran = false;
    bool refused = false;
    std::atomic<bool> started{false};
    QThread *worker = QThread::create([&] {
        started = true;
        try {
            GuiCall::invoke([&] { ran = true; });
        } catch (const GuiCall::Refused &) {
            refused = true;
        }
    });
    worker->start();
    // Shutdown begins before the GUI thread runs its event loop again: the waiting call is
    // cancelled and never runs.
    while (!started)
        QThread::msleep(1);
    // The flag is set just before invoke, so this pause gives the worker time to get into the
    // call.
    QThread::msleep(50);
    GuiCall::beginShutdown();
    // No events are processed during this wait, so beginShutdown itself has to release the worker.
    QVERIFY(worker->wait(5000));
    // Gives a call left in the queue its chance to run, so that the check on ran means something.
    QCoreApplication::processEvents();
    delete worker;
    QVERIFY(refused);
    QVERIFY(!ran);
}

int main(int argc, char **argv)
{
    TestEnv e;
    // Uses the program's own Application, since one test throws through the event loop and a plain
    // QApplication does not support that.
    Application app(argc, argv);
    TestMessages t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_messages.moc"
