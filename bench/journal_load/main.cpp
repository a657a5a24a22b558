// Reloads the results journal of the main window (LoadTestResultList: the journal query, the
// fetch of every row and the grid's column set-up) over 100 000 stored results and compares it
// with isql-fb running the same statement with its output thrown away. Each run attaches the
// program's connection afresh: its first load (what the user sees after the start) is compared
// with isql's first fetch, later loads with isql's fetch of the same rows again. Also prints the
// heap the loaded journal holds per row, the resident memory after the journal is closed, and
// how the load time grows from 100 000 to 300 000 results (goal: at most 3.5 times; see below).
// Runs in temporary folders of its own, with the shipped database from the build folder.
// Usage: bench_journal_load [--runs N] [results]
#include "admin/ProgramObjects.h"
#include "admin/unitUserData.h"
#include "core/unitConnector.h"
#include "core/unitFireBird.h"
#include "core/unitLang.h"
#include "core/unitSettings.h"
#include "db/DataSetModel.h"
#include "db/FbError.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "MsgBox.h"

#include "BenchStats.h"
#include "IsqlComparison.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <vector>

// Members with names (made with the first batch only) and results spread over three years, a
// fifth of them local. Stored in a shuffled order of their dates, or (inOrder) in the order of
// their dates, as a workstation stores them when each test ends.
static void fillResults(int results, bool members = true, bool inOrder = false)
{
    FbTransaction tr(dtmdFireBird->Connection);
    FbStatement st(dtmdFireBird->Connection);
    st.prepare(tr, QStringLiteral(
                       "execute block as declare i integer = 0; begin"
                       " while (i < %2) do begin"
                       " insert into tsmember (id, lastname, firstname) values"
                       " (char_to_uuid(lpad(:i, 8, '0') || '-0000-4000-8000-000000000000'), 'Lastname ' || :i, 'Firstname ' || :i);"
                       " i = i + 1; end"
                       " i = 0;"
                       " while (i < %1) do begin"
                       " insert into tsresult (id, memberid, maketnum, levelid, ball1, ball2, ball3, processdate,"
                       " askcnt1, askcnt2, askcnt3, acptd) values"
                       " (gen_uuid(), char_to_uuid(lpad(mod(:i, 1000), 8, '0') || '-0000-4000-8000-000000000000'),"
                       " iif(mod(:i, 5) = 0, 'Trial (local) - 1', 'Certificate - ' || mod(:i, 7)),"
                       " char_to_uuid('E2726EDE-C17C-4121-B0CA-9B319E63C7F4'), mod(:i, 16), mod(:i, 21), mod(:i, 16),"
                       " dateadd(-%3 minute to timestamp '2026-01-01 00:00:00'),"
                       " 15, 20, 15, mod(:i, 2));"
                       " i = i + 1; end end")
                       .arg(results)
                       .arg(members ? 1000 : 0)
                       .arg(inOrder ? QStringLiteral("(%1 - :i) * 5").arg(results) : QStringLiteral("mod(:i * 7919, 1000000)")),
               false);
    st.execute(tr);
    tr.commit();
}

namespace {

double loadSeconds(int expected)
{
    QElapsedTimer t;
    t.start();
    formUserData->LoadTestResultList(QString(), QString(), QString());
    const double s = t.nsecsElapsed() / 1e9;
    const int rows = formUserData->resultGridModel()->rowCount();
    if (rows != expected)
        throw FbError(QStringLiteral("the grid shows %1 rows instead of %2").arg(rows).arg(expected));
    return s;
}

// A fresh attachment: the engine's page cache starts empty, as after the program's start.
void reconnect()
{
    dtmdFireBird->Connection.detach();
    if (ConnectDatabase() != 0)
        throw FbError(QStringLiteral("cannot attach again"));
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = TakeRunsOption(argc, argv);
    QTemporaryDir root;
    for (const char *sub : {"data", "config", "runtime", "app"})
        QDir(root.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(QStringLiteral("runtime"))).constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    QApplication app(argc, argv);
    const int results = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    LangInitialization();
    SettingsInitialization();
    const QString build = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    AppDir = root.filePath(QStringLiteral("app")) + QLatin1Char('/');
    const QString shipped = AppDir + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".dat");
    if (!QFile::copy(build + QStringLiteral("ostrel.dat"), shipped)) {
        std::fprintf(stderr, "no ostrel.dat in %s\n", qPrintable(build));
        return 1;
    }
    MsgBox::setAutoAnswer(true);
    CurrentMemberId.clear();   // the administrator: the whole journal, no login window
    CurrentLanguage = QStringLiteral("Russian");

    CreateProgramObjects();

