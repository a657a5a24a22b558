/*
 * Serves one connection at a time over plain POSIX sockets, on a thread the constructor starts.
 * That thread accepts a client, reads one request, records it, takes the next scripted answer and
 * closes the connection. The test's thread shares the answers, the recorded requests and the
 * callback with it under one mutex, while the stop flag and the connection count are atomic. Waits
 * are cut into 20 ms slices so that the destructor's stop flag is noticed soon.
 */
#include "StubServer.h"

#include <QByteArrayView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

quint16 boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// Waits up to `ms` for the socket to become readable.
bool readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

void sendAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; otherwise
        // SIGPIPE would end the whole test process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

// The announced body length of a request head, 0 without one.
qsizetype contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith("content-length:"))
            return l.mid(15).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

StubServer::StubServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port, which is why the number is read back from the
    // socket before the thread starts.
    const sockaddr_in a = loopback(0);
    ::bind(m_listen, reinterpret_cast<const sockaddr *>(&a), sizeof a);
    ::listen(m_listen, 8);
    m_port = boundPort(m_listen);
    m_thread = std::thread([this] { run(); });
}

StubServer::~StubServer()
{
    // The order matters: the thread has to see the flag and be joined before the listening socket
    // it polls is closed.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

void StubServer::setAnswers(const QList<Answer> &answers)
{
    QMutexLocker lock(&m_mutex);
    m_answers = answers;
}

void StubServer::setOnRequest(std::function<void(const QByteArray &)> fn)
{
    QMutexLocker lock(&m_mutex);
    m_onRequest = std::move(fn);
}

QList<QByteArray> StubServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QByteArray StubServer::body(int i) const
{
    // An index out of range gives an empty request and so an empty body.
    const QByteArray r = requests().value(i);
    const qsizetype end = r.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : r.mid(end + 4);
}


void StubServer::run()
{
    while (!m_stop) {
        if (!readable(m_listen, 20))
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Counted before anything is read, so a client that gives up early shows in connections()
        // but not in requests().
        ++m_connections;
        serve(fd);
        ::close(fd);
    }
}

void StubServer::serve(int fd)
{
    // The request: the head up to the blank line, then as many bytes as it announces.
    QByteArray data;
    qsizetype headEnd = -1;
    qsizetype wanted = -1;
    char buf[4096];
    while (!m_stop && (wanted < 0 || data.size() < wanted)) {
        if (!readable(fd, 20))
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return; // the client gave up before the request was whole
        data.append(buf, n);
        // Searching all the data so far finds a blank line split between two reads. With headEnd
        // 30 and an announced length of 5, wanted becomes 39; until then it stays -1 and keeps the
        // loop reading.
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0)
            wanted = headEnd + 4 + contentLength(data.left(headEnd));
    }
    if (m_stop)
        return;

    Answer answer = Answer::Ok;
    std::function<void(const QByteArray &)> onRequest;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(data);
        if (!m_answers.isEmpty())
            answer = m_answers.takeFirst();
        // Copied so that it runs with the mutex released; a callback that calls requests() or
        // setAnswers() would otherwise deadlock.
        onRequest = m_onRequest;
    }
    if (onRequest)
        onRequest(data.mid(headEnd + 4));

    switch (answer) {
    case Answer::Ok: {
        const QByteArray page = "<html><body>ok</body></html>";
        sendAll(fd, "HTTP/1.0 200\r\nContent-length: " + QByteArray::number(page.size()) +
                        "\r\nConnection: close\r\n\r\n" + page);
        break;
    }
    case Answer::Status504:
        sendAll(fd, "HTTP/1.0 504\r\nContent-length: 0\r\nConnection: close\r\n\r\n");
        break;
    case Answer::Close:
        break;
    case Answer::Half:
        sendAll(fd, "HTTP/1.0 200\r\nContent-length: 100\r\nConnection: close\r\n\r\n<html>");
        break;
    case Answer::Silent:
        // Holds the connection until the client closes it.
        while (!m_stop) {
            // Further bytes from the client are read and dropped; a result of 0 or less means it
            // has closed or failed.
            if (readable(fd, 20) && ::recv(fd, buf, sizeof buf, 0) <= 0)
                break;
        }
        break;
    }
}
