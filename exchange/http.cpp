#include "http.h"
#include "MonotonicClock.h"

#include "GuiCall.h"
#include "HttpConnections.h"
#include "HttpReply.h"
#include "HttpRequestParser.h"
#include "JournalReloads.h"
#include "ServerLog.h"
#include "ServerMemory.h"
#include "core/Notices.h"
#include "core/unitConnector.h"
#include "core/unitLang.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QScopeGuard>
#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

HttpServerLimits HttpLimits;
TTCPHttpDaemon *HttpDaemon = nullptr;
std::function<void(const QString &reason)> HttpListenerEndedHook;

namespace {

// The workstation's own IPv4 addresses (its host name resolved), one per line. Looked up at
// most every few seconds: a burst of connections must not wait for the resolver each time.
QString OwnAddresses()
{
    static QMutex mutex;
    static QString cached;
    static qint64 when = -1;
    QMutexLocker lock(&mutex);
    if (when >= 0 && MonotonicMs() - when < 5000)
        return cached;
    QStringList addresses;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        if (::getaddrinfo(host, nullptr, &hints, &list) == 0) {
            for (addrinfo *a = list; a; a = a->ai_next) {
                char text[NI_MAXHOST] = {};
                if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 &&
                    !addresses.contains(QString::fromLatin1(text)))
                    addresses << QString::fromLatin1(text);
            }
            ::freeaddrinfo(list);
        }
    }
    cached = addresses.join(QLatin1Char('\n'));
    when = MonotonicMs();
    return cached;
}

// As many connections as the descriptor limit leaves room for, beside the program's own files.
int ConnectionLimit()
{
    rlimit lim{};
    int limit = HttpLimits.maxConnections;
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        limit = int(qMin<rlim_t>(rlim_t(limit), lim.rlim_cur > 128 ? lim.rlim_cur - 64 : lim.rlim_cur / 2));
    return qMax(limit, 4);
}

// Raised on the GUI thread, which made the listener: the reason in the interface language.
[[noreturn]] void ThrowSystemError(int error, quint16 port)
{
    const QString shown = QString::number(port);
    QString text;
    if (error == EADDRINUSE)
        text = Notices::Text("ServerPortInUse").arg(shown);
    else if (error == EACCES || error == EPERM)
        text = Notices::Text("ServerPortDenied").arg(shown);
    else
        text = Notices::Text("ServerPortFailed").arg(shown, SystemErrorText(error));
    throw std::runtime_error(text.toStdString());
}

// The log line of a result that was not stored. The connection threads do not read the
// interface language, so the line is made on the GUI thread; it follows the lines posted
// before it.
void LogNotStored(const QString &reason, bool busy)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [reason, busy] {
            ServerLog::Post({Notices::Text("ServerNotStored").arg(busy ? Notices::Text("ServerBusy") : reason)});
        }, Qt::QueuedConnection);
}

} // namespace

// ---- Listener -------------------------------------------------------------------------------

