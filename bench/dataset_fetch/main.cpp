// Opens an FbDataSet over 100 000 rows (fetching all of them into memory) and runs the same
// query through isql-fb with its output thrown away. Each run attaches afresh and opens the
// dataset twice: the first opening (empty page cache) is compared with isql's first fetch, the
// second with isql's fetch of the same rows again (see IsqlComparison.h).
// Usage: bench_dataset_fetch [--runs N] [rows]
#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include "BenchStats.h"
#include "IsqlComparison.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

static const char *const Query = "select id, name, code, amount, created, note from bench order by id";

namespace {

void fill(const QString &path, int rows)
{
    FbDatabase db;
    db.create(path, 16384);
    FbTransaction tr(db);
    FbStatement st(db);
    st.prepare(tr, QStringLiteral("create table bench (id integer not null primary key, name varchar(66),"
                                  " code char(10), amount numeric(15,2), created timestamp, note varchar(200))"));
    st.execute(tr);
    tr.commit();
    st.prepare(tr, QStringLiteral("execute block as declare i integer = 0; begin"
                                  " while (i < %1) do begin"
                                  " insert into bench values (:i, 'Name ' || :i, 'C' || mod(:i, 100), :i * 1.25,"
                                  " dateadd(:i second to timestamp '2024-01-01 00:00:00'), 'Some longer note text for row ' || :i);"
                                  " i = i + 1; end end").arg(rows),
               false);
    st.execute(tr);
    tr.commit();
}

double openSeconds(FbDataSet &ds, int rows)
{
    ds.close();
    QElapsedTimer t;
    t.start();
    ds.open();
    const double s = t.nsecsElapsed() / 1e9;
    if (ds.recordCount() != rows)
        throw FbError(QStringLiteral("fetched %1 rows instead of %2").arg(ds.recordCount()).arg(rows));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = TakeRunsOption(argc, argv);
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    std::vector<double> first, later;
    try {
        fill(path, rows);
        for (int run = 0; run < runs; ++run) {
            FbDatabase db;
            db.attach(path);
            FbDataSet ds(db);
            ds.setSelectSql(QString::fromLatin1(Query));
            first.push_back(openSeconds(ds, rows));
            later.push_back(openSeconds(ds, rows));
            later.push_back(openSeconds(ds, rows));
        }
    } catch (const FbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("FbDataSet open (fetch all %d rows), median of %d runs: first %.3f s, later %.3f s\n", rows, runs,
                Median(first), Median(later));
    const IsqlFetch isql = MeasureIsqlFetch(path, QString::fromLatin1(Query), dir.path(), runs);
    if (!isql.available || isql.failed)
        return isql.failed ? 1 : 0;
    PrintIsqlRatios("dataset_fetch", first, later, isql, 0.6, 0.6);
    return 0;
}
