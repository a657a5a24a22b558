// Imports a test-variant file of 150 tasks with about 10 MB of recordings into a fresh copy of
// the program database, and copies the same rows into another fresh copy with nothing but
// prepared statements in one transaction (the least the engine can be asked to do). Each is
// run at least five times, alternating; the first import (the first use of the file and the
// program's code paths) and the later ones are each compared with the fastest bare copy. There
// is one first import in a process: it is timed in as many fresh processes of this program,
// each running a bare copy and then the import, as the main one does.
// Usage: bench_import_variant [--runs N] [tasks] [megabytes of audio]
#include "foreigndb/ForeignDbReader.h"
#include "VariantImport.h"
#include "CopyCaption.h"
#include "BareCopy.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "db/FbSqlText.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <cstdio>
#include <vector>

#include "BenchStats.h"

namespace {

const QStringList kTables = {QStringLiteral("TBTEST"),         QStringLiteral("TBMAKETINGROUP"),
                             QStringLiteral("TBMAKET"),        QStringLiteral("TBTESTTASK"),
                             QStringLiteral("TBTESTMATERIAL"), QStringLiteral("TBMAKETOFTASK")};

QByteArray newId()
{
    return QUuid::createUuid().toRfc4122();
}

void exec(FbDatabase &db, FbTransaction &tr, const QString &sql, const QVariantList &values = {})
{
    FbStatement st(db);
    st.prepare(tr, sql);
    for (int i = 0; i < values.size(); ++i)
        st.setParam(i, values[i]);
    st.execute(tr);
}

// The file: one test, one variant group and variant, `tasks` tasks in three sections, one
// recording per five tasks of the first section and a text per five tasks of the others.
void makeVariantFile(const QString &path, int tasks, int audioBytes)
{
    QFile f(QStringLiteral(OSTREL_SQL_DIR "/01_schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw FbError(QStringLiteral("Cannot read the schema script"));
    const QStringList statements = FbSqlText::splitStatements(QString::fromUtf8(f.readAll()));

    FbDatabase db;
    db.create(path, 16384);
    for (const QString &t : kTables)
        for (const QString &s : statements)
            if (s.trimmed().startsWith(QStringLiteral("CREATE TABLE ") + t + QLatin1Char(' '), Qt::CaseInsensitive)) {
                FbQuery q(db);
                q.execute(s);
            }

    FbTransaction tr(db);
    const QByteArray test = newId(), group = newId(), variant = newId();
    const QByteArray level = QUuid(QStringLiteral("E2726EDE-C17C-4121-B0CA-9B319E63C7F4")).toRfc4122();
    const QString groupText = QUuid::fromRfc4122(group).toString(QUuid::WithBraces).toUpper();
    exec(db, tr, QStringLiteral("insert into tbtest (id, name, dateofcreate, opened, maketingroupids) values (?, ?, current_timestamp, 'T', ?)"),
         {test, QStringLiteral("Бенчмарк"), QLatin1Char('\'') + groupText + QLatin1Char('\'')});
    exec(db, tr, QStringLiteral("insert into tbmaketingroup (id, levelid) values (?, ?)"), {group, level});
    exec(db, tr, QStringLiteral("insert into tbmaket (id, code, MAKETGROUPID) values (?, '1', ?)"), {variant, group});

    const int perSection = tasks / 3;
    const int recordings = qMax(1, perSection / 5);
    const QByteArray sections[3] = {QUuid(QStringLiteral("60BE480E-79EF-4B96-9CDC-3EAFFB4D4150")).toRfc4122(),
                                    QUuid(QStringLiteral("C9D32554-B4D3-4B4E-B613-92BBC8B99681")).toRfc4122(),
                                    QUuid(QStringLiteral("75142E35-DD32-4809-942F-19C80E4378B6")).toRfc4122()};
    QByteArray material;
    for (int i = 0; i < tasks; ++i) {
        const int section = qMin(2, i / qMax(1, perSection));
        if (i % 5 == 0) {
            material = newId();
            const bool sound = section == 0;
            exec(db, tr, QStringLiteral("insert into tbtestmaterial (id, contenttype, content) values (?, ?, ?)"),
                 {material, sound ? QStringLiteral("sound") : QStringLiteral("text"),
                  sound ? Pattern(audioBytes / recordings, i) : Pattern(4000, i)});
        }
        const QByteArray task = newId();
        const QByteArray rtf = "{\\rtf1\\ansi " + Pattern(600, i).toHex() + "}";
        exec(db, tr,
             QStringLiteral("insert into tbtesttask (id, num, keyanswer, question, answera, answerb, answerc, answerd, "
                            "answere, questionending, groupid, testmaterialid) values (?, ?, ?, ?, ?, ?, ?, ?, null, ?, ?, ?)"),
             {task, i % qMax(1, perSection) + 1, Pattern(2, i), rtf, rtf.left(120), rtf.left(130), rtf.left(140),
              rtf.left(150), rtf.left(60), sections[section], material});
        exec(db, tr, QStringLiteral("insert into tbmaketoftask (maketid, testtaskid) values (?, ?)"), {variant, task});
    }
    tr.commit();
    db.detach();
}

QString freshProgramDatabase(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(OSTREL_BUILD_DIR "/ostrel.dat"), path))
        throw FbError(QStringLiteral("Cannot copy ostrel.dat"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// The import as the main window runs it, with its caption on a window.
double importSeconds(const QString &file, const QString &program, QWidget &window)
{
    FbDatabase db;
    db.attach(program);
    ForeignDbReader conn;
    VariantImport imp(conn, db);
    CopyCaption::Shower caption;
    imp.progress = [&](int table, int count, int row) { caption.show(window, CopyCaption::Import(table, count, row)); };
    QElapsedTimer t;
    t.start();
    imp.run(file, {QStringLiteral("TBTEST="), QStringLiteral("TBMAKETINGROUP="), QStringLiteral("TBMAKET="),
                   QStringLiteral("TBTESTTASK="), QStringLiteral("TBTESTMATERIAL="), QStringLiteral("TBMAKETOFTASK=")});
    const double s = t.nsecsElapsed() / 1e9;
    db.detach();
    return s;
}

// The same rows with plain statements: every column as it is stored, one transaction.
double bareCopySeconds(const QString &file, const QString &program)
{
    FbDatabase db;
    db.attach(program);
    QElapsedTimer t;
    t.start();
    FbDatabase src;
    src.attach(file);
    FbTransaction rtr(src), wtr(db);
    for (const QString &table : kTables)
        CopyTableRows(src, rtr, db, wtr, table, TableColumnNames(db, wtr, table));
    wtr.commit();
    rtr.commit();
    src.detach();
    const double s = t.nsecsElapsed() / 1e9;
    db.detach();
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int runs = TakeRunsOption(argc, argv);
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--first-import") {
        // A fresh process: a bare copy, then the first import of this process.
        QTemporaryDir own;
        try {
            const QString file = QFile::decodeName(argv[2]);
            QWidget window;
            window.show();
            bareCopySeconds(file, freshProgramDatabase(own, QStringLiteral("bare.dat")));
            std::printf("first import %.6f\n", importSeconds(file, freshProgramDatabase(own, QStringLiteral("import.dat")), window));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    const int tasks = argc > 1 ? QByteArray(argv[1]).toInt() : 150;
    const int megabytes = argc > 2 ? QByteArray(argv[2]).toInt() : 10;
    QTemporaryDir dir;
    try {
        const QString file = dir.filePath(QStringLiteral("bench.ptd"));
        makeVariantFile(file, tasks, megabytes * 1024 * 1024);
        std::printf("variant file: %d tasks, %.1f MB\n", tasks, QFile(file).size() / 1048576.0);
        QWidget window;
        window.show();
        std::vector<double> imports, bares;
        for (int run = 0; run < runs; ++run) {
            const double b = bareCopySeconds(file, freshProgramDatabase(dir, QStringLiteral("bare.dat")));
            const double i = importSeconds(file, freshProgramDatabase(dir, QStringLiteral("import.dat")), window);
            std::printf("run %d: import %.3f s, bare copy %.3f s\n", run + 1, i, b);
            imports.push_back(i);
            bares.push_back(b);
        }
        std::vector<double> firsts{imports.front()};
        for (int run = 1; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-import"), file});
            const QByteArray out = child.waitForFinished(300000) ? child.readAllStandardOutput() : QByteArray();
            const QList<QByteArray> words = out.trimmed().split(' ');
            if (child.exitCode() != 0 || words.size() != 3 || words[0] != "first")
                throw FbError(QStringLiteral("a first import in a fresh process failed: %1")
                                  .arg(QString::fromLocal8Bit(child.readAllStandardError())));
            firsts.push_back(words[2].toDouble());
        }
        const double bare = Minimum(bares);
        std::vector<double> first, later;
        for (double s : firsts)
            first.push_back(s / bare);
        for (size_t k = 1; k < imports.size(); ++k)
            later.push_back(imports[k] / bare);
        std::printf("import: first median %.3f s over %zu processes, later median %.3f s; bare copy min %.3f s\n",
                    Median(firsts), firsts.size(), Median(std::vector<double>(imports.begin() + 1, imports.end())), bare);
        PrintRatioLine("import_variant_first", first, 1.2);
        PrintRatioLine("import_variant", later, 1.2);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
