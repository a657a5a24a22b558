// Intake of the result server: 50 concurrent clients post 200 results each (one HTTP/1.0
// connection per post, as the workstations send them) to serve_harness, the workstation
// in server mode, over loopback. Checks that exactly the 10 000 results were stored, once
// each, then stores the same 10 000 records by direct calls of StoreReceivedResult in this
// process (no journal to reload) on a fresh copy of the same database, and prints both rates
// and their ratio. The server's time runs from the first post to the last reply (its start-up
// left out); the direct time covers the calls alone. Each side runs `runs` times (default 3)
// on a fresh database; the medians are compared.
//   bench_result_intake [runs] [clients] [posts per client]
#include "BenchStats.h"
#include "HarnessClient.h"
#include "ReceivedRecord.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

QString Value(const received::Record &r, const char *key)
{
    return r.value(QLatin1String(key));
}

// One run against a fresh serve_harness; the seconds from the first post to the last reply,
// or a negative value after a failure (reported).
double ServerRun(const QString &root, const std::vector<received::Record> &records, int clients)
{
    harness::Server server(root, harness::FreePort());
    if (!server.Start()) {
        std::fprintf(stderr, "serve_harness did not start: %s\n", qPrintable(server.Errors()));
        return -1;
    }
    const quint16 port = server.Port();
    std::vector<QByteArray> requests;
    requests.reserve(records.size());
    for (const auto &r : records)
        requests.push_back(harness::PostRequest(received::Body(r), port));

    std::atomic<int> answered{0}, failed{0};
    const std::size_t perClient = records.size() / std::size_t(clients);
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (std::size_t i = 0; i < perClient; ++i) {
                const harness::Exchange ex = harness::Send(port, requests[std::size_t(c) * perClient + i], 120000);
                (ex.Status() == 200 ? answered : failed)++;
            }
        });
    for (auto &th : threads)
        th.join();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (server.Stop() != 0) {
        std::fprintf(stderr, "serve_harness did not stop normally\n");
        return -1;
    }
    if (failed > 0) {
        std::fprintf(stderr, "%d posts not answered 200\n", failed.load());
        return -1;
    }
    const auto stored = received::StoredResults(server.DatabasePath());
    int missing = 0;
    for (const auto &r : records)
        missing += stored.contains(Value(r, "RESID")) ? 0 : 1;
    if (stored.size() != qsizetype(records.size()) || missing) {
        std::fprintf(stderr, "%lld rows stored, %d of the posted results missing\n", qlonglong(stored.size()), missing);
        return -1;
    }
    std::printf("  server: %zu posts answered 200, %lld rows, no duplicates, %.2f s\n", records.size(),
                qlonglong(stored.size()), seconds);
    return seconds;
}

// One run of direct calls on a fresh copy of the shipped database.
double DirectRun(const QString &root, const std::vector<received::Record> &records)
{
    const QString path = root + QStringLiteral("/direct.dat");
    QFile::remove(path);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ostrel.dat"), path)) {
        std::fprintf(stderr, "no ostrel.dat beside the benchmark\n");
        return -1;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dtmdFireBird = new TdtmdFireBird;
    double seconds = -1;
    try {
        dtmdFireBird->Connection.attach(path, QStringLiteral("SYSDBA"), QString(), QStringLiteral("UTF8"));
        QElapsedTimer t;
        t.start();
        for (const auto &r : records)
            StoreReceivedResult(Value(r, "RESID"), Value(r, "MEMBERID"), Value(r, "TESTID"), Value(r, "ANSWERS1"),
                                Value(r, "ANSWERS2"), Value(r, "ANSWERS3"), Value(r, "KEYANS1"), Value(r, "KEYANS2"),
                                Value(r, "KEYANS3"), Value(r, "BALL1"), Value(r, "BALL2"), Value(r, "BALL3"),
                                Value(r, "MAKETID"), Value(r, "MAKETNUM"), Value(r, "LEVELID"), Value(r, "PROCESSDATE"),
                                Value(r, "IIN"), Value(r, "LASTNAME"), Value(r, "FIRSTNAME"), Value(r, "MIDDLENAME"),
                                Value(r, "PASSWD"), Value(r, "CATEGORYID"), Value(r, "REGIONID"));
        seconds = t.nsecsElapsed() / 1e9;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    delete dtmdFireBird;
    dtmdFireBird = nullptr;
    if (seconds >= 0)
        std::printf("  direct: %zu calls of StoreReceivedResult, %.2f s\n", records.size(), seconds);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    for (const char *sub : {"data", "config", "runtime"})
        QDir(root.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))).constData(), 1);
    QCoreApplication app(argc, argv);
    setenv("OSTREL_BUILD_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()).constData(), 1);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const int clients = argc > 2 ? qMax(1, atoi(argv[2])) : 50;
    const int perClient = argc > 3 ? qMax(1, atoi(argv[3])) : 200;
    harness::RaiseFileLimit(4096);
    LangInitialization();
    SettingsInitialization();
    LoadTestResultListHook = nullptr;

    std::vector<received::Record> records(std::size_t(clients) * std::size_t(perClient));
    for (auto &r : records)
        r = received::ValidRecord();

    std::vector<double> server, direct;
    for (int i = 0; i < runs; ++i) {
        std::printf("run %d of %d\n", i + 1, runs);
        const double s = ServerRun(root.filePath(QStringLiteral("server-%1").arg(i)), records, clients);
        const double d = DirectRun(root.path(), records);
        if (s < 0 || d < 0)
            return 1;
        server.push_back(s);
        direct.push_back(d);
    }
    const double n = double(records.size());
    const double serverRate = n / Median(server), directRate = n / Median(direct);
    std::printf("server intake (%d clients x %d posts): %.0f results/s (median %.2f s)\n", clients, perClient, serverRate,
                Median(server));
    std::printf("direct StoreReceivedResult:          %.0f results/s (median %.2f s)\n", directRate, Median(direct));
    std::printf("ratio server/direct: %.2f (goal >= 0.5)\n", serverRate / directRate);
    LangFinalization();
    return 0;
}
