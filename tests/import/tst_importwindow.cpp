// The tests page's import button on the main window: the dialog, the copy with its caption
// and warning, and the tests list made ready for testing afterwards.
#include "VariantFixture.h"

#include "tests/support/TestEnv.h"
#include "ui_formUserData.h"
#include "FileDialog.h"
#include "MsgBox.h"
#include "db/FbError.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"
#include "unitUserData.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

using namespace VariantFixture;

class TstImportWindow : public QObject
{
    Q_OBJECT
public:
    explicit TstImportWindow(TestEnv &env) : m_env(env) {}

private slots:
    void initTestCase();
    void cleanupTestCase();

    void cancelChangesNothing();
    void importMakesTestReady_data();
    void importMakesTestReady();
    void demoVariantIsReadyToTake();
    void reimportWarns();
    void brokenFileStopsBeforeReload();

private:
    QString newFile(const QStringList &sql);
    QString counts() { return tableCounts(dtmdFireBird->Connection); }

    TestEnv &m_env;
    int m_files = 0;
};

QString TstImportWindow::newFile(const QStringList &sql)
{
    const QString path = m_env.root() + QStringLiteral("/variant%1.ptd").arg(++m_files);
    makeFile(path, sql);
    return path;
}

void TstImportWindow::initTestCase()
{
    LangInitialization();
    SettingsInitialization();
    formLang = new TformLang; // loads the built-in message texts
    MsgBox::setAutoAnswer(true);
    AppDir = TestEnv::buildDir() + QLatin1Char('/');
    formUserData = new TformUserData;
    formConnector = new TformConnector;
    dtmdFireBird = new TdtmdFireBird;
    formConnector->BindDataSources();
    const QString program = m_env.root() + QStringLiteral("/program.dat");
    copyProgramDatabase(program);
    dtmdFireBird->Connection.attach(program);
}

void TstImportWindow::cleanupTestCase()
{
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    delete formConnector;
    formConnector = nullptr;
    delete formUserData;
    formUserData = nullptr;
    delete formLang;
    formLang = nullptr;
}

void TstImportWindow::cancelChangesNothing()
{
    const QString before = counts();
    formUserData->setWindowTitle(QStringLiteral("Ostrel"));
    FileDialog::setNextFileName(QString());
    formUserData->sButton3Click();
    QCOMPARE(counts(), before);
    QCOMPARE(formUserData->windowTitle(), QStringLiteral("Ostrel"));
    QVERIFY(!dtmdFireBird->fbdsTestList->isOpen());
}

void TstImportWindow::importMakesTestReady_data()
{
    QTest::addColumn<char>("tag");
    QTest::addColumn<QString>("member");   // CurrentMemberId: empty for the administrator
    QTest::addColumn<bool>("typedName");   // the name chosen without its extension
    QTest::addColumn<bool>("startEnabled");
    QTest::newRow("administrator") << '1' << QString() << false << false;
    QTest::newRow("examinee") << '2' << QStringLiteral("66666666-0000-4000-8000-000000000001") << true << true;
}

void TstImportWindow::importMakesTestReady()
{
    QFETCH(char, tag);
    QFETCH(QString, member);
    QFETCH(bool, typedName);
    QFETCH(bool, startEnabled);

    CurrentMemberId = member;
    QString path = newFile(sampleRows(tag));
    if (typedName)
        path.chop(4);
    FileDialog::setNextFileName(path);
    formUserData->ui()->sButton1->setEnabled(!startEnabled);
    CurTestId.clear();
    CurMaketId.clear();
    formUserData->sButton3Click();

    QCOMPARE(formUserData->windowTitle(), QStringLiteral("Таблица 6 из 6 / Строка: 3"));
    QVERIFY(!dtmdFireBird->DataSet->isOpen());
    QVERIFY(!formUserData->FileConn.isOpen());
    QCOMPARE(formUserData->ui()->sButton1->isEnabled(), startEnabled);

    // The tests list offers the new test, and its variant loads as the test window needs it.
    FbDataSet *list = dtmdFireBird->fbdsTestList;
    QVERIFY(list->isOpen());
    // The current row is selected again.
    QVERIFY(!CurTestId.isEmpty());
    QCOMPARE(CurTestId, list->fieldByName(QStringLiteral("TESTID")).asString());
    QCOMPARE(CurMaketId, list->fieldByName(QStringLiteral("MAKETID")).asString());
    QVERIFY(list->locate(QStringLiteral("TESTID"), sampleTestId(tag)));
    LoadTestLevels(sampleTestId(tag));
    QCOMPARE(dtmdFireBird->fbtbLevel->recordCount(), 1);
    CurLevelId = list->fieldByName(QStringLiteral("LEVELID")).asString();
    LoadTestMakets(sampleTestId(tag));
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 1);
    CurMaketId = list->fieldByName(QStringLiteral("MAKETID")).asString();
    LoadMaketTasks();
    QCOMPARE(dtmdFireBird->fbtbTestTask->recordCount(), 3);
    QCOMPARE(dtmdFireBird->fbtbGroup->recordCount(), 1);
    QVERIFY(dtmdFireBird->fbtbTestTask->locate(QStringLiteral("CONTENTTYPE"), QStringLiteral("sound")));
    QCOMPARE(dtmdFireBird->fbtbTestTask->fieldByName(QStringLiteral("CONTENT")).asBytes(), soundData(1000));
}

