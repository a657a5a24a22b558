#include "IsqlComparison.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

double isqlSeconds(const QString &isql, const QString &db, const QString &scriptFile)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile, db});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

} // namespace

int CompareWithIsql(const QString &database, const QString &statement, double ours, const char *ourName,
                    const QString &workDir)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        std::printf("isql-fb not found (package firebird3.0-utils); no comparison\n");
        return 0;
    }
    const QDir dir(workDir);
    const QString full = dir.filePath(QStringLiteral("full.sql"));
    const QString empty = dir.filePath(QStringLiteral("empty.sql"));
    writeFile(full, "set names utf8;\n" + statement.toUtf8() + ";\n");
    writeFile(empty, "set names utf8;\nselect 1 from rdb$database;\n");
    const double start = isqlSeconds(isql, database, empty);
    const double total = isqlSeconds(isql, database, full);
    if (start < 0 || total < 0) {
        std::printf("isql-fb failed\n");
        return 1;
    }
    std::printf("isql-fb (same statement, output to /dev/null): %.3f s, of which start and attach %.3f s\n", total,
                start);
    const double isqlFetch = qMax(1e-6, total - start);
    std::printf("ratio %s / isql-fb: %.2f (against isql's fetch alone: %.2f)\n", ourName, ours / total,
                ours / isqlFetch);
    return 0;
}
