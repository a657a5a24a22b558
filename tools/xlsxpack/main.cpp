// ostrel-xlsxpack OUT.xlsx FOLDER: packs the parts of a workbook kept as text files in FOLDER
// into the zip package OUT.xlsx ("[Content_Types].xml" first, the rest in name order).
#include "xlsx/XlsxPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: ostrel-xlsxpack OUT.xlsx FOLDER\n");
        return 2;
    }
    const QDir folder(args[2]);
    QStringList names;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << folder.relativeFilePath(it.next());
    names.sort();
    names.removeAll(QStringLiteral("[Content_Types].xml"));
    names.prepend(QStringLiteral("[Content_Types].xml"));

    // A new package keeps its parts in the order they are written.
    xlsx::Package package;
    for (const QString &name : names) {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ostrel-xlsxpack: cannot read %s\n", qPrintable(f.fileName()));
            return 1;
        }
        package.write(name, f.readAll());
    }
    try {
        package.save(args[1]);
    } catch (const xlsx::Error &e) {
        std::fprintf(stderr, "ostrel-xlsxpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
