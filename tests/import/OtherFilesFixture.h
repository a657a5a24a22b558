#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTest>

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
