/*
 * Runs one engine transaction at a time on a database, with a null m_tra meaning that none is
 * active. Work may begin through start() or on the first handle(), and a commit or rollback that
 * succeeds clears the pointer so that the same object can start again.
 */
#include "FbTransaction.h"

#include "FbEngine.h"

using namespace Firebird;

FbTransaction::FbTransaction(FbDatabase &db) : m_db(db)
{
    m_db.addClient(this);
}

FbTransaction::~FbTransaction()
{
    // Inside a destructor this virtual call runs this class's own version. It ends the transaction
    // before the client is removed from the database.
    databaseDetaching();
    m_db.removeClient(this);
}

void FbTransaction::start()
{
    if (m_tra)
        throw FbError(QStringLiteral("The transaction is already active"));
    IAttachment *att = m_db.handle();
    // Assigned only once the call returns, so a failed start leaves m_tra null and a later
    // handle() tries again.
    m_tra = FbEngine::call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *tpb = FbEngine::util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0);
        // Disposes the builder on a throw too, and on success only after startTransaction has read
        // its buffer.
        struct Dispose {
            IXpbBuilder *b;
            ~Dispose() { b->dispose(); }
        } guard{tpb};
        tpb->insertTag(st, isc_tpb_write);
        tpb->insertTag(st, isc_tpb_read_committed);
        tpb->insertTag(st, isc_tpb_rec_version);
        tpb->insertTag(st, isc_tpb_nowait);
        return att->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
    });
}

void FbTransaction::commit()
{
    if (!m_tra)
        throw FbError(QStringLiteral("No active transaction to commit"));
    FbEngine::call([&](ThrowStatusWrapper *st) { m_tra->commit(st); });
    m_tra = nullptr; // commit releases the interface on success
}

void FbTransaction::rollback()
{
    if (!m_tra)
        throw FbError(QStringLiteral("No active transaction to roll back"));
    // If this throws, m_tra stays set, which databaseDetaching() relies on to release the handle.
    FbEngine::call([&](ThrowStatusWrapper *st) { m_tra->rollback(st); });
    m_tra = nullptr;
}

void FbTransaction::commitRetaining()
{
    if (!m_tra)
        throw FbError(QStringLiteral("No active transaction to commit"));
    FbEngine::call([&](ThrowStatusWrapper *st) { m_tra->commitRetaining(st); });
}

ITransaction *FbTransaction::handle()
{
    if (!m_tra)
        start();
    return m_tra;
}

void FbTransaction::databaseDetaching()
{
    if (!m_tra)
        return;
    try {
        rollback();
    } catch (const FbError &) {
        // The engine refused the rollback (lost connection): the handle goes anyway, and the
        // engine rolls the work back itself when the attachment ends.
        if (m_tra)
            m_tra->release();
        m_tra = nullptr;
    }
}
