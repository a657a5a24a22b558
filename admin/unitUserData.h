#pragma once
#include "CopyCaption.h"
#include "GridSort.h"
#include "FileConnection.h"
#include "ResultsExport.h"
#include "VariantImport.h"
#include "foreigndb/ForeignDbReader.h"
#include "report/DataSetReportData.h"
#include "report/ReportEngine.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

namespace Ui { class formUserData; }

class AudioCache;
class AudioOut;
class DataSetModel;
class DataSource;
class FbDataSet;
class Mp3In;
class QStyledItemDelegate;
class QTableView;
class TExcelBooks;

// The set-up of the program run has not happened yet (the first activation runs it).
extern bool FirstActivation;
// File name (in AppDir) of the analysis-card template of the current language.
extern QString KartaReportFile;

// The main window: header, left menu, the four pages (tests, journal, connection, server)
// and the footer. The first window created, so closing it ends the program.
//
// The window itself (first activation, close, menu, languages) is in unitUserData.cpp, the
// tests page in TestsPage.cpp, the results journal in ResultsJournal.cpp.
class TformUserData : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformUserData(QWidget *parent = nullptr);
    ~TformUserData() override;

    Ui::formUserData *ui() const { return m_ui.get(); }

    // Window.
    void FormActivate();
    void FormClose();
    void WMLangChange();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void btnExitClick();
    void btbtLangKzClick();
    void btbtLangRuClick();

    // Tests page.
    void SetupTestGrid();
    // Copies the current tests-list row into the current test selection. Returns false,
    // after its warning, when the test has no level or no variant at the level (the values
    // not reached keep what they held).
    bool SelectCurrentTest();
    void sButton1Click();
    void btnChangeTestStateClick();
    void sDBGrid1TitleClick(int column);
    void sBitBtn3Click();

    // Results journal.
    void LoadTestResultList(const QString &DateBeg, const QString &DateEnd, const QString &ResList);
    void ReapplyDateFilter();
    void sButton9Click();
    void sButton10Click();
    void sDateEdit1Change();
    void sDateEdit2Change();
    void sDBGrid2TitleClick(int column);
    // Ticks every journal row, or unticks every row: the select-all toggle's two outcomes,
    // also reached from the keyboard in the journal (Ctrl+A ticks all, Ctrl+Shift+A unticks).
    void TickAllResults(bool on);
    // The reportable selection: the ticked rows that are accepted or local, else the current
    // row when it is local (which then shows ticked). Quoted id texts, or char_to_uuid
    // expressions with AsUuid; empty when nothing qualifies.
    void CollectSelectedResults(bool AsUuid, QString &ResList);
    // The ticked selection: every ticked row, as quoted result ids and quoted member ids (one
    // per ticked result), with their number. Shows ResultNotSelected and returns false when
    // nothing is ticked.
    bool CollectTickedResults(QString &ResList, QString &MemberList, int &Count);

    // Server page (ServerPage.cpp): server mode on and off, the listening port, the check
    // button, and the server log in sMemo1 (lines only appended; the oldest go beyond
    // ServerLog::MaxPending).
    void sCheckBox3Click();
    void sSpinEdit1Change();
    void sButton2Click();
    void AddLogLine(const QStringList &lines);

    // Reports (Reports.cpp): statement, certificate, certificate of the current local
    // result, analysis card.
    void sButton8Click();
    void sButton4Click();
    void sSpeedButton1Click();
    void sButton5Click();
    // The report component, its one dataset adapter known to the templates as
    // "frxDBDataset1", switched to the dataset of each document.
    ReportEngine frxReport1;
    DataSetReportData frxDBDataset1{QStringLiteral("frxDBDataset1")};

    // The Excel statement (ExcelStatement.cpp) and the spreadsheet wrapper of the last one.
    void btnVedExcelClick();
    TExcelBooks *ExcelBooks() const;

    // The grids' models (for the windows and routines that read them).
    DataSetModel *testGridModel() const { return m_testModel; }
    DataSetModel *resultGridModel() const { return m_resultModel; }

    // The sound-check chain.
    Mp3In *MP3In1;
    AudioCache *AudioCache1;
    AudioOut *DSAudioOut1;

    // Sending results to the main computer (ResultSending.cpp): the connection page and the
    // journal's send button, which posts every ticked result until the first failure.
    void sCheckBox1Click();
    void sEdit2Change();
    void sSpinEdit2Change();
    void sButton6Click();
    void bttnSendResultClick();

    // Import of test variants (ImportVariants.cpp).
    void sButton3Click();
    // Copies the tables of the list (lines "NAME=") from the database file into the program
    // database: all of them, or nothing when an error stops the copy. The file is read by
    // the reader process (FileReader). A refusal or a failure is told in a message box that
    // names the file; true when the file was copied or refused as already imported (the
    // lists are then reloaded), false when nothing happened.
    bool FromFIBtoFIB(const QString &FIBDBFileName, const QStringList &AExportTables);
    // What the last import copied and skipped, per table.
    QVector<VariantImport::TableStats> LastImportStats;
    // The connection through which foreign database files are created.
    FileConnection FileConn;
    // The reader of foreign database files (a process of its own, see ForeignDbReader).
    ForeignDbReader FileReader;

    // Results files out and answers files in (ResultsFiles.cpp).
    void SpeedButton11Click();
    void SpeedButton12Click();
    // Writes a results file with the rows of the listed tables chosen by id: the whole file
    // replaces an existing one of that name, or nothing is written.
    void ToFIBFromFIB(const QString &FIBDBFileName, const QVector<ResultsExport::Table> &AExportTables);
    // Copies the acceptance flags of an answers file into the program database's results:
    // all of them after the file has been checked whole, or none.
    void ImportResult(const QString &FIBDBFileName);

