#pragma once
#include <QString>
#include <QStringList>

class FbDatabase;

// Runs an SQL script statement by statement. The script is split at ";" (see FbSqlText:
// a ";" inside quotes or comments does not end a statement, blank statements are skipped);
// each statement runs in a transaction of its own and is committed at once, so later
// statements see the tables that earlier ones made. COMMIT and ROLLBACK statements are
// accepted and have nothing left to do.
class FbScript
{
public:
    explicit FbScript(FbDatabase &db) : m_db(db) {}

    void setScript(const QString &script) { m_script = script; }
    QString script() const { return m_script; }
    // Reads the script from a UTF-8 file; throws FbError when it cannot be read.
    void loadFile(const QString &fileName);

    // Throws FbError at the first failing statement: its number, its start and the engine's
    // message. The statements before it stay committed.
    void execute();
    int executedCount() const { return m_executed; }

private:
    FbDatabase &m_db;
    QString m_script;
    int m_executed = 0;
};
