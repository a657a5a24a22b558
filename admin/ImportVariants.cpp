// Import of test variants: the tests page's button that copies a test-variant file (".ptd")
// into the program database, and the copy itself.
#include "unitUserData.h"

#include "ui_formUserData.h"
#include "FileNames.h"
#include "FileDialog.h"
#include "Messages.h"
#include "Notices.h"
#include "foreigndb/ForeignDbError.h"
#include "unitConnector.h"
#include "unitFireBird.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kVariantFilter = QStringLiteral("Пробные тестовые задания (*.ptd)");
const QString kVariantSuffix = QStringLiteral("ptd");

// The tables of a test-variant file, in the order they are copied.
QStringList variantTables()
{
    return {QStringLiteral("TBTEST="),        QStringLiteral("TBMAKETINGROUP="), QStringLiteral("TBMAKET="),
            QStringLiteral("TBTESTTASK="),    QStringLiteral("TBTESTMATERIAL="), QStringLiteral("TBMAKETOFTASK=")};
}

// The notice of a refused import, by its outcome; empty for the outcomes that are no refusal.
const char *refusalKey(VariantImport::Outcome o)
{
    switch (o) {
    case VariantImport::Outcome::NoTest: return "ImportNoTest";
    case VariantImport::Outcome::NoLevel: return "ImportNoLevel";
    case VariantImport::Outcome::NoVariant: return "ImportNoVariant";
    case VariantImport::Outcome::NoTasks: return "ImportNoTasks";
    default: return nullptr;
    }
}

// Why a file could not be read, in the user's language, with the file's name; the layer's own
// text follows for the details.
QString failureText(const FbError &e, const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const char *key = "ImportDamaged";
    if (const auto *f = dynamic_cast<const ForeignDbError *>(&e)) {
        switch (f->kind()) {
        case ForeignDbError::Kind::NotRegularFile: key = "ImportNotRegular"; break;
        case ForeignDbError::Kind::CannotRead: key = "ImportCannotRead"; break;
        case ForeignDbError::Kind::TimedOut: key = "ImportTimedOut"; break;
        case ForeignDbError::Kind::ReaderFailed: key = "ImportReaderFailed"; break;
        case ForeignDbError::Kind::Engine: key = "ImportDamaged"; break;
        case ForeignDbError::Kind::OtherFiles: key = "ImportOtherFiles"; break;
        case ForeignDbError::Kind::NoFence: key = "ImportNoFence"; break;
        }
    }
    return Notices::Text(key).arg(shown) + QStringLiteral("\n\n") + e.text();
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
    if (!FromFIBtoFIB(WithDefaultSuffix(fileName, kVariantSuffix, true), variantTables()))
        return;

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
    m_copyCaption.show(*this, Caption);
}

bool TformUserData::FromFIBtoFIB(const QString &FIBDBFileName, const QStringList &AExportTables)
{
    if (dtmdFireBird->DataSet->isOpen())
        dtmdFireBird->DataSet->close();

    VariantImport import(FileReader, dtmdFireBird->Connection);
    // While the reader is waited for, the window is kept drawn as during the copy.
    FileReader.waiting = [this] { ShowCopyProgress(windowTitle()); };
    import.progress = [this](int table, int tableCount, int row) {
        ShowCopyProgress(CopyCaption::Import(table, tableCount, row));
    };
    LastImportStats.clear();
    VariantImport::Outcome outcome;
    try {
        outcome = import.run(FIBDBFileName, AExportTables);
    } catch (const FbError &e) {
        FileReader.waiting = nullptr;
        Messages::ShowText(failureText(e, FIBDBFileName), QStringLiteral("ErrorCaption"), MsgBox::Icon::Warning, false);
        return false;
    }
    FileReader.waiting = nullptr;
    LastImportStats = import.stats();
    if (outcome == VariantImport::Outcome::AlreadyImported) {
        Messages::Show(QStringLiteral("AlreadyImported"), QStringLiteral("Attention"), MsgBox::Icon::Warning);
        return true;
    }
    if (const char *key = refusalKey(outcome)) {
        Messages::ShowText(Notices::Text(key).arg(QDir::toNativeSeparators(FIBDBFileName)), QStringLiteral("Attention"),
                           MsgBox::Icon::Warning, false);
        return false;
    }
    return true;
}
