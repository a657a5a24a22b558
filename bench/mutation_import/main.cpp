// bench_mutation_import [COUNT [SEED]]: spoils COUNT copies of the demo variant
// (build/samples/demo.ptd) in ways a damaged medium or a hostile sender would - flipped and
// random bytes, zeroed, swapped and cut pages, wrong pointer-page fields - and imports each
// through the program's own import (VariantImport over the reader process) into a fresh
// copy of the program database. Every import runs in a child process of this program with a
// wall-clock limit, so a hang or a crash is seen from outside. For each file it checks that
// a failed import left the program database unchanged and that the file was not written.
// Prints one line per file and the figures at the end.
//
// Child mode (used by the run itself): bench_mutation_import --one FILE PROGRAM.dat
#include "VariantImport.h"
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbQuery.h"
#include "foreigndb/ForeignDbError.h"
#include "foreigndb/ForeignDbReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kPageSize = 16384;
const QStringList kTables = {QStringLiteral("TBTEST="),     QStringLiteral("TBMAKETINGROUP="), QStringLiteral("TBMAKET="),
                             QStringLiteral("TBTESTTASK="), QStringLiteral("TBTESTMATERIAL="), QStringLiteral("TBMAKETOFTASK=")};

QString counts(FbDatabase &db)
{
    QStringList out;
    FbQuery q(db);
    for (const QString &t : kTables) {
        const QString name = VariantImport::tableName(t);
        q.execute(QStringLiteral("select count(*) from ") + name);
        out << name + QLatin1Char('=') + q.field(0).asString();
        q.close();
    }
    return out.join(QLatin1Char(';'));
}

// The child: one import. Its first output line is the outcome:
//   copied | refused <outcome> | error <kind> <text> ; then "unchanged" or "CHANGED".
int importOne(const QString &file, const QString &program)
{
    QTextStream out(stdout);
    FbDatabase db;
    db.attach(program);
    const QString before = counts(db);
    ForeignDbReader reader;
    reader.answerLimitMs = 10000;
    reader.totalLimitMs = 60000;
    VariantImport imp(reader, db);
    bool failed = true;
    try {
        const VariantImport::Outcome o = imp.run(file, kTables);
        failed = o != VariantImport::Outcome::Copied;
        out << (failed ? QStringLiteral("refused %1").arg(int(o)) : QStringLiteral("copied"));
    } catch (const ForeignDbError &e) {
        out << "error " << ForeignDbError::kindName(e.kind()) << ' ' << e.text().simplified().left(100);
    } catch (const FbError &e) {
        out << "error program " << e.text().simplified().left(100);
    }
    out << '\n';
    if (failed)
        out << (counts(db) == before ? "unchanged" : "CHANGED") << '\n';
    out.flush();
    // The program database is sound: its detach returns.
    db.detach();
    return 0;
}

