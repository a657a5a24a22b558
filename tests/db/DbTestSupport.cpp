/*
 * Gives the test process one shared environment and database paths cleared of leftovers.
 */
#include "DbTestSupport.h"

#include <QFile>

TestEnv &dbTestEnv()
{
    static TestEnv env;
    return env;
}

QString newDbPath(const QString &name)
{
    const QString path = dbTestEnv().root() + QLatin1Char('/') + name;
    QFile::remove(path);
    return path;
}
