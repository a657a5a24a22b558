#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct FbColumn;
class FbDatabase;
class FileConnection;

// Writes a results file: a new Firebird database (dialect 3, page size 16384, UTF8) holding,
// per table, the columns of the program database's table of that name (types by column
// class, NOT NULL and primary key PK_<table> on ID) and the rows chosen by id, copied by
// column class (blobs byte for byte, NULL as NULL).
//
// The file is written whole or not at all: everything goes to a temporary file in the target's
// folder (a short name of its own, admin/UnfinishedFiles, so any name the file system takes
// will do for the target), which replaces the target only once its rows are committed (in one
// transaction). On any error the temporary file is removed, an existing file of the target's
// name is left as it was, and the error propagates, naming the user's file. A symbolic link is
// followed to the end of its chain: the file at the end is replaced, the links stay. A file
// that any database object of the program is attached to (the working database above all) is
// refused as the target.
class ResultsExport
{
public:
    // A table to write and the ids (36-character texts) of the rows it gets. Repeated ids give
    // one row; ids the program database lacks give none.
    struct Table
    {
        QString name;
        QStringList ids;
    };

    ResultsExport(FileConnection &file, FbDatabase &source);

    // Called before each row is written: table number (1-based), number of tables, row number
    // within the table (1-based). May throw to stop the export.
    std::function<void(int table, int tableCount, int row)> progress;

    void run(const QString &fileName, const QVector<Table> &tables);

    // The script that creates a table of the file with the given columns.
    static QString tableScript(const QString &table, const QVector<FbColumn> &columns);

private:
    void write(const QString &tempName, const QVector<Table> &tables);

    FileConnection &m_file;
    FbDatabase &m_source;
};
