/*
 * Loads and saves the program's settings against real ini files and compares the globals and the
 * file text with what is expected. main sets up a TestEnv, and initTestCase then runs the start
 * routine, which must place DataDir inside it. The tests of stored text put a file at
 * SettingsFileName or remove it, replace the shared SettingsIni with a new IniFile, call
 * LoadSettings and then SaveSettings or SettingsFinalization. Globals and file carry over from one
 * test to the next, so a test has to set up its own file before it loads.
 */
#include "IniFile.h"
#include "support/TestEnv.h"
#include "unitSettings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void readAndWrite_data();
    void readAndWrite();
    void missingFileGivesDefaultsAndWritesThemInOrder();
    void otherEntriesKept();
    void unwritableFolderLeavesNoDamage();
    void unchangedFileIsNotRewritten_data();
    void unchangedFileIsNotRewritten();

private:
    static QString readFile(const QString &name);
};

// Points at the object on main's stack, so it is valid only while qExec runs.
static TestEnv *env = nullptr;

void TestSettings::initTestCase()
{
    SettingsInitialization();
    QVERIFY(DataDir.endsWith(QStringLiteral("Velmora5/")));
    // The folder has to lie under the test's own data home; otherwise the tests below would
    // overwrite the settings of the user who runs them.
    QVERIFY(DataDir.startsWith(env->dataHome()));
    QVERIFY(QDir(DataDir).exists());
    QVERIFY(AppDir.endsWith(QLatin1Char('/')));
}

// Gives a null string when the file cannot be opened, which fails against the non-empty texts
// expected here. The file is opened without text mode, so "\r\n" stays visible in comparisons.
QString TestSettings::readFile(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

void TestSettings::readAndWrite_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("listen");
    QTest::addColumn<QString>("written");

    // Keys missing from a section are added at its end in the order Send, IP, Port, Listen; a
    // missing section goes to the end of the file.
    QTest::newRow("send 5 reads on, written 1")
        << "[ResultServer]\nSend=5\n" << "Kazakh" << true << "192.168.1.13" << 32123 << 32123
        << "[ResultServer]\nSend=1\nIP=192.168.1.13\nPort=32123\nListen=32123\n[Interface]\nLang=Kazakh\n";
    // 0x7D7B is 32123 and 0x10 is 16. The numbers go back in decimal, under the names as the file
    // spells them, and no second section or key appears.
    QTest::newRow("hex port, case-insensitive names")
        << "[interface]\nLANG=Russian\n[resultserver]\nport=0x7D7B\nlisten=0x10\n" << "Russian" << false << "192.168.1.13" << 32123 << 16
        << "[interface]\nLANG=Russian\n[resultserver]\nport=32123\nlisten=16\nSend=0\nIP=192.168.1.13\n";
    // 70000 - 65536 = 4464, and that reduced value is also what gets written back.
    QTest::newRow("a word reads as default, 70000 keeps low 16 bits")
        << "[ResultServer]\nPort=abc\nListen=70000\nIP=10.0.0.5\nSend=0\n" << "Kazakh" << false << "10.0.0.5" << 32123 << 4464
        << "[ResultServer]\nPort=32123\nListen=4464\nIP=10.0.0.5\nSend=0\n[Interface]\nLang=Kazakh\n";
    QTest::newRow("negative send is on, unknown language kept")
        << "[Interface]\nLang=English\n[ResultServer]\nSend=-1\n" << "English" << true << "192.168.1.13" << 32123 << 32123
        << "[Interface]\nLang=English\n[ResultServer]\nSend=1\nIP=192.168.1.13\nPort=32123\nListen=32123\n";
    // Lines whose value is the same keep their blanks. "Port = 0x10 " is replaced by "Port=16",
    // since the stored text differs from the decimal form.
    QTest::newRow("blanks around names and values are not part of them")
        << "[ Interface ]\nLang = Russian \n[ResultServer]\n IP =  10.0.0.7\t\nPort = 0x10 \n" << "Russian" << false << "10.0.0.7" << 16 << 32123
        << "[ Interface ]\nLang = Russian \n[ResultServer]\n IP =  10.0.0.7\t\nPort=16\nSend=0\nListen=32123\n";
    // Added lines take the line end the file uses, and the unfinished last line is ended first, so
    // that IP does not run on from "Send=1".
    QTest::newRow("windows line ends, a last line without one")
        << "[Interface]\r\nLang=Russian\r\n[ResultServer]\r\nSend=1" << "Russian" << true << "192.168.1.13" << 32123 << 32123
        << "[Interface]\r\nLang=Russian\r\n[ResultServer]\r\nSend=1\r\nIP=192.168.1.13\r\nPort=32123\r\nListen=32123\r\n";
}

void TestSettings::readAndWrite()
{
    QFETCH(QString, ini);
    QFile f(SettingsFileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ini.toUtf8());
    // Closed before the load, so that the buffered text is on disk when the settings are read.
    f.close();

    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
    QTEST(CurrentLanguage, "lang");
    QTEST(SendResults, "send");
    QTEST(ServerIP, "ip");
    // QTEST fetches the column as the type of the value given, so the port is cast to the int that
    // the column was declared with.
    QTEST(int(ServerPort), "port");
    QTEST(int(ListenPort), "listen");

    // The file is read straight afterwards, so the save has to reach the disk without waiting for
    // SettingsFinalization.
    SaveSettings();
    QTEST(readFile(SettingsFileName), "written");
}

