#pragma once
#include <exception>
#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

// The data module: the one connection to the program database, its transactions, the
// general dataset and statement, and the fixed datasets that several windows share. Every
// statement and every posted row is committed at once.
class TdtmdFireBird : public QObject
{
    Q_OBJECT
public:
    explicit TdtmdFireBird(QObject *parent = nullptr);
    ~TdtmdFireBird() override;

    FbDatabase Connection;
    FbTransaction tranDefault{Connection};
    FbTransaction tranUpdate{Connection};

    // General dataset (reads in tranDefault, posts in tranUpdate) and general statement
    // (runs in tranDefault; CHAR values come back without trailing blanks).
    FbDataSet *DataSet;
    FbQuery *Query;

    FbDataSet *fbtbTest;        // all tests, newest first
    FbDataSet *fbdsTestList;    // rows of the tests grid (view VWTESTLIST)
    FbDataSet *fbtbLevel;       // levels of the chosen test
    FbDataSet *fbtbMaket;       // variants of the chosen test and level
    FbDataSet *fbtbTestTask;    // tasks of the chosen variant with their materials
    FbDataSet *fbtbGroup;       // sections of the chosen variant
    FbDataSet *fbtbMember;      // all examinees; its current row is the logged-in examinee
    FbDataSet *fbtbCategory;    // examinee categories
    FbDataSet *fbtbRegion;      // regions
    FbDataSet *fbdsTestResult;  // rows of the results journal (with the tick column)
    FbDataSet *fbtbProcess;     // results with their enciphered answers and the analysis fields

    // The three main-window buttons that the scroll handlers keep in step; the main window
    // binds them when it is created.
    void BindMainWindowButtons(QWidget *SpeedButton4, QWidget *sSpeedButton1, QWidget *bttnSendResult);

    void fbdsTestListAfterScroll();
    void fbdsTestResultAfterScroll();
    // Fills the calculated fields of the current row of fbtbProcess.
    void fbtbProcessCalcFields(FbDataSet &ds);

private:
    QPointer<QWidget> m_SpeedButton4, m_sSpeedButton1, m_bttnSendResult;
};

extern TdtmdFireBird *dtmdFireBird;

// Connects the program database, copying the shipped file into the data folder on first
// use. Returns 0 when connected, -1 after it has shown its own warning.
int ConnectDatabase();
// The working database's file: DataDir + the program's name + ".dat".
QString WorkingDatabaseFile();
// The warning of a failed connection: the ErrorNoConnect text, then on a new line what is
// wrong with the working database file (from the error), also written to stderr.
void ShowConnectionFailure(const std::exception &e);
