#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTest>

#include <functional>

// Database files that name other files inside themselves, made from a database file that has
// been made and detached, for the tests of the reader of files from elsewhere.
namespace OtherFilesFixture {

// The file goes on in `continuation`: the second file of the database begins at the next page
// and rows are added until they fill pages of it.
void continueIn(const QString &path, const QString &continuation);
// The file gets a shadow in `shadow` (CREATE SHADOW ... AUTO), which the engine makes as a copy.
void addShadow(const QString &path, const QString &shadow);
// Names `other` as the continuation in the file's header page, the file otherwise unchanged
// (as a file made by hand could name any file).
void nameInHeader(const QString &path, const QString &other);

// Names `other` in an entry of kind `kind` put in front of the list of the file's header page
// (2: continuation file, 6: delta file of a backup, ...).
void addHeaderEntry(const QString &path, quint8 kind, const QByteArray &value);
// The file gets a shadow (CREATE SHADOW 4 AUTO CONDITIONAL) whose file is `other`, an existing
// file such as a copy of a working database: the shadow is made in a file of another name of
// the same length, which is removed, and its name is then changed in the file's table of files.
void addShadowNaming(const QString &path, const QString &other);
// Every page of the file padded with zeros to `pageSize` bytes, which its header then gives as
// its page size (the engine reads a file so changed as before).
void repage(const QString &path, int pageSize);
// Changes every data page of RDB$FILES (table 10) in a database file by `changeData`, and every
// pointer page of it by `changePointer`, found by their table number; the file must have a
// page to change.
void changeTableOfFiles(const QString &path, const std::function<void(char *page)> &changeData,
                        const std::function<void(char *page)> &changePointer = {});

// Turns a database file into one that names `sentinel` (an existing file, such as a copy of a
// working database) in a way that gets past a check that looks only where a database as the
// engine writes it keeps such names. `how`:
// - "page SIZE continuation" / "page SIZE delta" / "page SIZE shadow": its header names the
//   sentinel as its continuation file, or as the delta file of a backup lock, or its table of
//   files as a conditional shadow; then every page is padded to SIZE bytes (12288, 16000: sizes
//   the engine reads but never writes; the file must have pages of 8192 bytes);
// - "files no length": the shadow's slot in RDB$FILES keeps its offset and loses its length;
// - "files relabelled": the pointer and data pages of RDB$FILES carry another table number.
void makeHostile(const QString &path, const QString &how, const QString &sentinel);
// A script that starts the reader program (ForeignDbReader::helperPath()) with some system
// calls refused (`rules` of ostrel-test-filtered: "landlock-enosys,unshare-eperm", say), made in
// `folder`, to put in the reader's place (ForeignDbReader::setHelperPath).
QString filteredReader(const QString &folder, const QString &rules);
// The program that refuses them (ostrel-test-filtered, beside the reader).
QString filterProgram();
// Whether this process may make a user namespace (the reader's fence where there is no
// Landlock; a container may refuse it).
bool userNamespacesOffered();

// A file's bytes and time of last change, to show that it was not written.
struct Snapshot
{
    QByteArray bytes;
    QDateTime modified;
    static Snapshot of(const QString &path);
    bool operator==(const Snapshot &o) const { return bytes == o.bytes && modified == o.modified; }
};

// A file's bytes (none when it cannot be read), and a file written whole with these bytes.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

} // namespace OtherFilesFixture
