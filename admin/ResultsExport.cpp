#include "ResultsExport.h"

#include "ColumnClass.h"
#include "FileConnection.h"
#include "Notices.h"
#include "UnfinishedFiles.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Ids per select. The engine takes up to 1500 in an IN list, but it checks every row found
// against the whole list again, so shorter lists are much quicker; 200 keeps the number of
// statements small as well.
constexpr qsizetype kIdsPerSelect = 200;

// Whether two names lead to the same file (hard links and symbolic links included).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// Links followed at most before a name counts as a loop (the kernel's own limit).
constexpr int kMaxLinks = 40;

// The file the name stands for: every symbolic link of a chain is followed to its end, so the
// file the last link points to is replaced and the links stay. Empty when the chain loops.
QString resolvedTarget(const QString &fileName)
{
    QString path = QFileInfo(fileName).absoluteFilePath();
    for (int links = 0;; ++links) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (links == kMaxLinks)
            return QString();
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return QString();
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        // A relative link is read from the folder the link is in.
        path = QFileInfo(next).isAbsolute() ? next : QFileInfo(path).absolutePath() + QLatin1Char('/') + next;
    }
}

// The longest file name the folder's file system takes, in bytes.
long longestName(const QString &folder)
{
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? n : NAME_MAX;
}

// The ids as the 16-byte keys they stand for, each once, in their first order. A text that
// is no id is refused.
QList<QByteArray> idKeys(const QStringList &ids)
{
    QList<QByteArray> keys;
    QSet<QByteArray> seen;
    for (const QString &id : ids) {
        const QString text = id.trimmed();
        if (!ColumnClass::isIdText(text))
            throw FbError(Notices::Text("ExportBadId").arg(id));
        const QByteArray key = QUuid(text).toRfc4122();
        if (!seen.contains(key)) {
            seen.insert(key);
            keys << key;
        }
    }
    return keys;
}

} // namespace

ResultsExport::ResultsExport(FileConnection &file, FbDatabase &source) : m_file(file), m_source(source) {}

QString ResultsExport::tableScript(const QString &table, const QVector<FbColumn> &columns)
{
    QStringList lines;
    bool hasId = false;
    for (const FbColumn &c : columns) {
        const bool id = c.name.toUpper() == QLatin1String("ID");
        hasId = hasId || id;
        lines << QLatin1Char('\t') + ColumnClass::sqlName(c.name) + QStringLiteral("\t\t") + ColumnClass::columnType(c)
                     + (id ? QStringLiteral(" NOT NULL") : QString());
    }
    QString script = kCrLf + kCrLf + QStringLiteral("CREATE TABLE ") + table + QLatin1Char('(') + kCrLf
                     + lines.join(QLatin1Char(',') + kCrLf) + kCrLf + QStringLiteral(");");
    if (hasId)
        script += kCrLf + QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT PK_") + table
                  + QStringLiteral(" PRIMARY KEY (ID);") + kCrLf;
    return script;
}