TTCPHttpDaemon::TTCPHttpDaemon(quint16 aPort) : FPort(aPort)
{
    Sock = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Sock < 0)
        ThrowSystemError(errno, FPort);
    // The connections this server closed linger in TIME_WAIT on its port; they must not keep
    // server mode from being switched on again. (Another listener on the port still fails.)
    const int on = 1;
    ::setsockopt(Sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(FPort);
    if (::bind(Sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(Sock, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(Sock);
        ThrowSystemError(error, FPort);
    }
    WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    SpareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (WakeFd < 0) {
        const int error = errno;
        ::close(Sock);
        if (SpareFd >= 0)
            ::close(SpareFd);
        ThrowSystemError(error, FPort);
    }
    if (!Start()) {
        const int error = errno;
        ::close(Sock);
        ::close(WakeFd);
        if (SpareFd >= 0)
            ::close(SpareFd);
        ThrowSystemError(error, FPort);
    }
}

TTCPHttpDaemon::~TTCPHttpDaemon()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(WakeFd, &one, sizeof one);
    Wait();
    ::close(Sock);
    ::close(WakeFd);
    if (SpareFd >= 0)
        ::close(SpareFd);
}

// Waits for the given time unless told to end; false when told to end.
bool TTCPHttpDaemon::Pause(int ms)
{
    pollfd p{WakeFd, POLLIN, 0};
    return ::poll(&p, 1, ms) <= 0;
}

void TTCPHttpDaemon::OutOfDescriptors()
{
    // An idle connection gives its descriptor up for the one waiting. With none idle the
    // waiting connection is taken with the spare descriptor and closed at once, so that it
    // does not stay pending and keep the loop awake.
    HttpConnections::Instance().Reap();
    if (!HttpConnections::Instance().DropOldestIdle() && SpareFd >= 0) {
        ::close(SpareFd);
        const int fd = ::accept4(Sock, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        SpareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
}

void TTCPHttpDaemon::Serve(int handle, int limit)
{
    HttpConnections::Instance().Admit(new TTCPHttpThrd(handle), limit);
}

void TTCPHttpDaemon::Execute()
{
    const int limit = ConnectionLimit();
    QString failure;
    // Memory freed after connections is given back once none is open, at most once a second.
    bool servedSinceGiveBack = false;
    qint64 lastGiveBack = MonotonicMs();
    for (;;) {
        pollfd fds[2] = {{Sock, POLLIN, 0}, {WakeFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, 1000);
        if (r < 0 && errno != EINTR) {
            failure = SystemErrorText(errno);
            break;
        }
        if (fds[1].revents)
            return;   // told to end
        HttpConnections::Instance().Reap();
        if (servedSinceGiveBack && MonotonicMs() - lastGiveBack >= 1000 && HttpConnections::Instance().OpenCount() == 0) {
            ServerMemory::GiveBack();
            servedSinceGiveBack = false;
            lastGiveBack = MonotonicMs();
        }
        if (fds[0].revents & (POLLERR | POLLNVAL)) {
            failure = SystemErrorText(EBADF);
            break;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        // What is pending, in bounded batches so that the loop keeps looking at its wake-up.
        for (int i = 0; i < 64; ++i) {
            const int fd = ::accept4(Sock, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                Serve(fd, limit);
                servedSinceGiveBack = true;
                continue;
            }
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                break;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                OutOfDescriptors();
                if (!Pause(50))
                    return;
                break;
            }
            if (error == EBADF || error == EINVAL || error == ENOTSOCK || error == EFAULT) {
                failure = SystemErrorText(error);
                break;
            }
            // A connection that failed before it was taken (reset, network errors, which the
            // system reports here): the next.
        }
        if (!failure.isEmpty())
            break;
    }
    // The listening socket failed: the window learns that server mode has ended (unless it
    // has switched it off, and perhaps on again, meanwhile).
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [failure, self = this] {
            if (HttpDaemon == self && HttpListenerEndedHook)
                HttpListenerEndedHook(Notices::Text("ServerListenerEnded").arg(failure));
        }, Qt::QueuedConnection);
}

// ---- Connection -----------------------------------------------------------------------------

TTCPHttpThrd::TTCPHttpThrd(int hsock) : Sock(hsock)
{
    m_since = MonotonicMs();
}

TTCPHttpThrd::~TTCPHttpThrd()
{
    Wait();
}

void TTCPHttpThrd::Drop()
{
    m_dropped = true;
    Sock.Shutdown();
}

void TTCPHttpThrd::SetState(Serving s)
{
    m_state = s;
    m_since = MonotonicMs();
}

void TTCPHttpThrd::AddLogLine()
{
    ServerLog::Post(LogStr.split(QLatin1Char('\n')));
}

void TTCPHttpThrd::Execute()
{
    try {
        ServeRequests();
    } catch (...) {
        // An error ends the connection; it is closed without a reply.
    }
    Sock.Close();
}

void TTCPHttpThrd::ServeRequests()
{
    LogStr = OwnAddresses();
    AddLogLine();

    // Each request is read into the parser's one buffer; the body reaches the record reader
    // and the storing as a view of it, so a request is held once, for as long as it is served.
    HttpRequestParser parser;
    for (;;) {
        parser.reset();
        SetState(Serving::Idle);
        const QDeadlineTimer deadline(HttpLimits.requestTimeoutMs);
        HttpRequestParser::Event event = parser.Received(0);   // what came with the last request
        while (event == HttpRequestParser::Event::NeedMore) {
            if (parser.started() && State() == Serving::Idle)
                SetState(Serving::Reading);
            std::size_t room = 0;
            char *space = parser.Space(room);
            const qint64 n = space ? Sock.RecvSome(space, qint64(room), deadline) : -1;
            if (n <= 0 || Dropped())
                return;
            event = parser.Received(std::size_t(n));
        }
        if (event != HttpRequestParser::Event::Request)
            return;
        SetState(Serving::Working);
        const HttpRequest &request = parser.request();
        // The body and the record read from it refer to the parser's buffer: let go of them
        // before the parser reads on.
        const auto release = qScopeGuard([this] {
            RemoteResult = ResultRecord::Reader();
            InputData.clear();
        });

        Headers.clear();
        InputData = QByteArray::fromRawData(request.body.data(), qsizetype(request.body.size()));
        OutputData.clear();
        LogStr = GlobalTexts.value(QStringLiteral("ServerConnectLogStr")) + QLatin1Char(' ') + Sock.RemoteIP();
        AddLogLine();

        const int status = ProcessHttpRequest(QString::fromLatin1(request.method.data(), qsizetype(request.method.size())),
                                              QString::fromLatin1(request.uri.data(), qsizetype(request.uri.size())));
        const QByteArray protocol(request.protocol.data(), qsizetype(request.protocol.size()));
        const QByteArray head = HttpReply::Head(protocol, status, Headers, OutputData.size(), request.closeConnection,
                                                QDateTime::currentDateTime());
        const bool sent = Sock.SendAll(head, OutputData, QDeadlineTimer(HttpLimits.requestTimeoutMs));
        OutputData.clear();
        if (!sent || request.closeConnection)
            return;
    }
}

int TTCPHttpThrd::ProcessHttpRequest(const QString &Request, const QString &URI)
{
    Q_UNUSED(URI);
    if (Request == QLatin1String("GET")) {
        Headers = QStringList{QStringLiteral("Content-type: text/html")};
        OutputData = HttpReply::StatusPage(GlobalTexts.value(QStringLiteral("ServerStarted")));
        return 200;
    }
    if (Request == QLatin1String("POST")) {
        Headers = QStringList{QStringLiteral("Content-type: text/html")};
        RemoteResult = ResultRecord::Reader(InputData);
        PostReceivedLines();
        OutputData = HttpReply::PostPage(RemoteResult);
        try {
            GuiCall::invokeWithin([this] { StoreRemoteResult(); }, std::chrono::milliseconds(HttpLimits.storeStartLimitMs));
        } catch (const GuiCall::Refused &) {
            throw;   // the program is stopping
        } catch (const GuiCall::NotStarted &) {
            // Not answered: the sender counts the post as failed and may send it again.
            LogNotStored(QString(), true);
            throw;
        } catch (const std::exception &e) {
            LogNotStored(QString::fromUtf8(e.what()), false);
            throw;
        }
        return 200;
    }
    Headers.clear();
    return 504;
}

void TTCPHttpThrd::PostReceivedLines()
{
    // In parts: a body of many short lines is not turned into text all at once.
    QStringList lines;
    RemoteResult.ForEachLine([&lines](const QString &line) {
        lines << line;
        if (lines.size() == 1000) {
            ServerLog::Post(lines);
            lines.clear();
        }
    });
    ServerLog::Post(lines);
}

void TTCPHttpThrd::StoreRemoteResult()
{
    const ResultRecord::Reader &r = RemoteResult;
    auto v = [&r](const char *key) { return r.Value(QLatin1String(key)); };
    const JournalReloads::Deferral deferral;
    StoreReceivedResult(v("RESID"), v("MEMBERID"), v("TESTID"), v("ANSWERS1"), v("ANSWERS2"), v("ANSWERS3"),
                        v("KEYANS1"), v("KEYANS2"), v("KEYANS3"), v("BALL1"), v("BALL2"), v("BALL3"), v("MAKETID"),
                        v("MAKETNUM"), v("LEVELID"), v("PROCESSDATE"), v("IIN"), v("LASTNAME"), v("FIRSTNAME"),
                        v("MIDDLENAME"), v("PASSWD"), v("CATEGORYID"), v("REGIONID"));
}

// ---- Module stop ----------------------------------------------------------------------------

void HttpFinalization()
{
    delete HttpDaemon;
    HttpDaemon = nullptr;
    HttpConnections::Instance().CloseAll();
    JournalReloads::Shutdown();
    ServerLog::SetSink(nullptr);
}
