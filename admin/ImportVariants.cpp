// Import of test variants: the tests page's button that copies a test-variant file (".ptd")
// into the program database, and the copy itself.
#include "unitUserData.h"

#include "ui_formUserData.h"
#include "FileNames.h"
#include "FileDialog.h"
#include "Messages.h"
#include "unitConnector.h"
#include "unitFireBird.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

const QString kVariantFilter = QStringLiteral("Пробные тестовые задания (*.ptd)");
const QString kVariantSuffix = QStringLiteral("ptd");

// The tables of a test-variant file, in the order they are copied.
QStringList variantTables()
{
    return {QStringLiteral("TBTEST="),        QStringLiteral("TBMAKETINGROUP="), QStringLiteral("TBMAKET="),
            QStringLiteral("TBTESTTASK="),    QStringLiteral("TBTESTMATERIAL="), QStringLiteral("TBMAKETOFTASK=")};
}

} // namespace

void TformUserData::InitVariantImport()
{
    connect(m_ui->sButton3, &QAbstractButton::clicked, this, &TformUserData::sButton3Click);
}

void TformUserData::sButton3Click()
{
    const QString fileName = FileDialog::getOpenFileName(this, QString(), QString(), kVariantFilter);
    if (fileName.isEmpty())
        return;
    FromFIBtoFIB(WithDefaultSuffix(fileName, kVariantSuffix, true), variantTables());

    dtmdFireBird->fbtbTest->close();
    dtmdFireBird->fbdsTestList->close();
    ReopenTestList();
    SetupTestGrid();
    SelectCurrentTest();

    // As at the first activation: only an examinee starts tests, and only when there is one.
    FbDataSet *tests = formConnector->dtsrTest->dataSet();
    m_ui->sButton1->setEnabled(tests && tests->recordCount() > 0 && !CurrentMemberId.isEmpty());
}

void TformUserData::ShowCopyProgress(const QString &Caption)
{
    // The copy holds the GUI thread, so the caption is handed to the window system now and
    // then; user input waits until the copy ends.
    setWindowTitle(Caption);
    if (!m_progressShown.isValid() || m_progressShown.elapsed() >= 100) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_progressShown.start();
    }
}

void TformUserData::FromFIBtoFIB(const QString &FIBDBFileName, const QStringList &AExportTables)
{
    if (dtmdFireBird->DataSet->isOpen())
        dtmdFireBird->DataSet->close();

    VariantImport import(FileConn, dtmdFireBird->Connection);
    import.progress = [this](int table, int tableCount, int row) {
        ShowCopyProgress(QStringLiteral("Таблица ") + QString::number(table) + QStringLiteral(" из ")
                         + QString::number(tableCount) + QStringLiteral(" / Строка: ") + QString::number(row));
    };
    LastImportStats.clear();
    const VariantImport::Outcome outcome = import.run(FIBDBFileName, AExportTables);
    LastImportStats = import.stats();
    if (outcome == VariantImport::Outcome::AlreadyImported)
        Messages::Show(QStringLiteral("AlreadyImported"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
}
