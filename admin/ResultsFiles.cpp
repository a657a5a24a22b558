// Results files (".vmr") out and answers files (".vma") in: the journal's two buttons of the
// administrator's report panel.
#include "unitUserData.h"

#include "AnswersFile.h"
#include "FileDialog.h"
#include "FileNames.h"
#include "Notices.h"
#include "SqlList.h"
#include "ui_formUserData.h"
#include "foreigndb/ForeignDbError.h"
#include "unitFireBird.h"

#include <QDir>

namespace {

// The dialogs' filters, in the interface language.
QString resultsFilter() { return Notices::Text("ResultsFileFilter"); }
const QString kResultsSuffix = QStringLiteral("vmr");
QString answersFilter() { return Notices::Text("AnswersFileFilter"); }
const QString kAnswersSuffix = QStringLiteral("vma");

// The id texts of a list of quoted ids.
QStringList idsOf(const QString &quotedList)
{
    QStringList ids;
    for (const QString &item : SplitSqlList(quotedList))
        ids << UnquoteSqlItem(item);
    return ids;
}

} // namespace

void TformUserData::InitResultsFiles()
{
    connect(m_ui->SpeedButton11, &QAbstractButton::clicked, this, &TformUserData::SpeedButton11Click);
    connect(m_ui->SpeedButton12, &QAbstractButton::clicked, this, &TformUserData::SpeedButton12Click);
}

void TformUserData::SpeedButton11Click()
{
    const QString fileName = FileDialog::getSaveFileName(this, QString(), QString(), resultsFilter());
    if (fileName.isEmpty())
        return;
    QString results, members;
    int count = 0;
    if (!CollectTickedResults(results, members, count))
        return;
    ToFIBFromFIB(WithDefaultSuffix(fileName, kResultsSuffix, false),
                 {{QStringLiteral("TSMEMBER"), idsOf(members)}, {QStringLiteral("TSRESULT"), idsOf(results)}});
    ReapplyDateFilter();
}

void TformUserData::ToFIBFromFIB(const QString &FIBDBFileName, const QVector<ResultsExport::Table> &AExportTables)
{
    if (dtmdFireBird->DataSet->isOpen())
        dtmdFireBird->DataSet->close();
    ResultsExport exportFile(FileConn, dtmdFireBird->Connection);
    exportFile.progress = [this](int table, int tableCount, int row) {
        ShowCopyProgress(CopyCaption::Export(table, tableCount, row));
    };
    exportFile.run(FIBDBFileName, AExportTables);
}

void TformUserData::SpeedButton12Click()
{
    const QString fileName = FileDialog::getOpenFileName(this, QString(), QString(), answersFilter());
    if (fileName.isEmpty())
        return;
    const QString answersFile = WithDefaultSuffix(fileName, kAnswersSuffix, true);
    ImportResult(answersFile);
    // The journal shows the new flags under the current date filter, with no row ticked.
    ReapplyDateFilter();
}

void TformUserData::ImportResult(const QString &FIBDBFileName)
{
    if (dtmdFireBird->DataSet->isOpen())
        dtmdFireBird->DataSet->close();
    applyAnswersFile(FileReader, FIBDBFileName, dtmdFireBird->Connection);
}