void TstImportWindow::demoVariantIsReadyToTake()
{
    const QString demoTest = QStringLiteral("7D3E5A10-2C4B-4F61-9E8A-5B1C0D2E3F40");
    CurrentMemberId = QStringLiteral("66666666-0000-4000-8000-000000000001");
    FileDialog::setNextFileName(TestEnv::buildDir() + QStringLiteral("/samples/demo.ptd"));
    formUserData->sButton3Click();
    QVERIFY(formUserData->ui()->sButton1->isEnabled());

    FbDataSet *list = dtmdFireBird->fbdsTestList;
    QVERIFY(list->locate(QStringLiteral("TESTID"), demoTest));
    LoadTestLevels(demoTest);
    QCOMPARE(dtmdFireBird->fbtbLevel->recordCount(), 1);
    CurLevelId = list->fieldByName(QStringLiteral("LEVELID")).asString();
    LoadTestMakets(demoTest);
    QCOMPARE(dtmdFireBird->fbtbMaket->recordCount(), 1);
    CurMaketId = list->fieldByName(QStringLiteral("MAKETID")).asString();
    LoadMaketTasks();
    QCOMPARE(dtmdFireBird->fbtbGroup->recordCount(), 3);
    FbDataSet *tasks = dtmdFireBird->fbtbTestTask;
    QVERIFY(tasks->recordCount() > 0);
    // Every key answer deciphers to its option letter.
    for (tasks->first(); !tasks->eof(); tasks->next()) {
        const QString key = DecipherBlob(KeyTextFromId(tasks->fieldByName(QStringLiteral("ID")).asString()),
                                         tasks->fieldByName(QStringLiteral("KEYANSWER")).asBytes());
        QVERIFY2(QStringLiteral("ABCD").contains(key.left(1)) && !key.isEmpty(), qPrintable(key));
    }
}

void TstImportWindow::reimportWarns()
{
    const QString path = newFile(sampleRows('3'));
    FileDialog::setNextFileName(path);
    formUserData->sButton3Click();
    const QString before = counts();

    MsgBox::clearShown();
    FileDialog::setNextFileName(path);
    formUserData->sButton3Click();
    QCOMPARE(counts(), before);
    QCOMPARE(MsgBox::shown().size(), 1);
    QCOMPARE(MsgBox::shown().at(0).text, QStringLiteral("Данное тестирование было ранее импортировано"));
    QCOMPARE(MsgBox::shown().at(0).caption, QStringLiteral("Внимание!"));
    QCOMPARE(MsgBox::shown().at(0).icon, MsgBox::Icon::Warning);
    // The lists are reloaded as after an import.
    QVERIFY(dtmdFireBird->fbdsTestList->isOpen());
    QVERIFY(dtmdFireBird->fbdsTestList->locate(QStringLiteral("TESTID"), sampleTestId('3')));
}

void TstImportWindow::brokenFileStopsBeforeReload()
{
    QStringList sql = sampleRows('4');
    sql << QStringLiteral("drop table tbmaketoftask");
    FileDialog::setNextFileName(newFile(sql));
    dtmdFireBird->fbdsTestList->close();
    const QString before = counts();
    QVERIFY_THROWS_EXCEPTION(FbError, formUserData->sButton3Click());
    QCOMPARE(counts(), before);
    QVERIFY(!formUserData->FileConn.isOpen());
    QVERIFY(!dtmdFireBird->fbdsTestList->isOpen());
}

int main(int argc, char **argv)
{
    TestEnv env;
    QApplication app(argc, argv);
    TstImportWindow t(env);
    return QTest::qExec(&t, argc, argv);
}

#include "tst_importwindow.moc"