QByteArray mutate(QByteArray data, QRandomGenerator &rng, QString &how)
{
    const int pages = int(data.size() / kPageSize);
    auto page = [&](int p) { return data.data() + qsizetype(p) * kPageSize; };
    const int kind = rng.bounded(8);
    const int p = 1 + rng.bounded(pages - 1);
    switch (kind) {
    case 0: { // a few random bytes anywhere
        const int n = 1 + rng.bounded(16);
        for (int i = 0; i < n; ++i)
            data[rng.bounded(int(data.size()))] = char(rng.bounded(256));
        how = QStringLiteral("%1 random bytes").arg(n);
        break;
    }
    case 1: // one page's bytes inverted
        for (int i = 0; i < kPageSize; ++i)
            page(p)[i] = char(~page(p)[i]);
        how = QStringLiteral("page %1 inverted").arg(p);
        break;
    case 2: // one page zeroed
        memset(page(p), 0, kPageSize);
        how = QStringLiteral("page %1 zeroed").arg(p);
        break;
    case 3: { // two pages swapped
        const int q = 1 + rng.bounded(pages - 1);
        QByteArray tmp(page(p), kPageSize);
        memcpy(page(p), page(q), kPageSize);
        memcpy(page(q), tmp.constData(), kPageSize);
        how = QStringLiteral("pages %1 and %2 swapped").arg(p).arg(q);
        break;
    }
    case 4: // cut short
        data.truncate(rng.bounded(int(data.size())));
        how = QStringLiteral("cut to %1 bytes").arg(data.size());
        break;
    case 5: { // a field of a pointer page of a user table
        QVector<int> pointers;
        for (int i = 0; i < pages; ++i)
            if (page(i)[0] == 4 && (quint8(page(i)[26]) | (quint8(page(i)[27]) << 8)) >= 128)
                pointers << i;
        const int q = pointers.value(rng.bounded(int(pointers.size())), p);
        const int offset = 16 + rng.bounded(16);
        page(q)[offset] = char(rng.bounded(256));
        how = QStringLiteral("pointer page %1 byte %2").arg(q).arg(offset);
        break;
    }
    case 6: { // bytes in the header page
        const int n = 1 + rng.bounded(4);
        for (int i = 0; i < n; ++i)
            data[16 + rng.bounded(200)] = char(rng.bounded(256));
        how = QStringLiteral("%1 header bytes").arg(n);
        break;
    }
    default: { // a run of random bytes inside one page
        const int start = rng.bounded(kPageSize - 256);
        for (int i = 0; i < 256; ++i)
            page(p)[start + i] = char(rng.bounded(256));
        how = QStringLiteral("page %1 bytes %2..%3 random").arg(p).arg(start).arg(start + 255);
        break;
    }
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--one"))
        return importOne(args[2], args[3]);

    const int count = args.size() > 1 ? args[1].toInt() : 300;
    const quint32 seed = args.size() > 2 ? args[2].toUInt() : 20261212u;
    QFile demo(QStringLiteral(OSTREL_BUILD_DIR "/samples/demo.ptd"));
    if (!demo.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "No demo variant at %s\n", qPrintable(demo.fileName()));
        return 1;
    }
    const QByteArray original = demo.readAll();
    QTemporaryDir dir;
    QRandomGenerator rng(seed);
    QMap<QString, int> figures;
    int hangs = 0, crashes = 0, changed = 0, written = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 1; i <= count; ++i) {
        QString how;
        const QByteArray spoilt = mutate(original, rng, how);
        const QString file = dir.filePath(QStringLiteral("m%1.ptd").arg(i));
        const QString program = dir.filePath(QStringLiteral("program.dat"));
        QFile::remove(program);
        QFile::copy(QStringLiteral(OSTREL_BUILD_DIR "/ostrel.dat"), program);
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(spoilt);
        }
        const QByteArray hash = QCryptographicHash::hash(spoilt, QCryptographicHash::Sha256);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        child.start(app.applicationFilePath(), {QStringLiteral("--one"), file, program});
        QString verdict;
        if (!child.waitForFinished(90000)) {
            child.kill();
            child.waitForFinished();
            verdict = QStringLiteral("HANG");
            ++hangs;
        } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            verdict = QStringLiteral("CRASH (exit %1)").arg(child.exitCode());
            ++crashes;
        } else {
            const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
            verdict = lines.value(0);
            if (lines.value(1) == QLatin1String("CHANGED"))
                ++changed;
            const QString word = verdict.section(QLatin1Char(' '), 0, verdict.startsWith(QLatin1String("error")) ? 1 : 0);
            figures[word]++;
        }
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        if (QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) != hash)
            ++written;
        printf("%4d  %-38s %6lld ms  %s\n", i, qPrintable(how), t.elapsed(), qPrintable(verdict));
        fflush(stdout);
        QFile::remove(file);
    }
    printf("\n%d files in %.0f s (seed %u)\n", count, total.elapsed() / 1000.0, seed);
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        printf("  %-24s %d\n", qPrintable(it.key()), it.value());
    printf("  hangs                    %d\n  crashes                  %d\n", hangs, crashes);
    printf("  program database changed by a failed import: %d\n  source file written: %d\n", changed, written);
    return hangs || crashes || changed || written ? 1 : 0;
}
