#pragma once
#include "RowStream.h"
#include "db/FbField.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class PrivateCopy;
class QProcess;

// Reads a database file that comes from elsewhere (test variants, answers files) without
// attaching it in this process: the file is copied to a private folder and a reader process
// of ours (ostrel-dbread, beside the program) attaches the copy and answers selects over a
// pipe. A damaged file can make the engine hang or crash; then only the reader is stuck, and
// it is ended once it has been silent for `answerLimitMs` or has kept the caller waiting for
// `totalLimitMs` in all (the caller's own work between answers does not count, so a large
// file whose rows the caller stores as they come is read to its end).
// The user's file is only ever read, and only when it is a regular file.
//
// One select at a time, read row by row:
//
//     ForeignDbReader r;
//     r.open(fileName);
//     for (r.execute("select id from tbtest"); !r.eof(); r.next())
//         use(r.field(0).asString());
//
// Every failure throws ForeignDbError naming the user's file; after one the reader is closed.
class ForeignDbReader : public FbRowSource
{
public:
    ForeignDbReader();
    ~ForeignDbReader() override;
    ForeignDbReader(const ForeignDbReader &) = delete;
    ForeignDbReader &operator=(const ForeignDbReader &) = delete;

    // The reader program: "ostrel-dbread" in the program's folder, unless a test has put
    // another one in its place.
    static QString helperPath();
    static void setHelperPath(const QString &path);

    int answerLimitMs = 15000;
    int totalLimitMs = 120000;
    // Called every few tens of milliseconds while waiting for the reader (to keep a window
    // drawn, say).
    std::function<void()> waiting;

    // Copies the file, starts the reader and attaches the copy (as SYSDBA with the password,
    // connection character set UTF8, no database triggers run). An open file is closed first.
    void open(const QString &fileName, const QString &password);
    // The same, running `whileAttaching` in this process while the reader starts its engine
    // and attaches the copy (work of the caller's own that needs nothing from the file). An
    // exception from it closes the reader and goes on to the caller.
    void open(const QString &fileName, const QString &password, const std::function<void()> &whileAttaching);
    // Ends the reader (without waiting for the engine to let go of the copy) and removes the
    // copy. Never throws.
    void close() noexcept;
    bool isOpen() const;
    QString fileName() const { return m_fileName; }

    // Runs a select; positioned on its first row (eof() when there is none).
    void execute(const QString &sql, const RowStream::Params &params = {});
    bool next();
    bool eof() const { return m_eof; }
    const QVector<FbColumn> &columns() const { return m_columns; }
    int fieldCount() const { return int(m_columns.size()); }
    FbField &field(int index);
    FbField &fieldByName(const QString &name);

    QVariant fieldValue(int index) const override;
    void setFieldValue(int index, const QVariant &value) override;

private:
    void send(RowStream::Kind kind, const QByteArray &payload = QByteArray());
    // The next frame; it points into m_buffer and holds until the next call. A Failure throws,
    // unless `failures` is false (the frame is then returned).
    RowStream::FrameView receive(bool failures = true);
    void askForRows();
    void finishSelect();
    [[noreturn]] void fail(int kind, const QString &text, const QVector<long> &codes = {});
    QString ownName(QString text) const;

    std::unique_ptr<PrivateCopy> m_copy;
    std::unique_ptr<QProcess> m_process;
    QString m_fileName;
    QByteArray m_buffer; // the frame being received (one at a time)
    qint64 m_startedMs = 0;  // moved on by the caller's own time between answers
    qint64 m_answeredMs = 0; // when the last answer was handed out (0: none since the start)
    bool m_selectOpen = false; // the reader has not told the end of the select yet
    qint64 m_credit = 0;       // rows asked for and not received yet
    QVector<FbColumn> m_columns;
    std::vector<std::unique_ptr<FbField>> m_fields;
    QVector<QVariant> m_row;
    bool m_eof = true;
};
