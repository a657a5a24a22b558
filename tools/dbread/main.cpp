// ostrel-dbread: attaches one database file (the program's private copy of a file from
// elsewhere) and answers the program's selects over stdin/stdout in the frames of
// platform/foreigndb/RowStream.h. It runs in a process of its own because a damaged file can
// make the engine hang (a detach after a corrupt page never returns) or crash; the program
// then ends this process and goes on. It never detaches: on Quit, or when the program goes
// away, it ends at once and the copy is thrown away.
//
// The copy lies alone in a private folder, with the engine's lock files beside it. Before the
// engine opens anything, the reader gives up the right to write outside that folder (Landlock,
// or where the kernel offers none, a user and mount namespace in which all else is read-only),
// so that nothing a file names inside itself can be written; where neither can be set it
// reads nothing. It attaches the copy (marked read-only by the program) without database
// triggers and without garbage collection.
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "foreigndb/RowStream.h"
#include "foreigndb/WriteFence.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using RowStream::Frame;
using RowStream::Kind;

namespace {

int g_out = -1;     // the protocol channel: the original stdout
QByteArray g_frames; // frames not yet written; its memory is kept from one batch to the next

// Frames collect in g_frames and go out in few, large writes: before the reader waits for a
// request, and whenever a good amount has collected.
void flush()
{
    for (qsizetype done = 0; done < g_frames.size();) {
        const ssize_t n = ::write(g_out, g_frames.constData() + done, size_t(g_frames.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(0); // the program has gone
        done += n;
    }
    g_frames.resize(0);
}

void flushWhenFull()
{
    if (g_frames.size() >= (qsizetype(1) << 18))
        flush();
}

void send(Kind kind, const QByteArray &payload = QByteArray())
{
    g_frames.append(RowStream::pack(kind, payload));
}

void sendFailure(const FbError &e)
{
    send(Kind::Failure, RowStream::encodeFailure(e.text(), e.codes()));
}

// The next request; the end of the input (the program has gone) ends the reader.
Frame receive()
{
    static QByteArray buffer;
    flush();
    for (;;) {
        Frame f;
        try {
            if (RowStream::unpack(buffer, f))
                return f;
        } catch (const std::exception &) {
            _exit(2);
        }
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(0);
        buffer.append(chunk, n);
    }
}

QVector<QVariant> currentRow(FbQuery &q)
{
    QVector<QVariant> values(q.fieldCount());
    for (int i = 0; i < q.fieldCount(); ++i)
        values[i] = q.fieldValue(i);
    return values;
}

} // namespace

int main()
{
    // Anything the engine or a library prints goes to stderr; stdout carries frames only.
    g_out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // A pipe that holds a row with a recording or two lets the reader read ahead while the
    // program stores the rows before (where the system allows it; nothing changes otherwise).
    fcntl(g_out, F_SETPIPE_SZ, 1 << 20);

    FbDatabase db;
    {
        const Frame f = receive();
        if (f.kind != Kind::Attach)
            _exit(2);
        QString file, user, password;
        try {
            RowStream::decodeAttach(f.payload, file, user, password);
            QString why;
            if (WriteFence::fenceWrites(QFileInfo(file).absolutePath(), &why) == WriteFence::Kind::None)
                throw FbError(QStringLiteral("The database reader cannot limit its writes to its folder on this system (%1)")
                                  .arg(why),
                              {RowStream::NoWriteFence});
            FbAttachOptions options;
            options.noDbTriggers = true;
            options.noGarbageCollect = true;
            db.attach(file, user, password, QStringLiteral("UTF8"), options);
        } catch (const FbError &e) {
            sendFailure(e);
            flush();
            _exit(0);
        } catch (const std::exception &e) {
            sendFailure(FbError(QString::fromUtf8(e.what())));
            flush();
            _exit(0);
        }
    }

    FbTransaction tr(db);
    FbQuery q(db, &tr);
    q.setAutoCommit(false);
    // The table of files as the engine sees it: the program found no row in it before it let
    // the reader attach, so a row here was hidden from that check; it is refused all the same.
    try {
        q.execute(QStringLiteral("select first 1 rdb$file_name from rdb$files"));
        if (!q.eof()) {
            send(Kind::Failure, RowStream::encodeFailure(QStringLiteral("its table RDB$FILES names \"%1\"")
                                                             .arg(q.fieldValue(0).toString().trimmed()),
                                                         {RowStream::NamesOtherFiles}));
            flush();
            _exit(0);
        }
        q.close();
    } catch (const FbError &e) {
        sendFailure(e);
        flush();
        _exit(0);
    }
    send(Kind::Ready);
    bool open = false; // a select whose end has not been told yet
    bool haveRow = false;
    quint64 credit = 0; // rows asked for and not sent yet
    QString pendingError; // an error met while moving to the next row, told in its place
    QVector<long> pendingCodes;
    for (;;) {
        const Frame f = receive();
        switch (f.kind) {
        case Kind::Query:
            open = false;
            haveRow = false;
            credit = 0;
            pendingError.clear();
            try {
                QString sql;
                RowStream::Params params;
                RowStream::decodeQuery(f.payload, sql, params);
                q.setSql(sql);
                for (const auto &p : params)
                    q.setParam(p.first, p.second);
                q.execute();
                haveRow = !q.eof();
                open = true;
                send(Kind::Columns, RowStream::encodeColumns(q.columns()));
            } catch (const FbError &e) {
                sendFailure(e);
            } catch (const std::exception &e) {
                sendFailure(FbError(QString::fromUtf8(e.what())));
            }
            break;
        case Kind::Next:
            try {
                credit += std::min<quint32>(RowStream::decodeNext(f.payload), 1u << 20);
            } catch (const std::exception &) {
                _exit(2);
            }
            while (open && credit > 0) {
                if (!pendingError.isEmpty()) {
                    send(Kind::Failure, RowStream::encodeFailure(pendingError, pendingCodes));
                    pendingError.clear();
                    open = false;
                    break;
                }
                if (!haveRow) {
                    send(Kind::End);
                    open = false;
                    break;
                }
                RowStream::appendRow(g_frames, currentRow(q));
                --credit;
                try {
                    haveRow = q.next();
                } catch (const FbError &e) {
                    haveRow = false;
                    pendingError = e.text();
                    pendingCodes = e.codes();
                } catch (const std::exception &e) {
                    haveRow = false;
                    pendingError = QString::fromUtf8(e.what());
                    pendingCodes.clear();
                }
                flushWhenFull();
            }
            if (!open)
                credit = 0;
            break;
        case Kind::Quit:
        default:
            _exit(0);
        }
    }
}
