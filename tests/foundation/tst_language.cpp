/*
 * Checks that language files replace message texts and window captions while the program runs. The
 * fixture writes two small language files into a temporary program folder and builds one window,
 * and the tests then switch languages and compare results. A switch works in two stages:
 * SetLanguage changes GlobalTexts at once, while the window follows only when its posted event is
 * delivered. The tests share GlobalTexts and the window and run in declaration order, so later
 * ones rely on the texts that earlier switches left behind.
 */
#include "Panel.h"
#include "RadioGroup.h"
#include "support/TestEnv.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QtTest>
#include <atomic>

// A window built in code with one control of each kind translation knows.
class SampleWindow : public QWidget
{
public:
    SampleWindow()
    {
        // The _1 suffix marks an instance. The language files name the section and the caption key
        // formMain, so the title is translated only if the suffix is stripped first.
        setObjectName(QStringLiteral("formMain_1"));
        setWindowTitle(QStringLiteral("design"));
        label = make<QLabel>(QStringLiteral("sLabel1"), this);
        label->setText(QStringLiteral("design label"));
        label2 = make<QLabel>(QStringLiteral("sLabel2"), this);
        label2->setText(QStringLiteral("design label 2"));
        plainLabel = make<QLabel>(QStringLiteral("Label3"), this);
        plainLabel->setText(QStringLiteral("plain"));
        // The Kazakh file does hold a text for Label3, so this property alone must keep the label
        // at "plain".
        plainLabel->setProperty(kPlainControlProperty, true);
        tabs = make<QTabWidget>(QStringLiteral("sPageControl1"), this);
        page = make<QWidget>(QStringLiteral("tbshResultList"), tabs);
        tabs->addTab(page, QStringLiteral("design tab"));
        combo = make<QComboBox>(QStringLiteral("ComboBox5"), this);
        combo->addItems({QStringLiteral("i0"), QStringLiteral("i1"), QStringLiteral("i2")});
        radio = make<RadioGroup>(QStringLiteral("sRadioGroup1"), this);
        radio->setItems({QStringLiteral("A"), QStringLiteral("B")});
        panel = make<Panel>(QStringLiteral("sPanel1"), this);
        // Parented to the panel rather than the window, so translation has to descend into nested
        // containers to reach it.
        inner = make<QPushButton>(QStringLiteral("sBitBtn1"), panel);
        inner->setText(QStringLiteral("design button"));
        speed = make<QToolButton>(QStringLiteral("SpeedButton4"), this);
        check = make<QCheckBox>(QStringLiteral("sCheckBox1"), this);
        edit = make<QLineEdit>(QStringLiteral("sEdit1"), this);
        edit->setText(QStringLiteral("typed"));
        RegisterLanguageWindow(this);
    }

    // The object name doubles as the key in the language file, so a control created without one
    // could not be matched to its text. The parent type is a template parameter so that controls
    // can also be nested in a Panel or a tab widget.
    template<class T, class P>
    static T *make(const QString &name, P *parent)
    {
        auto *w = new T(parent);
        w->setObjectName(name);
        return w;
    }

    QLabel *label, *label2, *plainLabel;
    QTabWidget *tabs;
    QWidget *page;
    QComboBox *combo;
    RadioGroup *radio;
    Panel *panel;
    QPushButton *inner;
    QToolButton *speed;
    QCheckBox *check;
    QLineEdit *edit;

protected:
    // Qt delivers application-defined event types here. Translation therefore runs when the event
    // loop hands over the event, not inside SetLanguage.
    void customEvent(QEvent *e) override
    {
        if (e->type() == WM_LANGCHANGE)
            TranslateForm(this);
    }
};

// Qt Test runs initTestCase first and then the private slots in the order declared here.
// Reordering them breaks expectations such as Kazakh texts surviving the switch to Russian.
class TestLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void builtinTextsBeforeFirstSwitch();
    void stripInstanceSuffix_data();
    void stripInstanceSuffix();
    void switchTranslatesLive();
    void missingKeysKeepPreviousLanguage();
    void languageWithoutFileKeepsEverything();
    void pathInLanguageNameReadsNothing();
    void concurrentReadsDuringReload();

private:
    static void writeLng(const QString &name, const QByteArray &text);
    SampleWindow *w = nullptr;
};

// Points at the object on main's stack and is set before the tests start.
static TestEnv *env = nullptr;

