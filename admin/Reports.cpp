// The journal's reports: the statement, the certificate (also of the current local result)
// and the analysis card, each a template beside the program shown in the modal preview over
// the dataset of the document.
#include "unitUserData.h"

#include "FileMessages.h"
#include "Messages.h"
#include "Notices.h"
#include "report/ReportPreview.h"
#include "unitConnector.h"
#include "unitFireBird.h"
#include "unitLang.h"
#include "unitSettings.h"

namespace {

bool NothingReportable(const QString &list)
{
    if (!list.isEmpty())
        return false;
    Messages::Show(QStringLiteral("ResultSelectedEmptyAcptd"), QStringLiteral("Attention"), MsgBox::Icon::Information);
    return true;
}

} // namespace

void TformUserData::ShowReportFile(const QString &FileName, FbDataSet *ds, const std::function<void()> &dataAfterLoad,
                                   const char *titleKey)
{
    // A template that cannot be loaded leaves the report empty: the user is told which file
    // it is instead of seeing nothing happen.
    if (!frxReport1.LoadFromFile(AppDir + FileName)) {
        if (frxReport1.lastReason().isEmpty())
            FileMessages::Missing(AppDir + FileName);
        else
            FileMessages::Failed(AppDir + FileName, frxReport1.lastReason());
        return;
    }
    if (dataAfterLoad)
        dataAfterLoad();
    frxDBDataset1.setDataSet(ds);
    ReportPreview::setInterfaceLanguage(CurrentLanguage);
    frxReport1.ShowReport(this, Notices::Text(titleKey));
}

void TformUserData::RunJournalReport(bool AsUuid, const std::function<void(const QString &)> &report, bool reapply)
{
    QString list;
    CollectSelectedResults(AsUuid, list);
    if (NothingReportable(list))
        return;
    if (!reapply) {
        report(list);
        return;
    }
    // The journal comes back filtered or not as before, also when the report fails.
    try {
        report(list);
    } catch (...) {
        ReapplyDateFilter();
        throw;
    }
    ReapplyDateFilter();
}

void TformUserData::sButton8Click()
{
    RunJournalReport(false, [this](const QString &list) {
        LoadTestResultList(QString(), QString(), list);
        ShowReportFile(QStringLiteral("Results.fr3"), dtmdFireBird->fbdsTestResult, nullptr, "ReportStatement");
    });
}

void TformUserData::sButton4Click()
{
    RunJournalReport(true, [this](const QString &list) {
        ShowReportFile(QStringLiteral("DataUser.fr3"), dtmdFireBird->DataSet, [&list] { OpenCertificateData(list); },
                       "ReportCertificate");
    });
}

void TformUserData::sSpeedButton1Click()
{
    RunJournalReport(true, [this](const QString &list) {
        ShowReportFile(QStringLiteral("DataUser.fr3"), dtmdFireBird->DataSet, [&list] { OpenCertificateData(list); },
                       "ReportCertificate");
    }, false);
}

void TformUserData::sButton5Click()
{
    RunJournalReport(false, [this](const QString &list) {
        OpenProcessData(list);
        ShowReportFile(KartaReportFile, dtmdFireBird->fbtbProcess, nullptr, "ReportAnalysisCard");
    });
}
