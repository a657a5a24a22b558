#pragma once
#include <QString>
#include <QTemporaryDir>

// A copy of a user's file in a new folder that only the current user can enter, so that the
// database engine works on our copy and never writes to (or even locks) the user's file.
// Only regular files are copied: a pipe, a device or a folder is refused without being read,
// and a file is never opened in a way that could block. The folder goes with the object.
//
// The folder's name carries the mark of this process (platform/ProcessMark): the folder of a
// process that was killed before it could remove it is removed by the next copy made (or at
// the program's next start, removeLeftovers()), never one whose owner still runs.
//
// Made in two steps, so that other work can start between them: the constructor opens the
// file, checks it and makes the folder; copy() writes the copy.
class PrivateCopy
{
public:
    // Both throw ForeignDbError (NotRegularFile or CannotRead).
    explicit PrivateCopy(const QString &fileName);
    void copy();
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy &) = delete;
    PrivateCopy &operator=(const PrivateCopy &) = delete;

    QString folder() const { return m_dir.path(); }
    // The name of a private folder made by the process with mark `mark` in `parent`, up to its
    // random end: "<parent>/ostrel-file-<mark>-".
    static QString folderPrefix(const QString &parent, const QString &mark);
    // Removes the private folders in `parent` whose owner has ended (only folders of this
    // user, never through a symbolic link). Never throws.
    static void removeLeftovers(const QString &parent);
    static void removeLeftovers();
    QString path() const { return m_path; }

private:
    [[noreturn]] void fail(int kind, const QString &text, int err) const;

    QString m_fileName;
    QTemporaryDir m_dir;
    QString m_path;
    int m_in = -1; // the user's file, open until it is copied
};