void TestSettings::missingFileGivesDefaultsAndWritesThemInOrder()
{
    QFile::remove(SettingsFileName);
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
    QCOMPARE(CurrentLanguage, QStringLiteral("Kazakh"));
    QCOMPARE(SendResults, false);
    QCOMPARE(ServerIP, QStringLiteral("192.168.1.13"));
    QCOMPARE(int(ServerPort), 32123);
    QCOMPARE(int(ListenPort), 32123);
    QVERIFY(!QFile::exists(SettingsFileName));   // created only when written
    // Must both write the defaults and release SettingsIni, which is checked last. With no earlier
    // text to follow, the file starts with [Interface] and uses "\r\n".
    SettingsFinalization();
    QCOMPARE(readFile(SettingsFileName),
             QStringLiteral("[Interface]\r\nLang=Kazakh\r\n[ResultServer]\r\nSend=0\r\nIP=192.168.1.13\r\nPort=32123\r\nListen=32123\r\n"));
    QVERIFY(!SettingsIni);
}

void TestSettings::otherEntriesKept()
{
    QFile f(SettingsFileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("; comment\n[Extra]\nA=1\n[ResultServer]\nOther=keep me\nPort=1\n\n[Tail]\nB=2\n");
    f.close();
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
    // Port is the only setting changed by hand; the absent ones are filled in after it, before the
    // blank line that parts the section from [Tail].
    ServerPort = 2000;
    SaveSettings();
    const QString text = readFile(SettingsFileName);
    QCOMPARE(text, QStringLiteral("; comment\n[Extra]\nA=1\n[ResultServer]\nOther=keep me\nPort=2000\n"
                                  "Send=0\nIP=192.168.1.13\nListen=32123\n\n[Tail]\nB=2\n[Interface]\nLang=Kazakh\n"));
    // No temporary file is left behind by the safe write.
    QCOMPARE(QDir(DataDir).entryList(QDir::Files).size(), 1);
}

void TestSettings::unwritableFolderLeavesNoDamage()
{
    const QString dir = env->root() + QStringLiteral("/readonly");
    QDir().mkpath(dir);
    IniFile ini(dir + QStringLiteral("/x.ini"));
    // Without write permission on the folder no file can be created in it, be it the target or a
    // temporary one.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ini.writeString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    // Permissions do not hold back root, so the failure expected below would not occur.
    if (QFileInfo(dir).isWritable())
        QSKIP("running as a user who can write anywhere");
    QVERIFY(!ini.updateFile());
    QVERIFY(!QFile::exists(dir + QStringLiteral("/x.ini")));
}

void TestSettings::unchangedFileIsNotRewritten_data()
{
    // Files that hold the five settings already; the rest must survive start and stop as
    // stored, byte for byte, and a file without a change is not written at all.
    QTest::addColumn<QByteArray>("content");
    const QByteArray five = "[Interface]\r\nLang=Russian\r\n[ResultServer]\r\nSend=0\r\nIP=10.1.2.3\r\nPort=8080\r\n"
                            "Listen=9090\r\n";
    QTest::newRow("invalid UTF-8 in a comment and a key") << five + "; caf\xE9 \xFF\xFE\r\n[X]\r\nk\xC3=\x80\x80\r\n";
    // A byte that is not valid UTF-8 is lost when decoded into a QString. Writing the loaded
    // address back would therefore alter the file, so an equal value must leave the stored bytes
    // alone.
    QTest::newRow("invalid UTF-8 in a value read") << QByteArray("[Interface]\nLang=Russian\n[ResultServer]\nSend=0\nIP=10.\xFF.3\n"
                                                                 "Port=8080\nListen=9090\n");
    QByteArray binary = five;
    // 131 is odd, so each run of 256 steps passes through all byte values (7, 138, 13, ...), zero
    // bytes, line ends and brackets among them.
    for (int i = 0; i < 300000; ++i)
        binary += char((i * 131 + 7) & 0xFF);
    QTest::newRow("binary tail") << binary;
    QTest::newRow("byte-order mark, mixed line ends") << "\xEF\xBB\xBF" + five + "[Y]\nz=1\r\n\r\n";
}

void TestSettings::unchangedFileIsNotRewritten()
{
    QFETCH(QByteArray, content);
    QFile::remove(SettingsFileName);
    {
        QFile f(SettingsFileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A day back, so that a rewrite shows in the file time even when it happens at once and stores
    // equal bytes. The time is set in a second opening, after the content has been written and
    // closed.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile f(SettingsFileName);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
    SettingsFinalization();
    QFile f(SettingsFileName);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QCOMPARE(QFileInfo(SettingsFileName).lastModified(), old);
}

int main(int argc, char **argv)
{
    // Made before the application object and kept until the run is over, since the tests reach its
    // folders through env.
    TestEnv e;
    env = &e;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ostrel"));
    TestSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_settings.moc"
