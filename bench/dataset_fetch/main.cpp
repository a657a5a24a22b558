// Opens an FbDataSet over 100 000 rows (fetching all of them into memory) and runs the same
// query through isql-fb with its output thrown away; prints both times and their ratio.
// Usage: bench_dataset_fetch [rows]
#include "db/FbDataSet.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include "IsqlComparison.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

static const char *const Query = "select id, name, code, amount, created, note from bench order by id";

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    try {
        double fetch = 0;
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

            FbDataSet ds(db);
            ds.setSelectSql(QString::fromLatin1(Query));
            QElapsedTimer t;
            t.start();
            ds.open();
            fetch = t.nsecsElapsed() / 1e9;
            if (ds.recordCount() != rows) {
                std::fprintf(stderr, "fetched %d rows instead of %d\n", ds.recordCount(), rows);
                return 1;
            }
        }
        std::printf("FbDataSet open (fetch all %d rows): %.3f s\n", rows, fetch);

        return CompareWithIsql(path, QString::fromLatin1(Query), fetch, "FbDataSet", dir.path());
    } catch (const FbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
