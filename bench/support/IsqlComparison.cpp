/*
 * Times the isql-fb command line tool on scripts holding a statement zero, one and two times, and
 * derives from the differences what a first and a repeated fetch cost. MeasureIsqlFetch writes the
 * scripts into workDir, runs them and fills an IsqlFetch; PrintIsqlRatios then divides a bench's
 * own times by those figures. A missing tool or a failed run ends the measurement early, with cold
 * and warm still 0.
 */
#include "IsqlComparison.h"
#include "BenchStats.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

double isqlSeconds(const QString &isql, const QString &db, const QString &scriptFile)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile, db});
    // Waits ten minutes at most; a timeout, a crash or a nonzero exit code gives -1, which no real
    // duration can be.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

QString writeScript(const QDir &dir, const char *name, const QString &statement, int times)
{
    QByteArray text = "set names utf8;\n";
    for (int i = 0; i < times; ++i)
        text += statement.toUtf8() + ";\n";
    // The script without the statement gets a trivial query, so that its run covers start and
    // attach as the others do.
    if (times == 0)
        text += "select 1 from rdb$database;\n";
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

} // namespace

IsqlFetch MeasureIsqlFetch(const QString &database, const QString &statement, const QString &workDir, int runs)
{
    IsqlFetch r;
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        std::printf("isql-fb not found (package firebird3.0-utils); no comparison\n");
        return r;
    }
    r.available = true;
    const QDir dir(workDir);
    const QString scripts[3] = {writeScript(dir, "isql0.sql", statement, 0), writeScript(dir, "isql1.sql", statement, 1),
                                writeScript(dir, "isql2.sql", statement, 2)};
    double best[3] = {1e30, 1e30, 1e30};
    for (int run = 0; run < runs; ++run) {
        // The three scripts take turns, so a slow spell of the machine does not fall on one of
        // them alone.
        for (int s = 0; s < 3; ++s) {
            const double t = isqlSeconds(isql, database, scripts[s]);
            if (t < 0) {
                std::printf("isql-fb failed\n");
                r.failed = true;
                return r;
            }
            best[s] = std::min(best[s], t);
        }
    }
    // Best times of 0.10, 0.50 and 0.70 s give cold 0.40 and warm 0.20. The floor keeps noise from
    // making a divisor zero or negative.
    r.cold = std::max(1e-6, best[1] - best[0]);
    r.warm = std::max(1e-6, best[2] - best[1]);
    std::printf("isql-fb (output to /dev/null, min of %d runs): start and attach %.3f s, first fetch %.3f s,"
                " later fetch %.3f s\n", runs, best[0], r.cold, r.warm);
    return r;
}

void PrintIsqlRatios(const char *bench, const std::vector<double> &first, const std::vector<double> &later,
                     const IsqlFetch &isql, double coldGoal, double warmGoal)
{
    // Needs a result with available set and failed clear; otherwise the divisors are 0.
    std::vector<double> coldRatios, warmRatios;
    for (double s : first)
        coldRatios.push_back(s / isql.cold);
    for (double s : later)
        warmRatios.push_back(s / isql.warm);
    PrintRatioLine((std::string(bench) + "_later").c_str(), warmRatios, warmGoal);
    PrintRatioLine(bench, coldRatios, coldGoal);
}
