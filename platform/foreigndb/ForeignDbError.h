#pragma once
#include "db/FbError.h"

// Why a database file from elsewhere could not be read. Engine errors keep the engine's text
// and codes (with the file's own name in place of its private copy), so callers that handle
// FbError handle these too.
class ForeignDbError : public FbError
{
public:
    enum class Kind {
        NotRegularFile, // a folder, a pipe, a device...
        CannotRead,     // missing, no permission, read error while copying
        TimedOut,       // the reader gave no answer within its time limit and was ended
        ReaderFailed,   // the reader could not start, ended by itself or broke the stream
        Engine,         // the engine refused the file or a statement on it
        OtherFiles,     // the file names other files (continuation, shadow, delta) or needs a plug-in
        NoFence,        // the reader could not fence its writes on this system and read nothing
    };

    ForeignDbError(Kind kind, const QString &fileName, const QString &text, const QVector<long> &codes = {})
        : FbError(text, codes), m_kind(kind), m_fileName(fileName)
    {
    }

    Kind kind() const { return m_kind; }

    // A short name of each kind, for logs and measurements. A kind left out of the switch does
    // not compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
    static constexpr const char *kindName(Kind kind)
    {
        switch (kind) {
        case Kind::NotRegularFile: return "not-regular";
        case Kind::CannotRead: return "cannot-read";
        case Kind::TimedOut: return "timed-out";
        case Kind::ReaderFailed: return "reader-failed";
        case Kind::Engine: return "engine";
        case Kind::OtherFiles: return "other-files";
        case Kind::NoFence: return "no-fence";
        }
        return "unknown"; // only for a value outside the enumeration
    }
#pragma GCC diagnostic pop
    QString fileName() const { return m_fileName; }

private:
    Kind m_kind;
    QString m_fileName;
};
