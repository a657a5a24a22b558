// Writes a test variant file from its readable description: ptdmake DESCRIPTION OUT.ptd
// Files the description names with "@" are read beside it. The file is written under a
// temporary name beside OUT and replaces OUT only when complete. Exit code 0 on success,
// 1 on a failure (told on stderr), 2 on wrong usage.
#include "PtdDescription.h"
#include "PtdError.h"
#include "PtdWriter.h"

#include "db/FbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

static void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        say(QStringLiteral("usage: ptdmake DESCRIPTION OUT.ptd"));
        return 2;
    }
    const QFileInfo source(args[0]);
    const QString out = QFileInfo(args[1]).absoluteFilePath();
    const QString temp = out + QStringLiteral(".writing");
    QFile file(source.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("%1: %2").arg(source.filePath(), file.errorString()));
        return 1;
    }
    QFile::remove(temp);
    try {
        const VariantSpec spec = parseDescription(QString::fromUtf8(file.readAll()), source.absolutePath());
        writePtd(spec, temp);
    } catch (const PtdError &e) {
        say(QStringLiteral("%1: %2").arg(source.filePath(), e.text()));
        QFile::remove(temp);
        return 1;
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
