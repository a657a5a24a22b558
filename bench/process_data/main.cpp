// Opens the analysis dataset over 10 000 stored results (every row fetched, six blobs
// deciphered and three sections recounted per row) and compares it with a bare loop over the
// same rows that reads the six blobs inline (cast to octet strings in the statement) and
// deciphers each. Each run attaches afresh and times both sides twice: the first time (empty
// page cache) and again. Goal: at most 1.2 times the loop. Also prints, for information, a
// streaming read through blob handles and deciphering from memory alone.
// Usage: bench_process_data [--runs N] [results] [path of ostrel.dat]
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include "BenchStats.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <exception>
#include <vector>

namespace {

// Upper case without braces is the form uuid_to_char returns, so the id text that makes the key in
// Fill equals the text the reading loops get back from the database.
QString NewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Builds repeatable text of n characters without a random source. Because 7 mod 5 is 2, the index
// walks the five characters in steps of two: seed 0 gives "AC BD" and then repeats. Any five
// neighbours hold each character once, so a fifth of a text whose length is a multiple of five is
// blanks. The seed must not be negative, or the index could be too.
QString Letters(int n, int seed)
{
    static const QString abc = QStringLiteral("ABCD ");
    QString s;
    for (int i = 0; i < n; ++i)
        s += abc.at((i * 7 + seed) % abc.size());
    return s;
}

// Stores 100 members and spreads the results over them in turn. Everything goes through one
// transaction, so a single commit at the end makes the rows visible to the later attachments.
void Fill(int results)
{
    FbDatabase &db = dtmdFireBird->Connection;
    FbTransaction tr(db);
    FbQuery q(db, &tr);
    q.setAutoCommit(false);
    QStringList members;
    q.setSql(QStringLiteral("insert into tsmember (id, lastname, firstname) values (char_to_uuid(:id), :l, 'F')"));
    for (int i = 0; i < 100; ++i) {
        members << NewId();
        q.setParam(QStringLiteral("id"), members.last());
        q.setParam(QStringLiteral("l"), QStringLiteral("Member %1").arg(i));
        q.execute();
    }
    // The counts 30, 70 and 50 written into this statement have to agree with sizes below, which
    // sets the length of each section's answers.
    q.setSql(QStringLiteral("insert into tsresult (id, memberid, ball1, ball2, ball3, askcnt1, askcnt2, askcnt3, processdate, "
                            "answers1, answers2, answers3, keyans1, keyans2, keyans3) values (char_to_uuid(:id), "
                            "char_to_uuid(:m), 0, 0, 0, 30, 70, 50, current_timestamp, :a1, :a2, :a3, :k1, :k2, :k3)"));
    const int sizes[3] = {30, 70, 50};
    for (int i = 0; i < results; ++i) {
        const QString member = members[i % members.size()];
        // The key comes from the member's id, not the result's, as the readers derive it from the
        // memberid column.
        const QString key = KeyTextFromId(member);
        q.setParam(QStringLiteral("id"), NewId());
        q.setParam(QStringLiteral("m"), member);
        for (int s = 0; s < 3; ++s) {
            q.setParam(QStringLiteral("a%1").arg(s + 1), EncipherToBlob(key, Letters(sizes[s], i + s)));
            // The blanks are removed from the key answers only, which leaves 24, 56 and 40 letters
            // in the three sections. For i = 1 and s = 0 the answers start "BDAC " (seed 1) and
            // the key answers "DACB" (seed 3, from "DAC B").
            q.setParam(QStringLiteral("k%1").arg(s + 1), EncipherToBlob(key, Letters(sizes[s], i * 3 + s).remove(QLatin1Char(' '))));
        }
        q.execute();
    }
    tr.commit();
}

// The bare loop: the six blobs inline in the statement's message, one key per row.
qint64 InlineLoop(int &rows)
{
    // The column order matters: column 0 makes the key and columns 1 to 6 are deciphered below. A
    // blob longer than 8000 bytes would make the cast fail.
    static const QString sql = QStringLiteral(
        "select uuid_to_char(tsresult.memberid), cast(answers1 as varchar(8000) character set octets),"
        " cast(answers2 as varchar(8000) character set octets), cast(answers3 as varchar(8000) character set octets),"
        " cast(keyans1 as varchar(8000) character set octets), cast(keyans2 as varchar(8000) character set octets),"
        " cast(keyans3 as varchar(8000) character set octets)"
        " from tsresult inner join tsmember on tsresult.memberid = tsmember.id");
    FbTransaction tr(dtmdFireBird->Connection);
    FbStatement st(dtmdFireBird->Connection);
    st.prepare(tr, sql);
    st.openCursor(tr);
    QVector<QVariant> row;
    // Summing the deciphered lengths gives the caller a result that depends on every blob having
    // been deciphered.
    qint64 checksum = 0;
    rows = 0;
    while (st.fetch(row)) {
        const QString key = KeyTextFromId(row[0].toString());
        for (int c = 1; c <= 6; ++c)
            checksum += DecipherBlob(key, row[c].toByteArray()).size();
        ++rows;
    }
    tr.commit();
    return checksum;
}

// Keeps the path before detaching, because the new attachment needs it. User and character set
// repeat those of the first attachment in main.
void Reattach()
{
    FbDatabase &db = dtmdFireBird->Connection;
    const QString path = db.path();
    db.detach();
    db.attach(path, QStringLiteral("SYSDBA"), QString(), QStringLiteral("UTF8"));
}

// Wall-clock time of one call; an exception from run passes through to the handler in main.
double Seconds(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // The option is taken before the positional arguments are read from argv[1] and argv[2].
    const int runs = TakeRunsOption(argc, argv);
    QCoreApplication app(argc, argv);
    const int results = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const QString shipped = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(OSTREL_BUILD_DIR "/ostrel.dat");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dat"));
    if (!QFile::copy(shipped, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(shipped));
        return 1;
    }
    // QFile::copy carries the source's permissions over, so a read-only shipped file would give a
    // copy that Fill could not write to.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        // Fill, Reattach and InlineLoop all work through this global, so it must exist and be
        // attached before any of them runs.
        dtmdFireBird = new TdtmdFireBird;
        dtmdFireBird->Connection.attach(path, QStringLiteral("SYSDBA"), QString(), QStringLiteral("UTF8"));
        Fill(results);

        std::vector<double> oursFirst, oursLater, loopFirst, loopLater;
        int rows = 0, loopRows = 0;
        qint64 checksum = 0;
        // The row count is read before the close, and the close is part of the measured time.
        auto analysis = [&] {
            OpenProcessData(QString());
            rows = dtmdFireBird->fbtbProcess->recordCount();
            dtmdFireBird->fbtbProcess->close();
        };
        // The checksum adds up over all calls, so the printed value grows with the number of runs
        // as well as with the results.
        auto loop = [&] { checksum += InlineLoop(loopRows); };
        for (int run = 0; run < runs; ++run) {
            Reattach();
            oursFirst.push_back(Seconds(analysis));
            oursLater.push_back(Seconds(analysis));
            // Without this second attachment the loop would start with the pages the analysis had
            // just read, and its first time would not be comparable.
            Reattach();
            loopFirst.push_back(Seconds(loop));
            loopLater.push_back(Seconds(loop));
        }
        // Times over differing row counts mean nothing, so a mismatch ends the program before any
        // ratio is printed. The counts are those of the last run.
        if (rows != results || loopRows != results) {
            std::fprintf(stderr, "%d analysis rows and %d loop rows instead of %d\n", rows, loopRows, results);
            return 1;
        }

        // For information: blobs read through their handles, and deciphering alone.
        QVector<QPair<QString, QByteArray>> blobs;
        // Runs on the attachment the last loop left, so its cache is already filled. It also
        // collects key and blob pairs, six per row, for the next measurement, and that copying
        // counts in its time.
        const double readLoop = Seconds([&] {
            FbQuery q(dtmdFireBird->Connection);
            for (q.execute(QStringLiteral("select uuid_to_char(tsresult.memberid), answers1, answers2, answers3, keyans1, "
                                          "keyans2, keyans3 from tsresult inner join tsmember on tsresult.memberid = tsmember.id"));
                 !q.eof(); q.next()) {
                const QString key = KeyTextFromId(q.field(0).asString());
                for (int c = 1; c <= 6; ++c) {
                    const QByteArray blob = q.field(c).asBytes();
                    checksum += DecipherBlob(key, blob).size();
                    blobs.append({key, blob});
                }
            }
        });
        // Needs the pairs collected above; no database call is made here, so the time is
        // deciphering only.
        const double decipherLoop = Seconds([&] {
            for (const auto &b : std::as_const(blobs))
                checksum += DecipherBlob(b.first, b.second).size();
        });

        std::printf("results: %d rows, %lld blobs (checksum %lld)\n", rows, qint64(blobs.size()), checksum);
        std::printf("median of %d runs: OpenProcessData first %.3f s, later %.3f s; inline loop first %.3f s, later %.3f s\n",
                    runs, Median(oursFirst), Median(oursLater), Median(loopFirst), Median(loopLater));
        std::printf("blob-handle read and decipher loop: %.3f s; decipher alone: %.3f s\n", readLoop, decipherLoop);
        // Each analysis time is divided by the fastest loop time of the same kind, first against
        // first and later against later. With loop times of 1.0 s and 1.1 s, an analysis of 1.2 s
        // gives 1.2, not 1.09.
        std::vector<double> cold, warm;
        for (double s : oursFirst)
            cold.push_back(s / Minimum(loopFirst));
        for (double s : oursLater)
            warm.push_back(s / Minimum(loopLater));
        PrintRatioLine("process_data_later", warm, 1.2);
        PrintRatioLine("process_data", cold, 1.2);
        delete dtmdFireBird;
        dtmdFireBird = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
