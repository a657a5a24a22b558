/*
 * Each transfer is tried first, and poll is entered only when the system reports that it would
 * block; then the transfer is tried again. One deadline spans all rounds of a call, so a peer
 * taking a few bytes at a time does not prolong SendAll.
 */
#include "TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TcpSocket::TcpSocket(int handle) : m_fd(handle) {}

TcpSocket::~TcpSocket()
{
    Close();
}

bool TcpSocket::wait(short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        // Zero once the deadline has passed, -1 for one that never expires, which poll takes as an
        // endless wait.
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{m_fd, events, 0};
        // The cap keeps the time within an int; a wait it cuts short returns 0 and goes round
        // again.
        const int r = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30)));
        if (r > 0)
            return true;   // ready, closed or failed: the next call tells which
        if (r < 0 && errno != EINTR)
            return false;
    }
}

qint64 TcpSocket::RecvSome(char *buffer, qint64 size, const QDeadlineTimer &deadline)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size_t(size), 0);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        if (!wait(POLLIN, deadline))
            return -1;
    }
}

bool TcpSocket::SendAll(const QByteArray &head, const QByteArray &body, const QDeadlineTimer &deadline)
{
    const qsizetype total = head.size() + body.size();
    qsizetype sent = 0;
    while (sent < total) {
        iovec parts[2];
        int count = 0;
        if (sent < head.size())
            parts[count++] = {const_cast<char *>(head.constData()) + sent, size_t(head.size() - sent)};
        // With a head of 200 bytes, sent = 150 leaves 50 of the head and the whole body; sent =
        // 500 skips the head and resumes the body at 300.
        const qsizetype inBody = qMax<qsizetype>(0, sent - head.size());
        if (inBody < body.size())
            parts[count++] = {const_cast<char *>(body.constData()) + inBody, size_t(body.size() - inBody)};
        msghdr msg{};
        msg.msg_iov = parts;
        msg.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!wait(POLLOUT, deadline))
            return false;
    }
    return true;
}

QString TcpSocket::RemoteIP() const
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || addr.sin_family != AF_INET)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

void TcpSocket::Shutdown()
{
    // Without the lock the descriptor could be closed and its number reused between the check and
    // the call, and another connection would be shut down.
    QMutexLocker lock(&m_mutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void TcpSocket::Close()
{
    QMutexLocker lock(&m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a later Shutdown or Close, such as the destructor's, do nothing.
    m_fd = -1;
}
