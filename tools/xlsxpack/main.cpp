// ostrel-xlsxpack OUT.xlsx FOLDER: packs the parts of a workbook kept as text files in FOLDER
// into the zip package OUT.xlsx ("[Content_Types].xml" first, the rest in name order).
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <zip.h>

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

    const QString tmp = args[1] + QStringLiteral(".part");
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(tmp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        std::fprintf(stderr, "ostrel-xlsxpack: cannot create %s\n", qPrintable(tmp));
        return 1;
    }
    for (const QString &name : names) {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ostrel-xlsxpack: cannot read %s\n", qPrintable(f.fileName()));
            zip_discard(za);
            return 1;
        }
        const QByteArray data = f.readAll();
        void *copy = malloc(size_t(qMax<qsizetype>(data.size(), 1)));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *s = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        if (!s || zip_file_add(za, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            std::fprintf(stderr, "ostrel-xlsxpack: cannot add %s: %s\n", qPrintable(name), zip_strerror(za));
            zip_discard(za);
            return 1;
        }
    }
    if (zip_close(za) < 0) {
        std::fprintf(stderr, "ostrel-xlsxpack: cannot write %s\n", qPrintable(tmp));
        return 1;
    }
    QFile::remove(args[1]);
    if (!QFile::rename(tmp, args[1])) {
        std::fprintf(stderr, "ostrel-xlsxpack: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
