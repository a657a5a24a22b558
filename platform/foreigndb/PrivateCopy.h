#pragma once
#include <QString>
#include <QTemporaryDir>

// A copy of a user's file in a new folder that only the current user can enter, so that the
// database engine works on our copy and never writes to (or even locks) the user's file.
// Only regular files are copied: a pipe, a device or a folder is refused without being read,
// and a file is never opened in a way that could block. The folder goes with the object.
class PrivateCopy
{
public:
    // Throws ForeignDbError (NotRegularFile or CannotRead).
    explicit PrivateCopy(const QString &fileName);
    PrivateCopy(const PrivateCopy &) = delete;
    PrivateCopy &operator=(const PrivateCopy &) = delete;

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
