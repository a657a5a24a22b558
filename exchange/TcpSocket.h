#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QString>

// A connected TCP socket of the result server (non-blocking handle, every wait bounded by a
// deadline). The thread that serves the connection reads, writes and closes it; any thread
// may shut it down, which ends a wait of the serving thread at once.
class TcpSocket
{
public:
    explicit TcpSocket(int handle);
    ~TcpSocket();
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    // Reads what has arrived, waiting for it until the deadline: the number of bytes read,
    // 0 when the peer has closed, -1 after an error or at the deadline.
    qint64 RecvSome(char *buffer, qint64 size, const QDeadlineTimer &deadline);
    // Sends all of `head` and then all of `body` by the deadline, in the same segments where
    // they fit and without joining them first; false after an error or at the deadline.
    bool SendAll(const QByteArray &head, const QByteArray &body, const QDeadlineTimer &deadline);
    // The peer's IPv4 address as text.
    QString RemoteIP() const;

    void Shutdown();
    void Close();

private:
    bool wait(short events, const QDeadlineTimer &deadline);

    mutable QMutex m_mutex;   // between Shutdown and Close
    int m_fd;
};

// The system's message for an error number.
QString SystemErrorText(int error);