    QString statement;
    QString workingFile;
    std::vector<double> first, later;
    try {
        if (ConnectDatabase() != 0)
            return 1;
        workingFile = dtmdFireBird->Connection.path();
        fillResults(results);
        formUserData->show();
        formUserData->FormActivate();   // binds the grids and loads the journal once

        // Heap held by the loaded journal, and what stays resident once it is closed.
        FbDataSet *journal = dtmdFireBird->fbdsTestResult;
        journal->close();
        malloc_trim(0);
        const long long heapBefore = HeapInUse();
        const long long rssBefore = ResidentBytes();
        loadSeconds(results);
        const long long heapLoaded = HeapInUse();
        const long long rssLoaded = ResidentBytes();
        journal->close();
        const long long rssClosed = ResidentBytes();
        std::printf("journal heap: %.0f bytes per row (%.1f MB for %d rows); resident: %.1f MB before, %.1f MB loaded,"
                    " %.1f MB after closing\n",
                    double(heapLoaded - heapBefore) / results, (heapLoaded - heapBefore) / 1048576.0, results,
                    rssBefore / 1048576.0, rssLoaded / 1048576.0, rssClosed / 1048576.0);

        for (int run = 0; run < runs; ++run) {
            reconnect();
            first.push_back(loadSeconds(results));
            later.push_back(loadSeconds(results));
            later.push_back(loadSeconds(results));
        }
        statement = dtmdFireBird->fbdsTestResult->selectSql();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("LoadTestResultList (%d results into the grid), median of %d runs: first %.3f s, later %.3f s\n",
                results, runs, Median(first), Median(later));

    // The embedded engine keeps the file to itself: the connection goes while isql runs.
    dtmdFireBird->Connection.detach();
    const IsqlFetch isql = MeasureIsqlFetch(workingFile, statement, root.path(), runs);

    // Growth: the same load over three times the results, each pair of loads timed in the same
    // minutes of a machine whose speed drifts: the files take turns under the working name
    // (the connection is away meanwhile), and each side's time is a later load (after one load
    // of the same rows in a fresh attachment). The goal holds for results stored in the order
    // of their dates, as a workstation stores them: the journal walks the date index, so rows
    // stored in that order are read page after page. In a shuffled order every row is on
    // another data page and the engine's own fetch grows faster than the rows (printed too,
    // for information, with the engine's fetch alone on the same files).
    std::vector<double> growth;
    try {
        auto keepWorkingAs = [&](const QString &file) {
            dtmdFireBird->Connection.detach();
            if (!QFile::rename(workingFile, file))
                throw FbError(QStringLiteral("cannot move the working database"));
        };
        auto laterLoad = [&](const QString &file, int rows) {
            if (!QFile::rename(file, workingFile))
                throw FbError(QStringLiteral("cannot move a database into place"));
            if (ConnectDatabase() != 0)
                throw FbError(QStringLiteral("cannot attach again"));
            loadSeconds(rows);
            const double s = loadSeconds(rows);
            dtmdFireBird->Connection.detach();
            if (!QFile::rename(workingFile, file))
                throw FbError(QStringLiteral("cannot move a database back"));
            return s;
        };
        auto engineFetch = [&](const QString &file) {
            if (!QFile::rename(file, workingFile) || ConnectDatabase() != 0)
                throw FbError(QStringLiteral("cannot attach again"));
            double best = 1e30;
            for (int k = 0; k < 2; ++k) {
                FbTransaction tr(dtmdFireBird->Connection);
                FbStatement st(dtmdFireBird->Connection);
                st.prepare(tr, statement);
                QElapsedTimer t;
                t.start();
                st.openCursor(tr);
                while (st.fetchNext()) {
                }
                best = std::min(best, t.nsecsElapsed() / 1e9);
                tr.commit();
            }
            dtmdFireBird->Connection.detach();
            if (!QFile::rename(workingFile, file))
                throw FbError(QStringLiteral("cannot move a database back"));
            return best;
        };
        auto pairs = [&](const QString &smaller, const QString &larger, int count, std::vector<double> &ratios) {
            std::vector<double> small, large;
            for (int run = 0; run < count; ++run) {
                small.push_back(laterLoad(smaller, results));
                large.push_back(laterLoad(larger, 3 * results));
                ratios.push_back(large.back() / small.back());
            }
            std::printf("%d results %.3f s, %d results %.3f s (medians), growth %.2f", results, Median(small),
                        3 * results, Median(large), Median(ratios));
        };

        // The shuffled files: the working one as measured above, and with 200 000 more.
        const QString shuffledSmall = root.filePath(QStringLiteral("shuffled-100k.dat"));
        const QString shuffledLarge = root.filePath(QStringLiteral("shuffled-300k.dat"));
        if (!QFile::copy(workingFile, shuffledSmall) || ConnectDatabase() != 0)
            throw FbError(QStringLiteral("cannot copy the working database"));
        fillResults(2 * results, false);
        keepWorkingAs(shuffledLarge);
        // The same numbers of results stored in date order, each in a fresh copy of the shipped file.
        const QString orderedSmall = root.filePath(QStringLiteral("ordered-100k.dat"));
        const QString orderedLarge = root.filePath(QStringLiteral("ordered-300k.dat"));
        for (const auto &[file, rows] : {std::pair{orderedSmall, results}, std::pair{orderedLarge, 3 * results}}) {
            if (ConnectDatabase() != 0)
                return 1;
            fillResults(rows, true, true);
            keepWorkingAs(file);
        }

        std::printf("results in date order, later loads: ");
        pairs(orderedSmall, orderedLarge, runs, growth);
        std::vector<double> shuffled;
        std::printf("\nresults in shuffled order, later loads: ");
        pairs(shuffledSmall, shuffledLarge, 3, shuffled);
        const double engineSmall = engineFetch(shuffledSmall), engineLarge = engineFetch(shuffledLarge);
        std::printf("; the engine's fetch alone: %.3f s, %.3f s, growth %.2f\n", engineSmall, engineLarge,
                    engineLarge / engineSmall);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    DestroyProgramObjects();

    PrintRatioLine("journal_growth_300k", growth, 3.5);
    if (!isql.available || isql.failed)
        return isql.failed ? 1 : 0;
    PrintIsqlRatios("journal_load", first, later, isql, 1.0, 0.9);
    return 0;
}
