/*
 * Sets up the shared datasets over one connection, connects them to the working database file and
 * keeps three main-window buttons in step with the current rows. The constructor only prepares
 * statements, fields and signals; it opens nothing. ConnectDatabase works on the global data
 * module, so that must be assigned first, and rows can be read only after it returns 0. Moving to
 * another row runs a scroll handler, which shows or hides the buttons once they have been bound.
 */
#include "unitFireBird.h"

#include "DatabaseFailure.h"
#include "db/FbError.h"
#include "Messages.h"
#include "unitConnector.h"
#include "unitLang.h"
#include "unitSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TdtmdFireBird *dtmdFireBird = nullptr;

namespace {
const QString kPassword = QStringLiteral("plovunder");

// The category and region lists share one statement shape.
QString CodeListSql(const QString &table)
{
    // Code and name are joined into one text: code 05 and name North give "05 - North".
    // RegisterMember looks up that whole text to find the id, so the separator and the column
    // aliases must stay in step with what it is given.
    return QStringLiteral("select \n"
                          "    uuid_to_char(id) as id,\n"
                          "    code || ' - ' || namekaz as codekaz,\n"
                          "    code || ' - ' || namerus as coderus\n"
                          "from %1\n"
                          "order by code").arg(table);
}
} // namespace

TdtmdFireBird::TdtmdFireBird(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmdFireBird"));
    auto make = [this](const char *name) {
        auto *ds = new FbDataSet(Connection, this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    DataSet = make("DataSet");
    DataSet->setTransactions(&tranDefault, &tranUpdate);
    // Unlike the datasets, the statement gets no parent, so the destructor deletes it explicitly.
    Query = new FbQuery(Connection, &tranDefault);

    fbtbTest = make("fbtbTest");
    fbtbTest->setSelectSql(QStringLiteral("select uuid_to_char(id) as id, name from tbtest order by dateofcreate desc"));
    fbdsTestList = make("fbdsTestList");
    fbdsTestList->setSelectSql(QStringLiteral("select * from VWTESTLIST"));
    // This dataset and the next three get no select text here: it depends on the chosen test,
    // level or variant, and the loading routines set it each time before opening.
    fbtbLevel = make("fbtbLevel");
    fbtbMaket = make("fbtbMaket");
    fbtbTestTask = make("fbtbTestTask");
    fbtbGroup = make("fbtbGroup");
    fbtbMember = make("fbtbMember");
    // "order by 2" sorts by the second column, the joined full name. The separate name and
    // password columns are there for FindMember, which locates on them.
    fbtbMember->setSelectSql(QStringLiteral("select uuid_to_char(id) as id, lastname || ' ' || firstname as FIO,  "
                                            "lastname, firstname, passwd from tsmember order by 2"));
    fbtbCategory = make("fbtbCategory");
    fbtbCategory->setSelectSql(CodeListSql(QStringLiteral("tscategory")));
    fbtbRegion = make("fbtbRegion");
    fbtbRegion->setSelectSql(CodeListSql(QStringLiteral("tsregion")));

    // The journal: the tick column lives only on the client, is unticked when rows are read
    // and is never stored.
    fbdsTestResult = make("fbdsTestResult");
    fbdsTestResult->addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);

    // The analysis dataset: the tick column and the fields computed per row.
    fbtbProcess = make("fbtbProcess");
    fbtbProcess->addClientField(QStringLiteral("BOOLEAN_IS_VICTIM"), FbFieldKind::Boolean);
    for (const char *f : {"KEY1DEC", "KEY2DEC", "KEY3DEC", "ANS1DEC", "ANS2DEC", "ANS3DEC", "ANALIZ1", "ANALIZ2", "ANALIZ3"})
        fbtbProcess->addCalcField(QString::fromLatin1(f), FbFieldKind::Text, 250);
    for (const char *f : {"BALL1", "BALL2", "BALL3"})
        fbtbProcess->addCalcField(QString::fromLatin1(f), FbFieldKind::Integer);
    for (const char *f : {"BALLPRO1", "BALLPRO2", "BALLPRO3"})
        fbtbProcess->addCalcField(QString::fromLatin1(f), FbFieldKind::Text, 8);
    fbtbProcess->addCalcField(QStringLiteral("BallAll"), FbFieldKind::Integer);
    fbtbProcess->setCalcFieldsHandler([this](FbDataSet &ds) { fbtbProcessCalcFields(ds); });
    // The six answer and key strings come inside the rows (a few hundred bytes each).
    fbtbProcess->setInlineBlobLimit(4096);
    // Day, month, four-digit year, 12-hour clock and the morning or afternoon marker.
    fbtbProcess->setDisplayFormat(QStringLiteral("PROCESSDATE"), QStringLiteral("dd.MM.yyyy hh:mm AP"));

    connect(fbdsTestList, &FbDataSet::afterScroll, this, &TdtmdFireBird::fbdsTestListAfterScroll);
    connect(fbdsTestResult, &FbDataSet::afterScroll, this, &TdtmdFireBird::fbdsTestResultAfterScroll);
}

// The body has to delete the datasets itself: QObject would delete its children only after the
// connection and transaction members were already destroyed. Open transactions are committed
// before detaching, while the connection still exists.
TdtmdFireBird::~TdtmdFireBird()
{
    // Datasets and statements go before the connection they use.
    delete Query;
    Query = nullptr;
    const auto children = findChildren<FbDataSet *>();
    for (FbDataSet *ds : children)
        delete ds;
    if (tranDefault.isActive())
        tranDefault.commit();
    if (tranUpdate.isActive())
        tranUpdate.commit();
    if (Connection.isConnected())
        Connection.detach();
}

// The buttons are kept as guarded pointers, which turn null when a widget is destroyed, so a later
// scroll signal finds null and not a dangling address.
void TdtmdFireBird::BindMainWindowButtons(QWidget *SpeedButton4, QWidget *sSpeedButton1, QWidget *bttnSendResult)
{
    m_SpeedButton4 = SpeedButton4;
    m_sSpeedButton1 = sSpeedButton1;
    m_bttnSendResult = bttnSendResult;
}

// An empty member id, the administrator, always sees the button. For anyone else, including the
// "X" held before login, it is hidden when the test name contains " (local)" with its leading
// space: "Algebra (local)" hides it, "Algebra" shows it.
void TdtmdFireBird::fbdsTestListAfterScroll()
{
    if (!m_SpeedButton4)
        return;
    if (CurrentMemberId.isEmpty()) {
        m_SpeedButton4->setVisible(true);
        return;
    }
    const QString name = fbdsTestList->fieldByName(QStringLiteral("TESTNAME")).asString();
    m_SpeedButton4->setVisible(!name.contains(QStringLiteral(" (local)")));
}

// The two buttons exclude each other: ISLOCAL 1 shows the first and hides the sending button, any
// other value does the reverse. Each is tested separately because either may be unbound.
void TdtmdFireBird::fbdsTestResultAfterScroll()
{
    const bool local = fbdsTestResult->fieldByName(QStringLiteral("ISLOCAL")).asInteger() == 1;
    if (m_sSpeedButton1)
        m_sSpeedButton1->setVisible(local);
    if (m_bttnSendResult)
        m_bttnSendResult->setVisible(!local);
}

QString WorkingDatabaseFile()
{
    // The parts are joined without a separator, so DataDir must already end with one.
    return DataDir + ProgramBaseName() + QStringLiteral(".dat");
}

void ShowConnectionFailure(const std::exception &e)
{
    // Database errors get a explanation that takes the file into account; any other exception
    // gives its own message.
    const auto *fb = dynamic_cast<const FbError *>(&e);
    const QString reason = fb ? DatabaseFailureDetails(*fb, WorkingDatabaseFile()) : QString::fromUtf8(e.what());
    const QString text = Messages::Text(QStringLiteral("ErrorNoConnect")) + QLatin1Char('\n') + reason;
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    qWarning("%s", qPrintable(text));
    Messages::ShowText(text, QStringLiteral("ErrorCaption"), MsgBox::Icon::Warning, false);
}

int ConnectDatabase()
{
    TdtmdFireBird *dm = dtmdFireBird;
    // A repeated call while connected changes nothing and reports success.
    if (dm->Connection.isConnected())
        return 0;
    try {
        const QString working = WorkingDatabaseFile();
        // An existing working file is never replaced, so its data survives later starts.
        if (!QFileInfo::exists(working)) {
            // Copy under a temporary name and rename, so an interrupted copy never becomes
            // the working database. A failed copy shows up when the file is opened.
            const QString shipped = AppDir + ProgramBaseName() + QStringLiteral(".dat");
            const QString temp = working + QStringLiteral(".part");
            // QFile::copy refuses to overwrite, so a partial file left by an interrupted run would
            // block this copy.
            QFile::remove(temp);
            if (QFile::copy(shipped, temp)) {
                // The copy takes over the permissions of the shipped file, which may be read-only,
                // while the working database has to be writable.
                QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                if (!QFile::rename(temp, working))
                    QFile::remove(temp);
            } else {
                QFile::remove(temp);
            }
        }
        dm->Connection.attach(working, QStringLiteral("SYSDBA"), kPassword, QStringLiteral("UTF8"));
        return 0;
    } catch (const std::exception &e) {
        ShowConnectionFailure(e);
        return -1;
    }
}
