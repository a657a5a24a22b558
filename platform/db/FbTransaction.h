#pragma once
#include "FbDatabase.h"

namespace Firebird { class ITransaction; }

// A read-write transaction, read committed with record versions and no wait: it sees every
// change committed by others and fails at once on a locked row instead of waiting.
class FbTransaction : public FbDatabase::Client
{
public:
    explicit FbTransaction(FbDatabase &db);
    ~FbTransaction() override; // rolls back when still active
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    void start();            // throws when already active
    void commit();
    void rollback();
    void commitRetaining();  // makes the work durable and keeps the transaction (and its cursors)
    bool isActive() const { return m_tra != nullptr; }

    FbDatabase &database() const { return m_db; }
    // The engine's transaction, started first when not active.
    Firebird::ITransaction *handle();

    void databaseDetaching() override;

private:
    FbDatabase &m_db;
    Firebird::ITransaction *m_tra = nullptr;
};
