#pragma once
#include "FbField.h"
#include "FbRowStore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class FbDatabase;
class FbStatement;
class FbTransaction;

// A dataset over a select: open() fetches every row into memory, and the rows are then
// browsed through a current row. Fields are found by name in any case:
//
//     ds.setSelectSql("select uuid_to_char(id) as id, name from tbtest");
//     ds.open();
//     for (ds.first(); !ds.eof(); ds.next())
//         names << ds.fieldByName("NAME").asString();
//
// Besides the select's columns a dataset can hold client-only fields (kept in memory, never
// stored; a client field named like a select column takes that column's place and its value
// as read) and calculated fields, which the calc handler fills for each row after opening and
// after every post. Texts set on these fields are cut to their width.
//
// Editing: edit(), set values, post(). With an update statement, post() runs it with the
// row's values (":FIELD" the new value, ":OLD_FIELD" the value before the edit, other names
// from setParam) and commits at once. Without one, only client-only fields may be changed.
//
// Signals: afterScroll() when the current row changes, and right after opening a dataset
// that has rows (never for an empty one); aboutToReset()/reset() around open and close;
// rowChanged() after a post or cancel. While controls are disabled none of them is emitted;
// enabling them again emits one reset, and afterScroll() when the current row is not where it
// was at disabling.
class FbDataSet : public QObject, public FbRowSource
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit FbDataSet(FbDatabase &db, QObject *parent = nullptr);
    ~FbDataSet() override;

    // Reads in `read` and posts in `update` instead of the dataset's own two transactions.
    // Only while closed.
    void setTransactions(FbTransaction *read, FbTransaction *update);

    void setSelectSql(const QString &sql); // closes an open dataset; drops more selects and the row filter
    QString selectSql() const { return m_selectSql; }
    // Further selects with the same columns whose rows follow those of the first, in this
    // order (for a condition too long for one statement). Only while closed.
    void setMoreSelectSql(const QStringList &sqls);
    // Keeps only the fetched rows whose value of the named field the filter accepts; the
    // others are never stored. Only while closed.
    void setRowFilter(const QString &fieldName, std::function<bool(const QVariant &)> filter);
    void setUpdateSql(const QString &sql);
    QString updateSql() const { return m_updateSql; }
    // Values for parameters of the select, and for those of the update statement that are
    // not fields. Kept until clearParams().
    void setParam(const QString &name, const QVariant &value);
    void clearParams() { m_params.clear(); }

    // Fields besides the select's columns; only while closed. They stay for later openings.
    void addClientField(const QString &name, FbFieldKind kind, int width = 0);
    void addCalcField(const QString &name, FbFieldKind kind, int width = 0);
    void clearExtraFields();
    void setCalcFieldsHandler(std::function<void(FbDataSet &)> handler) { m_calc = std::move(handler); }
    // A number that changes whenever the fields are made anew (at each opening) and is never
    // given to another dataset's fields: a calc handler that keeps the fields it looked up by
    // name looks them up again when it differs.
    quint64 fieldsGeneration() const { return m_fieldsGeneration; }
    // Blob columns are read inside the rows when they hold at most this many bytes (0: never,
    // the default); a longer blob makes the opening read every row again through blob handles.
    void setInlineBlobLimit(unsigned bytes) { m_inlineBlobLimit = bytes; }
    // A display format given to the field of that name at every opening (see FbField).
    void setDisplayFormat(const QString &fieldName, const QString &format);

    void open();  // nothing happens when already open
    void close(); // an unposted edit is dropped
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int fieldCount() const { return int(m_fields.size()); }
    FbField &field(int index);
    FbField &fieldByName(const QString &name); // throws FbError for an unknown name
    FbField *findField(const QString &name);
    int fieldIndex(const QString &name) const;  // -1 when absent

    int recordCount() const { return m_rows.rowCount(); }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    int row() const { return m_row; }         // 0-based, -1 without rows
    void setRow(int row);                     // throws for a row out of range
    int recNo() const { return m_row + 1; }   // 1-based, 0 without rows
    void setRecNo(int recNo) { setRow(recNo - 1); }
    void first();
    void last();
    void next();   // at the last row: eof() becomes true, the row stays
    void prior();  // at the first row: bof() becomes true
    int moveBy(int distance); // returns the rows actually moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Moves to the first row (from the top) whose fields equal the values; texts compare as
    // the options say, other values after conversion to the field's kind, a null value finds
    // NULL. Returns false, and keeps the current row, when no row matches.
    bool locate(const QStringList &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});

    void edit();
    void post();
    void cancel();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // The value of any row without moving to it (the edit buffer for the row being edited).
    QVariant valueAt(int row, int fieldIndex) const;

    QVariant fieldValue(int index) const override;
    void setFieldValue(int index, const QVariant &value) override;

signals:
    void afterScroll();
    void aboutToReset();
    void reset();
    void afterOpen();
    void afterClose();
    void rowChanged(int row);

private:
    struct ExtraField
    {
        QString name;
        FbFieldKind kind;
        int width;
        FbField::Origin origin;
    };
    class ResetNotice;
    struct InlineBlobTooLong;

    void addExtra(const QString &name, FbFieldKind kind, int width, FbField::Origin origin);
    void buildFields(const QVector<FbColumn> &columns, QVector<int> &sourceOf);
    void fetchAll(unsigned inlineBlobLimit);
    // Runs the calc handler for a row; its calculated values are made NULL first unless they
    // are NULL already (rows just fetched).
    void calculate(int row, bool fresh = false);
    void checkBrowse();
    void moveTo(int row);
    void scrolled();
    void runUpdate(const QVector<QVariant> &values, const QVector<QVariant> &old);
    void clearRows();
    int activeRow() const { return m_calcRow >= 0 ? m_calcRow : m_row; }

    FbDatabase &m_db;
    std::unique_ptr<FbTransaction> m_ownRead, m_ownUpdate;
    FbTransaction *m_read;
    FbTransaction *m_update;
    std::unique_ptr<FbStatement> m_updateStmt;
    QString m_selectSql, m_updateSql;
    QStringList m_moreSelects;
    QString m_filterField;
    std::function<bool(const QVariant &)> m_filter;
    QHash<QString, QVariant> m_params;
    QVector<ExtraField> m_extra;
    QHash<QString, QString> m_displayFormats;
    std::function<void(FbDataSet &)> m_calc;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<FbField>> m_fields;
    QHash<QString, int> m_fieldIndex;
    FbRowStore m_rows;
    QVector<QVariant> m_editBuf;
    int m_row = -1;
    int m_calcRow = -1;
    quint64 m_fieldsGeneration = 0;
    unsigned m_inlineBlobLimit = 0;
    bool m_eof = true;
    bool m_bof = true;

    int m_disabled = 0;
    int m_rowAtDisable = -1;
    bool m_scrollPending = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FbDataSet::LocateOptions)
