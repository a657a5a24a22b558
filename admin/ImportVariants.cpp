// Import of test variants: the tests page's button that copies a test-variant file (".ptd")
// into the program database, and the copy itself.
#include "unitUserData.h"

#include "ui_formUserData.h"
#include "FileDialog.h"
#include "Messages.h"
#include "unitConnector.h"
#include "unitFireBird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

const QString kVariantFilter = QStringLiteral("Пробные тестовые задания (*.ptd)");
const QString kVariantSuffix = QStringLiteral("ptd");

// The tables of a test-variant file, in the order they are copied.
QStringList variantTables()
{
    return {QStringLiteral("TBTEST="),        QStringLiteral("TBMAKETINGROUP="), QStringLiteral("TBMAKET="),
            QStringLiteral("TBTESTTASK="),    QStringLiteral("TBTESTMATERIAL="), QStringLiteral("TBMAKETOFTASK=")};
}

// A name typed without extension means the variant file of that name.
QString withDefaultSuffix(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (fi.suffix().isEmpty() && !fi.exists())
        return fileName + QLatin1Char('.') + kVariantSuffix;
    return fileName;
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
    FromFIBtoFIB(withDefaultSuffix(fileName), variantTables());

    dtmdFireBird->fbtbTest->close();
    dtmdFireBird->fbdsTestList->close();
    ReopenTestList();
    SetupTestGrid();
    SelectCurrentTest();

    // As at the first activation: only an examinee starts tests, and only when there is one.
    FbDataSet *tests = formConnector->dtsrTest->dataSet();
    m_ui->sButton1->setEnabled(tests && tests->recordCount() > 0 && !CurrentMemberId.isEmpty());
}

void TformUserData::FromFIBtoFIB(const QString &FIBDBFileName, const QStringList &AExportTables)
{
    if (dtmdFireBird->DataSet->isOpen())
        dtmdFireBird->DataSet->close();

    VariantImport import(FileConn, dtmdFireBird->Connection);
    // The caption tells the progress. The copy holds the GUI thread, so the caption is
    // handed to the window system now and then; user input waits until the copy ends.
    QElapsedTimer sinceShown;
    import.progress = [&](int table, int tableCount, int row) {
        setWindowTitle(QStringLiteral("Таблица ") + QString::number(table) + QStringLiteral(" из ")
                       + QString::number(tableCount) + QStringLiteral(" / Строка: ") + QString::number(row));
        if (!sinceShown.isValid() || sinceShown.elapsed() >= 100) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceShown.start();
        }
    };
    LastImportStats.clear();
    const VariantImport::Outcome outcome = import.run(FIBDBFileName, AExportTables);
    LastImportStats = import.stats();
    if (outcome == VariantImport::Outcome::AlreadyImported)
        Messages::Show(QStringLiteral("AlreadyImported"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
}
