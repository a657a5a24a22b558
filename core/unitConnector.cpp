/*
 * Holds the state shared between the windows and the database routines, and a widget that owns the
 * data sources through which controls see the datasets. The sources are created unbound in the
 * constructor and get their datasets in a separate step, because the data module must exist first.
 * A language change arrives as a custom event and retranslates the widget.
 */
#include "unitConnector.h"

#include "ui_formConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"

TformConnector *formConnector = nullptr;

QString CurrentMemberId = QStringLiteral("X");
QString CurTestId, CurTestName, CurLevelId, CurLevelName, CurMaketId;
// While empty, ReopenTestList adds no sort clause to its select.
QString TestListOrder;
QString ResultListOrder = QStringLiteral("order by processdate desc");

std::function<void(const QString &, const QString &, const QString &)> LoadTestResultListHook;
std::function<SendResultFunction> SendResultHook;

TformConnector::TformConnector(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::formConnector>())
{
    m_ui->setupUi(this);
    auto make = [this](const char *name) {
        auto *s = new DataSource(this);
        s->setObjectName(QString::fromLatin1(name));
        return s;
    };
    dtsrTestList = make("dtsrTestList");
    dtstTestResult = make("dtstTestResult");
    dtsrTest = make("dtsrTest");
    dtsrLevel = make("dtsrLevel");
    dtsrMaket = make("dtsrMaket");
    dtsrTestTask = make("dtsrTestTask");
    dtsrGroup = make("dtsrGroup");
    dtsrMember = make("dtsrMember");
    RegisterLanguageWindow(this);
}

void TformConnector::BindDataSources()
{
    TdtmdFireBird *dm = dtmdFireBird;
    dtsrTestList->setDataSet(dm->fbdsTestList);
    dtstTestResult->setDataSet(dm->fbdsTestResult);
    dtsrTest->setDataSet(dm->fbtbTest);
    dtsrLevel->setDataSet(dm->fbtbLevel);
    dtsrMaket->setDataSet(dm->fbtbMaket);
    dtsrTestTask->setDataSet(dm->fbtbTestTask);
    dtsrGroup->setDataSet(dm->fbtbGroup);
    dtsrMember->setDataSet(dm->fbtbMember);
}

// Defined here, where the generated form class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
TformConnector::~TformConnector() = default;

void TformConnector::WMLangChange()
{
    TranslateForm(this);
}

void TformConnector::customEvent(QEvent *e)
{
    if (e->type() == WM_LANGCHANGE)
        WMLangChange();
    else
        QWidget::customEvent(e);
}
