#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace Firebird { class IAttachment; }

struct FbAttachOptions
{
    // Attach without running the database's ON CONNECT / ON DISCONNECT triggers, for files
    // from elsewhere that are not trusted.
    bool noDbTriggers = false;
    // Attach without the engine collecting old record versions (no page written for them).
    bool noGarbageCollect = false;
};

// One attachment to a database file through the embedded engine (a plain file path, no
// server), in SQL dialect 3. Transactions and statements made on it register themselves, so
// that detaching first ends them.
class FbDatabase
{
public:
    using Options = FbAttachOptions;

    // Something that holds engine handles of this attachment (transaction, statement).
    class Client
    {
    public:
        virtual ~Client() = default;
        // The attachment is about to end: give up every handle now.
        virtual void databaseDetaching() = 0;
    };

    static constexpr int Dialect = 3;

    FbDatabase();
    ~FbDatabase();
    FbDatabase(const FbDatabase &) = delete;
    FbDatabase &operator=(const FbDatabase &) = delete;

    // Attaches to an existing file. An empty charset attaches without a connection character
    // set. Errors: FbError with the engine's text; a file of an on-disk structure that this
    // engine cannot open, or a file that is no database, gets a message that says so.
    void attach(const QString &path, const QString &user = QStringLiteral("SYSDBA"),
                const QString &password = QString(), const QString &charset = QStringLiteral("UTF8"),
                Options options = {});
    // Creates a new database file (dialect 3) and stays attached to it. pageSize 0 takes the
    // engine's default; charset is the default character set and the connection's.
    void create(const QString &path, int pageSize = 0, const QString &charset = QStringLiteral("UTF8"),
                const QString &user = QStringLiteral("SYSDBA"), const QString &password = QString());
    // Rolls back the transactions still active on this attachment, frees its statements and
    // detaches. Nothing happens when not connected.
    void detach();
    bool isConnected() const { return m_att != nullptr; }

    QString path() const { return m_path; }
    // The files that the database objects of this process are attached to now.
    static QStringList connectedPaths();
    QString charset() const { return m_charset; }
    // The engine's attachment; throws FbError when not connected.
    Firebird::IAttachment *handle() const;

    void addClient(Client *c);
    void removeClient(Client *c);

private:
    Firebird::IAttachment *m_att = nullptr;
    QString m_path;
    QString m_charset;
    QList<Client *> m_clients;
};
