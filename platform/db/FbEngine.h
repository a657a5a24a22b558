#pragma once
#include "FbError.h"

#include <firebird/Interface.h>
#include <QString>

// Access to the embedded Firebird engine through its object interface: the master, utility
// and provider interfaces, the per-user lock folder, and the translation of a failed call's
// status into an FbError. Used by the classes of this folder only.
class FbEngine
{
public:
    static Firebird::IMaster *master();
    static Firebird::IUtil *util();
    // The provider that routes attachments to the Engine12 plugin (and the other providers).
    static Firebird::IProvider *provider();

    // Points the engine's lock folder (FIREBIRD_LOCK) at a folder of the current user before
    // the engine is used for the first time: "<XDG_RUNTIME_DIR>/firebird", or
    // "<temp>/firebird-<uid>" without a runtime folder; created with mode 0700. A value that
    // is already in the environment is kept. Throws when the folder belongs to someone else.
    static void prepareEnvironment();
    static QString lockFolder();

    // The formatted text of a failed status (IUtil::formatStatus) as an FbError with codes.
    static FbError errorFromStatus(const Firebird::IStatus *status);
    // Runs f(ThrowStatusWrapper*) and turns an engine exception into an FbError.
    // Each thread keeps one status object for its calls (a call inside a call gets one of its
    // own), so a fetch does not allocate and free one per row.
    template <class F>
    static auto call(F &&f) -> decltype(f(static_cast<Firebird::ThrowStatusWrapper *>(nullptr)))
    {
        StatusLease lease;
        Firebird::ThrowStatusWrapper st(lease.status);
        try {
            return f(&st);
        } catch (const Firebird::FbException &e) {
            throw errorFromStatus(e.getStatus());
        }
    }

private:
    struct StatusLease
    {
        StatusLease();
        ~StatusLease();
        Firebird::IStatus *status;
        bool own;
    };
};
