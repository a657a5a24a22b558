#pragma once
#include "FbField.h"
#include "FbStatement.h"

#include <QHash>
#include <memory>
#include <vector>

class FbTransaction;

// A general statement: SQL text with ":NAME" parameters, run once per execute(). A select
// is read row by row (only the current row is held, blobs included), so it also serves to
// stream big tables:
//
//     FbQuery q(db);
//     q.setSql("select id, sound from tbtestmaterial where testid = :TEST");
//     q.setParam("TEST", id);
//     for (q.execute(); !q.eof(); q.next())
//         copy(q.fieldByName("SOUND").asBytes());
//
// With auto-commit (the default) a statement starts its transaction when none is active and
// commits right after running; a select commits when its last row has been read or when it
// is closed. In a transaction that was already active, the work is made durable with a
// commit-retaining instead, so the owner's other cursors stay open.
class FbQuery : public FbRowSource
{
public:
    // Without a transaction the query has one of its own.
    explicit FbQuery(FbDatabase &db, FbTransaction *tr = nullptr);
    ~FbQuery() override;
    FbQuery(const FbQuery &) = delete;
    FbQuery &operator=(const FbQuery &) = delete;

    void setSql(const QString &sql); // closes the query and forgets the parameter values
    QString sql() const { return m_sql; }
    void setAutoCommit(bool on) { m_autoCommit = on; }
    bool autoCommit() const { return m_autoCommit; }
    FbTransaction &transaction() { return *m_tr; }

    // Parameter values are kept until the SQL changes or clearParams(); a name the statement
    // does not have is reported when it runs.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int position, const QVariant &value);
    void clearParams();
    QStringList paramNames(); // prepares the statement when needed

    void prepare();
    // Runs the statement; a select is positioned on its first row (eof() when it has none).
    void execute();
    void execute(const QString &sql);
    // Moves to the next row of a select; false (and eof()) after the last one.
    bool next();
    bool eof() const { return m_eof; }
    bool isOpen() const { return m_stmt.isCursorOpen(); }
    void close();

    int fieldCount() const { return int(m_fields.size()); }
    FbField &field(int index);
    FbField &fieldByName(const QString &name); // any case; throws FbError for an unknown name
    FbField *findField(const QString &name);
    const QVector<FbColumn> &columns() const { return m_stmt.columns(); }

    QVariant fieldValue(int index) const override;
    void setFieldValue(int index, const QVariant &value) override;

private:
    void buildFields();
    void endOfRows();

    FbDatabase &m_db;
    std::unique_ptr<FbTransaction> m_ownTr;
    FbTransaction *m_tr;
    FbStatement m_stmt;
    QString m_sql;
    bool m_autoCommit = true;
    bool m_startedHere = false;
    bool m_eof = true;
    QHash<QString, QVariant> m_namedValues;
    QHash<int, QVariant> m_positionValues;
    QVector<QVariant> m_row;
    std::vector<std::unique_ptr<FbField>> m_fields;
    QHash<QString, int> m_fieldIndex;
};
