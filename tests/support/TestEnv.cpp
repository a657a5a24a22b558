/*
 * Redirects the XDG directories of the test process into a directory of its own, so programs it
 * starts with the inherited environment use them too. The constructor must run before anything
 * looks up those paths or creates the Qt application, since the platform variable is read at that
 * point. The same holds for useScreens, which rewrites that variable to describe simulated
 * monitors.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>

TestEnv::TestEnv()
{
    QDir d(m_dir.path());
    for (const char *sub : {"data", "config", "runtime", "cache"})
        d.mkpath(QString::fromLatin1(sub));
    // The XDG specification demands owner-only access (0700) for the runtime directory, and Qt
    // checks it.
    QFile::setPermissions(d.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_DATA_HOME", QFile::encodeName(dataHome()).constData(), 1);
    setenv("XDG_CONFIG_HOME", QFile::encodeName(d.filePath(QStringLiteral("config"))).constData(), 1);
    setenv("XDG_CACHE_HOME", QFile::encodeName(d.filePath(QStringLiteral("cache"))).constData(), 1);
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()).constData(), 1);
    // A platform chosen by the caller wins; offscreen is only the default.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!getenv("SDL_AUDIODRIVER"))
        setenv("SDL_AUDIODRIVER", "dummy", 1);
}

QString TestEnv::dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
QString TestEnv::runtimeDir() const { return m_dir.path() + QStringLiteral("/runtime"); }

QString TestEnv::buildDir()
{
    const char *b = getenv("OSTREL_BUILD_DIR");
    return b ? QString::fromLocal8Bit(b) : QDir::currentPath();
}

void TestEnv::useScreens(const QStringList &sizes) const
{
    // The match is exact: after one successful call the value carries a configfile suffix, so a
    // further call returns here.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
        return;
    QFile config(root() + QStringLiteral("/screens.json"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    QJsonArray screens;
    // Screens stand side by side: "1920x1080" then "1280x1024" get x 0 and 1920.
    int x = 0;
    for (const QString &name : sizes) {
        const QStringList size = name.split(QLatin1Char('x'));
        screens.append(QJsonObject{{QStringLiteral("name"), name},
                                   {QStringLiteral("x"), x},
                                   {QStringLiteral("y"), 0},
                                   {QStringLiteral("width"), size.value(0).toInt()},
                                   {QStringLiteral("height"), size.value(1).toInt()},
                                   {QStringLiteral("logicalDpi"), 96},
                                   {QStringLiteral("logicalBaseDpi"), 96},
                                   {QStringLiteral("dpr"), 1}});
        x += size.value(0).toInt();
    }
    config.write(QJsonDocument(QJsonObject{{QStringLiteral("windowFrameMargins"), false},
                                           {QStringLiteral("screens"), screens}})
                     .toJson());
    // Flushes the JSON to disk before the variable points to it.
    config.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
}
