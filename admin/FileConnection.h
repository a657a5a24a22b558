#pragma once
#include "db/FbDatabase.h"
#include "db/FbQuery.h"
#include "db/FbScript.h"
#include "db/FbTransaction.h"

#include <QString>

// The main window's second Firebird connection, through which one foreign database file at a
// time is opened (test variants, answers files) or created (results files). The connection
// is closed between operations: an operation opens it, and a Session closes it again when
// the operation ends, however it ends.
//
// Foreign files are not trusted: they are attached without running their database triggers,
// and their rows are read one at a time (pFIBDataSet1 holds only the current row), so a table
// of recordings never sits in memory as a whole.
class FileConnection
{
public:
    FileConnection();
    ~FileConnection();
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    // The password of the program's database files.
    static const QString Password;
    // Page size of the files the program creates.
    static constexpr int CreatePageSize = 16384;

    // Opens an existing file; an open connection is closed first. Errors: FbError with the
    // database layer's text (no such file, not a database, ...).
    void open(const QString &fileName);
    // Creates a new file (dialect 3, page size 16384, default character set UTF8) and stays
    // attached to it; an open connection is closed first.
    void create(const QString &fileName);
    // Closes the file's query and its transactions and detaches. Never throws.
    void close() noexcept;
    bool isOpen() const { return pFIBDatabase1.isConnected(); }
    QString fileName() const { return pFIBDatabase1.path(); }

    // Closes the connection when it goes out of scope.
    class Session
    {
    public:
        explicit Session(FileConnection &c) : m_c(c) {}
        ~Session() { m_c.close(); }
        Session(const Session &) = delete;
        Session &operator=(const Session &) = delete;

    private:
        FileConnection &m_c;
    };

    FbDatabase pFIBDatabase1;
    FbTransaction pFIBTransaction1{pFIBDatabase1}; // reads, and the script runner's
    FbTransaction pFIBTransaction2{pFIBDatabase1}; // writes
    FbQuery pFIBDataSet1{pFIBDatabase1, &pFIBTransaction1};
    FbScript pFIBScripter1{pFIBDatabase1};
};