signals:
    // Every line as it is added to the server log.
    void ServerLogLineAdded(const QString &line);

protected:
    void customEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void ConnectHandlers();
    // Tab stops, Tab order and Enter on buttons.
    void SetupKeyboard();
    void ConnectServerPage();
    void DisconnectServerPage();
    void BindGrid(QTableView *grid, DataSource *source, DataSetModel *&model);
    void SetupResultGrid();
    void ShowSortMarker(QTableView *grid, DataSetModel *model, const QString &field, SortMarker marker);
    void RestoreRow(FbDataSet *ds, const QStringList &keyFields, const QVariantList &key, int row);
    void InitVariantImport();
    void InitResultsFiles();
    // The caption shows the progress of a copy between databases.
    void ShowCopyProgress(const QString &Caption);
    void InitResultSending();
    // Loads a template from AppDir, runs the data step that follows the load, binds the
    // adapter to the dataset and shows the preview; a template that cannot be loaded is said.
    // titleKey: the report's title among the notices, in the interface language.
    void ShowReportFile(const QString &FileName, FbDataSet *ds, const std::function<void()> &dataAfterLoad, const char *titleKey);
    // The reportable selection, then the report on it; ReapplyDateFilter at the end when asked.
    void RunJournalReport(bool AsUuid, const std::function<void(const QString &)> &report, bool reapply = true);

    std::unique_ptr<Ui::formUserData> m_ui;
    std::unique_ptr<TExcelBooks> m_excelBooks; // replaced by every Excel statement
    bool m_shown = false;
    DataSetModel *m_testModel = nullptr;   // owned by its grid
    DataSetModel *m_resultModel = nullptr; // owned by its grid
    QStyledItemDelegate *m_centredCells;   // the journal's score columns
    // The field and marker each grid's title last showed; put back after every reload.
    QString m_testSortField, m_resultSortField;
    SortMarker m_testSortMarker = SortMarker::None, m_resultSortMarker = SortMarker::None;
    CopyCaption::Shower m_copyCaption;
    // The journal order the marker of m_resultSortField stands for.
    QString m_resultSortOrder;
};

extern TformUserData *formUserData;
