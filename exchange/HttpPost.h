#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// One HTTP/1.0 POST of a body to the root path of a main computer, as the result exchange
// sends it. The transfer runs on a worker thread of its own, so the GUI thread is never held
// by it: `Post` waits in a local event loop that takes no user input (windows are drawn and
// calls that server threads hand to the GUI thread, a post to this workstation's own server
// among them, are served), a `Transfer` lets its owner go on and break it off at any time,
// and `PostInBackground` nobody waits for. A request to leave the event loops (a termination
// signal) aborts a waiting `Post`.
//
// No proxy from the environment is used and no redirect is followed. Reasons of failure are
// in the interface language (made on the GUI thread when they are read).
namespace HttpPost {

// The host part of an address as typed: blanks around it removed, then a host name, an
// IPv4 address or an IPv6 address in brackets; an empty text means "localhost". Returns
// false, with the reason in `error`, for anything else (a scheme, a path, a port, spaces).
bool CheckHost(const QString &typed, QString &host, QString *error = nullptr);

// One post on its worker thread. Made and read on the GUI thread.
class Transfer
{
public:
    // Starts the post at once. Null, with the reason in `error`, when the address cannot be
    // posted to (nothing reaches the network then). `finished` runs on the GUI thread once
    // the post has ended, unless the transfer has been destroyed before.
    static std::unique_ptr<Transfer> Start(const QString &typedHost, quint16 port, const QByteArray &body,
                                           QString *error = nullptr, std::function<void()> finished = {});
    // Breaks the post off (it ends within a few milliseconds) and waits for its thread.
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    bool IsFinished() const;
    // Tells the worker to break the post off; it then ends as not sent.
    void Abort();
    // Waits until the worker has ended.
    void Wait();
    // Once finished: true only when a whole reply with status 200 arrived.
    bool Sent() const;
    // Once finished and not sent: why, in the interface language.
    QString Error() const;

    struct State;

private:
    Transfer() = default;
    std::shared_ptr<State> m_state;
};

// Posts `body` to http://host:port/ and waits for the end. True only when a whole reply with
// status 200 arrived; otherwise false with the reason in `error`. A malformed host never
// reaches the network.
bool Post(const QString &typedHost, quint16 port, const QByteArray &body, QString *error = nullptr);

// Starts a post that nobody waits for; its outcome is dropped. False, with the reason, when
// the address cannot be posted to.
bool PostInBackground(const QString &typedHost, quint16 port, const QByteArray &body, QString *error = nullptr);
// Posts started in the background that have not ended yet.
int BackgroundPosts();
// At the end of the program: gives the background posts up to `graceMs` to end, then breaks
// off the rest; returns when every worker has ended.
void FinishBackgroundPosts(int graceMs);

// How long a connection may take to be made, and how long the reply may keep silent
// (between any two pieces of data once the request is under way).
struct Timeouts
{
    int connectMs = 10000;
    int replyMs = 90000;
};
Timeouts timeouts();
void setTimeouts(const Timeouts &t); // tests shorten them

} // namespace HttpPost
