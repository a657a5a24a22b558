#pragma once
#include "FbColumn.h"
#include "FbDatabase.h"
#include "FbLocalTime.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <string>

namespace Firebird {
class IStatement;
class IResultSet;
class ITransaction;
class IMessageMetadata;
} // namespace Firebird

class FbTransaction;
class FbRowStore;

// A prepared SQL statement with named parameters (":NAME", sent to the engine as "?") and
// plain "?" parameters. Values are QVariants converted to what the engine describes for the
// parameter: texts and QByteArrays go as they are (a QByteArray as raw bytes), a blob
// parameter takes the bytes of a QByteArray or the UTF-8 of a text, numbers and dates go
// natively, a null QVariant is SQL NULL, a parameter never set is NULL too. Rows come back
// as one QVariant per column (see FbField for the types); CHAR values lose their trailing
// blanks, blobs are read whole into QByteArrays.
class FbStatement : public FbDatabase::Client
{
public:
    explicit FbStatement(FbDatabase &db);
    ~FbStatement() override;
    FbStatement(const FbStatement &) = delete;
    FbStatement &operator=(const FbStatement &) = delete;

    // With namedParams false the text goes to the engine as it stands (a ":" in PSQL or in a
    // script is no parameter there); only plain "?" parameters are known then.
    void prepare(FbTransaction &tr, const QString &sql, bool namedParams = true);
    void free();
    bool isPrepared() const { return m_stmt != nullptr; }
    QString sql() const { return m_sql; }
    bool hasCursor() const { return m_hasCursor; }
    const QVector<FbColumn> &columns() const { return m_columns; }
    // What the engine expects for each "?" position.
    const QVector<FbColumn> &paramColumns() const { return m_params; }

    // Distinct parameter names in order of first use (upper case); plain "?" have none.
    QStringList paramNames() const;
    int paramCount() const { return int(m_positions.size()); }
    bool hasParam(const QString &name) const;
    // Sets every position of the named parameter (any case); throws for an unknown name.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int position, const QVariant &value);
    void clearParams();

    // Runs a statement that has no cursor. When it returns a row (EXECUTE PROCEDURE,
    // INSERT ... RETURNING) and row is given, the row is stored there.
    void execute(FbTransaction &tr, QVector<QVariant> *row = nullptr);
    // Opens the cursor of a select; fetch() then gives the rows one by one and returns false
    // at the end, where the cursor is closed.
    void openCursor(FbTransaction &tr);
    bool fetch(QVector<QVariant> &row);
    // Fetches the next row into the statement's buffer without decoding it (false at the end,
    // where the cursor is closed). value(i) then decodes column i of that row as fetch() would,
    // and storeRow writes the row straight from the buffer into a new row of a row store:
    // store column k takes the statement's column sourceOf[k] and stays NULL where that is
    // negative.
    bool fetchNext();
    void storeRow(FbRowStore &store, const QVector<int> &sourceOf);
    QVariant value(int column);
    void closeCursor();
    bool isCursorOpen() const { return m_cursor != nullptr; }

    // Blob columns of a select may travel inside the row as octet strings of at most `bytes`
    // bytes, instead of through a blob handle each (five client calls per value); 0, the
    // default, reads them through handles. A row holding a longer blob then fails to fetch
    // with inlineBlobTooLong() true, and the caller reads the rows again without inline blobs.
    // Takes effect at the next openCursor.
    void setInlineBlobLimit(unsigned bytes) { m_inlineLimit = bytes; }
    unsigned inlineBlobLimit() const { return m_inlineLimit; }
    bool inlineBlobTooLong() const { return m_inlineTooLong; }

    void databaseDetaching() override;

private:
    struct Message;
    void buildInput(Message &msg, Firebird::ITransaction *tra);
    void decodeRow(QVector<QVariant> &row, Firebird::ITransaction *tra);
    QVariant decodeColumn(int i, Firebird::ITransaction *tra);
    // Where column i of the fetched row lies in the row buffer, or null for a NULL.
    const unsigned char *cellOf(int i) const;
    // The bytes of a CHAR or VARCHAR value (a CHAR without its padding, unless octets).
    static QByteArrayView textBytes(const FbColumn &c, const unsigned char *p);
    // The bytes of a VARCHAR (or of a blob travelling inline as one): a length, then the bytes.
    static QByteArrayView varyingBytes(const unsigned char *p);
    void releaseHandles();
    // Where the columns lie in the row buffer for fetches with this message description.
    void setLayout(Firebird::ThrowStatusWrapper *st, Firebird::IMessageMetadata *meta, bool inlineBlobs);
    QByteArray readBlob(Firebird::ITransaction *tra, const unsigned char *id);
    QString text(int column, const char *data, qsizetype len);
    // Forgets what the prepared statement looked like (columns, parameters, layout).
    void clearDescription();

    FbDatabase &m_db;
    QString m_sql;
    Firebird::IStatement *m_stmt = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::ITransaction *m_cursorTra = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Firebird::IMessageMetadata *m_inlineMeta = nullptr; // m_outMeta with blobs as octet strings
    bool m_hasCursor = false;
    QVector<FbColumn> m_columns;
    QVector<FbColumn> m_params;
    QVector<unsigned> m_offsets, m_nullOffsets;
    QByteArray m_outBuf;
    bool m_layoutInline = false;
    unsigned m_inlineLimit = 0;
    unsigned m_inlineMetaLimit = 0;
    bool m_inlineTooLong = false;
    FbLocalTime m_localTime;
    struct LastText
    {
        std::string raw;
        QString text;
        bool valid = false;
    };
    QVector<LastText> m_lastTexts;
    QStringList m_positions;
    QVector<QVariant> m_values;
};
