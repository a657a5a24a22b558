/*
 * Builds what a test program works on: a writable copy of the shipped database, the global
 * language, connector, data module and window objects, and one member as the examinee. init()
 * creates these in a fixed order and cleanup() deletes the objects in reverse. A test then calls
 * newVariant(), addMaterial() and addTask() to insert rows by SQL, and loadVariant() last, since
 * it reads what they wrote. The helpers share the global connection and the CurMaketId that
 * newVariant() sets.
 */
#include "TestWinFixture.h"

#include "Application.h"
#include "MsgBox.h"
#include "db/FbQuery.h"
#include "testing/unitMain.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QtTest>

TestWinFixture &TestWinFixture::instance()
{
    // Built on the first call, which TESTWIN_MAIN makes before the application object, so m_env
    // exists by then.
    static TestWinFixture f;
    return f;
}

void TestWinFixture::init()
{
    LangInitialization();
    formLang = new TformLang;   // the built-in message texts
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    DataDir = m_env.dataHome() + QStringLiteral("/Velmora5/");
    QDir().mkpath(DataDir);
    // The working database is named after the program; the shipped one is ostrel.dat.
    const QString working = DataDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
    // QFile::copy() does not overwrite, so a second init() in the same folder fails here. QVERIFY
    // then returns before a connection is tried.
    QVERIFY(QFile::copy(AppDir + QStringLiteral("ostrel.dat"), working));
    QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Application::setErrorHandler([this](const QString &text) { errors << text; });
    MsgBox::setAutoAnswer(true);

    formConnector = new TformConnector;
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    QCOMPARE(ConnectDatabase(), 0);
    formMain = new TformMain;
    // The window reads now through this lambda, so a test passes time by adding milliseconds: now
    // += 5000 is five seconds without waiting.
    formMain->setClock([this] { return now; });

    memberId = newId();
    FbQuery q(dtmdFireBird->Connection);
    q.execute(QStringLiteral("insert into tsmember (id, lastname, firstname) values (char_to_uuid('%1'), 'Abaeva', 'Dana')")
                  .arg(memberId));
    CurrentMemberId = memberId;
    CurLevelName = QStringLiteral("B1");
}

void TestWinFixture::cleanup()
{
    delete formMain;
    formMain = nullptr;
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formLang;
    formLang = nullptr;
}

QString TestWinFixture::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString TestWinFixture::sectionId(int section)
{
    // The index is not checked, so section must be 1 to 3.
    static const char *const ids[] = {"60BE480E-79EF-4B96-9CDC-3EAFFB4D4150", "C9D32554-B4D3-4B4E-B613-92BBC8B99681",
                                      "75142E35-DD32-4809-942F-19C80E4378B6"};
    return QString::fromLatin1(ids[section - 1]);
}

QByteArray TestWinFixture::rtf(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    // The text goes in unescaped, so it must hold no braces or backslashes, and characters outside
    // Latin-1 are lost.
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + text.toLatin1() + "}";
}

void TestWinFixture::newVariant()
{
    CurMaketId = newId();
    CurTestId = newId();
    CurLevelId = newId();
    CurTestName = QStringLiteral("Test - 1");
    FbQuery q(dtmdFireBird->Connection);
    q.execute(QStringLiteral("insert into tbmaket (id, code) values (char_to_uuid('%1'), '1')").arg(CurMaketId));
}

QString TestWinFixture::addMaterial(const QString &kind, const QByteArray &content)
{
    const QString id = newId();
    FbQuery q(dtmdFireBird->Connection);
    q.setSql(QStringLiteral("insert into tbtestmaterial (id, contenttype, content) values (char_to_uuid(:ID), :KIND, :CONTENT)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("KIND"), kind);
    q.setParam(QStringLiteral("CONTENT"), content);
    q.execute();
    return id;
}

QString TestWinFixture::addTask(int section, int num, const QString &materialId, const QString &key,
                                const QString &question, const QStringList &options, const QString &ending)
{
    const QString id = newId();
    FbQuery q(dtmdFireBird->Connection);
    // Without a material the SQL holds a literal null and no :MATERIAL parameter, so the
    // setParam() for it below must depend on the same condition.
    q.setSql(QStringLiteral(
        "insert into tbtesttask (id, num, keyanswer, question, answera, answerb, answerc, answerd, questionending, "
        "groupid, testmaterialid) values (char_to_uuid(:ID), :NUM, :KEYANSWER, :QUESTION, :A, :B, :C, :D, :ENDING, "
        "char_to_uuid(:GROUPID), %1)")
                 .arg(materialId.isEmpty() ? QStringLiteral("null") : QStringLiteral("char_to_uuid(:MATERIAL)")));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("NUM"), num);
    // The cipher key comes from the task's own id, so the blob can be read back only together with
    // that id.
    q.setParam(QStringLiteral("KEYANSWER"),
               key.isEmpty() ? QByteArray() : EncipherToBlob(KeyTextFromId(id), key));
    q.setParam(QStringLiteral("QUESTION"), rtf(question));
    const char *const names[] = {"A", "B", "C", "D"};
    // value() gives an empty string past the end of the list, so two options fill A and B and
    // leave C and D empty.
    for (int i = 0; i < 4; ++i)
        q.setParam(QLatin1String(names[i]), rtf(options.value(i)));
    q.setParam(QStringLiteral("ENDING"), rtf(ending));
    q.setParam(QStringLiteral("GROUPID"), sectionId(section));
    if (!materialId.isEmpty())
        q.setParam(QStringLiteral("MATERIAL"), materialId);
    q.execute();
    FbQuery link(dtmdFireBird->Connection);
    link.execute(QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (char_to_uuid('%1'), char_to_uuid('%2'))")
                     .arg(CurMaketId, id));
    return id;
}

void TestWinFixture::loadVariant()
{
    LoadMaketTasks();
    FbDataSet *members = dtmdFireBird->fbtbMember;
    members->close();
    members->open();
    members->locate(QStringLiteral("ID"), memberId);
    formConnector->dtsrMember->setDataSet(members);
}

int TestWinFixture::resultCount()
{
    FbQuery q(dtmdFireBird->Connection);
    q.setSql(QStringLiteral("select count(*) as n from tsresult"));
    q.execute();
    // Counts the whole table, including rows left by earlier tests in the same program, so callers
    // compare with a count taken beforehand.
    const int n = q.fieldByName(QStringLiteral("n")).asInteger();
    q.close();
    return n;
}
