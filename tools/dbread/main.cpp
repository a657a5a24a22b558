// ostrel-dbread: attaches one database file (the program's private copy of a file from
// elsewhere) and answers the program's selects over stdin/stdout in the frames of
// platform/foreigndb/RowStream.h. It runs in a process of its own because a damaged file can
// make the engine hang (a detach after a corrupt page never returns) or crash; the program
// then ends this process and goes on. It never detaches: on Quit, or when the program goes
// away, it ends at once and the copy is thrown away.
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "foreigndb/RowStream.h"

#include <cerrno>
#include <unistd.h>

using RowStream::Frame;
using RowStream::Kind;

namespace {

int g_out = -1; // the protocol channel: the original stdout

void writeAll(const QByteArray &data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(g_out, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(0); // the program has gone
        done += n;
    }
}

void send(Kind kind, const QByteArray &payload = QByteArray())
{
    writeAll(RowStream::pack(kind, payload));
}

void sendFailure(const FbError &e)
{
    send(Kind::Failure, RowStream::encodeFailure(e.text(), e.codes()));
}

// The next request; the end of the input (the program has gone) ends the reader.
Frame receive()
{
    static QByteArray buffer;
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

    FbDatabase db;
    {
        const Frame f = receive();
        if (f.kind != Kind::Attach)
            _exit(2);
        QString file, user, password;
        try {
            RowStream::decodeAttach(f.payload, file, user, password);
            FbAttachOptions options;
            options.noDbTriggers = true;
            db.attach(file, user, password, QStringLiteral("UTF8"), options);
        } catch (const FbError &e) {
            sendFailure(e);
            _exit(0);
        } catch (const std::exception &e) {
            sendFailure(FbError(QString::fromUtf8(e.what())));
            _exit(0);
        }
        send(Kind::Ready);
    }

    FbTransaction tr(db);
    FbQuery q(db, &tr);
    q.setAutoCommit(false);
    bool haveRow = false;
    QString pendingError; // an error met while moving to the next row, told at the next request
    QVector<long> pendingCodes;
    for (;;) {
        const Frame f = receive();
        switch (f.kind) {
        case Kind::Query:
            haveRow = false;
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
                send(Kind::Columns, RowStream::encodeColumns(q.columns()));
            } catch (const FbError &e) {
                sendFailure(e);
            } catch (const std::exception &e) {
                sendFailure(FbError(QString::fromUtf8(e.what())));
            }
            break;
        case Kind::Next:
            if (!pendingError.isEmpty()) {
                send(Kind::Failure, RowStream::encodeFailure(pendingError, pendingCodes));
                pendingError.clear();
                haveRow = false;
                break;
            }
            if (!haveRow) {
                send(Kind::End);
                break;
            }
            send(Kind::Row, RowStream::encodeRow(currentRow(q)));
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
            break;
        case Kind::Quit:
        default:
            _exit(0);
        }
    }
}
