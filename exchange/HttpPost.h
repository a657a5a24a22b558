#pragma once
#include <QByteArray>
#include <QString>

// One HTTP/1.0 POST of a body to the root path of a main computer, as the result exchange
// sends it. The transfer runs on a worker thread; the calling (GUI) thread waits in a local
// event loop that takes no user input, so the window is still drawn and calls that server
// threads hand to the GUI thread (a post to this workstation's own server among them) are
// still served. A request to leave the event loops (a termination signal) aborts the post.
//
// No proxy from the environment is used and no redirect is followed.
namespace HttpPost {

// The host part of an address as typed: blanks around it removed, then a host name, an
// IPv4 address or an IPv6 address in brackets; an empty text means "localhost". Returns
// false, with the reason in `error`, for anything else (a scheme, a path, a port, spaces).
bool CheckHost(const QString &typed, QString &host, QString *error = nullptr);

// Posts `body` to http://host:port/. True only when a whole reply with status 200 arrived;
// otherwise false with the reason in `error`. A malformed host never reaches the network.
bool Post(const QString &typedHost, quint16 port, const QByteArray &body, QString *error = nullptr);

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
