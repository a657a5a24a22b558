#pragma once
#include <QList>
#include <QMutex>

class TTCPHttpThrd;

// Every connection thread of the result server, from its acceptance until it has ended and
// been joined. The listener admits and reaps; the module stop closes them all.
class HttpConnections
{
public:
    static HttpConnections &Instance();

    // Starts a new connection's thread. When `limit` connections are open, one is dropped
    // first: the one idle longest, else the one whose request has been arriving longest;
    // when every one is being answered, the new one is refused (false: it is deleted).
    bool Admit(TTCPHttpThrd *connection, int limit);
    // Drops the connection idle longest; false when none is idle.
    bool DropOldestIdle();
    // Joins and frees the threads that have ended.
    void Reap();
    // Ends every connection and joins its thread.
    void CloseAll();
    // Connections not yet ended.
    int OpenCount();

private:
    TTCPHttpThrd *Victim(bool idleOnly) const;   // under m_mutex

    QMutex m_mutex;
    QList<TTCPHttpThrd *> m_threads;
};
