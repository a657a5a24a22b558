// Memory of the result server under a burst: serve_harness (the workstation in server mode)
// is started and warmed up with one post; its resident size is read when idle. Then `clients`
// connections post at once, each a valid record filled up to the largest body the server
// accepts, `bursts` times in a row. The resident size is sampled every 5 ms during each burst
// (its peak) and read again `settle` seconds after the last reply (settled). Every post must be
// answered 200 and stored.
//   bench_server_memory [clients] [bursts] [fill] [settle seconds]
// fill: "text" (one long line of letters, the default), "markup" (one long line of "&", the
// largest reply page) or "lines" (empty lines: the most lines a body can hold).
#include "HarnessClient.h"
#include "HttpRequestParser.h"
#include "ReceivedRecord.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(qint64 pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

double Mb(long kb)
{
    return double(kb) / 1024.0;
}

int Threads(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A valid record with a line that is no key of interest, filling the body to `size` bytes.
QByteArray FilledBody(std::size_t size, const QByteArray &fill)
{
    QByteArray body = received::Body(received::ValidRecord());
    if (fill == "lines") {
        body += QByteArray(qsizetype(size) - body.size(), '\n');
        return body;
    }
    const char c = fill == "markup" ? '&' : 'x';
    const QByteArray head = "FILLER=";
    body += head + QByteArray(qsizetype(size) - body.size() - head.size() - 2, c) + "\r\n";
    return body;
}

} // namespace

int main(int argc, char **argv)
{
    TestEnv env;   // folders of its own for the engine of this process
    QCoreApplication app(argc, argv);
    setenv("OSTREL_BUILD_DIR", QFile::encodeName(QCoreApplication::applicationDirPath()).constData(), 1);
    const int clients = argc > 1 ? qMax(1, atoi(argv[1])) : 200;
    const int bursts = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    const QByteArray fill = argc > 3 ? QByteArray(argv[3]) : QByteArray("text");
    const int settle = argc > 4 ? qMax(0, atoi(argv[4])) : 5;
    harness::RaiseFileLimit(4096);

    harness::Server server(env.root() + QStringLiteral("/server"), harness::FreePort());
    if (!server.Start()) {
        std::fprintf(stderr, "serve_harness did not start: %s\n", qPrintable(server.Errors()));
        return 1;
    }
    const qint64 pid = server.Pid();
    const quint16 port = server.Port();
    if (harness::Send(port, harness::PostRequest(received::Body(received::ValidRecord()), port), 60000).Status() != 200) {
        std::fprintf(stderr, "the warm-up post was not answered 200\n");
        return 1;
    }
    QThread::sleep((unsigned long)settle);
    const long idle = StatusKb(pid, "VmRSS");
    std::printf("server memory: %d clients x %zu-byte bodies (%s), %d bursts; %d CPUs\n", clients,
                HttpRequestParser::MaxBody, fill.constData(), bursts, QThread::idealThreadCount());
    std::printf("  idle after one post: %.1f MB resident, %d threads\n", Mb(idle), Threads(pid));

    int status = 0;
    double worstPeak = 0, worstSettled = 0;
    for (int b = 1; b <= bursts; ++b) {
        std::vector<QByteArray> requests;
        for (int c = 0; c < clients; ++c)
            requests.push_back(harness::PostRequest(FilledBody(HttpRequestParser::MaxBody, fill), port));

        std::atomic<bool> sampling{true};
        std::atomic<long> peak{0};
        std::atomic<int> peakThreads{0};
        std::thread sampler([&] {
            while (sampling) {
                peak = qMax(peak.load(), StatusKb(pid, "VmRSS"));
                peakThreads = qMax(peakThreads.load(), Threads(pid));
                QThread::msleep(5);
            }
        });
        // All clients connect first and send together.
        std::mutex m;
        std::condition_variable go;
        int ready = 0;
        bool started = false;
        std::atomic<int> answered{0};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                {
                    std::unique_lock<std::mutex> lock(m);
                    ++ready;
                    go.notify_all();
                    go.wait(lock, [&] { return started; });
                }
                if (harness::Send(port, requests[std::size_t(c)], 120000).Status() == 200)
                    ++answered;
            });
        {
            std::unique_lock<std::mutex> lock(m);
            go.wait(lock, [&] { return ready == clients; });
            started = true;
            go.notify_all();
        }
        for (auto &t : threads)
            t.join();
        QThread::sleep((unsigned long)settle);
        sampling = false;
        sampler.join();
        const long settled = StatusKb(pid, "VmRSS");
        std::printf("  burst %d: %d of %d answered 200; peak %.1f MB (%d threads), settled after %d s %.1f MB "
                    "(%+.1f MB against idle)\n",
                    b, answered.load(), clients, Mb(peak), peakThreads.load(), settle, Mb(settled), Mb(settled - idle));
        worstPeak = qMax(worstPeak, Mb(peak));
        worstSettled = qMax(worstSettled, Mb(settled - idle));
        if (answered != clients)
            status = 1;
    }
    std::printf("  high-water mark of the process: %.1f MB\n", Mb(StatusKb(pid, "VmHWM")));
    std::printf("peak %.1f MB (goal <= 300), settled %+.1f MB against idle (goal <= 40)\n", worstPeak, worstSettled);
    if (server.Stop() != 0) {
        std::fprintf(stderr, "serve_harness did not stop normally\n");
        return 1;
    }
    const auto stored = received::StoredResults(server.DatabasePath());
    std::printf("  %lld results stored\n", qlonglong(stored.size()));
    if (stored.size() != qsizetype(clients) * bursts + 1)
        status = 1;
    return status;
}
