#include "ResultsExport.h"

#include "Notices.h"

#include "ColumnClass.h"
#include "FileConnection.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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

// The file the name stands for: a symbolic link is replaced where it points.
QString resolvedTarget(const QString &fileName)
{
    const QFileInfo fi(fileName);
    if (fi.isSymLink())
        return QFileInfo(fi.symLinkTarget()).absoluteFilePath();
    return fi.absoluteFilePath();
}

// A name for the file under construction, beside the target and not yet taken.
QString temporaryName(const QString &target)
{
    const QFileInfo fi(target);
    for (;;) {
        const QString name = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.')
                             + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
        if (!QFileInfo::exists(name))
            return name;
    }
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
    const QString target = resolvedTarget(fileName);
    for (const QString &inUse : FbDatabase::connectedPaths())
        if (sameFile(target, inUse))
            throw FbError(Notices::Text("ExportOverWorking").arg(QDir::toNativeSeparators(fileName)));

    // Said in words here, where the engine would name the temporary file instead.
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir())
        throw FbError(Notices::Text("ExportNoFolder")
                          .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(folder.filePath())));
    if (QFileInfo(target).isDir())
        throw FbError(Notices::Text("ExportIsFolder").arg(QDir::toNativeSeparators(fileName)));
    if (!folder.isWritable())
        throw FbError(Notices::Text("ExportFolderReadOnly")
                          .arg(QDir::toNativeSeparators(fileName), QDir::toNativeSeparators(folder.filePath())));

    const QString temp = temporaryName(target);
    try {
        write(temp, tables);
        // The finished file takes the target's place in one step: a reader sees the old file
        // or the new one, never a part.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
            throw FbError(Notices::Text("ExportCannotSave")
                              .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        m_file.close();
        QFile::remove(temp);
        throw;
    }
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
