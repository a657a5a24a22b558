/*
 * Works out the program and data folders and moves the persistent settings between global
 * variables and an INI file. SettingsInitialization needs an existing QCoreApplication and sets
 * AppDir first, because the data folder lookup falls back to it. Changes to the globals reach the
 * file only through SaveSettings, which SettingsFinalization calls before releasing SettingsIni.
 */
#include "unitSettings.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString AppDir;
QString DataDir;
QString SettingsFileName;
std::unique_ptr<IniFile> SettingsIni;

QString ProgramName;

// These initial values match the fallbacks in LoadSettings, so the two sets must be changed
// together.
QString CurrentLanguage = QStringLiteral("Kazakh");
bool SendResults = false;
QString ServerIP = QStringLiteral("192.168.1.13");
quint16 ServerPort = 32123;
quint16 ListenPort = 32123;

namespace {
const QString kInterface = QStringLiteral("Interface");
const QString kResultServer = QStringLiteral("ResultServer");
// The all-users application data folder; on this platform the XDG data location.
constexpr int kCommonAppData = 35;
}

QString ProgramBaseName()
{
    if (!ProgramName.isEmpty())
        return ProgramName;
    // completeBaseName removes only the last extension, so "a.b.exe" gives "a.b".
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return exe.isEmpty() ? QStringLiteral("ostrel") : exe;
}

QString GetSpecialFolderPath(int folder)
{
    QString path;
    if (folder == kCommonAppData)
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // && binds tighter than ||: AppDir is returned when the path is empty, or when it neither
    // exists nor can be created.
    if (path.isEmpty() || !QDir(path).exists() && !QDir().mkpath(path))
        return AppDir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void LoadSettings()
{
    // SettingsIni is dereferenced without a test, so it must be open before this runs; the same
    // holds for SaveSettings.
    const IniFile &ini = *SettingsIni;
    CurrentLanguage = ini.readString(kInterface, QStringLiteral("Lang"), QStringLiteral("Kazakh"));
    SendResults = ini.readInteger(kResultServer, QStringLiteral("Send"), 0) != 0;
    ServerIP = ini.readString(kResultServer, QStringLiteral("IP"), QStringLiteral("192.168.1.13"));
    // The mask keeps the low 16 bits, so an out-of-range number wraps instead of falling back to
    // the default: 65616 becomes 80.
    ServerPort = quint16(ini.readInteger(kResultServer, QStringLiteral("Port"), 32123) & 0xFFFF);
    ListenPort = quint16(ini.readInteger(kResultServer, QStringLiteral("Listen"), 32123) & 0xFFFF);
}

void SaveSettings()
{
    IniFile &ini = *SettingsIni;
    ini.writeString(kInterface, QStringLiteral("Lang"), CurrentLanguage);
    ini.writeInteger(kResultServer, QStringLiteral("Send"), SendResults ? 1 : 0);
    ini.writeString(kResultServer, QStringLiteral("IP"), ServerIP);
    ini.writeInteger(kResultServer, QStringLiteral("Port"), ServerPort);
    ini.writeInteger(kResultServer, QStringLiteral("Listen"), ListenPort);
    // A settings file that cannot be written is left as it was; nothing else is touched.
    ini.updateFile();
}

void SettingsInitialization()
{
    AppDir = QCoreApplication::applicationDirPath();
    if (AppDir.isEmpty())
        AppDir = QDir::currentPath();
    if (!AppDir.endsWith(QLatin1Char('/')))
        AppDir += QLatin1Char('/');
    // The folder comes back with a trailing separator, so the name is appended directly. DataDir
    // gets its own separator only after the directory check.
    DataDir = GetSpecialFolderPath(kCommonAppData) + QStringLiteral("Velmora5");
    if (!QFileInfo(DataDir).isDir())
        QDir().mkdir(DataDir);   // one level only; a failure is not reported
    DataDir += QLatin1Char('/');
    SettingsFileName = DataDir + ProgramBaseName() + QStringLiteral(".ini");
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);
    LoadSettings();
}

void SettingsFinalization()
{
    // Without an open file there is nothing to save, so a call before initialization or a second
    // call does nothing.
    if (!SettingsIni)
        return;
    SaveSettings();
    SettingsIni.reset();
}