// QVERIFY returns from this helper only, so the caller goes on after a failed open. The file is
// closed, and its text flushed, when f goes out of scope.
void TestLanguage::writeLng(const QString &name, const QByteArray &text)
{
    QFile f(AppDir + name + QStringLiteral(".lng"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void TestLanguage::initTestCase()
{
    LangInitialization();
    SettingsInitialization();
    // The trailing slash matters, because writeLng appends the file name directly.
    AppDir = env->root() + QStringLiteral("/app/");
    QDir().mkpath(AppDir);
    // Some entries must have no effect: NotAKey is no known message, Label3 is marked plain,
    // sEdit1 is an edit field, and ComboBox5Item5 lies beyond the three items. Item 1 is left out
    // on purpose, to show that a gap keeps the old text.
    writeLng(QStringLiteral("Kazakh"),
             "[GlobalTranslate]\nUserNoPass=Құпия сөз қате.\nAttention=Назар аударыңыз!\nNotAKey=ignored\n"
             "[formMain]\nformMain=Тестілеу\nsLabel1=Белгі\nsLabel2=Екінші\nLabel3=never\n"
             "tbshResultList=Нәтижелер\nComboBox5Item0=k0\nComboBox5Item2=k2\nComboBox5Item5=k5\n"
             "sRadioGroup1=Топ\nsRadioGroup1Item1=Б\nsPanel1=Панель\nsBitBtn1=Батырма\nSpeedButton4=Баптау\n"
             "sCheckBox1=Жіберу\nsEdit1=never\n");
    // Spaces and tabs around keys and values test trimming, and the blank values of ErrorCaption
    // and sLabel2 test that an empty entry replaces nothing.
    writeLng(QStringLiteral("Russian"),
             "[GlobalTranslate]\nAttention = Внимание!! \nErrorCaption=\n"
             "[formMain]\nsLabel1 = Метка\t\nsLabel2=  \ntbshResultList= Результаты \nComboBox5Item0=r0\n");
    formLang = new TformLang;
    w = new SampleWindow;
}

void TestLanguage::builtinTextsBeforeFirstSwitch()
{
    // Must run before any switch. It also pins that lookup ignores case, that an unknown key
    // yields an empty string, and that keys keep a fixed order.
    QCOMPARE(GlobalTexts.count(), 65);
    QCOMPARE(GlobalTexts.value(QStringLiteral("usernopass")), QStringLiteral("Неверный пароль."));
    QCOMPARE(GlobalTexts.value(QStringLiteral("NoSuchKey")), QString());
    QCOMPARE(GlobalTexts.keys().first(), QStringLiteral("ErrorCaption"));
    QCOMPARE(GlobalTexts.keys().last(), QStringLiteral("SoundCheckFileNoFound"));
}

void TestLanguage::stripInstanceSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("suffix") << "formMain_1" << "formMain";
    QTest::newRow("zero") << "formMain_0" << "formMain";
    QTest::newRow("no suffix") << "formMain" << "formMain";
    QTest::newRow("bare underscore") << "formMain_" << "formMain_";
    QTest::newRow("letters") << "formMain_x" << "formMain_x";
    // A conversion to integer would accept -1, so this row demands that only digits count as a
    // suffix.
    QTest::newRow("negative") << "formMain_-1" << "formMain_-1";
    // The text after the last underscore is "b", so the earlier _1 stays.
    QTest::newRow("last underscore counts") << "a_1_b" << "a_1_b";
    QTest::newRow("double suffix") << "a_b_12" << "a_b";
}

void TestLanguage::stripInstanceSuffix()
{
    QFETCH(QString, name);
    QTEST(StripInstanceSuffix(name), "stripped");
}

void TestLanguage::switchTranslatesLive()
{
    SetLanguage(QStringLiteral("Kazakh"));
    QCOMPARE(CurrentLanguage, QStringLiteral("Kazakh"));
    // The message texts are new at once; the windows still show their old texts.
    QCOMPARE(GlobalTexts.value(QStringLiteral("UserNoPass")), QStringLiteral("Құпия сөз қате."));
    // Still 65, since a file can replace known texts but not add keys.
    QCOMPARE(GlobalTexts.count(), 65);
    QVERIFY(!GlobalTexts.contains(QStringLiteral("NotAKey")));
    QCOMPARE(w->label->text(), QStringLiteral("design label"));

    // Delivers the pending language event, which makes the window translate itself.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w->windowTitle(), QStringLiteral("Тестілеу"));
    QCOMPARE(w->label->text(), QStringLiteral("Белгі"));
    // Tab captions get two spaces on each side, which are not in the file.
    QCOMPARE(w->tabs->tabText(0), QStringLiteral("  Нәтижелер  "));
    QCOMPARE(w->combo->count(), 3);
    QCOMPARE(w->combo->itemText(0), QStringLiteral("k0"));
    QCOMPARE(w->combo->itemText(1), QStringLiteral("i1"));
    QCOMPARE(w->combo->itemText(2), QStringLiteral("k2"));
    QCOMPARE(w->radio->title(), QStringLiteral("Топ"));
    QCOMPARE(w->radio->items(), (QStringList{QStringLiteral("A"), QStringLiteral("Б")}));
    QCOMPARE(w->panel->caption(), QStringLiteral("Панель"));
    QCOMPARE(w->inner->text(), QStringLiteral("Батырма"));
    QCOMPARE(w->speed->text(), QStringLiteral("Баптау"));
    QCOMPARE(w->check->text(), QStringLiteral("Жіберу"));
    // Kinds that translation never changes.
    QCOMPARE(w->plainLabel->text(), QStringLiteral("plain"));
    QCOMPARE(w->edit->text(), QStringLiteral("typed"));
}

void TestLanguage::missingKeysKeepPreviousLanguage()
{
    // Needs the Kazakh texts loaded by the preceding test.
    SetLanguage(QStringLiteral("Russian"));
    // Absent from the Russian file: keeps the Kazakh text, not the built-in one.
    QCOMPARE(GlobalTexts.value(QStringLiteral("UserNoPass")), QStringLiteral("Құпия сөз қате."));
    QCOMPARE(GlobalTexts.value(QStringLiteral("Attention")), QStringLiteral("Внимание!!"));
    // Present with an empty value: keeps its text.
    QCOMPARE(GlobalTexts.value(QStringLiteral("ErrorCaption")), QStringLiteral("Ошибка!"));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w->label->text(), QStringLiteral("Метка"));
    QCOMPARE(w->label2->text(), QStringLiteral("Екінші"));          // empty value counts as absent
    QCOMPARE(w->windowTitle(), QStringLiteral("Тестілеу"));          // no caption key in this file
    QCOMPARE(w->tabs->tabText(0), QStringLiteral("  Результаты  "));
    QCOMPARE(w->combo->itemText(0), QStringLiteral("r0"));
    QCOMPARE(w->combo->itemText(2), QStringLiteral("k2"));
}

void TestLanguage::languageWithoutFileKeepsEverything()
{
    const QString before = GlobalTexts.value(QStringLiteral("Attention"));
    // No English file was written. The language name changes all the same, while texts and window
    // keep what they had.
    SetLanguage(QStringLiteral("English"));
    QCOMPARE(CurrentLanguage, QStringLiteral("English"));
    QCOMPARE(GlobalTexts.value(QStringLiteral("Attention")), before);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(w->label->text(), QStringLiteral("Метка"));
}

void TestLanguage::pathInLanguageNameReadsNothing()
{
    // A language file outside the program folder is never read.
    QDir().mkpath(env->root() + QStringLiteral("/other"));
    QFile f(env->root() + QStringLiteral("/other/Evil.lng"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[GlobalTranslate]\nAttention=evil\n");
    // Closing flushes the text to disk, so the file is complete before the switch could read it.
    f.close();
    // Simply joined to AppDir, this name would give app/../other/Evil.lng, which is exactly the
    // file written above.
    SetLanguage(QStringLiteral("../other/Evil"));
    QVERIFY(GlobalTexts.value(QStringLiteral("Attention")) != QStringLiteral("evil"));
}

void TestLanguage::concurrentReadsDuringReload()
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    QThread *reader = QThread::create([&] {
        while (!stop) {
            // Neither language file contains this key, so its built-in text must be readable at
            // every moment. A reload that emptied the table before refilling it would show up here
            // as an empty string.
            const QString t = GlobalTexts.value(QStringLiteral("ServerConnectLogStr"));
            if (t.isEmpty())
                ++bad;
        }
    });
    reader->start();
    // Even rounds load Russian and odd ones Kazakh, 100 times each, ending on Kazakh.
    for (int i = 0; i < 200; ++i)
        SetLanguage(i % 2 ? QStringLiteral("Kazakh") : QStringLiteral("Russian"));
    // The flag must be set before waiting, or the reader would never leave its loop. The wait must
    // finish before the function returns, because the thread uses these locals by reference.
    stop = true;
    reader->wait();
    delete reader;
    QCOMPARE(bad.load(), 0);
}

int main(int argc, char **argv)
{
    // Declared before the application object and so destroyed after it.
    TestEnv e;
    env = &e;
    QApplication app(argc, argv);
    TestLanguage t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_language.moc"
