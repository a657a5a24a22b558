#pragma once
// Talking to serve_harness from a test or a benchmark: starting it in folders of its own,
// reading its log, stopping it the normal way, and plain-socket HTTP exchanges with it.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace harness {

// A port on 127.0.0.1 that nothing listens on right now.
quint16 FreePort();

// Raises this process's soft limit of open files to `wanted` (at most the hard limit).
void RaiseFileLimit(int wanted);

class Server
{
public:
    // Folders under `root` (created): data (with Velmora5/ostrel.ini naming `port` and the
    // language), runtime, config. The program folder is the build folder.
    Server(const QString &root, quint16 port, const QString &language = QStringLiteral("Russian"));
    ~Server();

    // Starts it and waits for "listening <port>"; false when it ended first or took too long.
    bool Start(int timeoutMs = 60000);
    // SIGTERM, then waits for the end; the exit code, or -1 when it crashed or did not end.
    int Stop(int timeoutMs = 30000);
    qint64 Pid() const;
    quint16 Port() const { return m_port; }

    // Log lines printed after "listening" (read from its output file as they come).
    QStringList Log() const;
    bool WaitForLog(const QString &line, int timeoutMs = 10000) const;
    QString Errors() const;
    int ExitCode() const;
    QString DatabasePath() const;

private:
    QString m_root;
    quint16 m_port;
    std::unique_ptr<QProcess> m_process;
};

// One exchange on a new connection: the request is sent, then everything is read until the
// peer closes or `timeoutMs` passes.
struct Exchange
{
    QByteArray reply;
    bool closed = false;     // the server closed the connection
    bool timedOut = false;
    int Status() const;      // the code of the status line, or 0
    QByteArray Body() const; // after the empty line
};
// With `halfClose` the sending side is shut after the request, so a server waiting for more
// of it sees the end at once.
Exchange Send(quint16 port, const QByteArray &request, int timeoutMs = 20000, bool halfClose = false);
// Reads one whole reply (head and Content-length bytes) from a connected socket; bytes that
// arrive after it are kept in `pending` for the next call.
Exchange ReadReply(int fd, QByteArray &pending, int timeoutMs = 20000);

// A POST as the upload client sends it: HTTP/1.0, its header lines, the record as body.
QByteArray PostRequest(const QByteArray &body, quint16 port);

// A socket connected to 127.0.0.1:port (blocking), or -1.
int Connect(quint16 port);

} // namespace harness
