#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class FbDatabase;
class ForeignDbReader;

// Copies tables of a test-variant file into the program database, table by table in list
// order and row by row in the order the file returns them. The whole file goes in, or
// nothing: every row is inserted in one transaction of the program database, which is
// committed after the last table and rolled back on any error (the error then propagates).
// A row whose key the program database already holds is skipped and counted; the copy goes
// on with the next row. A NULL in the file leaves the column its default.
//
// The file is read through a ForeignDbReader: never attached by this process, never written.
//
// The first row of TBTEST names the test; when the program database already has a test of
// that id the import is refused before anything is copied. A list that holds TBTEST is a
// test variant, and a variant without a test, or whose test has no level, no variant or no
// tasks, is refused before anything is copied, too.
class VariantImport
{
public:
    enum class Outcome { Copied, AlreadyImported, NoTest, NoLevel, NoVariant, NoTasks };

    struct TableStats
    {
        QString table;
        int rows = 0;     // rows read from the file
        int inserted = 0;
        int skipped = 0;  // rows whose key was already present
    };

    VariantImport(ForeignDbReader &file, FbDatabase &target);

    // Called before each row is copied: table number (1-based), number of tables, row number
    // within the table (1-based).
    std::function<void(int table, int tableCount, int row)> progress;

    // Copies the tables of the list (lines "NAME=", only the name is used) from the file.
    // The reader is open only while this runs. Errors: FbError (ForeignDbError for the
    // file's side); the program database is then unchanged.
    Outcome run(const QString &fileName, const QStringList &tables);

    const QVector<TableStats> &stats() const { return m_stats; }
    int skippedRows() const;

    // The table name of a list line "NAME=".
    static QString tableName(const QString &entry);

private:
    Outcome checkContent();

    ForeignDbReader &m_file;
    FbDatabase &m_target;
    QVector<TableStats> m_stats;
};
