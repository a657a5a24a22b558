#pragma once
#include "FileConnection.h"
#include "VariantImport.h"

#include <QMainWindow>
#include <memory>

namespace Ui { class formUserData; }

// The main window: header, left menu, the four pages (tests, journal, connection, server)
// and the footer. The first window created, so closing it ends the program.
class TformUserData : public QMainWindow
{
    Q_OBJECT
public:
    explicit TformUserData(QWidget *parent = nullptr);
    ~TformUserData() override;

    Ui::formUserData *ui() const { return m_ui.get(); }

    void FormActivate();
    void FormClose();
    void WMLangChange();

    // Import of test variants (ImportVariants.cpp).
    void sButton3Click();
    // Copies the tables of the list (lines "NAME=") from the database file into the program
    // database: all of them, or nothing when an error stops the copy.
    void FromFIBtoFIB(const QString &FIBDBFileName, const QStringList &AExportTables);
    // What the last import copied and skipped, per table.
    QVector<VariantImport::TableStats> LastImportStats;
    // The connection through which every foreign database file is opened or created.
    FileConnection FileConn;

protected:
    void customEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void InitVariantImport();

    std::unique_ptr<Ui::formUserData> m_ui;
    bool m_activated = false;
};

extern TformUserData *formUserData;
