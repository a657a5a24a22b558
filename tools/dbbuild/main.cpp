// Builds a database file from SQL scripts: ostrel-dbbuild OUT.dat script1.sql [script2.sql ...]
// The database is created with page size 16384 and default character set UTF8 under a
// temporary name beside OUT, the scripts run in the order given, and only a complete database
// replaces OUT. Exit code 0 on success, 1 on a failure (told on stderr), 2 on wrong usage.
#include "db/FbDatabase.h"
#include "db/FbError.h"
#include "db/FbScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

static void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        say(QStringLiteral("usage: ostrel-dbbuild OUT.dat script1.sql [script2.sql ...]"));
        return 2;
    }
    const QString out = QFileInfo(args[0]).absoluteFilePath();
    const QString temp = out + QStringLiteral(".building");
    QFile::remove(temp);
    try {
        FbDatabase db;
        db.create(temp, 16384, QStringLiteral("UTF8"));
        for (const QString &file : args.mid(1)) {
            FbScript script(db);
            script.loadFile(file);
            try {
                script.execute();
            } catch (const FbError &e) {
                throw FbError(file + QStringLiteral(": ") + e.text(), e.codes());
            }
        }
        db.detach();
    } catch (const FbError &e) {
        say(e.text());
        QFile::remove(temp);
        return 1;
    }
    QFile::remove(out);
    if (!QFile::rename(temp, out)) {
        say(QStringLiteral("Cannot write %1").arg(out));
        QFile::remove(temp);
        return 1;
    }
    return 0;
}
