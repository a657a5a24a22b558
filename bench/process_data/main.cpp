// Opens the analysis dataset over 10 000 stored results (every row fetched, six blobs
// deciphered and three sections recounted per row) and compares it with two bare loops over
// the same 60 000 blobs: reading them with a plain streaming query and deciphering each, and
// deciphering them from memory alone, and with the analysis statement itself streamed and
// deciphered. Prints the times and the ratios to OpenProcessData (goal: at most 1.5 against
// the read-and-decipher loop).
// Usage: bench_process_data [results] [path of ostrel.dat]
#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "unitConnector.h"
#include "unitCrypt.h"
#include "unitFireBird.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <exception>

namespace {

QString NewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString Letters(int n, int seed)
{
    static const QString abc = QStringLiteral("ABCD ");
    QString s;
    for (int i = 0; i < n; ++i)
        s += abc.at((i * 7 + seed) % abc.size());
    return s;
}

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
    q.setSql(QStringLiteral("insert into tsresult (id, memberid, ball1, ball2, ball3, askcnt1, askcnt2, askcnt3, processdate, "
                            "answers1, answers2, answers3, keyans1, keyans2, keyans3) values (char_to_uuid(:id), "
                            "char_to_uuid(:m), 0, 0, 0, 30, 70, 50, current_timestamp, :a1, :a2, :a3, :k1, :k2, :k3)"));
    const int sizes[3] = {30, 70, 50};
    for (int i = 0; i < results; ++i) {
        const QString member = members[i % members.size()];
        const QString key = KeyTextFromId(member);
        q.setParam(QStringLiteral("id"), NewId());
        q.setParam(QStringLiteral("m"), member);
        for (int s = 0; s < 3; ++s) {
            q.setParam(QStringLiteral("a%1").arg(s + 1), EncipherToBlob(key, Letters(sizes[s], i + s)));
            q.setParam(QStringLiteral("k%1").arg(s + 1), EncipherToBlob(key, Letters(sizes[s], i * 3 + s).remove(QLatin1Char(' '))));
        }
        q.execute();
    }
    tr.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int results = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const QString shipped = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(OSTREL_BUILD_DIR "/ostrel.dat");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.dat"));
    if (!QFile::copy(shipped, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(shipped));
        return 1;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        dtmdFireBird = new TdtmdFireBird;
        dtmdFireBird->Connection.attach(path, QStringLiteral("SYSDBA"), QString(), QStringLiteral("UTF8"));
        Fill(results);

        // Each measurement is the best of three runs, after one unmeasured opening that warms
        // the engine's page cache.
        OpenProcessData(QString());
        const int rows = dtmdFireBird->fbtbProcess->recordCount();
        const QString analysisSql = dtmdFireBird->fbtbProcess->selectSql();
        dtmdFireBird->fbtbProcess->close();
        auto best = [](const std::function<void()> &run) {
            double min = 0;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer t;
                t.start();
                run();
                const double s = t.nsecsElapsed() / 1e9;
                min = i == 0 ? s : std::min(min, s);
            }
            return min;
        };

        const double analysis = best([] {
            OpenProcessData(QString());
            dtmdFireBird->fbtbProcess->close();
        });

        // Reading the same blobs with a streaming query and deciphering each.
        QVector<QPair<QString, QByteArray>> blobs;
        qint64 checksum = 0;
        const double readLoop = best([&] {
            blobs.clear();
            blobs.reserve(rows * 6);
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

        // Deciphering them from memory only.
        const double decipherLoop = best([&] {
            for (const auto &b : std::as_const(blobs))
                checksum += DecipherBlob(b.first, b.second).size();
        });

        // The analysis statement itself, streamed, with the same decipherings.
        const double sameSqlLoop = best([&] {
            FbQuery q(dtmdFireBird->Connection);
            for (q.execute(analysisSql); !q.eof(); q.next()) {
                const QString key = KeyTextFromId(q.fieldByName(QStringLiteral("MEMBERID")).asString());
                for (const char *c : {"ANSWERS1", "ANSWERS2", "ANSWERS3", "KEYANS1", "KEYANS2", "KEYANS3"})
                    checksum += DecipherBlob(key, q.fieldByName(QLatin1String(c)).asBytes()).size();
            }
        });

        std::printf("results: %d rows, %lld blobs (checksum %lld)\n", rows, qint64(blobs.size()), checksum);
        std::printf("OpenProcessData:                 %.3f s\n", analysis);
        std::printf("read and decipher loop:          %.3f s  ratio %.2f\n", readLoop, analysis / readLoop);
        std::printf("decipher loop (blobs in memory): %.3f s  ratio %.2f\n", decipherLoop, analysis / decipherLoop);
        std::printf("analysis statement streamed and deciphered: %.3f s  ratio %.2f\n", sameSqlLoop,
                    analysis / sameSqlLoop);
        delete dtmdFireBird;
        dtmdFireBird = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
