#pragma once
#include "ResultRecord.h"
#include "ServerThread.h"
#include "TcpSocket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// The HTTP result server of the main computer: a listener thread accepts connections on the
// listening port and every connection is served by a thread of its own. A GET is answered with
// the status page, a POST carries one result record, which is stored on the GUI thread
// through StoreReceivedResult and answered with a page of the received lines; any other
// method gets 504. Connections, requests and received lines go to the server log (ServerLog).

// Time-outs and limits of the server (tests shorten them).
struct HttpServerLimits
{
    int requestTimeoutMs = 120000;   // a whole request must arrive by then, and its reply go out
    int storeStartLimitMs = 60000;   // a store the GUI thread cannot begin by then is given up
    int maxConnections = 512;        // at most; less when the file-descriptor limit is lower
};
extern HttpServerLimits HttpLimits;

// The listener. Binds and listens when created (a port that cannot be bound raises
// std::runtime_error saying why, in the interface language), then runs at once; its destructor ends the
// accept loop, waits for it and closes the listening socket.
class TTCPHttpDaemon : public ServerThread
{
public:
    explicit TTCPHttpDaemon(quint16 aPort);
    ~TTCPHttpDaemon() override;

    quint16 Port() const { return FPort; }

protected:
    void Execute() override;

private:
    bool Pause(int ms);
    void OutOfDescriptors();
    void Serve(int handle, int limit);

    int Sock = -1;
    quint16 FPort;
    int WakeFd = -1;    // written to end the loop at once
    int SpareFd = -1;   // given up for a moment when descriptors run out
};

// One accepted connection: reads requests, answers them, and ends at the close flag, an
// error, the deadline of a request, a malformed request or a refused store. A connection
// that ends without an answer to its request is simply closed.
class TTCPHttpThrd : public ServerThread
{
public:
    enum class Serving { Idle, Reading, Working };

    explicit TTCPHttpThrd(int hsock);
    ~TTCPHttpThrd() override;

    // Fills Headers and OutputData for the method; returns the status code.
    int ProcessHttpRequest(const QString &Request, const QString &URI);
    // GUI thread: the received record into the database.
    void StoreRemoteResult();

    // For the set of connections: what the connection is doing and since when (ms on the
    // monotonic clock); Drop ends it from any thread.
    Serving State() const { return m_state.load(); }
    qint64 Since() const { return m_since.load(); }
    bool Dropped() const { return m_dropped.load(); }
    void Drop();

protected:
    void Execute() override;

private:
    void ServeRequests();
    void PostReceivedLines();
    void AddLogLine();
    void SetState(Serving s);

    TcpSocket Sock;
    QString LogStr;
    ResultRecord::Reader RemoteResult;
    QStringList Headers;
    QByteArray InputData;   // the body of the request being served, in the parser's buffer
    QByteArray OutputData;

    std::atomic<Serving> m_state{Serving::Idle};
    std::atomic<qint64> m_since{0};
    std::atomic<bool> m_dropped{false};
};

// The running listener, or nothing while server mode is off.
extern TTCPHttpDaemon *HttpDaemon;

// Called on the GUI thread when the listener has ended on its own (its socket failed), with
// the system's message. Set by the main window.
extern std::function<void(const QString &reason)> HttpListenerEndedHook;

// Module stop of the result server: the listener is stopped, every connection closed and its
// thread joined. Runs after the windows are gone and before the language texts are freed.
void HttpFinalization();
