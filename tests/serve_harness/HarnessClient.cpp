/*
 * Starts a server program in a directory of its own and talks to it over loopback TCP, so that
 * tests can see its replies, log and exit code. The Server constructor writes the settings, Start
 * launches the process against them and waits for its first line of output, and the log methods
 * then read the same output file. Requests go out either through Send, which opens a connection
 * for each request and reads until it closes, or over a socket from Connect with ReadReply, which
 * can take several replies in turn. Both report a timeout or a closed connection as flags in the
 * Exchange.
 */
#include "HarnessClient.h"

#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace harness {

// Binding to port 0 makes the system choose a free port, which getsockname reads back. The socket
// is closed again, so the number is not reserved.
quint16 FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Raises the soft limit only, and not beyond the hard one: 4096 wanted with a hard limit of 2048
// gives 2048.
void RaiseFileLimit(int wanted)
{
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= rlim_t(wanted))
        return;
    lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : qMin(rlim_t(wanted), lim.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &lim);
}

Server::Server(const QString &root, quint16 port, const QString &language) : m_root(root), m_port(port)
{
    QDir d(root);
    for (const char *sub : {"data/Velmora5", "runtime", "config"})
        d.mkpath(QString::fromLatin1(sub));
    // The XDG specification wants the runtime directory open to its owner alone.
    QFile::setPermissions(d.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile ini(d.filePath(QStringLiteral("data/Velmora5/ostrel.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[Interface]\nLang=%1\n[ResultServer]\nListen=%2\n").arg(language).arg(port).toUtf8());
}

Server::~Server()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

bool Server::Start(int timeoutMs)
{
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    m_process->setProcessEnvironment(env);
    m_process->setStandardOutputFile(m_root + QStringLiteral("/stdout.log"));
    m_process->setStandardErrorFile(m_root + QStringLiteral("/stderr.log"));
    m_process->start(TestEnv::buildDir() + QStringLiteral("/serve_harness"), {});
    if (!m_process->waitForStarted(10000))
        return false;
    const QString ready = QStringLiteral("listening %1").arg(m_port);
    QFile out(m_root + QStringLiteral("/stdout.log"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (out.open(QIODevice::ReadOnly)) {
            const bool up = out.readLine().trimmed() == ready.toUtf8();
            out.close();
            if (up)
                return true;
        }
        // Serves both as the pause between looks at the file and as the check for a server that
        // exits early.
        if (m_process->waitForFinished(20))
            return false;
    }
    return false;
}

// Gives the exit code also for a process that had already ended; -1 stands for never started,
// still running after the timeout, or ended by a crash.
int Server::Stop(int timeoutMs)
{
    if (!m_process)
        return -1;
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_process->processId()), SIGTERM);
        if (!m_process->waitForFinished(timeoutMs))
            return -1;
    }
    return ExitCode();
}

int Server::ExitCode() const
{
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

qint64 Server::Pid() const
{
    return m_process ? m_process->processId() : 0;
}

QStringList Server::Log() const
{
    QFile out(m_root + QStringLiteral("/stdout.log"));
    if (!out.open(QIODevice::ReadOnly))
        return {};
    // Three lines, listening 8080, a and b, each ended by a newline, split into four strings, the
    // last one empty; the result is a and b.
    QStringList lines = QString::fromUtf8(out.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();   // "listening <port>"
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool Server::WaitForLog(const QString &line, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (Log().contains(line))
            return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

QString Server::Errors() const
{
    QFile err(m_root + QStringLiteral("/stderr.log"));
    return err.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(err.readAll()) : QString();
}

QString Server::DatabasePath() const
{
    return m_root + QStringLiteral("/data/Velmora5/ostrel.dat");
}

// The pattern wants the line end right after the three digits: HTTP/1.0 200 gives 200, but a line
// with a reason phrase after the code gives 0, as does a reply without a status line.
int Exchange::Status() const
{
    static const QRegularExpression re(QStringLiteral("^\\S* (\\d{3})\\r\\n"));
    const auto m = re.match(QString::fromLatin1(reply.left(64)));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QByteArray Exchange::Body() const
{
    const qsizetype end = reply.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

int Connect(quint16 port)
{
    // Close-on-exec keeps the socket out of programs started later, which could otherwise hold the
    // connection open after the test closes it. The caller owns the returned descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

Exchange Send(quint16 port, const QByteArray &request, int timeoutMs, bool halfClose)
{
    Exchange ex;
    const int fd = Connect(port);
    if (fd < 0) {
        ex.closed = true;
        return ex;
    }
    qsizetype sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would by default end the test program.
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;   // the server may close before it has read everything
        sent += n;
    }
    if (halfClose)
        ::shutdown(fd, SHUT_WR);
    const QDeadlineTimer deadline(timeoutMs);
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || ::poll(&p, 1, int(left)) <= 0) {
            // A server that keeps the connection open leads here too, so reply may hold a full
            // answer although timedOut is set.
            ex.timedOut = true;
            break;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ex.closed = true;
            break;
        }
        ex.reply.append(buf, n);
    }
    ::close(fd);
    return ex;
}

// Bytes read beyond one reply wait in pending for the next call, so use one buffer per connection,
// empty at first.
Exchange ReadReply(int fd, QByteArray &pending, int timeoutMs)
{
    Exchange ex;
    ex.reply.swap(pending);
    const QDeadlineTimer deadline(timeoutMs);
    static const QRegularExpression length(QStringLiteral("\r\nContent-length: (\\d+)\r\n"),
                                           QRegularExpression::CaseInsensitiveOption);
    char buf[65536];
    for (;;) {
        const qsizetype end = ex.reply.indexOf("\r\n\r\n");
        if (end >= 0) {
            // Taking two bytes past end keeps the line break of the last header, which the pattern
            // needs if Content-length comes last.
            const auto m = length.match(QString::fromLatin1(ex.reply.left(end + 2)));
            // With end at 100 and a length of 20 the reply is 100 + 4 + 20 = 124 bytes, and the
            // rest goes to pending. Without the header the loop runs on until close or timeout.
            const qsizetype size = end + 4 + m.captured(1).toLongLong();
            if (m.hasMatch() && ex.reply.size() >= size) {
                pending = ex.reply.mid(size);
                ex.reply.truncate(size);
                return ex;
            }
        }
        pollfd p{fd, POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || ::poll(&p, 1, int(left)) <= 0) {
            ex.timedOut = true;
            return ex;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ex.closed = true;
            return ex;
        }
        ex.reply.append(buf, n);
    }
}

QByteArray PostRequest(const QByteArray &body, quint16 port)
{
    return "POST / HTTP/1.0\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nKeep-Alive: 300\r\nConnection: keep-alive\r\nUser-Agent: Mozilla/4.0 (compatible; Synapse)\r\n"
           "Content-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace harness