void ResultsExport::run(const QString &fileName, const QVector<Table> &tables)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const QString target = resolvedTarget(fileName);
    if (target.isEmpty())
        throw FbError(Notices::Text("ResultsLinkLoop").arg(shown));
    for (const QString &inUse : FbDatabase::connectedPaths())
        if (sameFile(target, inUse))
            throw FbError(Notices::Text("ExportOverWorking").arg(shown));

    // Said in words here, where the engine would name the temporary file instead.
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir())
        throw FbError(Notices::Text("ExportNoFolder").arg(shown, QDir::toNativeSeparators(folder.filePath())));
    if (QFileInfo(target).isDir())
        throw FbError(Notices::Text("ExportIsFolder").arg(shown));
    if (!folder.isWritable())
        throw FbError(Notices::Text("ExportFolderReadOnly").arg(shown, QDir::toNativeSeparators(folder.filePath())));
    const long longest = longestName(folder.filePath());
    if (QFile::encodeName(QFileInfo(target).fileName()).size() > longest)
        throw FbError(Notices::Text("ResultsNameTooLong").arg(shown, QString::number(longest)));

    // What an export killed before its end left in this folder goes now; the file of this one
    // is noted before it is made, so that the next start finds it should this process die.
    UnfinishedFiles::removeLeftovers(folder.filePath());
    const QString temp = UnfinishedFiles::newName(folder.filePath());
    UnfinishedFiles::note(temp);
    const auto discard = [&] {
        m_file.close();
        QFile::remove(temp);
        UnfinishedFiles::forget(temp);
    };
    try {
        write(temp, tables);
        // The finished file takes the target's place in one step: a reader sees the old file
        // or the new one, never a part.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
            throw FbError(Notices::Text("ExportCannotSave").arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (const FbError &e) {
        discard();
        // The engine names the file it was given, the temporary one: users know their own.
        const QString tempName = QFileInfo(temp).fileName();
        QString text = e.text();
        text.replace(temp, shown)
            .replace(QFileInfo(folder.filePath()).canonicalFilePath() + QLatin1Char('/') + tempName, shown)
            .replace(tempName, shown);
        if (!text.contains(shown))
            text = Notices::Text("ResultsNotWritten").arg(shown) + QStringLiteral("\n\n") + text;
        throw FbError(text, e.codes());
    } catch (...) {
        discard();
        throw;
    }
    UnfinishedFiles::forget(temp);
}

void ResultsExport::write(const QString &tempName, const QVector<Table> &tables)
{
    m_file.create(tempName);
    FileConnection::Session session(m_file);
    FbTransaction read(m_source);

    // The tables first: the script commits each statement, so the rows that follow can go
    // into the new tables in one transaction.
    QVector<QVector<FbColumn>> columns;
    for (const Table &t : tables) {
        columns << ColumnClass::tableColumns(m_source, read, t.name);
        m_file.pFIBScripter1.setScript(tableScript(t.name, columns.last()));
        m_file.pFIBScripter1.execute();
    }

    FbTransaction &tr = m_file.pFIBTransaction2;
    for (int i = 0; i < tables.size(); ++i) {
        const Table &t = tables[i];
        QStringList selectItems, names, params, paramNames;
        for (const FbColumn &c : columns[i]) {
            selectItems << ColumnClass::selectItem(c);
            names << ColumnClass::sqlName(c.name);
            params << ColumnClass::parameterItem(c);
            paramNames << ColumnClass::parameterName(c.name);
        }
        FbStatement insert(m_file.pFIBDatabase1);
        insert.prepare(tr, QStringLiteral("insert into ") + t.name + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                                  + QStringLiteral(") values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));

        // The ids go in groups, compared with the key itself as bound 16-byte values, so that
        // its index is used and no conversion runs for each row checked against the list.
        const QList<QByteArray> keys = idKeys(t.ids);
        const QString select = QStringLiteral("select ") + selectItems.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                               + t.name + QStringLiteral(" where ID in (");
        int row = 0;
        for (qsizetype first = 0; first < keys.size(); first += kIdsPerSelect) {
            const qsizetype n = qMin<qsizetype>(kIdsPerSelect, keys.size() - first);
            FbQuery source(m_source, &read);
            source.setAutoCommit(false);
            source.setSql(select + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')'));
            for (qsizetype k = 0; k < n; ++k)
                source.setParam(int(k), keys[first + k]);
            for (source.execute(); !source.eof(); source.next()) {
                if (progress)
                    progress(i + 1, int(tables.size()), ++row);
                for (int q = 0; q < paramNames.size(); ++q)
                    insert.setParam(paramNames[q], ColumnClass::copyValue(source.field(q)));
                insert.execute(tr);
            }
        }
    }
    if (tr.isActive())
        tr.commit();
    if (read.isActive())
        read.commit();
}
