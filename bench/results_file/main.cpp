// Writes a results file of 10 000 ticked results (six answer and key blobs each) and their
// examinees from a copy of the program database, as the journal's button does (caption
// progress included), and copies the same rows into a new database with nothing but prepared
// statements in one transaction (the least the engine can be asked to do; the tables are made
// by the same script). One warm-up run of each, then five runs each, alternating; prints the
// medians and their ratio.
// Usage: bench_results_file [results]
#include "FileConnection.h"
#include "ResultsExport.h"
#include "CopyCaption.h"
#include "BareCopy.h"
#include "BenchStats.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbScript.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

const QStringList kTables = {QStringLiteral("TSMEMBER"), QStringLiteral("TSRESULT")};

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The program database with `results` results of results/4 examinees; the ids of both.
void fillProgramDatabase(const QString &path, int results, QStringList &members, QStringList &resultIds)
{
    if (!QFile::copy(QStringLiteral(OSTREL_BUILD_DIR "/ostrel.dat"), path))
        throw FbError(QStringLiteral("Cannot copy ostrel.dat"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    FbDatabase db;
    db.attach(path);
    FbTransaction tr(db);
    FbStatement m(db), r(db);
    m.prepare(tr, QStringLiteral("insert into tsmember (id, iin, lastname, firstname, middlename, categoryid, regionid) "
                                 "values (char_to_uuid(?), ?, ?, ?, ?, char_to_uuid(?), char_to_uuid(?))"));
    r.prepare(tr, QStringLiteral("insert into tsresult (id, memberid, testid, maketid, maketnum, levelid, ball1, ball2, "
                                 "ball3, processdate, askcnt1, askcnt2, askcnt3, answers1, answers2, answers3, keyans1, "
                                 "keyans2, keyans3, acptd) values (char_to_uuid(?), char_to_uuid(?), char_to_uuid(?), "
                                 "char_to_uuid(?), ?, char_to_uuid(?), ?, ?, ?, current_timestamp, 30, 70, 50, ?, ?, ?, "
                                 "?, ?, ?, 0)"));
    const QString test = newId(), maket = newId(), level = newId();
    for (int i = 0; i < results / 4; ++i) {
        members << newId();
        m.setParam(0, members.last());
        m.setParam(1, QString::number(100000000000LL + i));
        m.setParam(2, QStringLiteral("Фамилия %1").arg(i));
        m.setParam(3, QStringLiteral("Имя"));
        m.setParam(4, QStringLiteral("Отчество"));
        m.setParam(5, level);
        m.setParam(6, test);
        m.execute(tr);
    }
    for (int i = 0; i < results; ++i) {
        resultIds << newId();
        r.setParam(0, resultIds.last());
        r.setParam(1, members[i % members.size()]);
        r.setParam(2, test);
        r.setParam(3, maket);
        r.setParam(4, QStringLiteral("Тест - 1"));
        r.setParam(5, level);
        for (int b = 0; b < 3; ++b)
            r.setParam(6 + b, i % 30);
        const int sizes[3] = {60, 140, 100}; // two bytes per task of each section
        for (int s = 0; s < 3; ++s) {
            r.setParam(9 + s, Pattern(sizes[s], i * 6 + s));
            r.setParam(12 + s, Pattern(sizes[s], i * 6 + 3 + s));
        }
        r.execute(tr);
    }
    tr.commit();
}

// The results file as the main window writes it, with its caption on a window.
double exportSeconds(const QString &program, const QString &file, const QStringList &members, const QStringList &results,
                     QWidget &window)
{
    FbDatabase db;
    db.attach(program);
    FileConnection conn;
    ResultsExport exp(conn, db);
    CopyCaption::Shower caption;
    exp.progress = [&](int table, int count, int row) { caption.show(window, CopyCaption::Export(table, count, row)); };
    QFile::remove(file);
    QElapsedTimer t;
    t.start();
    exp.run(file, {{kTables[0], members}, {kTables[1], results}});
    return t.nsecsElapsed() / 1e9;
}

// The same rows with plain statements into a new file: every column as it is stored, one
// transaction.
double bareCopySeconds(const QString &program, const QString &file)
{
    FbDatabase src;
    src.attach(program);
    QFile::remove(file);
    QElapsedTimer t;
    t.start();
    FbDatabase dst;
    dst.create(file, 16384);
    FbTransaction rtr(src);
    for (const QString &table : kTables) {
        FbStatement cols(src);
        cols.prepare(rtr, QStringLiteral("select * from ") + table);
        FbScript script(dst);
        script.setScript(ResultsExport::tableScript(table, cols.columns()));
        script.execute();
    }
    FbTransaction wtr(dst);
    for (const QString &table : kTables)
        CopyTableRows(src, rtr, dst, wtr, table, TableColumnNames(src, rtr, table));
    wtr.commit();
    rtr.commit();
    dst.detach();
    return t.nsecsElapsed() / 1e9;
}

double median(const QVector<double> &v)
{
    return Median(std::vector<double>(v.begin(), v.end()));
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int results = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    try {
        const QString program = dir.filePath(QStringLiteral("program.dat"));
        QStringList members, resultIds;
        fillProgramDatabase(program, results, members, resultIds);
        // The journal lists a member once per ticked result.
        QStringList memberPerResult;
        for (int i = 0; i < resultIds.size(); ++i)
            memberPerResult << members[i % members.size()];
        std::printf("program database: %d results of %d examinees, %.1f MB\n", results, int(members.size()),
                    QFile(program).size() / 1048576.0);
        QWidget window;
        window.show();
        const QString ours = dir.filePath(QStringLiteral("results.vmr"));
        const QString bare = dir.filePath(QStringLiteral("bare.fdb"));
        exportSeconds(program, ours, memberPerResult, resultIds, window); // warm-up
        bareCopySeconds(program, bare);
        QVector<double> e, b;
        for (int run = 0; run < 5; ++run) {
            b << bareCopySeconds(program, bare);
            e << exportSeconds(program, ours, memberPerResult, resultIds, window);
            std::printf("run %d: results file %.3f s, bare copy %.3f s\n", run + 1, e.last(), b.last());
        }
        std::printf("median: results file %.3f s, bare copy %.3f s, ratio %.2f (goal <= 1.5)\n", median(e), median(b),
                    median(e) / median(b));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
