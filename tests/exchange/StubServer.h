#pragma once
// A stand-in for the main computer in the upload tests: a listening socket on 127.0.0.1 with
// a thread of its own that reads each request whole (head and announced body), records it and
// answers as told.
#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <thread>

class StubServer
{
public:
    enum class Answer {
        Ok,      // status 200 with a small page, then close
        Status504,
        Close,   // close at once, no reply
        Half,    // a head announcing 100 bytes, a few of them, then close
        Silent,  // never answer; close only when the client does (or the stub stops)
    };

    StubServer();
    ~StubServer();
    StubServer(const StubServer &) = delete;
    StubServer &operator=(const StubServer &) = delete;

    quint16 port() const { return m_port; }
    // Answers for the coming requests, in order; after the list is used up, Ok.
    void setAnswers(const QList<Answer> &answers);
    // Runs on the stub's thread with each request's body before it is answered (as the real
    // server hands the storing to the GUI thread).
    void setOnRequest(std::function<void(const QByteArray &body)> fn);

    int connections() const { return m_connections; }
    // Every request read whole: request line, header lines, blank line and body, as received.
    QList<QByteArray> requests() const;
    // The body of request i.
    QByteArray body(int i) const;

private:
    void run();
    void serve(int fd);

    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable QMutex m_mutex;
    QList<Answer> m_answers;
    QList<QByteArray> m_requests;
    std::function<void(const QByteArray &)> m_onRequest;
    std::thread m_thread;
};
