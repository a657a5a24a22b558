// The memory an answers file takes while it is applied: a file of ROWS rows (3 million unless
// told) whose ids name KNOWN results of the program database (100 000 unless told) spread over
// the file, the others unknown. The two database files are made by a child process (this
// program with --make), so that what making them took does not count; this process then
// applies the file as the journal's button does and prints its resident memory before, its
// peak (VmHWM) and the time taken. The goal is a flat memory: the peak stays under 100 MB.
// Usage: bench_answers_file [ROWS [KNOWN]]
#include "AnswersFile.h"
#include "FileConnection.h"
#include "BenchStats.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbTransaction.h"
#include "foreigndb/ForeignDbReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The id of result i: the same text in both files.
const QString kIdSql = QStringLiteral("char_to_uuid('AAAAAAAA-0000-4000-8000-' || lpad(%1, 12, '0'))");

void run(FbDatabase &db, const QString &sql)
{
    FbQuery q(db);
    q.execute(sql);
}

// A table DIGITS of 0 to 9, and the SQL expression that numbers the rows of seven of them
// joined (a, b, ... g): 0 to 9 999 999.
void addDigits(FbDatabase &db)
{
    run(db, QStringLiteral("create table DIGITS (N integer)"));
    for (int d = 0; d < 10; ++d)
        run(db, QStringLiteral("insert into DIGITS values (%1)").arg(d));
}

const QString kNumber = QStringLiteral("(a.n + 10 * b.n + 100 * c.n + 1000 * d.n + 10000 * e.n + 100000 * f.n + 1000000 * g.n)");
const QString kJoined = QStringLiteral("DIGITS a, DIGITS b, DIGITS c, DIGITS d, DIGITS e, DIGITS f, DIGITS g");

// The program database with KNOWN results, every STEP-th id of the answers file.
void makeFiles(const QString &dir, int rows, int known)
{
    const QString program = dir + QStringLiteral("/program.dat");
    if (!QFile::copy(QStringLiteral(OSTREL_BUILD_DIR "/ostrel.dat"), program))
        throw FbError(QStringLiteral("Cannot copy ostrel.dat"));
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const int step = qMax(1, rows / qMax(1, known));
    {
        FbDatabase db;
        db.attach(program);
        addDigits(db);
        run(db, QStringLiteral("insert into tsresult (id, acptd) select %1, 0 from %2 where %3 < %4")
                    .arg(kIdSql.arg(kNumber + QStringLiteral(" * %1").arg(step)), kJoined, kNumber)
                    .arg(known));
        run(db, QStringLiteral("drop table DIGITS"));
    }
    FbDatabase file;
    file.create(dir + QStringLiteral("/answers.vma"), FileConnection::CreatePageSize, QStringLiteral("UTF8"),
                QStringLiteral("SYSDBA"), FileConnection::Password);
    addDigits(file);
    run(file, QStringLiteral("create table TSRESULT (ID char(16) character set octets not null, ACPTD integer)"));
    run(file, QStringLiteral("insert into TSRESULT select %1, 1 from %2 where %3 < %4")
                  .arg(kIdSql.arg(kNumber), kJoined, kNumber)
                  .arg(rows));
}

double mb(long long bytes)
{
    return bytes / 1048576.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.value(1) == QLatin1String("--make")) {
            makeFiles(args.value(2), args.value(3).toInt(), args.value(4).toInt());
            return 0;
        }
        const int rows = args.size() > 1 ? args[1].toInt() : 3000000;
        const int known = args.size() > 2 ? args[2].toInt() : 100000;
        QTemporaryDir dir;
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(app.applicationFilePath(), {QStringLiteral("--make"), dir.path(), QString::number(rows), QString::number(known)});
        if (!make.waitForFinished(-1) || make.exitCode() != 0)
            throw FbError(QStringLiteral("The files could not be made"));
        std::printf("answers file: %d rows, %.1f MB; program database: %d results they name\n", rows,
                    mb(QFile(dir.filePath(QStringLiteral("answers.vma"))).size()), known);

        FbDatabase db;
        db.attach(dir.filePath(QStringLiteral("program.dat")));
        ForeignDbReader reader;
        const long long before = ResidentBytes();
        QElapsedTimer t;
        t.start();
        applyAnswersFile(reader, dir.filePath(QStringLiteral("answers.vma")), db);
        const double seconds = t.nsecsElapsed() / 1e9;
        const long long peak = PeakResidentBytes();
        FbQuery q(db);
        q.execute(QStringLiteral("select count(*) from tsresult where acptd = 1"));
        std::printf("applied in %.1f s; %d results accepted\n", seconds, q.field(0).asInteger());
        std::printf("resident before %.1f MB, peak %.1f MB (goal < 100 MB)\n", mb(before), mb(peak));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
